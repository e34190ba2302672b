/*
 * Checks the logger from the call to the bytes in the file. A line from the main thread is written
 * during the call, while lines, progress and status from other threads are queued and handled on
 * the main thread when its event loop runs. The file is named after the day of the writing, taken
 * from a clock that the test sets. Receivers and message boxes are replaced by lambdas that record
 * what they get. The fixture starts a logger on a folder that does not exist yet, and stops it
 * after the test.
 */
#include "core/services/Syslogger.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <stdexcept>
#include <thread>

#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

// A wall clock that the test moves by hand; read from any thread.
class TManualClock {
public:
    // Keeps the time as one integer, which fits an atomic; a QDateTime could not be shared between
    // threads that way.
    void Set(const QDateTime& t) { msecs = t.toMSecsSinceEpoch(); }
    QDateTime Now() const { return QDateTime::fromMSecsSinceEpoch(msecs.load()); }
    // The returned function refers to this clock, so the clock must outlive the logger that was
    // given it.
    TLogClock Function() {
        return [this] { return Now(); };
    }

private:
    // Starts at noon on 5 March 2024, so tests that do not set the clock find their lines in
    // 20240305.log.
    std::atomic<qint64> msecs{QDateTime(QDate(2024, 3, 5), QTime(12, 0)).toMSecsSinceEpoch()};
};

class SysloggerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The slash at the end matters: file names are appended directly, and chopped(1) turns the
    // path into that of the folder itself.
    QString logPath = dir.filePath("log/");
    TManualClock clock;

    void SetUp() override { StartSyslogger(logPath, clock.Function()); }
    void TearDown() override { StopSyslogger(); }

    // A file that cannot be opened gives an empty array, so a test can poll for a file that does
    // not exist yet.
    QByteArray FileText(const QString& name) {
        QFile f(logPath + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Checks that each line ends with CR LF and returns the lines without it. An empty file gives
    // an empty list, as the one empty part from split is removed.
    QList<QByteArray> FileLines(const QString& name) {
        QList<QByteArray> lines = FileText(name).split('\n');
        lines.removeLast();  // after the last line end
        for (QByteArray& line : lines) {
            EXPECT_TRUE(line.endsWith('\r'));
            line.chop(1);
        }
        return lines;
    }
};

}  // namespace

TEST_F(SysloggerTest, AMainThreadLineIsWrittenAtOnceBehindTheDateAndTime) {
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 3));
    clock.Set(t);
    Syslog().Log(QString::fromUtf8("Plate saved \u20ac"));
    // The flag true leaves out the date and time, so the line in the file is exactly the text.
    Syslog().Log("1.5,2.5,3", true);
    // The short date format depends on the machine, so the expected prefix is built from the same
    // system locale and not written out.
    const QLocale locale = QLocale::system();
    const QByteArray date = locale.toString(t.date(), QLocale::ShortFormat).toLatin1();
    const QList<QByteArray> lines = FileLines("20240305.log");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(date + " ")) << lines[0].toStdString();
    // Whether the hour has a leading zero depends on the locale as well, so both forms pass.
    EXPECT_TRUE(lines[0].contains("09:07:03") || lines[0].contains("9:07:03"));
    EXPECT_TRUE(lines[0].endsWith(" Plate saved \x80")) << "Windows-1252 text";
    EXPECT_EQ(lines[1], "1.5,2.5,3");
    EXPECT_TRUE(QDir(logPath).exists()) << "the first line creates the missing folder";
}

TEST_F(SysloggerTest, LinesFromSeveralThreadsLandInOrderOnceTheEventLoopRuns) {
    constexpr int threads = 4, perThread = 250;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            // The text carries thread and index, such as "w2 17", so that the order can be checked
            // from the file afterwards.
            for (int i = 0; i < perThread; ++i) Syslog().Log(QString("w%1 %2").arg(t).arg(i), true);
        });
    for (auto& w : workers) w.join();
    EXPECT_TRUE(FileText("20240305.log").isEmpty()) << "workers never write the file";

    // Waits for the full count of 4 * 250 = 1000 line ends, since the file grows while the queue
    // is being worked off.
    ASSERT_TRUE(test::ProcessEventsUntil(
        [&] { return FileText("20240305.log").count('\n') == threads * perThread; }));
    // Holds the next index expected from each thread. Lines of different threads may mix freely,
    // but those of one thread must keep their order.
    std::vector<int> next(threads, 0);
    for (const QByteArray& line : FileLines("20240305.log")) {
        // For "w2 17" mid(1) drops the letter, and the split gives thread 2 and index 17.
        const QList<QByteArray> parts = line.mid(1).split(' ');
        ASSERT_EQ(parts.size(), 2);
        const int t = parts[0].toInt(), i = parts[1].toInt();
        EXPECT_EQ(i, next[t]++) << "thread " << t;
    }
}

