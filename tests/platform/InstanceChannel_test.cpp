// The instance channel between a running program (this test's main thread,
// with its event loop pumped) and its peers (on threads of their own, as
// they would be in another process).
#include "platform/InstanceChannel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "InstanceChannelFixture.h"
#include "TestSupport.h"
#include "platform/InstanceLink.h"
#include "platform/RegisteredMessages.h"

using namespace zentrel;

namespace {

class InstanceChannel : public test::TInstanceChannelTest {};

// Copies the four bytes of the length as they lie in memory. On a little-endian machine 5 becomes
// 05 00 00 00, the order in which a frame's length travels.
QByteArray Prefix(uint32_t length) { return QByteArray(reinterpret_cast<const char*>(&length), 4); }

}  // namespace

TEST_F(InstanceChannel, FindsAWindowByClassAndCarriesMessagesToIt) {
    auto channel = Listen();
    ASSERT_TRUE(channel->Listening());
    test::TClassWindow stealth("TStealth");
    std::optional<LRESULT> found, missing, answer;
    bool posted = false;
    // The peer writes these locals without a lock. That holds because AsPeer joins the thread
    // before it returns, so the checks below read them afterwards.
    AsPeer([&] {
        TInstanceLink link;
        // A failed connection leaves the optionals empty and posted false, so the checks after
        // AsPeer fail instead of the peer's thread asserting.
        if (!link.Connect(SocketPath(), 3000)) return;
        found = link.Find("TStealth", 3000);
        missing = link.Find("TNothing", 3000);
        answer = link.Send(stealth.Handle(), WM_USER + 5, 2, 3, {}, 3000);
        posted = link.Post(stealth.Handle(), UM_RESTOREAPPLICATION, 4, 5, {});
    });
    EXPECT_EQ(found, stealth.Handle());
    // An empty optional does not equal 0, so this asks for a real answer that says there is no
    // such window, not for a missing answer.
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(answer, 5);
    EXPECT_TRUE(posted);
    // Post does not wait for the handler, so the loop may have to run on until the second message
    // is in. The first entry is the sent WM_USER + 5, whose result was 2 + 3 = 5.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return stealth.seen.size() == 2; }));
    EXPECT_EQ(stealth.seen[1], std::make_tuple(UM_RESTOREAPPLICATION, WPARAM{4}, LPARAM{5}));
    EXPECT_TRUE(Log().isEmpty());
}

// The sender of a registered message is a handle here: what the handler
// posts to it travels back to the sending program.
TEST_F(InstanceChannel, ARegisteredMessageReachesItsHandlerAndTheAnswerGoesBack) {
    auto channel = Listen();
    const unsigned velmar = RegisterWindowMessage("VelmarMessage");
    EXPECT_GE(velmar, kFirstRegisteredMessage);
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    // The handler holds references to locals of this test, so it is taken out again below before
    // they go.
    SetRegisteredMessageHandler(velmar, [&](WPARAM w, LPARAM l, HWND sender) {
        seen.emplace_back(w, l);
        PostMessage(sender, velmar, 1, 0);
        return LRESULT{42};
    });
    std::optional<TInstanceFrame> back;
    std::optional<LRESULT> answer;
    AsPeer([&] {
        TInstanceLink link;
        // The message number is 0 here, so the name alone leads to the handler. The later Send
        // does the reverse, with a number and no name.
        if (!link.Connect(SocketPath(), 3000) || !link.Post(0, 0, 7, 12, "VelmarMessage")) return;
        back = link.WaitMessage(5000);
        answer = link.Send(0, velmar, 8, 13, {}, 3000);  // by number, as registered here
    });
    SetRegisteredMessageHandler(velmar, {});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(WPARAM{7}, LPARAM{12}));
    EXPECT_EQ(seen[1], std::make_pair(WPARAM{8}, LPARAM{13}));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Name, "VelmarMessage");
    EXPECT_EQ(back->Msg, velmar);
    EXPECT_EQ(back->WParam, 1);
    EXPECT_EQ(back->LParam, 0);
    EXPECT_EQ(answer, 42);
}

