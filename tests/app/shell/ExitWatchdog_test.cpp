// The exit watchdog: a shut-down that hangs ends with exit code 1, the
// dated line in the day's log and a dump of every thread's stack; one that
// finishes within the limit leaves neither. The program's shut-down runs
// in a child process (stealth_hang_child), since the watchdog ends its
// process.

#include <gtest/gtest.h>
#include <pthread.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/shell/ExitWatchdog.h"
#include "app/shell/ThreadStacks.h"

namespace zentrel::test {
namespace {

QString ReadText(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// The thread sections of a dump ("Thread <tid> ..." and its frame lines).
QStringList ThreadSections(const QString& dump) {
    QStringList sections = dump.split(QRegularExpression("\n(?=Thread \\d+ )"));
    sections.removeFirst();  // the process line
    return sections;
}

struct TShutDownCase {
    const char* Mode;
    int ExitCode;
    bool Hangs;
};

TEST(ExitWatchdogTest, AShutDownThatHangsEndsWithTheLineAndTheDumpOneThatFinishesLeavesNeither) {
    for (const TShutDownCase& c : {TShutDownCase{"hang", 1, true}, TShutDownCase{"quick", 0, false}}) {
        SCOPED_TRACE(c.Mode);
        QTemporaryDir dir;
        QProcess child;
        child.start(STEALTH_HANG_CHILD, {dir.path(), c.Mode});
        ASSERT_TRUE(child.waitForFinished(60000)) << "the child did not end";
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), c.ExitCode) << child.readAllStandardError().toStdString();
        const QRegularExpressionMatch log = QRegularExpression("log=(.*)\n").match(out);
        ASSERT_TRUE(log.hasMatch()) << out.toStdString();
        const QString folder = log.captured(1);
        const QStringList dumps = QDir(folder).entryList({"hang_*.txt"}, QDir::Files);
        QString lines;
        for (const QString& day : QDir(folder).entryList({"*.log"}, QDir::Files)) lines += ReadText(folder + day);
        const QRegularExpression line(
            "(^|\r\n)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ERROR: Zentrel did not close in 2 s, ending it\\. "
            "Dump: (.*hang_\\d{8}_\\d{6}\\.txt)\r\n");
        const QRegularExpressionMatch said = line.match(lines);
        if (!c.Hangs) {
            EXPECT_TRUE(dumps.isEmpty());
            EXPECT_FALSE(said.hasMatch());
            EXPECT_FALSE(lines.contains("did not close"));
            continue;
        }
        ASSERT_EQ(dumps.size(), 1);
        ASSERT_TRUE(said.hasMatch()) << lines.toStdString();
        EXPECT_EQ(said.captured(2), folder + dumps[0]);
        const QString dump = ReadText(folder + dumps[0]);
        const QStringList sections = ThreadSections(dump);
        EXPECT_GE(sections.size(), 3) << dump.toStdString();  // main, the stage's worker, the watchdog's
        // A thread that blocks every signal cannot tell its stack, and says so.
        for (const QString& section : sections)
            EXPECT_TRUE(section.contains("  #0 0x") || section.contains("(no stack: ")) << section.toStdString();
        EXPECT_TRUE(dump.contains(", main thread")) << dump.toStdString();
        // The stage's worker in its move, the main thread freeing the instrument.
        EXPECT_TRUE(dump.contains("zentrel::TGizmo::RunTask()")) << dump.toStdString();
        EXPECT_TRUE(dump.contains("zentrel::TDevice::~TDevice()")) << dump.toStdString();
    }
}

// A thread that waits, named, and one that blocks the stack signal: the
// first is described with its name, state and stack, the second without a
// stack after the answer time.
TEST(ExitWatchdogTest, EveryThreadIsDescribedAndOneThatCannotAnswerSaysSo) {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    const auto wait = [&] {
        std::unique_lock<std::mutex> held(lock);
        wake.wait(held, [&] { return stop; });
    };
    std::thread sleeper([&] {
        pthread_setname_np(pthread_self(), "sleeper");
        wait();
    });
    std::thread deaf([&] {
        pthread_setname_np(pthread_self(), "deaf");
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        wait();
    });
    // Both have named themselves once their names show.
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text = DescribeThreads(std::chrono::milliseconds(200));
        if (text.find("\"sleeper\"") != std::string::npos && text.find("\"deaf\"") != std::string::npos) break;
    }
    {
        std::lock_guard<std::mutex> held(lock);
        stop = true;
    }
    wake.notify_all();
    sleeper.join();
    deaf.join();
    const QStringList sections = ThreadSections(QString::fromStdString(text));
    int seen = 0;
    for (const QString& section : sections) {
        if (section.contains("\"sleeper\"")) {
            ++seen;
            EXPECT_TRUE(section.contains("state S (sleeping)")) << section.toStdString();
            EXPECT_TRUE(section.contains("  #0 0x")) << section.toStdString();
        }
        if (section.contains("\"deaf\"")) {
            ++seen;
            EXPECT_TRUE(section.contains("(no stack: the thread did not answer within 200 ms)")) << section.toStdString();
        }
    }
    EXPECT_EQ(seen, 2) << text;
}

TEST(ExitWatchdogTest, ADumpIntoAFolderThatIsNotThereWritesNothing) {
    QTemporaryDir dir;
    EXPECT_FALSE(WriteHangDump(dir.filePath("missing/hang_1.txt")));
    EXPECT_TRUE(WriteHangDump(dir.filePath("hang_2.txt")));
    EXPECT_TRUE(ReadText(dir.filePath("hang_2.txt")).startsWith("Threads of process "));
}

}  // namespace
}  // namespace zentrel::test
