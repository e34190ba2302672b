/*
 * Runs the stepper stage against simulated controller and relay lines and checks the bytes it
 * writes, the switches and positions of the simulated world, the settings it saves and the errors
 * it reports. A test adds peers, writes their ports to the settings and prepares any scripted
 * dialogs before Start, because constructing the stage already opens the ports, identifies the
 * devices and searches for those that do not answer. Tests that await WM_STAGEMOVED then call Own,
 * which connects the stage to the message sink. Faults meant for a running stage are switched on
 * only after Start, so that identification still succeeds.
 */
#include "devices/stages/vxm/VXM.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <memory>

#include "../TestDevice.h"
#include "MessageSink.h"
#include "RelayBoardPeer.h"
#include "ScriptedDialogs.h"
#include "SimHarness.h"
#include "TestSupport.h"
#include "StepperPeer.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "platform/MessageNumbers.h"

using namespace zentrel;
using zentrel::test::TMessageSink;
using zentrel::test::TScriptedDialogs;
using zentrel::test::TTestDevice;

namespace {

using namespace std::chrono_literals;

sim::TSimOptions FastWorld() {
    sim::TSimOptions options;
    options.TimeFactor = 0.001;
    return options;
}

QByteArray RelayProbe() { return QByteArray("\xFE\xF6\x0D", 3); }

// The probe followed by the two set-up frames, 3 + 3 + 4 bytes: what a board has received after a
// start that succeeded at the first speed tried.
const QByteArray StartupFrames("\xFE\xF6\x0D\xFE\x1B\x0D\xFE\x31\x01\x0D", 10);

// The stepper stage against the simulated controller and relay boards. The
// simulator runs a thousand times faster than the instrument; the stage's
// waits for prompts and for the end of a task take Scale of their nominal
// time, so a controller that never answers fails a task quickly.
class VXMStageTest : public ::testing::Test {
protected:
    VXMStageTest() : Harness(FastWorld()) {
        StartErrorMessages();
        Ini = std::make_unique<TIniFile>(Dir.filePath("instrument.ini"));
    }
    ~VXMStageTest() override {
        // The stage goes first because Device, Sink and Scale are declared after it and would
        // otherwise be destroyed before it, while its waits and messages may still use them. It
        // also has to end before error messages are stopped.
        Stage.reset();
        StopErrorMessages();
    }

