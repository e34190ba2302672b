// The instance channel between a running program (this test's main thread,
// with its event loop pumped) and its peers (on threads of their own, as
// they would be in another process).
#include "platform/InstanceChannel.h"

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/FormClass.h"
#include "platform/InstanceLink.h"
#include "platform/RegisteredMessages.h"

using namespace zentrel;

namespace {

// A top-level window of a form class that records its messages.
struct TClassWindow {
    explicit TClassWindow(const char* className) { SetFormClass(widget, className); }
    QWidget widget;
    std::vector<std::tuple<unsigned, WPARAM, LPARAM>> seen;
    TMessageWindow* messages = new TMessageWindow(
        [this](unsigned m, WPARAM w, LPARAM l) {
            seen.emplace_back(m, w, l);
            return static_cast<LRESULT>(w + l);
        },
        &widget);
    HWND Handle() const { return messages->Handle(); }
};

class InstanceChannel : public ::testing::Test {
protected:
    QString SocketPath() const { return folder.filePath("zentrel.socket"); }

    std::unique_ptr<TInstanceChannel> Listen() {
        return std::make_unique<TInstanceChannel>(SocketPath(), [this](const QString& line) {
            std::lock_guard guard(logLock);
            log << line;
        });
    }

    QStringList Log() {
        std::lock_guard guard(logLock);
        return log;
    }

    // Runs a peer's part on a thread of its own while the event loop runs.
    template <typename F>
    void AsPeer(F part) {
        std::atomic<bool> done{false};
        std::thread peer([&] {
            part();
            done = true;
        });
        const bool finished = test::ProcessEventsUntil([&] { return done.load(); }, std::chrono::seconds(20));
        peer.join();
        ASSERT_TRUE(finished);
    }

    QTemporaryDir folder;
    std::mutex logLock;
    QStringList log;
};

QByteArray Prefix(uint32_t length) { return QByteArray(reinterpret_cast<const char*>(&length), 4); }

}  // namespace

TEST_F(InstanceChannel, FindsAWindowByClassAndCarriesMessagesToIt) {
    auto channel = Listen();
    ASSERT_TRUE(channel->Listening());
    TClassWindow stealth("TStealth");
    std::optional<LRESULT> found, missing, answer;
    bool posted = false;
    AsPeer([&] {
        TInstanceLink link;
        if (!link.Connect(SocketPath(), 3000)) return;
        found = link.Find("TStealth", 3000);
        missing = link.Find("TNothing", 3000);
        answer = link.Send(stealth.Handle(), WM_USER + 5, 2, 3, {}, 3000);
        posted = link.Post(stealth.Handle(), UM_RESTOREAPPLICATION, 4, 5, {});
    });
    EXPECT_EQ(found, stealth.Handle());
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(answer, 5);
    EXPECT_TRUE(posted);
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
    SetRegisteredMessageHandler(velmar, [&](WPARAM w, LPARAM l, HWND sender) {
        seen.emplace_back(w, l);
        PostMessage(sender, velmar, 1, 0);
        return LRESULT{42};
    });
    std::optional<TInstanceFrame> back;
    std::optional<LRESULT> answer;
    AsPeer([&] {
        TInstanceLink link;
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
    TClassWindow stealth("TStealth");
    std::optional<LRESULT> afterBadFrames, unknownName, afterBrokenPeer;
    AsPeer([&] {
        QLocalSocket raw;
        raw.connectToServer(SocketPath());
        if (!raw.waitForConnected(3000)) return;
        raw.write(Prefix(5) + QByteArray(5, '\2'));  // short
        raw.waitForBytesWritten(1000);
        TInstanceLink link;
        link.Connect(SocketPath(), 3000);
        unknownName = link.Send(0, 0, 1, 2, "NoSuchMessage", 3000);
        QLocalSocket broken;
        broken.connectToServer(SocketPath());
        broken.waitForConnected(3000);
        broken.write(Prefix(1u << 30) + QByteArray(64, 'x'));  // oversized
        broken.waitForBytesWritten(1000);
        const bool closed = broken.waitForDisconnected(3000);
        afterBrokenPeer = closed ? link.Find("TStealth", 3000) : std::nullopt;
        raw.write(EncodeFrame({TFrameKind::fkFind, 7, 0, 0, 0, 0, "TStealth"}));
        raw.waitForBytesWritten(1000);
        if (raw.waitForReadyRead(3000)) afterBadFrames = stealth.Handle();
    });
    EXPECT_EQ(unknownName, 0);
    EXPECT_EQ(afterBrokenPeer, stealth.Handle());
    EXPECT_EQ(afterBadFrames, stealth.Handle());
    const QStringList lines = Log();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("dropped a frame: a frame of 5 bytes").size() == 1);
    EXPECT_TRUE(lines.filter("dropped message \"NoSuchMessage\"").size() == 1);
    EXPECT_TRUE(lines.filter("closed a connection: a frame announces 1073741824 bytes").size() == 1);
}

TEST_F(InstanceChannel, AStaleSocketIsLetGoAndALiveOneIsKept) {
    {
        // A socket file whose listener was killed: bound, never unlinked.
        const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(SocketPath());
        std::memcpy(address.sun_path, path.constData(), path.size());
        ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        close(stale);
        ASSERT_TRUE(QFile::exists(SocketPath()));
    }
    auto first = Listen();
    EXPECT_TRUE(first->Listening());
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(SocketPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "the socket is the owner's alone";
    auto second = Listen();
    EXPECT_FALSE(second->Listening());
    EXPECT_EQ(Log().filter("another program listens").size(), 1);
    second.reset();
    std::optional<LRESULT> found;
    TClassWindow stealth("TStealth");
    AsPeer([&] {
        TInstanceLink link;
        if (link.Connect(SocketPath(), 3000)) found = link.Find("TStealth", 3000);
    });
    EXPECT_EQ(found, stealth.Handle()) << "the first copy still answers";
}

// The lock keeps a second start out while the first holds it, names the
// holder, and goes with a killed holder.
TEST_F(InstanceChannel, TheStartLockSerialisesStarts) {
    const QString lockFile = folder.filePath("zentrel.lock");
    TStartLock first, second;
    QString error;
    ASSERT_TRUE(first.Take(lockFile, std::chrono::milliseconds(0), error)) << error.toStdString();
    EXPECT_FALSE(second.Take(lockFile, std::chrono::milliseconds(200), error));
    EXPECT_TRUE(error.contains(QStringLiteral("held by process %1").arg(getpid()))) << error.toStdString();
    first.Release();
    EXPECT_TRUE(second.Take(lockFile, std::chrono::milliseconds(0), error));
    second.Release();

    QProcess holder;
    // The shell becomes sleep, which holds the lock until it is killed.
    holder.start("sh", {"-c", "exec 9<>\"$0\" && flock 9 && exec sleep 60", lockFile});
    ASSERT_TRUE(holder.waitForStarted(3000));
    ASSERT_TRUE(test::ProcessEventsUntil([&] {
        TStartLock probe;
        return !probe.Take(lockFile, std::chrono::milliseconds(0), error);
    }));
    holder.kill();
    holder.waitForFinished(3000);
    EXPECT_TRUE(first.Take(lockFile, std::chrono::milliseconds(3000), error)) << error.toStdString();
}

// A start in progress is marked while it holds its mark; a mark file left
// by a killed start marks nothing.
TEST_F(InstanceChannel, AStartMarkTellsAStartInProgress) {
    {
        TStartMark mark;
        mark.Set(folder.path(), "zentrel");
        EXPECT_TRUE(StartInProgress(folder.path(), "zentrel", getpid()));
        EXPECT_FALSE(StartInProgress(folder.path(), "other", getpid()));
        mark.Clear();
        EXPECT_FALSE(StartInProgress(folder.path(), "zentrel", getpid()));
    }
    QFile left(folder.filePath("zentrel.starting.4242"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    EXPECT_FALSE(StartInProgress(folder.path(), "zentrel", 4242));
}

// Only root can be a peer of another user here; the socket is opened to all
// so that the refusal is the channel's own.
TEST_F(InstanceChannel, APeerOfAnotherUserIsRefused) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    auto channel = Listen();
    chmod(QFile::encodeName(folder.path()).constData(), 0755);
    chmod(QFile::encodeName(SocketPath()).constData(), 0777);
    const QByteArray path = QFile::encodeName(SocketPath());
    const QByteArray find = EncodeFrame({TFrameKind::fkFind, 1, 0, 0, 0, 0, "TStealth"});
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls after fork: 0 = refused (closed unanswered).
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), path.size());
        if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) _exit(4);
        if (write(s, find.constData(), find.size()) != find.size()) _exit(0);
        char answer[64];
        _exit(read(s, answer, sizeof(answer)) <= 0 ? 0 : 5);
    }
    int status = -1;
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Log().filter("refused a peer of another user").size(), 1);
}

