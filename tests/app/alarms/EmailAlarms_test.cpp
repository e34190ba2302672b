// The window's alarm rule on a real alarm button: one e-mail per failure the
// operator has not acknowledged, the test mail whatever the button shows,
// and the address list kept in the settings.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "AlarmTestSupport.h"
#include "app/alarms/AlarmSender.h"
#include "app/alarms/EmailAlarms.h"
#include "core/services/DefaultIniFile.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using test::UniqueAddress;

// Puts a real button into a shown window, because the button's visibility is the state that
// decides whether an alarm is mailed.
class EmailAlarmsTest : public test::TAlarmTest {
protected:
    void SetUp() override {
        TAlarmTest::SetUp();
        StartAlarmSender();
        WriteAlarmSettings({});
        DangerButton = new QPushButton("!", &Window);
        // Hidden explicitly, or showing the window would show its child button too and hold the
        // first alarm back.
        DangerButton->hide();
        // A child widget is visible only while its window is, so without this the button would
        // count as hidden even after an alarm shows it.
        Window.show();
    }
    void TearDown() override {
        // The sender stops first, while the log and settings it uses still exist.
        StopAlarmSender();
        TAlarmTest::TearDown();
    }
    static void WaitForTasks() { ASSERT_TRUE(WaitForAlarmSender(120s)); }

    QWidget Window;
    QPushButton* DangerButton = nullptr;
};

TEST_F(EmailAlarmsTest, TwoAlarmsBeforeTheButtonIsClickedSendOneMessage) {
    const QString to = UniqueAddress("unacknowledged");
    RaiseAlarm(*DangerButton, "Plate: P1 was not saved!", "Plate was not saved!", {to});
    // The first alarm has shown the button, so this one sends nothing and the one message carries
    // P1.
    RaiseAlarm(*DangerButton, "Plate: P2 was not saved!", "Plate was not saved!", {to});
    WaitForTasks();
    const auto messages = Sink.MessagesTo(to);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().Header("Subject"), QStringList{"Plate: P1 was not saved!"});
    EXPECT_TRUE(DangerButton->isVisible());
    EXPECT_EQ(DangerButton->toolTip(), "Plate was not saved!");

    // Hiding acknowledges the failure, so the next alarm is mailed again and the total rises from
    // 1 to 2.
    DangerButton->hide();  // the operator's click
    RaiseAlarm(*DangerButton, "Hotel door open", "Hotel door open", {to});
    WaitForTasks();
    EXPECT_EQ(Sink.MessagesTo(to).size(), 2);
    EXPECT_EQ(DangerButton->toolTip(), "Hotel door open");
}

TEST_F(EmailAlarmsTest, AButtonShownForAnotherReasonHoldsTheAlarmBack) {
    const QString to = UniqueAddress("shown");
    DangerButton->setToolTip("Default Database Is NOT Set or Connection is lost");
    DangerButton->show();
    RaiseAlarm(*DangerButton, "Plate: P1 was not saved!", "Plate was not saved!", {to});
    WaitForTasks();
    EXPECT_TRUE(Sink.MessagesTo(to).isEmpty());
    // The alarm is held back only as mail; its text still replaces the tool tip.
    EXPECT_EQ(DangerButton->toolTip(), "Plate was not saved!");
}

TEST_F(EmailAlarmsTest, TheTestMailGoesOutWhateverTheButtonShows) {
    const QString to = UniqueAddress("test");
    // This alarm mails once and leaves the button visible, a state in which a second alarm would
    // be held back. The test mail must make it two.
    RaiseAlarm(*DangerButton, "Plate: P1 was not saved!", "Plate was not saved!", {to});
    SendTestEmails({to});
    WaitForTasks();
    const auto messages = Sink.MessagesTo(to);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.back().Header("Subject"), QStringList{"Test Cytomat Mail"});
    EXPECT_EQ(DangerButton->toolTip(), "Plate was not saved!");
}

TEST_F(EmailAlarmsTest, TheAddressListRoundTripsThroughTheSettings) {
    // Each line holds something a settings format could lose: a comma inside quotes, an empty
    // line, outer blanks, bare quotes.
    const QStringList lines{"lab@x.y", "\"Smith, J\" <j@x.y>", "", "  a b@c.d ", "say \"hi\"@x.y"};
    WriteStringsToIni(MainIniFile(), "emails", "emails", lines);
    QStringList read;
    ReadStringsFromIni(MainIniFile(), "emails", "emails", read);
    EXPECT_EQ(read, lines);
}

}  // namespace
}  // namespace zentrel
