// The instrument window's e-mail alarms against the mail sink: the address
// list typed into the Options tab is kept in the settings, "Test Emails"
// mails every address, and an alarm goes out once until DangerButton is
// clicked. With ZENTREL_SCREENSHOTS set, the Options tab with the alarm
// button shown is grabbed there.

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "../alarms/AlarmTestSupport.h"
#include "AcqFormSupport.h"
#include "app/alarms/AlarmSender.h"
#include "core/services/DefaultIniFile.h"

namespace zentrel::test {
namespace {

using namespace std::chrono_literals;

// Adds a mail sink and a running alarm sender to the window fixture. The alarm settings are
// written between the base set-up and the sender's start, and the sender is stopped before the
// base tear-down deletes the window.
class AcqEmailsTest : public TAcqFormTest {
protected:
    void SetUp() override {
        TAcqFormTest::SetUp();
        ASSERT_TRUE(Sink.Running()) << "no mail sink: ZENTREL_TEST_MAIL must name the folder of "
                                       "scripts/start-test-mail (the ctest fixture mail_server)";
        WriteAlarmSettings(Sink, {});
        StartAlarmSender();
    }
    void TearDown() override {
        StopAlarmSender();
        TAcqFormTest::TearDown();
    }
    // The sending happens outside the test's own calls, so the sink is read only after this wait.
    // A time-out ends just this helper: the test is marked failed but carries on with its next
    // line.
    static void WaitForTasks() { ASSERT_TRUE(WaitForAlarmSender(120s)); }

    TMailSink Sink;
};

TEST_F(AcqEmailsTest, TheTypedListIsKeptAndTestEmailsMailsEachAddress) {
    TAcqForm& w = Open();
    const QString first = UniqueAddress("window-first"), second = UniqueAddress("window-second");
    // Blanks round the first address and an empty line in the middle: the settings must keep all
    // three lines untrimmed, while the mail must still reach the bare address.
    w.emails->setPlainText(" " + first + " \n\n" + second);
    QStringList kept;
    ReadStringsFromIni(TIniFile(IniName()), "emails", "emails", kept);
    EXPECT_EQ(kept, QStringList({" " + first + " ", "", second}));
    w.TestEmails->click();
    WaitForTasks();
    for (const QString& address : {first, second}) {
        const auto messages = Sink.MessagesTo(address);
        ASSERT_EQ(messages.size(), 1) << address.toStdString();
        EXPECT_EQ(messages.front().Header("Subject"), QStringList{"Test Cytomat Mail"});
    }
}

TEST_F(AcqEmailsTest, AnAlarmGoesOutOnceUntilTheButtonIsClicked) {
    TAcqForm& w = Open();
    w.show();
    w.PageControl1->setCurrentWidget(w.Page("Options"));
    const QString to = UniqueAddress("window-alarm");
    w.emails->setPlainText("lab-alarms@alarm.test\n" + to);
    ASSERT_FALSE(w.DangerButton->isVisibleTo(&w)) << "the database is not connected";
    w.EmailAlarm("Plate: P1 was not saved!", "Plate was not saved!");
    // Comes while the button from the first alarm is still shown, so it adds no message; the one
    // that arrives carries the subject of P1.
    w.EmailAlarm("Plate: P2 was not saved!", "Plate was not saved!");
    WaitForTasks();
    ASSERT_EQ(Sink.MessagesTo(to).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(to).front().Header("Subject"), QStringList{"Plate: P1 was not saved!"});
    EXPECT_TRUE(w.DangerButton->isVisibleTo(&w));
    // The tool tip shows the second argument of EmailAlarm, the mail's subject the first.
    EXPECT_EQ(w.DangerButton->toolTip(), "Plate was not saved!");
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(w.grab().save(QDir(folder).filePath("instrument-options-alarm.png")));
    }

    w.TestEmails->click();  // whatever the button shows
    WaitForTasks();
    // One alarm and one test mail: the shown button holds back alarms but not "Test Emails".
    EXPECT_EQ(Sink.MessagesTo(to).size(), 2);

    // The click hides the button and lets the next alarm out, which makes the third message.
    w.DangerButton->click();
    EXPECT_FALSE(w.DangerButton->isVisibleTo(&w));
    w.EmailAlarm("Hotel error", "Hotel error");
    WaitForTasks();
    ASSERT_EQ(Sink.MessagesTo(to).size(), 3);
    EXPECT_EQ(Sink.MessagesTo(to).back().Header("Subject"), QStringList{"Hotel error"});
}

}  // namespace
}  // namespace zentrel::test
