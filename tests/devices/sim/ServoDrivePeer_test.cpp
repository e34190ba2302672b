/*
 * Checks the simulated servo drive, first the parsing of single lines and then a drive spoken to
 * over a raw port. The fixture's Send writes one command and returns the next reply line, while
 * NextLine picks up notifications that arrive later by themselves. What the drive answers depends
 * on its answer mode, which starts at 0 without acknowledgements, so most tests switch to mode 2
 * first and then take each "OK" before the next command. Besides the replies, the tests read the
 * drive object and the world's outputs directly.
 */
#include "ServoDrivePeer.h"

#include <gtest/gtest.h>

#include "LineKinds.h"
#include "SimHarness.h"
#include "platform/serial/ComPort.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;

// A command is capital letters, then optionally a whole number with at most a minus sign, and
// nothing after it. A plus sign, a space, a lone minus or a trailing letter makes the whole line
// invalid, and no part of it is used.
TEST(ServoDrivePeer, ReadsCommandsAsLettersAndASignedNumber) {
    const struct {
        QByteArray line;
        bool valid;
        QByteArray name;
        std::optional<long long> argument;
    } cases[] = {
        {"ANSW2", true, "ANSW", 2},
        {"BAUD115200", true, "BAUD", 115200},
        {"LA-305000", true, "LA", -305000},
        {"V-500", true, "V", -500},
        {"V0", true, "V", 0},
        {"GOHOSEQ", true, "GOHOSEQ", std::nullopt},
        {"POS", true, "POS", std::nullopt},
        {"", false, "", std::nullopt},
        {"12", false, "", std::nullopt},
        {"la5", false, "", std::nullopt},
        {"LA+5", false, "", std::nullopt},
        {"LA5X", false, "", std::nullopt},
        {"LA-", false, "", std::nullopt},
        {"LA 5", false, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const auto command = sim::ParseDriveCommand(c.line);
        ASSERT_EQ(command.has_value(), c.valid);
        // An invalid line has no command to look into, so the name and argument in those rows are
        // not compared.
        if (!command) continue;
        EXPECT_EQ(command->Name, c.name);
        EXPECT_EQ(command->Argument, c.argument);
    }
    EXPECT_TRUE(sim::LineKinds().contains("servo"));
}

// A drive on a raw port, spoken to line by line.
class ServoDrivePeerTest : public ::testing::Test {
protected:
    // The members below are ready before this body runs, so the drive's path can be used. The
    // speed is left at the port's default, which the tests that never set one rely on to reach the
    // drive.
    ServoDrivePeerTest() {
        port.SetSyncMethod(TSyncMethod::smNone);
        port.SetPort(drive.Path());
        port.Open();
    }
    // The next reply line with its CR LF, empty when none comes in time.
    QByteArray NextLine(std::chrono::milliseconds patience = 200ms) {
        QByteArray line;
        // The time holds for each single byte, so a line that keeps coming may take longer than
        // patience in all.
        port.SetReadTotalTimeout(int(patience.count()));
        while (!line.endsWith("\r\n")) {
            const QByteArray got = port.Read(1);
            // A line that breaks off is returned as far as it came, and the comparison in the test
            // then shows it.
            if (got.isEmpty()) break;
            line += got;
        }
        return line;
    }
    // Only the first line is taken; a notification behind the acknowledgement stays in the port
    // for NextLine. Where silence is expected the call lasts the full patience.
    QByteArray Send(const QByteArray& command, std::chrono::milliseconds patience = 200ms) {
        port.WriteStr(command + '\r');
        return NextLine(patience);
    }
    void ToAnswerMode2() {
        ASSERT_EQ(Send("ANSW2"), "OK\r\n");
    }

    // The drive is a line of this world and the port is connected to it, so the harness comes
    // first and is destroyed last.
    test::TSimHarness sim{sim::TSimOptions{QString(), 1, 0.01}};
    sim::TServoDrivePeer& drive = sim.AddServoLine("BY");
    TComPort port;
};

TEST_F(ServoDrivePeerTest, AnswersOnlyAtItsSpeedAndInItsAnswerMode) {
    drive.SetSerialNumber("7788");
    port.SetBaudIndex(13);
    EXPECT_EQ(Send("ANSW2"), "");  // the drive listens at 9600
    // Index 7 meets the drive's 9600 and index 13 its 115200, as the exchanges below show.
    port.SetBaudIndex(7);
    EXPECT_EQ(Send("GSER"), "7788\r\n");  // queries in every mode
    EXPECT_EQ(Send("EN"), "");            // mode 0: no acknowledgement
    // The command took effect although no reply came, so silence in mode 0 does not mean refusal.
    EXPECT_TRUE(drive.Enabled());
    ToAnswerMode2();
    // The new mode already governs the reply to the command that sets it: going from 2 to 1 is
    // silent, and going back gives "OK".
    EXPECT_EQ(Send("ANSW1"), "");
    EXPECT_EQ(drive.AnswerMode(), 1);
    EXPECT_EQ(Send("ANSW2"), "OK\r\n");
    EXPECT_EQ(Send("BAUD115200"), "OK\r\n");  // acknowledged, then switched
    // The port still runs at the old speed here, so the drive no longer understands it.
    EXPECT_EQ(Send("GSER"), "");
    port.SetBaudIndex(13);
    EXPECT_EQ(Send("GSER"), "7788\r\n");
    EXPECT_EQ(drive.Baud(), 115200);
}

TEST_F(ServoDrivePeerTest, SettingsQueriesAndFaults) {
    ToAnswerMode2();
    // An argument that is lacking, not wanted or out of range gets the same reply as an unknown
    // name, and so does an empty line.
    const struct {
        QByteArray command;
        QByteArray reply;
    } exchanges[] = {
        {"LPC640", "OK"}, {"GPC", "640"}, {"LCC320", "OK"}, {"GCC", "320"},
        {"SP2500", "OK"}, {"DI", "OK"},   {"XYZ", "Unknown command!"}, {"LA", "Unknown command!"},
        {"EN5", "Unknown command!"},       {"ANSW7", "Unknown command!"}, {"", "Unknown command!"},
    };
    for (const auto& e : exchanges) EXPECT_EQ(Send(e.command), e.reply + "\r\n") << e.command.toStdString();
    EXPECT_EQ(drive.Speed(), 2500);
    // EN5 came after DI, so this also shows that the refused command did not enable the drive.
    EXPECT_FALSE(drive.Enabled());
    drive.Reject("LPC");
    EXPECT_EQ(Send("LPC700"), "Invalid parameter\r\n");
    // A rejected setting leaves the old value of 640 in place.
    EXPECT_EQ(drive.PeakCurrent(), 640);
    drive.Reject("LPC", false);
    EXPECT_EQ(Send("LPC700"), "OK\r\n");
    EXPECT_EQ(Send("SO"), "OK\r\n");
    EXPECT_TRUE(sim.World().DigitalOutput("BY"));
    // Each output goes by the name of its line, so switching BY must not touch AX.
    EXPECT_FALSE(sim.World().DigitalOutput("AX"));
    EXPECT_EQ(Send("CO"), "OK\r\n");
    EXPECT_FALSE(sim.World().DigitalOutput("BY"));
}

// Which notification ends each kind of motion; the world's hundredfold pace
// makes a move of 1000 counts at 10000 counts per second last 1 ms.
TEST_F(ServoDrivePeerTest, MotionsEndWithTheirNotification) {
    ToAnswerMode2();
    drive.SetEncoder(500);
    // The rows run in order, and each starts where the last one ended: LR300 from -200 ends at
    // 100, and LR-100 from there at 0. NP holds for one motion only, so the second row ends with
    // "h" again.
    const struct {
        const char* name;
        QList<QByteArray> commands;
        QByteArray note;
        int end;
    } rows[] = {
        {"absolute, notified", {"LA1500", "NP", "M"}, "p", 1500},
        {"absolute, not notified", {"LA-200", "M"}, "h", -200},
        {"relative", {"LR300", "M"}, "h", 100},
        {"relative, notified", {"LR-100", "NP", "M"}, "p", 0},
        {"far", {"LA9000", "M"}, "h", 9000},
        {"homing", {"GOHOSEQ"}, "h", 0},
        {"no distance", {"LA0", "NP", "M"}, "p", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const QByteArray& command : row.commands) EXPECT_EQ(Send(command), "OK\r\n");
        // The 10 s are only an upper limit; the read returns as soon as the line is complete.
        EXPECT_EQ(NextLine(10s), row.note + "\r\n");
        EXPECT_FALSE(drive.InMotion());
        EXPECT_EQ(Send("POS"), QByteArray::number(row.end) + "\r\n");
    }
}

TEST_F(ServoDrivePeerTest, JogRunsUntilStopped) {
    ToAnswerMode2();
    drive.SetEncoder(0);
    // A jog starts at once, without M.
    EXPECT_EQ(Send("V-5000"), "OK\r\n");
    EXPECT_TRUE(drive.InMotion());
    EXPECT_EQ(Send("V0"), "OK\r\n");
    EXPECT_EQ(NextLine(10s), "h\r\n");
    EXPECT_FALSE(drive.InMotion());
    // How far the jog got depends on the time between the two commands, so only its direction is
    // checked, and the position is compared with what the drive itself reports.
    const int stopped = drive.Encoder();
    EXPECT_LE(stopped, 0);  // backward
    EXPECT_EQ(Send("POS"), QByteArray::number(stopped) + "\r\n");
    EXPECT_EQ(Send("V0"), "OK\r\n");  // no jog: nothing more
    EXPECT_EQ(NextLine(50ms), "");
}

TEST_F(ServoDrivePeerTest, StalledAxisStopsShortWithoutAWord) {
    ToAnswerMode2();
    drive.SetEncoder(0);
    drive.SetStalled(true);
    EXPECT_EQ(Send("LA1000"), "OK\r\n");
    EXPECT_EQ(Send("NP"), "OK\r\n");
    EXPECT_EQ(Send("M"), "OK\r\n");
    EXPECT_EQ(NextLine(100ms), "");
    EXPECT_EQ(Send("POS"), "0\r\n");
    // A stalled motion still counts as running and keeps its NP, which is why "p" comes once the
    // axis is free.
    EXPECT_TRUE(drive.InMotion());
    drive.SetStalled(false);  // it goes on and arrives
    EXPECT_EQ(NextLine(10s), "p\r\n");
    EXPECT_EQ(drive.Encoder(), 1000);
}

TEST_F(ServoDrivePeerTest, NotificationsOnlyInAnswerModesOneAndTwo) {
    for (const QByteArray mode : {"ANSW0", "ANSW1"}) {
        SCOPED_TRACE(mode.toStdString());
        drive.SetEncoder(0);
        // The commands go out in one piece because these modes acknowledge none of them, and Send
        // would wait in vain after each.
        port.WriteStr(mode + "\rLA0\rNP\rM\r");  // a motion that ends at once
        // The POS at the end of the first round leaves the handled text ending in "POS\r", so in
        // the second round this waits for the new M and is not met by the old one.
        ASSERT_TRUE(drive.WaitForHandled([](const QByteArray& all) { return all.endsWith("M\r"); }));
        const bool notifies = mode == "ANSW1";
        EXPECT_EQ(NextLine(notifies ? 10s : 50ms), notifies ? "p\r\n" : "");
        EXPECT_EQ(Send("POS"), "0\r\n");  // nothing came before the answer
    }
}

}  // namespace
}  // namespace zentrel
