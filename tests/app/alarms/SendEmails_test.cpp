// The alarm e-mails on the alarm sender's thread: one message per address
// line, failures logged per address, bad settings, two alarms at once, a
// silent server and the sender's shut-down while a transfer hangs.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimer>

#include "AlarmTestSupport.h"
#include "TestSupport.h"
#include "app/alarms/AlarmMailSettings.h"
#include "app/alarms/AlarmSender.h"
#include "app/alarms/SendEmails.h"
#include "core/services/Syslogger.h"
#include "platform/IniFile.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using test::TAlarmAccount;
using test::TSilentListener;
using test::UniqueAddress;

class SendEmailsTest : public test::TAlarmTest {
protected:
    void SetUp() override {
        TAlarmTest::SetUp();
        StartAlarmSender();
    }
    void TearDown() override {
        StopAlarmSender();
        TAlarmTest::TearDown();
    }
    // Waits for the tasks posted so far; the bound only ends a failing test.
    static void WaitForTasks() { ASSERT_TRUE(WaitForAlarmSender(120s)); }
    // Points the settings at a port of ours instead of the sink's.
    static void SetPort(uint16_t port) {
        TIniFile(AlarmMailFileName()).WriteString("AlarmMail", "Port", QString::number(port));
    }
};

TEST_F(SendEmailsTest, EveryNonBlankLineGetsAMessageOfItsOwn) {
    WriteAlarmSettings({});
    const QString first = UniqueAddress("first"), third = UniqueAddress("third");
    SendEmails("Test Cytomat Mail", {" " + first + " ", "  ", "\t" + third});
    WaitForTasks();
    for (const QString& address : {first, third}) {
        const auto messages = Sink.MessagesTo(address);
        ASSERT_EQ(messages.size(), 1) << address.toStdString();
        EXPECT_EQ(messages.front().Recipients, QStringList{address});
        EXPECT_EQ(messages.front().Header("To"), QStringList{address});
        EXPECT_EQ(messages.front().Header("From"), QStringList{"Cytomat <instrument@alarm.test>"});
        EXPECT_EQ(messages.front().Body, "");
    }
}

TEST_F(SendEmailsTest, AnEmptyListSendsNothingAndReadsNoSettings) {
    SendEmails("Test Cytomat Mail", {"", "  "});
    WaitForTasks();
    EXPECT_EQ(LogText(), "");
}

TEST_F(SendEmailsTest, ARefusedAddressIsLoggedAndTheNextStillGetsTheAlarm) {
    WriteAlarmSettings({"smtps", "alarm", Sink.Password()});
    const QString refused = UniqueAddress("refused"), second = UniqueAddress("second");
    SendEmails("Plate: P7 was not saved!", {refused, second});
    WaitForTasks();
    EXPECT_EQ(Sink.MessagesTo(second).size(), 1);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return LogText().contains(refused); }));
    const QString log = LogText();
    EXPECT_TRUE(log.contains("127.0.0.1:" + QString::number(Sink.Port("smtps")))) << log.toStdString();
    EXPECT_TRUE(log.contains("550")) << log.toStdString();
    EXPECT_FALSE(log.contains(Sink.Password()));
}

TEST_F(SendEmailsTest, AWrongPasswordIsLoggedWithoutThePassword) {
    const QString wrong = "Wr0ng-" + UniqueAddress("pw").section(u'@', 0, 0);
    WriteAlarmSettings({"smtps", "alarm", wrong});
    const QString to = UniqueAddress("wrongpw");
    SendEmails("Test Cytomat Mail", {to});
    WaitForTasks();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return LogText().contains(to); }));
    EXPECT_FALSE(LogText().contains(wrong));
    EXPECT_FALSE(test::ReadFile(Syslog().LogFileName()).contains(wrong.toUtf8()));
    EXPECT_TRUE(Sink.MessagesTo(to).isEmpty());
}

TEST_F(SendEmailsTest, SubjectsArriveAsOneHeaderLine) {
    WriteAlarmSettings({});
    const QString injected = UniqueAddress("inject"), cheese = UniqueAddress("cheese");
    SendEmails("Plate: P1\r\nBcc: x@y.z was not saved!", {injected});
    SendEmails("Plate: Käse was not saved!", {cheese});
    WaitForTasks();
    ASSERT_EQ(Sink.MessagesTo(injected).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(injected).front().Header("Subject"),
              QStringList{"Plate: P1Bcc: x@y.z was not saved!"});
    EXPECT_EQ(Sink.MessagesTo(injected).front().Header("Bcc"), QStringList());
    EXPECT_TRUE(Sink.MessagesTo("x@y.z").isEmpty() ||
                !Sink.MessagesTo("x@y.z").back().Recipients.contains(injected));
    ASSERT_EQ(Sink.MessagesTo(cheese).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(cheese).front().Header("Subject"), QStringList{"Plate: Käse was not saved!"});
}