    sim::TStepperPeer& AddMotor(const QString& name = "motor", bool oneMotor = false) {
        // The world takes ownership and hands back the peer just made, so the downcast matches its
        // real type.
        return static_cast<sim::TStepperPeer&>(
            Harness.World().AddLine(std::make_unique<sim::TStepperPeer>(Harness.World(), name, oneMotor)));
    }
    sim::TRelayBoardPeer& AddBoard(const QString& name, sim::TRelayRole role) {
        return static_cast<sim::TRelayBoardPeer&>(
            Harness.World().AddLine(std::make_unique<sim::TRelayBoardPeer>(Harness.World(), name, role)));
    }
    // A controller and a relay board at the ports and speeds the settings name.
    void StandardInstrument() {
        Motor = &AddMotor();
        Relay = &AddBoard("relay", sim::TRelayRole::Lights);
        Configure(Motor->Path(), Relay->Path());
    }
    // Speeds are stored as index numbers, not as rates: the tests below show 7 for 9600 and 9 for
    // 19200.
    void Configure(const QString& motorPort, const QString& relayPort, int motorBaud = 7, int relayBaud = 13) {
        Ini->WriteString("Main", "MotorPort", motorPort);
        Ini->WriteInteger("Main", "MotorBaud", motorBaud);
        Ini->WriteString("Main", "RelayPort", relayPort);
        Ini->WriteInteger("Main", "RelayBaud", relayBaud);
    }
    TVXM& Start(const QStringList& searched = {}) {
        // Construction does the whole start-up, so the hooks set below reach only later waits;
        // those during identification keep their full length.
        Stage = std::make_unique<TVXM>(Ini.get(), [searched] { return searched; });
        Stage->CharWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            return ScaledWait(event, timeout);
        };
        Stage->EndMoveWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            // Keeps the nominal time, before scaling, so a test can compare it exactly.
            LastEndMoveWait = int(timeout.count());
            return ScaledWait(event, timeout);
        };
        return *Stage;
    }
    bool ScaledWait(TManualResetEvent& event, std::chrono::milliseconds timeout) const {
        // The product is a fractional duration and the cast drops the fraction: 102448 ms at 0.05
        // waits 5122 ms.
        return event.WaitFor(std::chrono::duration_cast<std::chrono::milliseconds>(timeout * Scale.load()));
    }
    // Waits until a board has answered its probe and set-up frames, so their
    // answers are on the line before a test switches.
    static void WaitForSetup(const sim::TRelayBoardPeer& board) { ASSERT_TRUE(board.WaitForFrames(3)); }
    // Gives the stage an owner that receives its messages.
    void Own() {
        Device = std::make_unique<TTestDevice>(2, Stage.get());
        Device->ParentHandle = static_cast<uint64_t>(Sink.Handle());
        Stage->SetOwner(Device.get());
    }
    // What the line receives from here on, once `count` bytes came.
    static QByteArray NextBytes(const sim::TSimLine& line, qsizetype from, qsizetype count) {
        // The result is not needed: after a time-out the returned bytes are too few, and surplus
        // bytes are returned as well, so the caller's comparison fails in both cases.
        line.WaitForReceived([&](const QByteArray& bytes) { return bytes.size() >= from + count; });
        return line.Received().mid(from);
    }
    // Moves and returns the task's LastError from its WM_STAGEMOVED.
    LPARAM MoveAndWait(float x, float y) {
        // The count taken before the move makes the wait look for a new message, not one left by
        // an earlier task. -1 stands for a refused move and -2 for a message that never came.
        const int before = int(Sink.Messages().size());
        if (!Stage->Move(x, y, 0)) return -1;
        if (!Sink.PumpUntilMessages(before + 1, WM_STAGEMOVED)) return -2;
        return Sink.Messages().back().LParam;
    }
    QString Errors() const { return PendingErrors()->GetText(); }

    // Declared first and so destroyed last: Motor and Relay point at peers that its world owns.
    test::TSimHarness Harness;
    QTemporaryDir Dir;
    std::unique_ptr<TIniFile> Ini;
    sim::TStepperPeer* Motor = nullptr;
    sim::TRelayBoardPeer* Relay = nullptr;
    std::unique_ptr<TVXM> Stage;
    std::unique_ptr<TTestDevice> Device;
    TMessageSink Sink;
    // Atomic, as the wait hooks may run on the stage's worker while a test changes the scale.
    std::atomic<double> Scale{0.05};
    std::atomic<int> LastEndMoveWait{0};
};

TEST_F(VXMStageTest, StartsOnTheConfiguredPorts) {
    StandardInstrument();
    TVXM& stage = Start();
    EXPECT_TRUE(stage.Connected);
    EXPECT_EQ(stage.MotorCOMPort(), Motor->Path());
    EXPECT_EQ(Motor->Received(), QByteArray("G,F,K,C,getD0\rgetD1\rgetD2\rsetB38\r"));
    // setB38 moves the controller to 38400 and the port must follow, otherwise neither side could
    // read the other.
    EXPECT_EQ(Motor->Baud(), 38400);
    EXPECT_EQ(Motor->LineSpeed(), 38400);
    WaitForSetup(*Relay);
    EXPECT_EQ(Relay->Received().toHex(), StartupFrames.toHex());
    EXPECT_EQ(Ini->ReadString("Main", "RelayPort", ""), Relay->Path());
    EXPECT_EQ(Ini->ReadInteger("Main", "RelayBaud", 0), 13);
    EXPECT_EQ(AccelerationIndex, 2);
}

TEST_F(VXMStageTest, OwnerGetsTheModelDefaults) {
    StandardInstrument();
    Start();
    // Emptied so that the check for SA below proves that gaining an owner sets it.
    Stage->SpeedPrefix.clear();
    Own();
    EXPECT_FLOAT_EQ(Device->PlatePositionX, 145);
    EXPECT_FLOAT_EQ(Device->DefaultPlatePositionY, 44);
    EXPECT_FLOAT_EQ(Device->LaserPositionX, 81.34f);
    EXPECT_FLOAT_EQ(Device->DefaultLaserPositionY, 94.24f);
    EXPECT_DOUBLE_EQ(Device->Dot_Per_MM, 9.11);
    EXPECT_FLOAT_EQ(Device->DefaultDotPerMM, 9.11f);
    EXPECT_EQ(Stage->SpeedPrefix, "SA");
}

