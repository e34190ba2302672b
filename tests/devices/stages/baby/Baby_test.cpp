#include "devices/stages/baby/Baby.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "../../TestDevice.h"
#include "MessageSink.h"
#include "ScriptedDialogs.h"
#include "SimHarness.h"
#include "core/services/ErrorMessages.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using test::TMessageSink;
using test::TScriptedDialogs;
using test::TTestDevice;

const QByteArray Created = "wy\n\rAXAC20000;VB1000;VL4000;\n\rAYAC20000;VB1000;VL4000;\n\r";
const QString NotFound = "Mini Velmar Motor Controller Port has not been found!!!";

QStringList Errors() {
    QStringList lines;
    for (int i = 0; i < PendingErrors()->Count(); ++i) lines << PendingErrors()->GetString(i);
    return lines;
}

// A rotary stage against the simulated controller, which runs twenty times
// faster than the real one. Every byte the controller receives is checked
// against what the test expects, in order.
class BabyTest : public ::testing::Test {
protected:
    test::TSimHarness harness{{{}, 1, 0.05}};
    sim::TRotaryControllerPeer& line = harness.AddRotaryLine();
    std::unique_ptr<TIniFile> ini = TIniFile::InMemory("instrument.ini");
    TMessageSink sink;
    TTestDevice device;
    std::unique_ptr<TBaby> stage;
    QByteArray expected;

    void SetUp() override { StartErrorMessages(); }
    void TearDown() override {
        stage.reset();
        StopErrorMessages();
    }

    std::unique_ptr<TBaby> Make(uint8_t model, const QStringList& ports) {
        const TPortLister lister = [ports] { return ports; };
        if (model == 3) return std::make_unique<TBaby1>(ini.get(), lister);
        return std::make_unique<TBaby2>(ini.get(), lister);
    }
    // A stage of the model on the controller, configured for its port and
    // owned by the test instrument.
    TBaby& Connect(uint8_t model) {
        ini->WriteString("Main", "MotorPort", line.Path());
        stage = Make(model, {line.Path()});
        device.Model = model;
        device.Stage = stage.get();
        device.ParentHandle = static_cast<uint64_t>(sink.Handle());
        stage->SetOwner(&device);
        return *stage;
    }
    // The controller has received everything expected so far and these bytes.
    void ExpectReceived(const QByteArray& bytes) {
        expected += bytes;
        line.WaitForReceived([&](const QByteArray& b) { return b.size() >= expected.size(); });
        EXPECT_EQ(line.Received(), expected);
    }
    // A connected stage of model 3 that has made one raw move to (a, r),
    // sent as `command`; left in plate mode.
    TBaby& ConnectAndMoveRaw(float a, float r, const QByteArray& command) {
        TBaby& s = Connect(3);
        ExpectReceived(Created);
        s.SetRawMode(true);
        EXPECT_TRUE(s.MoveWait(a, r));
        ExpectReceived(command);
        s.SetRawMode(false);
        return s;
    }
    // Acknowledgement waits on a clock twenty times faster, as the controller's.
    void FastClock() {
        stage->AckWait = [](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            return event.WaitFor(timeout / 20);
        };
    }
    // The lParam (LastError) of the count-th WM_STAGEMOVED.
    LPARAM MovedError(int count) {
        EXPECT_TRUE(sink.PumpUntilMessages(count, WM_STAGEMOVED));
        std::vector<LPARAM> errors;
        for (const auto& m : sink.Messages())
            if (m.Msg == WM_STAGEMOVED) errors.push_back(m.LParam);
        return errors.size() >= size_t(count) ? errors[size_t(count) - 1] : -1;
    }
};

TEST_F(BabyTest, FoundOnTheConfiguredPortSetsBothSpeeds) {
    TBaby& s = Connect(3);
    EXPECT_TRUE(s.Connected);
    ExpectReceived(Created);
    EXPECT_EQ(ini->ReadString("Main", "MotorPort", ""), line.Path());
    EXPECT_EQ(s.XSpeed(), 4000);
    EXPECT_EQ(s.YSpeed(), 4000);
    EXPECT_EQ(line.LineSpeed(), 9600);
}

