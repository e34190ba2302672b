/*
 * Follows messages from ShowError, ShowWarning and ShowInfo into the log, and errors further on
 * into the pending list and the error window. The fixture starts the logger before the error
 * messages and stops them in reverse. An error waits in the pending list until the event loop runs
 * with a window in existence; the window then takes the lines over and shows itself. Tests
 * therefore pump events before they look at the memo.
 */
#include "core/services/ErrorMessages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "TestSupport.h"
#include "core/windows/ErrorBox.h"
#include "core/services/Syslogger.h"

using namespace zentrel;

namespace {

class ErrorMessagesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList logged;

    void SetUp() override {
        StartSyslogger(dir.path(), [] { return QDateTime(QDate(2024, 3, 5), QTime(8, 30)); });
        // The receiver writes to a member of the fixture, so the logger has to be stopped in
        // TearDown, before that member is destroyed.
        Syslog().SetOnLog([this](const QString& line) { logged << line; });
        StartErrorMessages();
    }
    void TearDown() override {
        StopErrorMessages();
        StopSyslogger();
    }

    static QStringList MemoLines(const TErrorBox& box) {
        const QString text = box.Memo->toPlainText();
        // Splitting an empty text would give one empty line, so an empty memo needs its own answer
        // of no lines.
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
};

}  // namespace

TEST_F(ErrorMessagesTest, EachProcedureLogsItsPrefixAndOnlyErrorsAreQueued) {
    ShowError("Disk full");
    ShowWarning("Stage slow");
    ShowInfo("Plate saved");
    ASSERT_EQ(logged.size(), 3);
    const QStringList expected{"ERROR: Disk full", "Warning: Stage slow", "Info: Plate saved"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(logged[i].endsWith(" " + expected[i])) << logged[i].toStdString();
        EXPECT_NE(logged[i], expected[i]) << "behind the date-time prefix";
    }
    QFile file(dir.filePath("20240305.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("\r\n"), 3);
    ASSERT_EQ(PendingErrors()->Count(), 1);
    // The list text puts a line end after the last item too.
    EXPECT_EQ(PendingErrors()->GetText(), "ERROR: Disk full\n");
}

TEST_F(ErrorMessagesTest, ErrorsQueuedBeforeTheWindowExistsAreShownOnCreationUpToTheLast1000) {
    // 1005 errors against a limit of 1000: E0 to E4 are dropped, so the memo starts with E5 and
    // ends with E1004.
    for (int i = 0; i < 1005; ++i) ShowError(QString("E%1").arg(i));
    TErrorBox box;
    EXPECT_EQ(ErrorBox(), &box);
    // The constructor leaves the window hidden; the queued errors show it once events are
    // processed.
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.windowTitle(), "Error Form");
    EXPECT_EQ(box.BitBtn1->text(), "Clear");
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return box.isVisible(); }));
    const QStringList lines = MemoLines(box);
    ASSERT_EQ(lines.size(), 1000);
    EXPECT_EQ(lines.front(), "ERROR: E5");
    EXPECT_EQ(lines.back(), "ERROR: E1004");
    EXPECT_EQ(PendingErrors()->Count(), 0);
}

TEST_F(ErrorMessagesTest, ErrorsFromWorkerThreadsAppearInOrderAndWarningsNeverShowTheWindow) {
    TErrorBox box;
    ShowWarning("w");
    ShowInfo("i");
    // Gives a wrongly posted message the chance to arrive before the window is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(PendingErrors()->Count(), 0);

    std::thread worker([] {
        for (int i = 0; i < 50; ++i) ShowError(QString("camera %1").arg(i));
    });
    // The worker has finished before the main thread pumps events, so the memo is filled on the
    // main thread from lines that are already queued.
    worker.join();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return MemoLines(box).size() == 50; }));
    EXPECT_TRUE(box.isVisible());
    const QStringList lines = MemoLines(box);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(lines[i], QString("ERROR: camera %1").arg(i));
}

TEST_F(ErrorMessagesTest, ClearEmptiesTheMemoAndClosingHidesUntilTheNextError) {
    TErrorBox box;
    ShowError("first");
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return box.isVisible(); }));
    box.BitBtn1->click();
    EXPECT_TRUE(MemoLines(box).isEmpty());
    // Closing just hides the window; the object lives on and the next error shows it again.
    box.close();
    EXPECT_FALSE(box.isVisible());
    ShowError("second");
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return box.isVisible(); }));
    EXPECT_EQ(MemoLines(box), QStringList({"ERROR: second"}));
    box.close();
    ShowError("third");
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return box.isVisible(); }));
    // Closing does not clear the memo, so "second" is still there above "third".
    EXPECT_EQ(MemoLines(box), QStringList({"ERROR: second", "ERROR: third"}));
}

TEST_F(ErrorMessagesTest, TheWindowReferenceGoesWithTheWindow) {
    { TErrorBox box; }
    // The inner scope has destroyed the window, and ErrorBox() must not keep pointing to it.
    EXPECT_EQ(ErrorBox(), nullptr);
    ShowError("later");  // no window to post to
    EXPECT_EQ(PendingErrors()->Count(), 1);
}

// Runs without the fixture, so neither the logger nor the pending list has been started.
TEST(ErrorMessages, WithoutLogOrListTheProceduresStillReturn) {
    ShowError("nowhere");
    ShowWarning("nowhere");
    ShowInfo("nowhere");
    EXPECT_EQ(PendingErrors(), nullptr);
}