TEST_F(VXMStageTest, SpeedWritesAreLimited) {
    StandardInstrument();
    TVXM& stage = Start();
    // Zero and negative values become 2000, values above 6000 are cut to 6000, and one call sets
    // both axes.
    const std::pair<int, QByteArray> cases[] = {
        {0, "C,SA3M2000,SA1M2000,R\r"},
        {7000, "C,SA3M6000,SA1M6000,R\r"},
        {-4, "C,SA3M2000,SA1M2000,R\r"},
        {1500, "C,SA3M1500,SA1M1500,R\r"},
    };
    for (const auto& [value, line] : cases) {
        const qsizetype from = Motor->Received().size();
        stage.SetXSpeed(value);
        EXPECT_EQ(NextBytes(*Motor, from, line.size()), line) << value;
        EXPECT_EQ(stage.XSpeed(), stage.YSpeed());
    }
    EXPECT_EQ(Motor->MotorSpeed(3), 1500);
    EXPECT_EQ(Motor->MotorSpeed(1), 1500);
}

TEST_F(VXMStageTest, MoveSendsAbsoluteTargetsAndReportsAfterThePrompt) {
    StandardInstrument();
    TVXM& stage = Start();
    Own();
    stage.SetSpeed(2000);
    // 153 is 61200 steps at 400 steps a unit, which takes 30600 ms at speed 2000; the remaining
    // 216 ms are added on top. The sign of the distance does not matter.
    EXPECT_EQ(stage.GetTravelTime(-153), 30816);
    const qsizetype from = Motor->Received().size();
    EXPECT_EQ(MoveAndWait(153.0f, 0.0f), 0);
    EXPECT_EQ(Sink.Messages().back().WParam, 0u);
    EXPECT_EQ(Motor->Received().mid(from), QByteArray("C,(,IA3M61200,IA1M0,),R\r"));
    EXPECT_EQ(Harness.World().Stage().X(), 61200);
    EXPECT_FLOAT_EQ(stage.Xpos(), 153.0f);
    EXPECT_FLOAT_EQ(stage.Ypos(), 0.0f);
}

TEST_F(VXMStageTest, ParkLineAndTimeOuts) {
    StandardInstrument();
    TVXM& stage = Start();
    stage.SetSpeed(2000);
    EXPECT_EQ(stage.GetParkTime(), 30816);
    const qsizetype from = Motor->Received().size();
    stage.Park();
    EXPECT_TRUE(stage.WaitEndMove());
    // Equal to three park times and ten seconds: 3 * 30816 + 10000.
    EXPECT_EQ(LastEndMoveWait, 102448);
    EXPECT_EQ(Motor->Received().mid(from),
              QByteArray("B0,C,SA3M2000,SA1M2000,A1M2,A3M2,(,I3M-0,I1M-0,),(,I3M500,I1M500,),SA3M440,"
                         "SA1M440,(,I3M-0,I1M-0,),SA3M2000,SA1M2000,(,I3M500,I1M500,),IA3M-0,IA1M-0,R\r"));
    EXPECT_EQ(stage.Position(), (TPoint{0, 0}));
    EXPECT_EQ(Harness.World().Stage().X(), 0);
}

TEST_F(VXMStageTest, AccelerationOutsideTheTableUsesRowTwo) {
    StandardInstrument();
    // Written before Start, so that the new stage finds it. 500 names no row, and the park time
    // equals that of row two.
    Ini->WriteInteger("Main", "Acceleration", 500);
    Start();
    EXPECT_EQ(AccelerationIndex, 2);
    EXPECT_EQ(Stage->GetParkTime(), 30816);
}

TEST_F(VXMStageTest, ControllerFoundByTheSearchIsAnnouncedAndWritten) {
    Motor = &AddMotor();
    Relay = &AddBoard("relay", sim::TRelayRole::Lights);
    Configure("/nonexistent/vxm", Relay->Path());
    QTemporaryDir logs;
    // The logger must run before Start, since the search it records happens during construction;
    // it is stopped again before the collected lines are read.
    StartSyslogger(logs.path());
    QStringList logged;
    Syslog().SetOnLog([&](const QString& line) { logged << line; });
    TVXM& stage = Start({Motor->Path()});
    StopSyslogger();
    EXPECT_EQ(logged.filter(" Info: Found motor " + Motor->Path() + "@7").size(), 1) << logged.join('\n').toStdString();
    EXPECT_EQ(logged.filter("Info: Checking " + Motor->Path() + " Baud 7").size(), 1);
    EXPECT_TRUE(stage.Connected);
    // The port that answered replaces the unusable one, so the next start can go straight to it.
    EXPECT_EQ(Ini->ReadString("Main", "MotorPort", ""), Motor->Path());
    EXPECT_EQ(Ini->ReadInteger("Main", "MotorBaud", 0), 7);
}