// Replies to "wy" as a table: "UMX" must be characters 3 to 5 of a reply
// longer than 5 characters.
TEST_F(BabyTest, SlowIdentificationReplies) {
    const struct {
        QByteArray reply;
        bool found;
    } rows[] = {{"UMX", false}, {"abUMX", false}, {"abUMXcd", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reply.toStdString());
        line.SetIdentification(row.reply);
        TScriptedDialogs dialogs({mrOk});
        const qsizetype before = line.Received().size();
        ini->WriteString("Main", "MotorPort", line.Path());
        stage = Make(3, {line.Path()});
        EXPECT_EQ(bool(stage->Connected), row.found);
        EXPECT_EQ(stage->MotorPort != nullptr, row.found);
        EXPECT_EQ(dialogs.Texts(), row.found ? QStringList() : QStringList{NotFound});
        // Not found: asked on the configured port, then on each port of the list.
        const QByteArray bytes = row.found ? Created : QByteArray("wy\n\rwy\n\r");
        line.WaitForReceived([&](const QByteArray& b) { return b.size() >= before + bytes.size(); });
        EXPECT_EQ(line.Received().mid(before), bytes);
        if (!row.found) dialogs.Answer(mrOk);  // leaves the script as it found it
        stage.reset();
    }
}

TEST_F(BabyTest, ConfiguredPortMissingFromTheListIsSearchedFor) {
    ini->WriteString("Main", "MotorPort", "/dev/ttyUSB97");
    stage = Make(4, {line.Path()});
    EXPECT_TRUE(stage->Connected);
    ExpectReceived(Created);
    EXPECT_EQ(ini->ReadString("Main", "MotorPort", ""), line.Path());
}

TEST_F(BabyTest, SlowSearchFindsTheControllerOnAnotherPort) {
    sim::TTextLinePeer& other = harness.AddTextLine("robot");  // answers nothing to "wy"
    ini->WriteString("Main", "MotorPort", other.Path());
    stage = Make(3, {other.Path(), line.Path()});
    EXPECT_TRUE(stage->Connected);
    ExpectReceived(Created);
    EXPECT_EQ(other.Received(), "wy\n\rwy\n\r");  // as configured, then in the list
    EXPECT_EQ(ini->ReadString("Main", "MotorPort", ""), line.Path());
}