TEST_F(SysloggerTest, ADayChangeSplitsTheFiles) {
    clock.Set(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    Syslog().Log("before midnight", true);
    // The same logger goes on with the moved clock, so the file must be chosen for each line and
    // not once at the start.
    clock.Set(QDateTime(QDate(2024, 3, 6), QTime(0, 0, 1)));
    Syslog().Log("after midnight", true);
    EXPECT_EQ(FileText("20240305.log"), "before midnight\r\n");
    EXPECT_EQ(FileText("20240306.log"), "after midnight\r\n");
}

TEST_F(SysloggerTest, AQueuedLineGoesToTheFileOfTheDayItIsWritten) {
    clock.Set(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    // The join makes sure that the line is queued while the clock still shows 31 December; it is
    // written after the clock has moved to 1 January.
    std::thread([] { Syslog().Log("late", true); }).join();
    clock.Set(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1)));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !FileText("20250101.log").isEmpty(); }));
    EXPECT_EQ(FileText("20250101.log"), "late\r\n");
    EXPECT_FALSE(QFile::exists(logPath + "20241231.log"));
}

TEST_F(SysloggerTest, LinesStillQueuedWhenTheLoggerEndsAreNotWritten) {
    std::thread([] {
        Syslog().Log("queued", true);
        Syslog().Log("queued too", true);
    }).join();
    StopSyslogger();
    QCoreApplication::processEvents();  // the logger's pending messages are dropped
    EXPECT_FALSE(QFile::exists(logPath + "20240305.log"));
    // The new logger must start with an empty queue, otherwise the two old lines would appear
    // ahead of "next run".
    StartSyslogger(logPath, clock.Function());
    Syslog().Log("next run", true);
    EXPECT_EQ(FileText("20240305.log"), "next run\r\n");
}

TEST_F(SysloggerTest, ReceiversGetLinesProgressAndStatusOnTheMainThread) {
    QStringList lines, statuses;
    std::vector<int> percents;
    const auto mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    Syslog().SetOnLog([&](const QString& s) {
        lines << s;
        allOnMain &= std::this_thread::get_id() == mainThread;
    });
    Syslog().SetOnProgress([&](int p) {
        percents.push_back(p);
        allOnMain &= std::this_thread::get_id() == mainThread;
    });
    Syslog().SetOnStatus([&](const QString& s) {
        statuses << s;
        allOnMain &= std::this_thread::get_id() == mainThread;
    });
    // On the main thread the receiver is called within the call, so 5 and "main" come first in the
    // lists.
    Syslog().Progress(5);
    Syslog().Status("main");
    // The worker ends before the event loop runs. By the time its first progress message is
    // handled, 60 has replaced 50, so both messages deliver 60; in the same way "busy" is lost and
    // "done" arrives twice.
    std::thread([] {
        Syslog().Log("from worker", true);
        Syslog().Progress(50);
        Syslog().Progress(60);
        Syslog().Status("busy");
        Syslog().Status("done");
    }).join();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return statuses.size() == 3; }));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return percents.size() == 3; }));
    EXPECT_EQ(lines, QStringList({"from worker"}));
    // Only the latest value is held: each message delivers it.
    EXPECT_EQ(percents, (std::vector<int>{5, 60, 60}));
    EXPECT_EQ(statuses, QStringList({"main", "done", "done"}));
    EXPECT_TRUE(allOnMain);

    // An empty function removes the receiver, so the values sent below must reach nobody and the
    // counts stay at 3.
    Syslog().SetOnProgress({});
    Syslog().SetOnStatus({});
    std::thread([] {
        Syslog().Progress(70);
        Syslog().Status("dropped");
    }).join();
    Syslog().Log("flush", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(percents.size(), 3u);
    EXPECT_EQ(statuses.size(), 3);
}