TEST_F(VXMStageTest, SlowControllerAtAnotherSpeedIsFoundAndItsSpeedWritten) {
    StandardInstrument();
    Motor->SetBaud(19200);
    TVXM& stage = Start();
    EXPECT_TRUE(stage.Connected);
    // The saved index belongs to 19200, the speed at which the controller was identified, not to
    // the 38400 used afterwards.
    EXPECT_EQ(Ini->ReadInteger("Main", "MotorBaud", 0), 9);
    EXPECT_EQ(Motor->LineSpeed(), 38400);
}

TEST_F(VXMStageTest, NoControllerLeavesTheStageUnconnected) {
    Relay = &AddBoard("relay", sim::TRelayRole::Lights);
    Configure("/nonexistent/vxm", Relay->Path());
    // Holds one answer for the dialog expected during Start, so it has to exist before the stage
    // is built.
    TScriptedDialogs dialogs({mrOk});
    TVXM& stage = Start();
    EXPECT_FALSE(stage.Connected);
    EXPECT_EQ(stage.MotorCOMPort(), QString());
    EXPECT_EQ(dialogs.Texts(), QStringList{"Error opening motor port /nonexistent/vxm"});
    // Without a motor port moves complete at once.
    EXPECT_TRUE(stage.MoveWait(10, 10));
}

TEST_F(VXMStageTest, SlowMotorCountRepliesThatFailTheIdentification) {
    const std::pair<QByteArray, QString> cases[] = {
        {"24", "Found just 1 stepper motor ! Need 2 !"},
        {"1", "No motors !!!"},
    };
    int n = 0;
    for (const auto& [reply, message] : cases) {
        sim::TStepperPeer& motor = AddMotor(QString("motor%1").arg(++n));
        motor.SetMotorCountReply(reply);
        Relay = &AddBoard(QString("relay%1").arg(n), sim::TRelayRole::Lights);
        Configure(motor.Path(), Relay->Path());
        // Answered at the configured speed and again at 9600 in the speed search.
        TScriptedDialogs dialogs({mrOk, mrOk, mrOk});
        TVXM& stage = Start();
        EXPECT_FALSE(stage.Connected);
        EXPECT_EQ(dialogs.Texts(), QStringList({message, message, "Error opening motor port " + motor.Path()}));
        // Frees the old stage before the next round; the assignment in Start would build the new
        // one first.
        Stage.reset();
    }
}

TEST_F(VXMStageTest, RelaysSwitchTheWorldsLights) {
    StandardInstrument();
    TVXM& stage = Start();
    WaitForSetup(*Relay);
    sim::TSimStageState& world = Harness.World().Stage();
    qsizetype from = Relay->Received().size();
    stage.PlateLight(1);
    // The switch frame is followed by a query of the same relay, to read back whether it switched.
    EXPECT_EQ(NextBytes(*Relay, from, 6).toHex(), QByteArray("\xFE\x08\x0D\xFE\x10\x0D").toHex());
    EXPECT_TRUE(world.Switch(sim::TSimSwitch::PlateLight));
    from = Relay->Received().size();
    stage.Laser(0);
    EXPECT_EQ(NextBytes(*Relay, from, 6).toHex(), QByteArray("\xFE\x01\x0D\xFE\x11\x0D").toHex());
    stage.Laser(1);
    EXPECT_TRUE(world.Switch(sim::TSimSwitch::Laser));
    stage.PlateLight(0);
    EXPECT_FALSE(world.Switch(sim::TSimSwitch::PlateLight));
}