TEST_F(InstanceChannel, BadInputIsDroppedWithOneLogLineAndTheChannelGoesOn) {
    auto channel = Listen();
    test::TClassWindow stealth("TStealth");
    std::optional<LRESULT> afterBadFrames, unknownName, afterBrokenPeer;
    AsPeer([&] {
        // This connection stays open to the end of the peer's part, to show that a bad frame costs
        // the frame and not the connection.
        QLocalSocket raw;
        raw.connectToServer(SocketPath());
        if (!raw.waitForConnected(3000)) return;
        // The length is honest: five bytes are announced and five follow. The channel can step
        // over exactly these and be at the start of the next frame.
        raw.write(Prefix(5) + QByteArray(5, '\2'));  // short
        raw.waitForBytesWritten(1000);
        TInstanceLink link;
        link.Connect(SocketPath(), 3000);
        unknownName = link.Send(0, 0, 1, 2, "NoSuchMessage", 3000);
        QLocalSocket broken;
        broken.connectToServer(SocketPath());
        broken.waitForConnected(3000);
        // 1u << 30 is 1073741824, the number expected in the log line. This time the channel must
        // close the connection instead of skipping the frame.
        broken.write(Prefix(1u << 30) + QByteArray(64, 'x'));  // oversized
        broken.waitForBytesWritten(1000);
        const bool closed = broken.waitForDisconnected(3000);
        // If the connection was not closed, the value stays empty and the check below fails.
        // Otherwise the older link must still get its answer.
        afterBrokenPeer = closed ? link.Find("TStealth", 3000) : std::nullopt;
        // A good frame on the connection that sent the short one. Its reply is not decoded: bytes
        // coming back at all set the value that is checked below.
        raw.write(EncodeFrame({TFrameKind::fkFind, 7, 0, 0, 0, 0, "TStealth"}));
        raw.waitForBytesWritten(1000);
        if (raw.waitForReadyRead(3000)) afterBadFrames = stealth.Handle();
    });
    EXPECT_EQ(unknownName, 0);
    EXPECT_EQ(afterBrokenPeer, stealth.Handle());
    EXPECT_EQ(afterBadFrames, stealth.Handle());
    const QStringList lines = Log();
    // One line each for the short frame, the unknown name and the oversized frame. The two good
    // finds must add none.
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("dropped a frame: a frame of 5 bytes").size() == 1);
    EXPECT_TRUE(lines.filter("dropped message \"NoSuchMessage\"").size() == 1);
    EXPECT_TRUE(lines.filter("closed a connection: a frame announces 1073741824 bytes").size() == 1);
}

// The same path is taken twice: first by a leftover file that nobody listens on, which must give
// way, then by a live channel, which must not.
TEST_F(InstanceChannel, AStaleSocketIsLetGoAndALiveOneIsKept) {
    {
        // A socket file whose listener was killed: bound, never unlinked.
        const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
        // The zeroed structure supplies the byte that ends the path, as the copy below leaves the
        // terminator out.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(SocketPath());
        std::memcpy(address.sun_path, path.constData(), path.size());
        ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // Closing a Unix socket does not remove its file, so the path stays occupied with no
        // listener behind it.
        close(stale);
        ASSERT_TRUE(QFile::exists(SocketPath()));
    }
    auto first = Listen();
    EXPECT_TRUE(first->Listening());
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(SocketPath()).constData(), &info), 0);
    // The mask 077 keeps the bits of group and others: 0600 gives 0, while 0755 would give 055.
    EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is the owner's alone";
    auto second = Listen();
    EXPECT_FALSE(second->Listening());
    EXPECT_EQ(Log().filter("another program listens").size(), 1);
    // The refused channel goes before the peer connects. Its destructor must leave the first one's
    // socket file in place, or the connection below would fail.
    second.reset();
    std::optional<LRESULT> found;
    test::TClassWindow stealth("TStealth");
    AsPeer([&] {
        TInstanceLink link;
        if (link.Connect(SocketPath(), 3000)) found = link.Find("TStealth", 3000);
    });
    EXPECT_EQ(found, stealth.Handle()) << "the first copy still answers";
}