TEST_F(SysloggerTest, RegressionAnUnwritableLogFileIsReportedOnceUntilAWriteSucceeds) {
    QStringList boxes, forwarded;
    TDialogHook hook;
    // Answers the message box in place of a user, so the test does not wait for a click, and
    // records the text.
    hook.MessageBox = [&](const TMessageBoxRequest& r) {
        boxes << r.Text;
        return mrOk;
    };
    // The hook is global and refers to locals of this test, so the previous one is put back at the
    // end.
    const TDialogHook previous = SetDialogHook(hook);
    Syslog().SetOnLog([&](const QString& s) { forwarded << s; });
    auto breakFolder = [&] {
        QDir(logPath).removeRecursively();
        // A folder cannot be created where a file of that name exists, so opening the log fails
        // from here on. An ASSERT in this lambda leaves only the lambda, not the test.
        QFile blocker(logPath.chopped(1));  // a file where the folder belongs
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    };

    breakFolder();
    for (int i = 0; i < 3; ++i) Syslog().Log(QString("lost %1").arg(i), true);
    std::thread([] { Syslog().Log("lost 3", true); }).join();
    // The fourth line comes from a worker and needs the event loop. Lines that cannot be written
    // still reach the receiver, which is why four are counted against one box.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return forwarded.size() == 4; }));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Cannot open LOG FILE! ")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(logPath + "20240305.log"));

    // With the blocking file gone the logger can create the folder again, and the successful write
    // allows the next failure to be reported.
    QFile::remove(logPath.chopped(1));
    Syslog().Log("written", true);
    EXPECT_EQ(FileText("20240305.log"), "written\r\n");
    breakFolder();
    Syslog().Log("lost again", true);
    EXPECT_EQ(boxes.size(), 2);
    // Four lost lines, the written one and the one lost again make six.
    EXPECT_EQ(forwarded.size(), 6);
    SetDialogHook(previous);
}

// Any other error inside Log shows "Syslog Error!" on the main thread, and
// the line is lost; on another thread it is lost without a box.
TEST_F(SysloggerTest, AnErrorInsideLogShowsSyslogErrorAndLosesTheLine) {
    std::vector<TMessageBoxRequest> boxes;
    TDialogHook hook;
    hook.MessageBox = [&](const TMessageBoxRequest& r) {
        boxes.push_back(r);
        return mrOk;
    };
    const TDialogHook previous = SetDialogHook(hook);

    // Throws a plain std exception and not one of the program's own, so Log must catch both kinds.
    Syslog().SetOnLog([](const QString&) { throw std::runtime_error("receiver failed"); });
    Syslog().Log("lost to the receiver", true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Syslog Error!");
    EXPECT_EQ(boxes[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(boxes[0].Buttons, TMsgDlgButtons(mbOK));
    // The line is missing from the file, so the receiver is called before the write and its error
    // ends the processing of that line.
    EXPECT_EQ(FileText("20240305.log"), "");
    Syslog().SetOnLog(nullptr);

    StopSyslogger();
    bool failClock = true;
    // The clock fails as long as failClock is set, which makes the error arise inside the logger
    // itself and not in a receiver.
    StartSyslogger(logPath, [&] {
        if (failClock) throw Exception("no clock");
        return clock.Now();
    });
    Syslog().Log("lost to the clock");
    EXPECT_EQ(boxes.size(), 2u);
    // The failing clock loses this line too, but on a worker no box is shown, so the count stays
    // at 2 even after events are processed.
    std::thread([] { Syslog().Log("lost on a worker"); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.size(), 2u);
    failClock = false;
    Syslog().Log("written", true);
    EXPECT_EQ(FileText("20240305.log"), "written\r\n");
    SetDialogHook(previous);
}

// Without the fixture no logger exists. Syslog() raises then, so the stop watch has to find out
// that there is none before it logs.
TEST(Syslogger, NotStartedRaisesAndStopWatchStaysQuiet) {
    EXPECT_FALSE(SyslogStarted());
    EXPECT_THROW(Syslog(), EAssertionFailed);
    TStopWatch watch;
    watch.Start("x");
    watch.Stop();
}

TEST_F(SysloggerTest, StopWatchLogsNestedSpansInSecondsWithTwoDecimals) {
    // The counter is 32 bits wide and is 1000 ms short of 2^32 here. Inner runs for 300 ms. Fit
    // runs for 200 + 300 + 1000 = 1500 ms and ends after the wrap, where the unsigned difference
    // still gives 1500.
    uint32_t tick = 0xFFFFFFFFu - 999;  // 1000 ms before the counter wraps
    TStopWatch watch([&] { return tick; });
    watch.Stop();  // nothing running: nothing written
    watch.Start("Fit");
    tick += 200;
    watch.Start("Inner");
    tick += 300;
    watch.Stop();
    tick += 1000;  // across the wrap
    watch.Stop();
    // Both spans have ended, so this stop has no start to match and writes nothing.
    watch.Stop();
    QStringList lines;
    for (const QByteArray& line : FileLines("20240305.log")) lines << QString::fromLatin1(line);
    // The inner span ends first and is therefore logged first; a stop belongs to the latest start
    // still open.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(" Inner = 0.30")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" Fit = 1.50")) << lines[1].toStdString();
}