// zentrel-send, run as the outside program it is, reaches the handler of a
// registered name and prints the handler's result and its answer.
TEST_F(InstanceChannel, ZentrelSendReachesARegisteredHandlerAndGetsItsAnswer) {
    auto channel = Listen();
    const unsigned velmar = RegisterWindowMessage("VelmarMessage");
    std::vector<std::pair<WPARAM, LPARAM>> seen;
    SetRegisteredMessageHandler(velmar, [&](WPARAM w, LPARAM l, HWND sender) {
        seen.emplace_back(w, l);
        PostMessage(sender, velmar, 1, 0);
        return LRESULT{3};
    });
    QProcess send;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", folder.path());
    send.setProcessEnvironment(env);
    send.start(ZENTREL_SEND, {"--reply", "5000", "VelmarMessage", "7", "12"});
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return send.state() == QProcess::NotRunning; }));
    SetRegisteredMessageHandler(velmar, {});
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLatin1(send.readAllStandardOutput()), "answer 3\nmessage VelmarMessage 1 0\n");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(WPARAM{7}, LPARAM{12}));
}

// Without a running program, or asked for a window that is not there,
// zentrel-send says so and ends with 1.
TEST_F(InstanceChannel, ZentrelSendWithoutAProgramOrWindowEndsWithOne) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", folder.path());
    struct TCase {
        bool listening;
        QStringList args;
        const char* error;
    };
    for (const TCase& c : {TCase{false, {"WM_NULL"}, "does not run"},
                           TCase{true, {"--to", "TNothing", "UM_APPIDCHECK"}, "no window TNothing"}}) {
        auto channel = c.listening ? Listen() : nullptr;
        QProcess send;
        send.setProcessEnvironment(env);
        send.start(ZENTREL_SEND, c.args);
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return send.state() == QProcess::NotRunning; }));
        EXPECT_EQ(send.exitCode(), 1);
        EXPECT_TRUE(send.readAllStandardError().contains(c.error)) << c.error;
    }
}
