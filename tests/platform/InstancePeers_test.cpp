// The instance channel's peers in other processes: the start lock and the
// start mark between starts, a peer of another user, and zentrel-send run
// as the outside program it is. (They start processes, which the
// ThreadSanitizer build cannot follow, so they run in the main tree.)
#include "platform/InstanceChannel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InstanceChannelFixture.h"
#include "TestSupport.h"
#include "platform/InstanceFrame.h"
#include "platform/RegisteredMessages.h"

using namespace zentrel;

namespace {

class InstanceChannelPeers : public test::TInstanceChannelTest {};

}  // namespace

// The lock keeps a second start out while the first holds it, names the
// holder, and goes with a killed holder.
TEST_F(InstanceChannelPeers, TheStartLockSerialisesStarts) {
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
TEST_F(InstanceChannelPeers, AStartMarkTellsAStartInProgress) {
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
TEST_F(InstanceChannelPeers, APeerOfAnotherUserIsRefused) {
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
        // The refusal may close the socket before this writes: no SIGPIPE then.
        if (send(s, find.constData(), find.size(), MSG_NOSIGNAL) != find.size()) _exit(0);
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
TEST_F(InstanceChannelPeers, ZentrelSendReachesARegisteredHandlerAndGetsItsAnswer) {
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
TEST_F(InstanceChannelPeers, ZentrelSendWithoutAProgramOrWindowEndsWithOne) {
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