// A relay that never switches gets four rounds, then nothing more.
TEST_F(VXMStageTest, StuckRelayGetsFourRounds) {
    StandardInstrument();
    TVXM& stage = Start();
    Relay->SetStuck(true);
    WaitForSetup(*Relay);
    const qsizetype from = Relay->Received().size();
    stage.Laser(1);
    // The query never confirms the change, so the pair of switch and query frames is repeated: 4 *
    // 6 = 24 bytes. A fifth round that had arrived would make the comparison fail.
    const QByteArray rounds = QByteArray("\xFE\x09\x0D\xFE\x11\x0D", 6).repeated(4);
    EXPECT_EQ(NextBytes(*Relay, from, rounds.size()).toHex(), rounds.toHex());
    EXPECT_FALSE(Harness.World().Stage().Switch(sim::TSimSwitch::Laser));
}

TEST_F(VXMStageTest, HeaterBoardDrivesFanAndCoil) {
    StandardInstrument();
    sim::TRelayBoardPeer& heater = AddBoard("heater", sim::TRelayRole::Heater);
    Ini->WriteString("Main", "HeaterPort", heater.Path());
    TVXM& stage = Start();
    WaitForSetup(*Relay);
    WaitForSetup(heater);
    EXPECT_EQ(heater.Received().toHex(), StartupFrames.toHex());
    qsizetype from = heater.Received().size();
    stage.HeaterFan(1);
    EXPECT_EQ(NextBytes(heater, from, 6).toHex(), QByteArray("\xFE\x08\x0D\xFE\x10\x0D").toHex());
    from = heater.Received().size();
    stage.HeaterCoil(1);
    EXPECT_EQ(NextBytes(heater, from, 6).toHex(), QByteArray("\xFE\x09\x0D\xFE\x11\x0D").toHex());
    sim::TSimStageState& world = Harness.World().Stage();
    EXPECT_TRUE(world.Switch(sim::TSimSwitch::HeaterFan));
    EXPECT_TRUE(world.Switch(sim::TSimSwitch::HeaterCoil));
    // The heater frames equal those for plate light and laser; only the port tells them apart, so
    // the plate light must stay off.
    EXPECT_FALSE(world.Switch(sim::TSimSwitch::PlateLight));
}

TEST_F(VXMStageTest, SlowSilentHeaterBoardIsDropped) {
    StandardInstrument();
    sim::TRelayBoardPeer& heater = AddBoard("heater", sim::TRelayRole::Heater);
    heater.SetSilent(true);
    Ini->WriteString("Main", "HeaterPort", heater.Path());
    TScriptedDialogs dialogs({mrOk});
    TVXM& stage = Start();
    // The stage can do without a heater board: its failure costs one dialog but not the
    // connection, whereas a relay board that fails its probe leaves Connected false.
    EXPECT_TRUE(stage.Connected);
    EXPECT_EQ(dialogs.Texts(), QStringList{"Error opening heater port " + heater.Path()});
    const qsizetype from = heater.Received().size();
    stage.HeaterFan(1);
    EXPECT_EQ(heater.Received().size(), from);
}

TEST_F(VXMStageTest, SlowRelayBoardSpeedSearchWritesPortAndSpeed) {
    StandardInstrument();
    Relay->SetBaud(9600);
    Configure(Motor->Path(), "/nonexistent/relay");
    TVXM& stage = Start({Relay->Path()});
    EXPECT_TRUE(stage.Connected);
    EXPECT_EQ(Ini->ReadString("Main", "RelayPort", ""), Relay->Path());
    EXPECT_EQ(Ini->ReadInteger("Main", "RelayBaud", 0), 7);
}

// Controller faults: each task ends through the time-outs, none hangs.
TEST_F(VXMStageTest, ControllerFaults) {
    struct TFault {
        const char* Name;
        std::function<void(sim::TStepperPeer&)> Knob;
        LPARAM FirstError;
    };
    const TFault faults[] = {
        {"silent", [](sim::TStepperPeer& m) { m.SetSilent(true); }, 1},
        {"garbled", [](sim::TStepperPeer& m) { m.GarbleNextReply(); }, 1},
        {"late", [](sim::TStepperPeer& m) { m.SetReplyDelay(100000ms); }, 1},
    };
    int n = 0;
    for (const TFault& fault : faults) {
        SCOPED_TRACE(fault.Name);
        Scale = 0.05;
        Motor = &AddMotor(QString("motor%1").arg(++n));
        Relay = &AddBoard(QString("relay%1").arg(n), sim::TRelayRole::Lights);
        Configure(Motor->Path(), Relay->Path());
        Start();
        Own();
        Stage->SetSpeed(2000);
        fault.Knob(*Motor);
        EXPECT_EQ(MoveAndWait(1, 0), fault.FirstError);
        // The failed task is reported once and refuses the next move.
        EXPECT_FALSE(Stage->Move(2, 0, 0));
        Stage.reset();
    }
}

