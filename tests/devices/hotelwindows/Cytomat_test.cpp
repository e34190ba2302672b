/*
 * Drives the Cytomat window through a simulated hotel and checks the commands sent, the widgets,
 * the ini file, the log and the messages posted to a sink. Tests begun with OpenOnHotel talk to
 * the simulator over a real port. Most of those begun with Open("") have no line and feed reply
 * texts straight into PortReply. Transfers wait in CommandQueue until a status reply shows an idle
 * hotel, stay at the head while they run, and leave on a later Ready or on a refusal. The clock
 * `now` and the ticks are moved by hand, so time passes only where a test says so.
 */
#include "devices/hotelwindows/Cytomat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CytomatTestSupport.h"
#include "database/windows/PlateParsFrame.h"
#include "ScriptedDialogs.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using test::CytomatTest;
using test::ProcessEventsUntil;

// Lamps is indexed by status bit, 0 to 7, and a set bit shows as red in the lamp's style sheet.
bool LampRed(TCytomat& w, int bit) { return w.Lamps[bit]->styleSheet().contains("#ff0000"); }

// Follows one unload and one load from request to posted message. A transfer needs two status
// replies: an idle one that lets it go, and a Ready one after the hotel has worked on it.
TEST_F(CytomatTest, TransfersGoOneAtATimeAndReportWhenTheHotelIsReady) {
    TCytomat& w = OpenOnHotel();
    w.UnloadPlate(5, sink.Handle());
    // The same request for the same bay again adds nothing, neither to the queue nor to its list
    // on screen; otherwise the plate would be fetched twice.
    w.UnloadPlate(5, sink.Handle());
    EXPECT_EQ(w.CommandQueue.size(), 1);
    EXPECT_EQ(w.QueueList->count(), 1);

    hotel.Model([](sim::THotelModel& m) { m.SetErrorRegister(0x0B); });
    // The number given to Poll is the running total of commands the hotel has handled, not the
    // number for this poll: the reset sent on opening is 1 and this status request makes 2. Later
    // totals build on it, so an extra command anywhere shifts those that follow.
    Poll(2);  // Error set: nothing goes
    EXPECT_EQ(errors, QStringList{"Cytomat Error"});
    hotel.Model([](sim::THotelModel& m) { m.SetErrorRegister(0); });
    Poll(4);  // idle: the transfer goes and stays at the head
    ASSERT_FALSE(w.CommandQueue.isEmpty());
    EXPECT_TRUE(w.CommandQueue.first().Sent);
    Poll(5);  // Busy, Ready clear: no completion
    EXPECT_TRUE(sink.Messages().empty());
    hotel.Model([](sim::THotelModel& m) { m.Finish(); });
    Poll(7);  // Ready: completion posted, then the temperature request goes
    ASSERT_TRUE(sink.PumpUntilMessages(1, WM_PLATEUNLOADED));
    EXPECT_EQ(sink.Messages()[0].WParam, 5);
    // Seven commands match the total of Poll(7). The first status request met the error and let
    // nothing follow; the second let the transfer go.
    EXPECT_EQ(hotel.Commands(), (QList<QByteArray>{"rs:be", "ch:bs", "ch:bs", "mv:st 005", "ch:bs",
                                                   "ch:bs", "ch:it"}));
    EXPECT_TRUE(w.CommandQueue.isEmpty());

    w.LoadPlate(5, sink.Handle());
    // The plate counts as out as soon as the load is requested, before the command has gone, and
    // the ini file already says so. A program restarted at this point would still find the flag.
    EXPECT_TRUE(w.PlateIsOut());
    EXPECT_TRUE(TIniFile(IniName()).ReadBool("Cytomat", "PlateIsOut", false));
    Poll(9);  // status, load
    hotel.Model([](sim::THotelModel& m) { m.Finish(); });
    Poll(11);  // status, temperature
    ASSERT_TRUE(sink.PumpUntilMessages(2));
    EXPECT_EQ(sink.Messages()[1].Msg, WM_PLATELOADED);
    EXPECT_EQ(sink.Messages()[1].WParam, 5);
}