TEST_F(SendEmailsTest, BadSettingsGiveOneLogLineNamingFileAndKey) {
    const QString to = UniqueAddress("badsettings");
    SendEmails("Test Cytomat Mail", {to});  // no alarm-mail.ini yet
    WriteAlarmSettings({});
    TIniFile(AlarmMailFileName()).WriteString("AlarmMail", "Port", "four-six-five");
    SendEmails("Test Cytomat Mail", {to});
    WaitForTasks();
    const QStringList lines = LogText().split(u'\n');
    ASSERT_EQ(lines.size(), 2) << LogText().toStdString();
    EXPECT_TRUE(lines[0].contains(AlarmMailFileName()) && lines[0].contains("does not exist")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(AlarmMailFileName()) && lines[1].contains("[AlarmMail] Port")) << lines[1].toStdString();
    EXPECT_TRUE(Sink.MessagesTo(to).isEmpty());
}

// The window edits its address lines while two alarms are on their way:
// each task sends from the copies it was given.
TEST_F(SendEmailsTest, TwoAlarmsInARowEachSendFromTheirOwnCopies) {
    WriteAlarmSettings({});
    QStringList lines{UniqueAddress("one"), UniqueAddress("two")};
    QString subject = "Plate: A was not saved!";
    const QStringList firstLines = lines;
    SendEmails(subject, lines);
    lines[0] = UniqueAddress("edited");
    lines.append(UniqueAddress("three"));
    subject = "Plate: B was not saved!";
    SendEmails(subject, lines);
    const QStringList secondLines = lines;
    lines.clear();
    subject.clear();
    WaitForTasks();
    EXPECT_EQ(Sink.MessagesTo(firstLines[0]).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(firstLines[1]).size(), 2);
    for (const QString& address : secondLines) ASSERT_FALSE(Sink.MessagesTo(address).isEmpty());
    EXPECT_EQ(Sink.MessagesTo(firstLines[0]).front().Header("Subject"), QStringList{"Plate: A was not saved!"});
    EXPECT_EQ(Sink.MessagesTo(secondLines[0]).front().Header("Subject"), QStringList{"Plate: B was not saved!"});
    EXPECT_EQ(Sink.MessagesTo(secondLines[2]).front().Header("Subject"), QStringList{"Plate: B was not saved!"});
}

TEST_F(SendEmailsTest, AClosedPortFailsAtOnce) {
    WriteAlarmSettings({});
    const QString to = UniqueAddress("closed");
    {
        const TSilentListener gone;  // its port is free again once it closes
        SetPort(gone.Port());
    }
    SendEmails("Test Cytomat Mail", {to});
    WaitForTasks();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return LogText().contains(to); }));
    EXPECT_TRUE(LogText().contains("onnect")) << LogText().toStdString();
}

// The connect time-out (30 s) of a server that never greets runs out on the
// sender's thread while the main thread's event loop keeps going.
TEST_F(SendEmailsTest, ASilentServerTimesOutWhileTheLoopRunsSlow) {
    WriteAlarmSettings({});
    const TSilentListener silent;
    SetPort(silent.Port());
    const QString to = UniqueAddress("silent");
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(100);
    SendEmails("Test Cytomat Mail", {to});
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return LogText().contains(to); }, 90s));
    EXPECT_GE(ticks, 50) << "the event loop stood still while the alarm waited";
    // libcurl's text: "SSL connection timeout" while TLS waits, "Connection
    // timed out" while TCP does.
    EXPECT_TRUE(LogText().contains(QRegularExpression("time(d )?out"))) << LogText().toStdString();
}

// The sender's shut-down ends a transfer that waits on a silent server and
// drops the tasks behind it.
TEST_F(SendEmailsTest, StoppingTheSenderEndsAHangingTransfer) {
    WriteAlarmSettings({});
    const TSilentListener silent;
    SetPort(silent.Port());
    SendEmails("Test Cytomat Mail", {UniqueAddress("hang")});
    SendEmails("Test Cytomat Mail", {UniqueAddress("queued")});
    EXPECT_FALSE(WaitForAlarmSender(300ms));
    StopAlarmSender();  // returns once the transfer has seen the stop
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return LogText().contains("dropped"); }));
}

}  // namespace
}  // namespace zentrel