// A late prompt fails its task; once it came the stage moves again.
TEST_F(VXMStageTest, LatePromptFailsOneTaskOnly) {
    StandardInstrument();
    Start();
    Own();
    Stage->SetSpeed(2000);
    Motor->SetReplyDelay(100000ms);
    EXPECT_EQ(MoveAndWait(1, 0), 1);
    // The refusal uses up the failure, so the next move is accepted.
    EXPECT_FALSE(Stage->Move(2, 0, 0));
    Scale = 1.0;  // from here the waits outlast the late prompts
    EXPECT_EQ(MoveAndWait(2, 0), 0);
    // Targets are absolute: 2 * 400 steps, with nothing added by the failed move to 1.
    EXPECT_EQ(Harness.World().Stage().X(), 800);
}

// A vanished controller is reported once; later tasks fail at once without
// writing anything.
TEST_F(VXMStageTest, VanishedControllerFailsTasksAtOnce) {
    StandardInstrument();
    Start();
    Own();
    Stage->SetSpeed(2000);
    Motor->Vanish();
    // 3 marks a step that failed, where a time-out gives 1.
    EXPECT_EQ(MoveAndWait(1, 0), 3);
    // The port reports the hang-up from whichever thread found it.
    EXPECT_TRUE(test::ProcessEventsUntil([this] { return Errors().contains("hung up"); }));
    EXPECT_EQ(Errors().count("Serial port "), 1);
    EXPECT_TRUE(Errors().contains(Motor->SlavePath()));
    EXPECT_FALSE(Stage->Move(2, 0, 0));
    // The refusal above cleared the failure, so the next move is accepted again, but its task
    // fails without a byte reaching the controller.
    const qsizetype received = Motor->Received().size();
    EXPECT_EQ(MoveAndWait(2, 0), 3);
    EXPECT_EQ(MoveAndWait(3, 0), -1);  // refused once more behind the failure
    EXPECT_EQ(Motor->Received().size(), received);
    EXPECT_EQ(Errors().count("Serial port "), 1);
}

TEST_F(VXMStageTest, SlowSilentRelayBoardGetsFourRounds) {
    StandardInstrument();
    TVXM& stage = Start();
    WaitForSetup(*Relay);
    // Silenced after the set-up; with no answer to the query, the rounds are the same as for a
    // stuck relay.
    Relay->SetSilent(true);
    const qsizetype from = Relay->Received().size();
    stage.PlateLight(1);
    const QByteArray rounds = QByteArray("\xFE\x08\x0D\xFE\x10\x0D", 6).repeated(4);
    EXPECT_EQ(NextBytes(*Relay, from, rounds.size()).toHex(), rounds.toHex());
}

TEST_F(VXMStageTest, SlowProbeRepliesThatFail) {
    // Nothing at all, two bytes where three are the minimum, and five bytes whose third is hex 10
    // instead of FF.
    const QByteArray replies[] = {QByteArray(), QByteArray("\x00\xCD", 2), QByteArray("RL\x10\x01\x0D", 5)};
    int n = 0;
    for (const QByteArray& reply : replies) {
        SCOPED_TRACE(reply.toHex().toStdString());
        Motor = &AddMotor(QString("motor%1").arg(++n));
        Relay = &AddBoard(QString("relay%1").arg(n), sim::TRelayRole::Lights);
        Relay->SetProbeReply(reply);
        Configure(Motor->Path(), Relay->Path());
        TScriptedDialogs dialogs({mrOk});
        TVXM& stage = Start();
        EXPECT_FALSE(stage.Connected);
        EXPECT_EQ(dialogs.Texts(), QStringList{"Error opening relay port " + Relay->Path()});
        // Nine probes, one per speed tried, and no set-up frames.
        const QByteArray probes = RelayProbe().repeated(9);
        // Waits for at least nine probes, 27 bytes, then compares exactly, so a set-up frame that
        // had followed them would show.
        EXPECT_TRUE(Relay->WaitForReceived([&](const QByteArray& b) { return b.size() >= probes.size(); }));
        EXPECT_EQ(Relay->Received().toHex(), probes.toHex());
        Stage.reset();
    }
}

}  // namespace