// A direct send holds the polls back for three ticks, which leaves its reply time to arrive. Ticks
// one to three only count down to 0; the fourth polls and sets the counter to 3 again.
TEST_F(CytomatTest, PollsSkipThreeTicksAfterADirectSend) {
    TCytomat& w = OpenOnHotel();
    // With no status reply coming, the commands queued by the poll cannot be sent and can be
    // inspected below.
    hotel.SetSilent(true);
    w.SendNow("ch:be", true);
    for (int tick = 0; tick < 3; ++tick) w.StatusTimerTimer();
    EXPECT_EQ(w.TimerCounter, 0);
    w.NoTableSensorBox->setChecked(true);
    w.StatusTimerTimer();
    ASSERT_TRUE(hotel.WaitForReceived([](const QByteArray& b) { return b.endsWith("ch:bs\r"); }));
    EXPECT_EQ(hotel.Received(), QByteArray("rs:be\rch:be\rch:bs\r"));
    // A poll that finds the queue empty adds the temperature request. The checked box puts "sb:cp
    // 000" in front of it.
    ASSERT_EQ(w.CommandQueue.size(), 2);
    EXPECT_EQ(w.CommandQueue[0].Command, "sb:cp 000");
    EXPECT_EQ(w.CommandQueue[1].Command, "ch:it");
    EXPECT_EQ(w.TimerCounter, 3);
    EXPECT_EQ(w.Terminal->count(), 3);  // "rs:be", its "ok" and "ch:be"; polls are not echoed
}