TEST_F(BabyTest, NoControllerIsReportedAndItsMotionsDoNothing) {
    TScriptedDialogs dialogs({mrOk});
    stage = Make(3, {});
    EXPECT_EQ(dialogs.Texts(), QStringList{NotFound});
    EXPECT_FALSE(stage->Connected);
    EXPECT_EQ(stage->MotorPort, nullptr);
    EXPECT_EQ(ini->ReadString("Main", "MotorPort", "none"), "none");
    stage->SetRawMode(true);
    EXPECT_TRUE(stage->MoveWait(90, 10));
    EXPECT_EQ(stage->XRaw(), 0);
    stage->Park();
    EXPECT_TRUE(stage->WaitEndMove());
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(BabyTest, RawTurnsTakeTheShorterWayRound) {
    TBaby& s = Connect(3);
    ExpectReceived(Created);
    s.SetRawMode(true);
    ASSERT_TRUE(s.MoveWait(270, 0));
    ExpectReceived("AXLP0;AAMR-800,0;GN;\n\r");
    EXPECT_EQ(s.XRaw(), 2400);
    EXPECT_FLOAT_EQ(s.Xpos(), 270);
    ASSERT_TRUE(s.MoveWait(348.75f, 0));  // step 3100
    ExpectReceived("AXLP0;AAMR700,0;GN;\n\r");
    ASSERT_TRUE(s.MoveWait(371.25f, 0));  // 200 steps on
    ExpectReceived("AXLP0;AAMR200,0;GN;\n\r");
    EXPECT_EQ(s.XRaw(), 100);
    EXPECT_EQ(harness.World().RotaryTable().TableSteps(), 100);
}

TEST_F(BabyTest, RawRadialTargetsStayWithinTheModelsTravel) {
    const struct {
        uint8_t model;
        float target;
        QByteArray command;
        float travel;
    } rows[] = {{3, 40, "AXLP0;AAMR0,2268;GN;\n\r", 36}, {4, 60, "AXLP0;AAMR0,3528;GN;\n\r", 56}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        harness.World().RotaryTable().Home();
        const qsizetype before = line.Received().size();
        TBaby& s = Connect(row.model);
        s.SetRawMode(true);
        EXPECT_EQ(s.YMax(), row.travel);
        EXPECT_EQ(s.YLoading(), row.travel);
        ASSERT_TRUE(s.MoveWait(0, row.target));
        EXPECT_EQ(line.Received().mid(before), Created + row.command);
        EXPECT_NEAR(s.Ypos(), row.travel, s.YStep());
        EXPECT_EQ(harness.World().RotaryTable().RadialSteps(), s.YRaw());
        stage.reset();
    }
}

TEST_F(BabyTest, SpeedsAreLimitedAndSentPerAxis) {
    TBaby& s = Connect(3);
    ExpectReceived(Created);
    s.SetXSpeed(0);
    ExpectReceived("AXAC20000;VB1000;VL1;\n\r");
    s.SetYSpeed(25000);
    ExpectReceived("AYAC20000;VB1000;VL20000;\n\r");
    EXPECT_EQ(s.XSpeed(), 1);
    EXPECT_EQ(s.YSpeed(), 20000);
    s.SetXSpeed(4000);
    s.SetYSpeed(4000);
    ExpectReceived("AXAC20000;VB1000;VL4000;\n\rAYAC20000;VB1000;VL4000;\n\r");
    s.SetRawMode(true);
    EXPECT_EQ(s.GetTravelTime(10), 1157);
    EXPECT_EQ(s.GetParkTime(), 800);
}

TEST_F(BabyTest, ParkHomesThenMovesToZeroInRawMode) {
    TBaby& s = ConnectAndMoveRaw(100, 20, "AXLP0;AAMR889,1260;GN;\n\r");
    s.Park();
    ASSERT_TRUE(s.WaitEndMove());
    ExpectReceived("AYVL1000;MR200;GO;HL;KR;AALP0,0;\n\r"
                   "AAAC20000,20000;VB1000,1000;VL4000,4000;\n\r"
                   "AXLP0;AAMR0,0;GN;\n\r");
    EXPECT_FALSE(s.RawMode());
    EXPECT_EQ(s.Position(), (TPoint{0, 0}));
    EXPECT_EQ(harness.World().RotaryTable().TableSteps(), 0);
    EXPECT_EQ(harness.World().RotaryTable().RadialSteps(), 0);
}

TEST_F(BabyTest, GoHomeAndEjectRunInRawModeAndRestoreIt) {
    TBaby& s = ConnectAndMoveRaw(90, 10, "AXLP0;AAMR800,630;GN;\n\r");
    s.GoHome();
    ASSERT_TRUE(s.WaitEndMove());
    ExpectReceived("AXLP0;AAMR-800,-630;GN;\n\r");
    EXPECT_FALSE(s.RawMode());
    s.SetRawMode(true);
    EXPECT_EQ(s.Xpos(), 0);
    EXPECT_EQ(s.Ypos(), 0);
    s.SetRawMode(false);
    s.Eject(77);
    ASSERT_TRUE(s.WaitEndMove());
    ExpectReceived("AXLP0;AAMR0,2268;GN;\n\r");
    EXPECT_FALSE(s.RawMode());
    EXPECT_EQ(s.YRaw(), 2268);
    ASSERT_TRUE(sink.PumpUntilMessages(3, WM_STAGEMOVED));
    EXPECT_EQ(sink.Messages().back().WParam, 77u);
}

// GoHome on one thread waits for the task in flight while the main thread
// moves to a plate point: the plate point is taken in plate millimetres, and
// the operator's mode never changes. The stage's wait hook holds each caller
// until the other is inside its call, and lets the plate move go last.
TEST_F(BabyTest, PlateMoveOfAnotherThreadDuringGoHomeStaysInPlateMillimetres) {
    TBaby& s = ConnectAndMoveRaw(90, 10, "AXLP0;AAMR800,630;GN;\n\r");
    int modeChanges = 0;
    s.OnRawModeChange = [&](TGizmo*) { ++modeChanges; };
    TManualResetEvent homeWaiting, plateWaiting, homeQueued;
    s.EndMoveWait = [&](TManualResetEvent& event, std::chrono::milliseconds timeout) {
        if (IsMainThread()) {
            plateWaiting.SetEvent();
            homeQueued.WaitFor(10s);
        } else {
            homeWaiting.SetEvent();
            plateWaiting.WaitFor(10s);
        }
        return event.WaitFor(timeout);
    };
    std::thread home([&] {
        s.GoHome();
        homeQueued.SetEvent();
    });
    ASSERT_TRUE(homeWaiting.WaitFor(10s));
    const bool queued = s.Move(5, 10, 0);
    home.join();
    ASSERT_TRUE(queued);
    ASSERT_TRUE(s.WaitEndMove());
    // Home first, then the plate point.
    EXPECT_TRUE(line.Received().mid(expected.size()).startsWith("AXLP0;AAMR-800,-630;GN;\n\r"));
    EXPECT_FALSE(s.RawMode());
    EXPECT_EQ(modeChanges, 0);
    const double radius = TPointDouble(5, 10).Dist(TPointDouble(device.RotationCenterX, device.RotationCenterY));
    const double step = radius * s.X_Step * std::numbers::pi / 180 + s.Y_step;
    EXPECT_NEAR(s.Xpos(), 5, step);
    EXPECT_NEAR(s.Ypos(), 10, step);
}

// Calibration values of a real instrument: the turntable's centre, the laser
// and the radial axis all a little off the model's defaults.
void Calibrate(TTestDevice& device, float platePositionY) {
    device.RotationCenterX = 0.2f;
    device.RotationCenterY = 26.1f;
    device.BB_LaserPositionX = 1.2f;
    device.BB_LaserPositionY = 0.3f;
    device.BB_PlatePositionY = platePositionY;
    device.Deviation = 0.03f;
}

TEST_F(BabyTest, PlatePointsComeBackWithinOneStep) {
    const struct {
        uint8_t model;
        float platePositionY;
    } models[] = {{3, 10}, {4, 0}};
    const TPointDouble points[] = {{5, 10}, {-10, 5}, {3, 20}, {12, 8}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.model);
        TBaby& s = Connect(m.model);
        Calibrate(device, m.platePositionY);
        for (const TPointDouble& p : points) {
            SCOPED_TRACE(p.X);
            ASSERT_TRUE(s.MoveWait(float(p.X), float(p.Y)));
            // One table step at the point's distance from the centre, and one radial step.
            const double radius = p.Dist(TPointDouble(device.RotationCenterX, device.RotationCenterY));
            const double step = radius * s.X_Step * std::numbers::pi / 180 + s.Y_step;
            EXPECT_NEAR(s.Xpos(), p.X, step);
            EXPECT_NEAR(s.Ypos(), p.Y, step);
        }
        stage.reset();
    }
}

// Model 4 with the default geometry: the plate centre lies 26 mm from the
// turntable's centre, under the laser at step (0, 0).
TEST_F(BabyTest, StepSizesAndDeltasAtPositions) {
    TBaby& s = Connect(4);
    EXPECT_EQ(device.BB_PlatePositionY, 0);
    const struct {
        TPoint position;
        double xStep, yStep;
    } steps[] = {
        {{0, 0}, 0.0510197, 0.0159251},    {{800, 0}, 0.0159251, 0.0510197},
        {{0, 1000}, 0.0198492, 0.0158945}, {{1600, 630}, 0.0313823, 0.0159058},
        {{400, 2000}, 0.0192228, 0.0032121},
    };
    for (const auto& row : steps) {
        SCOPED_TRACE(row.position.X);
        s.SetPosition(row.position);
        EXPECT_NEAR(s.XStep(), row.xStep, 1e-6);
        EXPECT_NEAR(s.YStep(), row.yStep, 1e-6);
        s.SetRawMode(true);
        EXPECT_FLOAT_EQ(s.XStep(), 0.1125f);
        EXPECT_FLOAT_EQ(s.YStep(), 0.015875f);
        s.SetRawMode(false);
    }
    const struct {
        int steps;
        TPointDouble delta, turned;
    } deltas[] = {
        {0, {1, 0}, {1, 0}}, {800, {1, 0}, {0, -1}}, {1600, {1, 2}, {-1, -2}}, {2400, {1, 0}, {0, 1}},
    };
    for (const auto& row : deltas) {
        SCOPED_TRACE(row.steps);
        s.SetPosition({row.steps, 0});
        const TPointDouble d = s.GetDelta(float(row.delta.X), float(row.delta.Y));
        EXPECT_NEAR(d.X, row.turned.X, 1e-6);
        EXPECT_NEAR(d.Y, row.turned.Y, 1e-6);
    }
}