// The first two letters of a reply choose its target: "be" the error label, "bw" the warning
// label, "er" the error label and a log line. The code after them is hexadecimal in either case,
// so 0B and 0b give the same text. An unlisted code such as 77 keeps "- OK -" but is still logged.
TEST_F(CytomatTest, RepliesShowTheirTexts) {
    const struct {
        const char* reply;
        const char* error;    // "Error" label afterwards
        const char* warning;  // "Warning" label afterwards
        const char* logged;   // a log line, or empty
    } cases[] = {
        {"be 00", "- OK -", "- OK -", ""},
        {"be 0B", "General error motor controller", "- OK -", ""},
        {"be 0b", "General error motor controller", "- OK -", ""},
        {"bw 0D", "- OK -", "Init sensor carousel missed", ""},
        {"er 05", "Unknown storage location", "- OK -", "ERROR: Cytomat: Unknown storage location"},
        {"er 77", "- OK -", "- OK -", "ERROR: Cytomat: - OK -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        TCytomat& w = Open("");
        // Cleared after opening, so that only lines caused by the reply are counted.
        logged.clear();
        w.PortReply(c.reply);
        EXPECT_EQ(w.ErrorLabel->text(), c.error);
        EXPECT_EQ(w.WarningLabel->text(), c.warning);
        EXPECT_EQ(w.Terminal->item(w.Terminal->count() - 1)->text(), c.reply);
        // A row with an empty text makes no check of the log.
        if (*c.logged) {
            EXPECT_EQ(LogCount(c.logged), 1) << logged.join("\n").toStdString();
        }
    }
}

TEST_F(CytomatTest, StatusRepliesLightTheLamps) {
    TCytomat& w = Open("");
    w.PortReply("bs 8A");
    EXPECT_EQ(w.Status, 0x8A);
    // 0x8A is binary 1000 1010, so bits 1, 3 and 7 are lit.
    for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(LampRed(w, bit), bit == 1 || bit == 3 || bit == 7) << bit;
    // A reply without a readable code leaves the last status standing and only warns; the lamps
    // and the error state must not change on garbage.
    w.PortReply("bs zz");
    EXPECT_EQ(w.Status, 0x8A);
    EXPECT_EQ(LogCount("Warning: Cytomat: status reply without a hexadecimal code: \"bs zz\""), 1);
    EXPECT_EQ(errors, QStringList{"Cytomat Error"});
    // Bit 3 is the error bit and is reported on its rising edge. It was set in 8A and still is in
    // 08, so nothing new comes. 02 clears it, and 0A sets it again for the second report.
    w.PortReply("bs 08");
    EXPECT_EQ(errors.size(), 1);  // once until the bit clears
    w.PortReply("bs 02");
    w.PortReply("bs 0A");
    EXPECT_EQ(errors.size(), 2);
}

// A temperature reply holds the set point, then the actual value, with a comma or a point as
// decimal sign. The label repeats both texts as they came.
TEST_F(CytomatTest, TemperatureReadingsAndTheRemoteSetPoint) {
    TCytomat& w = Open("");
    EXPECT_TRUE(std::isnan(w.ActualTemperature()));
    w.RemoteSetPointBox->setChecked(true);
    w.PortReply("it 37,0 36,8");
    EXPECT_DOUBLE_EQ(w.ActualTemperature(), 36.8);
    EXPECT_TRUE(w.TemperatureLabel->text().startsWith("| Temperature: Setpoint 37,0 Actual 36,8 stack:"));
    EXPECT_TRUE(w.RemoteSetPointActive());
    // A reading counts as fresh for less than 30 s: active at 29 s, no longer at 30 s.
    now = now.addSecs(29);
    EXPECT_TRUE(w.RemoteSetPointActive());
    now = now.addSecs(1);
    EXPECT_FALSE(w.RemoteSetPointActive());  // the reading is 30 s old

    // A fresh good reading comes first, at the same clock time, so that what follows is due to the
    // unreadable value and not to age.
    w.PortReply("it 37.0 36.5");
    w.PortReply("it 37.0 abc");
    EXPECT_TRUE(std::isnan(w.ActualTemperature()));
    EXPECT_FALSE(w.RemoteSetPointActive());
    // The sign in front of the label moves on with each reading, the unreadable one included: "|"
    // after the first, "-" after the third.
    EXPECT_TRUE(w.TemperatureLabel->text().startsWith("- Temperature: Setpoint 37.0 Actual abc"));
    EXPECT_EQ(w.SpinnerCounter, 3);
}

// A bad set point reads as NaN, while cycle and duty keep the last good value. With 120 and 75
// entered first, the rejected 5 and 101 leave those two in force.
TEST_F(CytomatTest, BoxesTurnYellowOnBadValues) {
    TCytomat& w = Open("");
    EXPECT_EQ(w.SetPoint(), 37);
    w.CycleEdit->setText("120");
    w.DutyEdit->setText("75");
    w.SetPointEdit->setText("abc");
    w.CycleEdit->setText("5");
    w.DutyEdit->setText("101");
    for (QLineEdit* box : {w.SetPointEdit, w.CycleEdit, w.DutyEdit})
        EXPECT_TRUE(box->styleSheet().contains("yellow"));
    EXPECT_TRUE(std::isnan(w.SetPoint()));
    EXPECT_EQ(w.CycleSeconds(), 120);
    EXPECT_EQ(w.DutyPercent(), 75);
    // A good value takes the yellow away again and is in force at once, here with a decimal comma.
    w.SetPointEdit->setText("36,5");
    EXPECT_EQ(w.SetPoint(), 36.5);
    EXPECT_TRUE(w.SetPointEdit->styleSheet().isEmpty());
}

// A configured port that is not in the list selects nothing and opens nothing. Choosing one stores
// it in the ini file at once, but the line is opened only by the button.
TEST_F(CytomatTest, PortChoiceAndOpen) {
    TCytomat& w = Open("COM1");
    EXPECT_EQ(w.PortBox->currentIndex(), -1);
    EXPECT_FALSE(w.Port.Connected());
    EXPECT_TRUE(w.OpenButton->isEnabled());
    EXPECT_TRUE(hotel.Received().isEmpty());

    const int index = w.PortBox->findText(hotel.Path());
    ASSERT_GE(index, 0);
    w.PortBox->setCurrentIndex(index);
    EXPECT_EQ(TIniFile(IniName()).ReadString("Cytomat", "Port", ""), hotel.Path());
    {
        // While another process holds the port the click must fail with a dialog and leave the
        // button usable for a retry. The closing brace ends the holder, which frees the port for
        // the second click.
        test::THeldByOtherProcess holder(hotel.Path());
        ASSERT_TRUE(holder.Holding());
        test::TScriptedDialogs dialogs({mrOk});
        w.OpenButton->click();
        EXPECT_EQ(dialogs.Texts(), QStringList{"Cannot open port"});
        EXPECT_TRUE(w.OpenButton->isEnabled());
    }
    w.OpenButton->click();
    EXPECT_TRUE(w.Port.Connected());
    EXPECT_FALSE(w.OpenButton->isEnabled());
}

TEST_F(CytomatTest, PlateOutButtonAsksBeforeClearing) {
    TCytomat& w = Open("");
    w.SetPlateIsOut(true);
    // isHidden gives the button's own flag, which is valid even when the window is not on screen;
    // isVisible would then be false in both states.
    EXPECT_FALSE(w.PlateOutButton->isHidden());
    // The answers are used in order: the first click gets No and changes nothing, the second gets
    // Yes and clears the flag.
    test::TScriptedDialogs dialogs({mrNo, mrYes});
    w.PlateOutButton->click();
    EXPECT_TRUE(w.PlateIsOut());
    w.PlateOutButton->click();
    EXPECT_FALSE(w.PlateIsOut());
    EXPECT_TRUE(w.PlateOutButton->isHidden());
    EXPECT_EQ(dialogs.Texts().value(1), "Click yes if Velmar device has no plate inside. Are you sure?");
    // The default is true, so a false result proves that the value was written and is not just
    // missing. The plate number below is read with default 0 for the same reason.
    EXPECT_FALSE(TIniFile(IniName()).ReadBool("Cytomat", "PlateIsOut", true));
    w.SetCurrentPlate(12);
    EXPECT_EQ(TIniFile(IniName()).ReadInteger("Cytomat", "CurrentPlate", 0), 12);
    // A window opened afresh takes the current plate from the ini file.
    EXPECT_EQ(Open("").CurrentPlate(), 12);
}

// A failed transfer is taken off the queue and reported, never posted as done.
TEST_F(CytomatTest, RefusedTransferIsDroppedAndRaisesOnError) {
    TCytomat& w = OpenOnHotel();
    w.LoadPlate(5, sink.Handle());  // the table is empty
    Poll(3);                        // status, "mv:ts 005" refused
    EXPECT_EQ(hotel.Commands().value(2), "mv:ts 005");
    // The refused transfer is gone although no Ready followed; left at the head it would hold up
    // whatever is queued behind it.
    EXPECT_EQ(w.CommandQueue.IndexOfCommand("mv:ts 005"), -1);
    EXPECT_EQ(w.CommandQueue.size(), 1);
    EXPECT_EQ(errors, QStringList{"Cytomat: Transfer station empty"});
    EXPECT_EQ(LogCount("ERROR: Cytomat: Transfer station empty"), 1);
    Poll(5);
    // The condition is never true, so events are processed for the full 50 ms. A wrongly posted
    // completion would arrive in that time.
    ProcessEventsUntil([] { return false; }, 50ms);
    EXPECT_TRUE(sink.Messages().empty());
}

// Bit 0 is Busy and bit 1 is Ready. 02 is idle and lets the transfer go, 03 has both bits and must
// not end it, and the next 02 does.
TEST_F(CytomatTest, ReadyWhileBusyCompletesNothing) {
    TCytomat& w = Open("");
    w.UnloadPlate(5, sink.Handle());
    w.PortReply("bs 02");
    ASSERT_TRUE(w.CommandQueue.first().Sent);
    w.PortReply("bs 03");
    EXPECT_EQ(w.CommandQueue.size(), 1);
    w.PortReply("bs 02");
    EXPECT_TRUE(w.CommandQueue.isEmpty());
    ASSERT_TRUE(sink.PumpUntilMessages(1, WM_PLATEUNLOADED));
    EXPECT_EQ(sink.Messages().size(), 1u);
}

// Polls that wait longer than three ticks are out two at a time: the answer
// to the earlier one comes after the transfer was sent but tells of the
// hotel before it read the transfer. Only a status after the hotel took the
// transfer on ("ok", or Busy seen) ends it, and the transfer's own refusal
// is known after such a late status too.
TEST_F(CytomatTest, ALateStatusFromBeforeTheTransferNeitherEndsNorHidesIt) {
    const struct {
        const char* Name;
        QStringList Replies;  // after the transfer went out
        int EndsAt;           // reply (0-based) after which it has ended; -1 never
        QStringList Errors;
    } cases[] = {
        {"answered ok, then ready", {"bs 02", "ok", "bs 02"}, 2, {}},
        {"busy, then ready", {"bs 02", "bs 03", "bs 02"}, 2, {}},
        {"refused after the late status", {"bs 02", "er 25", "bs 02"}, -1, {"Cytomat: Stacker empty"}},
    };
    // The sink keeps its messages over the cases, so the expected total grows: 1, 2, and still 2
    // after the refused case.
    size_t completions = 0;  // posted to the sink so far
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCytomat& w = Open("");
        errors.clear();
        w.UnloadPlate(5, sink.Handle());
        w.PortReply("bs 02");  // idle: the transfer goes
        ASSERT_TRUE(w.CommandQueue.first().Sent);
        for (int i = 0; i < c.Replies.size(); ++i) {
            w.PortReply(c.Replies[i]);
            const bool ended = c.EndsAt >= 0 && i >= c.EndsAt;
            // The refusal "er 25" is reply 1 of its case, so from there on the transfer must be
            // off the queue without having completed.
            const bool refused = !c.Errors.isEmpty() && i >= 1;
            EXPECT_EQ(w.CommandQueue.IndexOfCommand("mv:st 005") < 0, ended || refused) << i;
        }
        EXPECT_EQ(errors, c.Errors);
        if (c.EndsAt >= 0) ++completions;
        ASSERT_TRUE(sink.PumpUntilMessages(int(completions), WM_PLATEUNLOADED));
        ProcessEventsUntil([] { return false; }, 50ms);
        EXPECT_EQ(sink.Messages().size(), completions);
    }
}

// The clock and the timer advance together, one second a tick. The queued transfer is not sent
// during the silence, because no status says that the hotel is idle.
TEST_F(CytomatTest, SilentHotelIsReportedOnceAndItsRecoveryLogged) {
    TCytomat& w = OpenOnHotel();
    w.UnloadPlate(5, sink.Handle());
    hotel.SetSilent(true);
    const QString text = "Cytomat: no reply on " + hotel.Path();
    for (int second = 1; second <= 15; ++second) {
        now = now.addSecs(1);
        w.StatusTimerTimer();
    }
    EXPECT_EQ(w.ErrorLabel->text(), text);
    EXPECT_EQ(LogCount("ERROR: " + text), 1);
    // Polls at 1, 5, 9 and 13 s; all unanswered.
    ASSERT_TRUE(hotel.WaitForHandled([](const QByteArray& b) { return b.count("ch:bs\r") == 4; }));
    hotel.SetSilent(false);
    // Only two ticks have passed since the poll at 13 s, so the counter is not yet down. Setting
    // it to 0 makes the next tick poll.
    w.TimerCounter = 0;
    w.StatusTimerTimer();  // status, then the transfer
    // The reset from opening, this status request and the transfer make 3; the unanswered polls do
    // not count.
    ASSERT_TRUE(ProcessEventsUntil([&] { return handled == 3; }));
    EXPECT_EQ(LogCount("Info: Cytomat: replies again on " + hotel.Path()), 1);
    EXPECT_EQ(hotel.Commands().count("mv:st 005"), 1);
}