TEST_F(BabyTest, LimitsInRawAndPlateMode) {
    for (uint8_t model : {3, 4}) {
        SCOPED_TRACE(model);
        TBaby& s = Connect(model);
        const float travel = model == 3 ? 36 : 56;
        EXPECT_EQ(s.XMax(), 32.5f);
        EXPECT_EQ(s.XMin(), -32.5f);
        EXPECT_EQ(s.YMax(), 32.5f);
        EXPECT_EQ(s.YMin(), -32.5f);
        s.SetRawMode(true);
        EXPECT_EQ(s.XMax(), 360);
        EXPECT_EQ(s.XMin(), 0);
        EXPECT_EQ(s.YMax(), travel);
        EXPECT_EQ(s.YMin(), 0);
        EXPECT_EQ(s.XLoading(), 0);
        EXPECT_EQ(s.YLoading(), travel);
        float x = 1000, y = -1000;
        EXPECT_EQ(s.EnsureLimits(x, y), 0);
        EXPECT_EQ(x, 1000);
        EXPECT_EQ(y, -1000);
        EXPECT_EQ(s.LaserToStage({3, -4}), TPointDouble(3, -4));
        EXPECT_EQ(s.StageToLaser({3, -4}), TPointDouble(3, -4));
        stage.reset();
    }
}