// A lost line is noticed without a send by the window. It ends in the closed state, with the Open
// button enabled again so that the user can reconnect.
TEST_F(CytomatTest, VanishedLineIsReportedAndCountsAsClosed) {
    TCytomat& w = OpenOnHotel();
    hotel.Vanish();
    ASSERT_TRUE(ProcessEventsUntil([&] { return w.OpenButton->isEnabled(); }));
    EXPECT_FALSE(w.Port.Connected());
    EXPECT_TRUE(w.ErrorLabel->text().startsWith("Cytomat: line " + hotel.Path() + " lost"));
    EXPECT_EQ(LogCount("ERROR: Cytomat: line "), 1);
    w.StatusTimerTimer();  // sends nothing, reports nothing more
    EXPECT_EQ(LogCount("ERROR: Cytomat: line "), 1);
}

TEST_F(CytomatTest, TerminalKeeps101Lines) {
    TCytomat& w = Open("");
    for (int i = 0; i < 150; ++i) w.SendNow(QString("cmd %1").arg(i), true);
    EXPECT_EQ(w.Terminal->count(), 101);
    EXPECT_EQ(w.Terminal->item(0)->text(), "cmd 49");
    EXPECT_EQ(w.Terminal->item(100)->text(), "cmd 149");
}

// Every manual command of the Advanced page, sent on a closed port: direct
// ones become LastCommand, queued ones wait in the queue.
TEST_F(CytomatTest, AdvancedPageButtons) {
    const struct {
        const char* caption;
        const char* command;
        bool queued;
        bool echoed;
    } cases[] = {
        {"Reset Error", "rs:be", false, true},
        {"Get Status", "ch:bs", false, false},
        {"Check Error \"ch:be\"", "ch:be", false, true},
        {"Check Warning \"ch:bw\"", "ch:bw", false, true},
        {"Initialization", "ll:in", false, true},
        {"Init all motor controllers", "sb:im", false, true},
        {"Init Height Motor", "sb:ih", false, true},
        {"Init Shovel Motor", "sb:is", false, true},
        {"Init Turn Motor", "sb:id", false, true},
        {"Move To Wait Position", "ll:wp", false, true},
        {"Move to Table Position", "mv:wh", false, true},
        {"Move Back from Table", "mv:hw", false, true},
        {"MoveST", "mv:st 007", false, true},
        {"MoveTS", "mv:ts 007", false, true},
        {"Open Gate", "ll:gp 002", true, true},
        {"Close Gate", "ll:gp 001", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TCytomat& w = Open("");
        // Set beforehand to see which buttons clear it; only "Reset Error" does.
        w.RunErrorLabel->setText("run failed");
        // The bay number is sent with three digits, so 7 becomes "007" in the two move commands.
        w.BaySpin->setValue(7);
        QPushButton* button = nullptr;
        // Buttons are found by their caption, so a changed caption in the window must be changed
        // in the table too.
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == c.caption) button = b;
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(w.LastCommand, c.queued ? "" : c.command);
        EXPECT_EQ(w.CommandQueue.IndexOfCommand(c.command) >= 0, c.queued);
        // A queued command is not in the terminal yet, even if its kind is echoed, because it has
        // not been sent.
        EXPECT_EQ(w.Terminal->count(), !c.queued && c.echoed ? 1 : 0);
        EXPECT_EQ(w.RunErrorLabel->text().isEmpty(), QString(c.command) == "rs:be");
    }
}

// Here the bay box is left at its starting value, unlike in the table above where it is set to 7.
// The move is then dropped without a command or an echo.
TEST_F(CytomatTest, MoveButtonsWithoutABaySendNothing) {
    TCytomat& w = Open("");
    w.ButtonCommand("MoveST");
    w.ButtonCommand("MoveTS");
    EXPECT_TRUE(w.LastCommand.isEmpty());
    EXPECT_EQ(w.Terminal->count(), 0);
}

TEST_F(CytomatTest, CommandBoxSendsOnEnterAndOnSend) {
    TCytomat& w = OpenOnHotel();
    w.CommandEdit->setText("ch:be");
    // Emits the signal directly, so the test needs neither keyboard focus nor a shown window.
    QMetaObject::invokeMethod(w.CommandEdit, "returnPressed");
    Settle(2);
    w.CommandEdit->setText("ch:bw");
    w.SendButton->click();
    Settle(3);
    EXPECT_EQ(hotel.Commands(), (QList<QByteArray>{"rs:be", "ch:be", "ch:bw"}));
    // The hotel's answer to the last command is the last terminal line, so replies are shown after
    // the commands they belong to.
    EXPECT_EQ(w.Terminal->item(w.Terminal->count() - 1)->text(), "bw 00");
}

// Takes a picture of both pages when ZENTREL_SCREENSHOTS names a folder.
TEST_F(CytomatTest, PanelShowsBothPages) {
    // The replies and bay settings below only fill the panel with varied content for the pictures:
    // lit lamps, a temperature, a warning, two experiments and different bay states.
    TCytomat& w = OpenOnHotel();
    w.PortReply("bs 8A");
    w.PortReply("it 37,0 36,8");
    w.PortReply("bw 0D");
    w.SetPlateIsOut(true);
    for (int n : {1, 2, 3, 5, 22, 23}) {
        w.Bay(n)->SetChecked(true);
        w.Bay(n)->Experiment->setEditText(QString("Growth %1").arg(n < 22 ? "A" : "B"));
        // The number is padded to three digits, so bay 5 gets "P-005".
        w.Bay(n)->Plate->setEditText(QString("P-%1").arg(n, 3, 10, QChar('0')));
    }
    w.Bay(2)->SetState(psReady);
    w.Bay(3)->SetState(psRunning);
    w.UpdateNextRuns();
    w.show();
    auto* tabs = w.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // Empty when the variable is not set. The pages are then still drawn and checked, but no file
    // is written.
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        const QPixmap picture = w.grab();
        EXPECT_FALSE(picture.isNull());
        if (!folder.isEmpty()) picture.save(QDir(folder).filePath(QString("cytomat-%1.png").arg(page)));
    }
    tabs->setCurrentIndex(0);
    w.Bay(3)->ShowPars();
    EXPECT_TRUE(w.Bay(3)->PlatePars->isVisible());
    if (!folder.isEmpty()) w.Bay(3)->PlatePars->grab().save(QDir(folder).filePath("cytomat-pars.png"));
}

}  // namespace
}  // namespace zentrel