// The laser's X, whatever its sign, bounds the reachable plate points from
// the left, even well inside the plate.
TEST_F(BabyTest, ReachablePointsLieBeyondTwiceTheLasersX) {
    TBaby& s = Connect(3);
    device.BB_LaserPositionX = -1.5f;
    const struct {
        float x, y, tolerance;
        bool reachable;
    } rows[] = {
        {3, 0, 0, false},    {3.01f, 0, 0, true}, {-10, 0, 0, false}, {0, 0, 0, false},
        {30, 0, 2, true},    {31, 0, 2, false},   {20, 30, 2, true},  {20, 32, 1, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(s.IsPointReacheable(row.x, row.y, row.tolerance), row.reachable) << row.x << "," << row.y;
    EXPECT_FALSE(s.IsPointReacheable(TPointDouble(2.9, 0), 0));
}

TEST_F(BabyTest, ModelDefaultsGoIntoTheInstrument) {
    for (uint8_t model : {3, 4}) {
        SCOPED_TRACE(model);
        device.PlatePositionX = 1.5f;
        device.PlatePositionY = 2.5f;
        device.LaserPositionX = 3;
        device.Deviation = 0.2f;
        TBaby& s = Connect(model);
        EXPECT_EQ(device.DefaultPlatePositionX, 0);
        EXPECT_EQ(device.DefaultPlatePositionY, model == 3 ? 25.5f : 0.0f);
        EXPECT_EQ(device.DefaultLaserPositionX, 0);
        EXPECT_EQ(device.DefaultLaserPositionY, 26);
        EXPECT_EQ(device.DefaultDotPerMM, 13);
        EXPECT_EQ(device.DotPerMMCal, 13);
        EXPECT_EQ(device.Dot_Per_MM, 13);
        EXPECT_EQ(device.BB_PlatePositionX, 1.5f);
        EXPECT_EQ(device.BB_PlatePositionY, 2.5f);
        EXPECT_EQ(device.Deviation, 0);
        EXPECT_EQ(device.DefaultRadius, 380);
        EXPECT_EQ(device.PlatePosition(), (TPointF{0, 0}));
        EXPECT_EQ(device.LaserPosition(), TPointDouble(0, 0));
        EXPECT_EQ(device.RotationCenterX, 0);
        EXPECT_EQ(device.RotationCenterY, 26);
        EXPECT_EQ(device.MinExcludeRadius, 3);
        EXPECT_EQ(s.PlateRadius, 32.5f);
        EXPECT_EQ(s.VirtualStep, 0.1f);
        stage.reset();
    }
}

TEST_F(BabyTest, PlateLightAndLaserSwitchTheWorlds) {
    TBaby& s = Connect(3);
    ExpectReceived(Created);
    sim::TSimLights& lights = harness.World().Lights();
    const struct {
        std::function<void()> action;
        QByteArray command;
        bool plateLight, laser;
    } rows[] = {
        {[&] { s.PlateLight(1); }, "BL4;", true, false},
        {[&] { s.Laser(1); }, "BL5;", true, true},
        {[&] { s.PlateLight(0); }, "BH4;", false, true},
        {[&] { s.Laser(0); }, "BH5;", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command.toStdString());
        row.action();
        ExpectReceived(row.command + "\n\r");
        ASSERT_TRUE(line.WaitForExecuted(row.command.chopped(1)));
        EXPECT_EQ(lights.PlateLight(), row.plateLight);
        EXPECT_EQ(lights.Laser(), row.laser);
    }
}

// Every fault ends the task with its error, reports it once and hangs nothing.
TEST_F(BabyTest, ControllerFaults) {
    const QString moveTimeOut = "ERROR: Waiting for End Move Timeout(7417 mS). Error code: %1";
    const QString parkTimeOut = "ERROR: Waiting for End Move Timeout(12400 mS). Error code: %1";
    const struct {
        const char* name;
        std::function<void(sim::TRotaryControllerPeer&)> knob;
        bool park;
        int lastError;
        bool lost;
    } rows[] = {
        {"silent", [](auto& l) { l.SetSilent(true); }, false, 1, false},
        {"no !", [](auto& l) { l.ReplaceNextReply("\n\r?\n\r"); }, false, 1, false},
        {"! after 5 s", [](auto& l) { l.SetReplyDelay(20s); }, false, 1, false},
        {"garbled", [](auto& l) { l.GarbleNextReply(); }, false, 1, false},
        {"vanished", [](auto& l) { l.Vanish(); }, false, 3, true},
        {"silent park", [](auto& l) { l.SetSilent(true); }, true, 2, false},
        {"vanished park", [](auto& l) { l.Vanish(); }, true, 2, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::TSimHarness own{{{}, 1, 0.05}};
        sim::TRotaryControllerPeer& controller = own.AddRotaryLine();
        ini->WriteString("Main", "MotorPort", controller.Path());
        TMessageSink moved;
        device.ParentHandle = static_cast<uint64_t>(moved.Handle());
        stage = Make(3, {controller.Path()});
        stage->SetOwner(&device);
        FastClock();
        stage->SetRawMode(true);
        StopErrorMessages();  // a fresh list for this row
        StartErrorMessages();
        row.knob(controller);
        if (row.park) {
            stage->Park();
            EXPECT_FALSE(stage->WaitEndMove());
        } else {
            EXPECT_FALSE(stage->MoveWait(90, 0));
        }
        ASSERT_TRUE(moved.PumpUntilMessages(1, WM_STAGEMOVED));
        EXPECT_EQ(moved.Messages().back().LParam, row.lastError);
        const QString timeOut = (row.park ? parkTimeOut : moveTimeOut).arg(row.lastError);
        // The reader's word of a lost port may come after the waiter's
        // time-out has ended the move: wait for it, within bounds.
        const int expected = row.lost ? 2 : 1;
        const auto patience = std::chrono::steady_clock::now() + 20s;
        while (Errors().size() < expected && std::chrono::steady_clock::now() < patience) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(10ms);
        }
        const QStringList errors = Errors();
        ASSERT_EQ(errors.size(), expected) << errors.join("\n").toStdString();
        // The reader's word of a lost port and the waiter's time-out race
        // each other on a fast clock, so the order of the two is free.
        QStringList rest = errors;
        EXPECT_TRUE(rest.removeOne(timeOut)) << errors.join("\n").toStdString();
        if (row.lost && !rest.isEmpty()) {
            EXPECT_TRUE(rest.first().startsWith("ERROR: Motor controller port " + controller.Path() + " lost: "))
                << rest.first().toStdString();
        }
        EXPECT_EQ(bool(stage->Connected), !row.lost);
        stage.reset();
    }
}

// A lost port used to leave a stage whose motions did nothing and reported
// success; now the loss is reported once and every later motion fails.
TEST_F(BabyTest, LostPortFailsLaterMovesInsteadOfReportingSuccess) {
    TBaby& s = Connect(3);
    FastClock();
    s.SetRawMode(true);
    ASSERT_TRUE(s.MoveWait(90, 0));
    const QString path = line.Path();
    line.Vanish();
    EXPECT_FALSE(s.MoveWait(180, 0));
    EXPECT_EQ(MovedError(2), 3);
    EXPECT_FALSE(s.MoveWait(270, 0));
    EXPECT_EQ(MovedError(3), 3);
    s.Park();
    EXPECT_FALSE(s.WaitEndMove());
    EXPECT_EQ(MovedError(4), 2);
    const QStringList errors = Errors();
    // The loss and the move's time-out are reported by two threads, in either order.
    const QStringList lost = errors.filter("lost");
    ASSERT_EQ(lost.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(lost.first().startsWith("ERROR: Motor controller port " + path + " lost: ")) << lost.first().toStdString();
    EXPECT_FALSE(s.Connected);
    EXPECT_EQ(s.XRaw(), 800);  // nothing moved after the loss
}

}  // namespace
}  // namespace zentrel
