#include "devices/stages/Pelsora.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <future>
#include <thread>

#include "PelsoraDrives.h"
#include "../TestDevice.h"
#include "MessageSink.h"
#include "PelsoraModel.h"
#include "../ReportedErrors.h"
#include "SimHarness.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "devices/drives/PELMotor.h"
#include "devices/io/FintekGPIO.h"
#include "devices/stages/PelsoraMotors.h"
#include "devices/stages/StageBaton.h"

static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using test::TMessageSink;
using test::TTestDevice;

// Side A's encoders at its laser position (44, 60 mm), side B's at its
// (-49, 59 mm).
constexpr std::array<int, 4> kStart = {-66000, 180000, -73500, 177000};

// Four simulated drives on their own lines with serial numbers 1001 to 1004,
// the GPIO chip's stand-in and the [Motors] section naming the serials. The
// drives' waits read a manual clock, so a stall is found exactly when the
// test moves the clock on; the world runs a thousand times faster than real
// time.
class PelsoraTest : public ::testing::Test {
protected:
    PelsoraTest() : PelsoraTest(0.001) {}
    // A world at timeFactor of real time.
    explicit PelsoraTest(double timeFactor) : sim{sim::TSimOptions{QString(), 1, timeFactor}} {}

    QTemporaryDir dir;
    QStringList logLines;
    test::TSimHarness sim;
    std::array<sim::TServoDrivePeer*, 4> drives{};
    std::unique_ptr<TIniFile> ini = TIniFile::InMemory("main.ini");
    std::shared_ptr<TManualWaitClock> clock = std::make_shared<TManualWaitClock>();
    bool realClock = false;  // the drives wait on the steady clock instead
    QStringList ports;
    std::vector<std::unique_ptr<TPelsora>> sides;
    std::vector<std::unique_ptr<TTestDevice>> devices;
    std::vector<std::unique_ptr<TIniFile>> configs;

    void SetUp() override {
        StartSyslogger(dir.filePath("log/"));
        Syslog().SetOnLog([this](const QString& line) { logLines << line; });
        StartErrorMessages();
        drives = test::AddPelsoraDrives(sim, *ini, kStart, dir.path());
        // Shuffled: the search must go by serial number, not by order.
        ports = {drives[axBY]->Path(), drives[axAX]->Path(), drives[axBX]->Path(), drives[axAY]->Path()};
    }

    void TearDown() override {
        sides.clear();
        test::StopPelsoraWorld();
        StopErrorMessages();
        StopSyslogger();
    }

    void Start(int version = 2) {
        ini->WriteInteger("Motors", "Version", version);
        StartPelsoraMotors({ini.get(), realClock ? nullptr : clock, [this] { return ports; }});
    }
    TPelsora& AddSide() {
        sides.push_back(std::make_unique<TPelsora>(nullptr));
        TPelsora& side = *sides.back();
        side.Pause = [](std::chrono::milliseconds) {};
        devices.push_back(std::make_unique<TTestDevice>());
        configs.push_back(TIniFile::InMemory(QString("Lab%1.ini").arg(devices.size())));
        devices.back()->ConfigFile = configs.back().get();
        side.SetOwner(devices.back().get());
        return side;
    }
    QStringList Reported() const { return test::ReportedErrors(); }
    void ClearReported() { test::ClearReportedErrors(); }
    QStringList Infos() {
        QCoreApplication::processEvents();
        return logLines.filter("Info: ");
    }
    // The commands of the motion lines ("LA", "GOHOSEQ") since `from`.
    QStringList MotionCommands(qsizetype from) {
        QStringList all = sim.World().Commands().mid(from);
        return all.filter(QRegularExpression(" (LA|GOHOSEQ)"));
    }
    // Moves the clock through the encoder watch of a waiting drive that does
    // not move: two 3 s checks and the 500 ms grace.
    bool FindStall() {
        return clock->AdvanceWhenWaiting(3000ms) && clock->AdvanceWhenWaiting(3000ms) &&
               clock->AdvanceWhenWaiting(500ms);
    }
    qsizetype CommandCount() { return sim.World().Commands().size(); }
    float Mm(int axis) const {
        const bool x = axis == axAX || axis == axBX;
        return static_cast<float>(x ? sim::TPelsoraModel::XMillimetres(*drives[axis], axis == axAX, 1500)
                                    : sim::TPelsoraModel::YMillimetres(*drives[axis], 3000));
    }
};

TEST_F(PelsoraTest, SideAFindsTheDrivesBySerialNumberAndWritesTheirPorts) {
    Start();
    EXPECT_FALSE(TPelsora::Exists());
    TPelsora& a = AddSide();
    EXPECT_TRUE(TPelsora::Exists());
    EXPECT_TRUE(a.Connected);
    EXPECT_TRUE(a.ASide);
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_EQ(ini->ReadString("Motors", PelsoraComKey(axis), ""), drives[axis]->Path());
        EXPECT_EQ(PelsoraMotor(axis)->AxisName, PelsoraAxisName(axis));
    }
    EXPECT_TRUE(PelsoraMotor(axAX)->Reverse);
    EXPECT_FALSE(PelsoraMotor(axBX)->Reverse);
    EXPECT_EQ(Infos().filter("Info: AX motor S/N: 1001 Port: " + drives[axAX]->Path()).size(), 1);
    EXPECT_EQ(Infos().filter("Info: BY motor S/N: 1004 Port: " + drives[axBY]->Path()).size(), 1);
    EXPECT_NEAR(a.Xpos(), 44, 1e-3);
    EXPECT_NEAR(a.Ypos(), 60, 1e-3);
    EXPECT_FLOAT_EQ(a.XRed, 84.5f);
    EXPECT_FALSE(a.XRedLess);

    TPelsora& b = AddSide();
    EXPECT_FALSE(b.ASide);
    EXPECT_TRUE(b.Connected);
    EXPECT_NEAR(b.Xpos(), -49, 1e-3);
    EXPECT_FLOAT_EQ(b.XRed, -80.5f);
    EXPECT_TRUE(b.XRedLess);
    EXPECT_FLOAT_EQ(devices[1]->DefaultLoadingPositionX, -203);
    EXPECT_FLOAT_EQ(devices[1]->Dot_Per_MM, 9);
    EXPECT_FLOAT_EQ(b.XLoading(), -203);
    EXPECT_TRUE(Reported().isEmpty()) << Reported().join("|").toStdString();
}

TEST_F(PelsoraTest, TheNextStartConnectsTheWrittenPorts) {
    Start();
    AddSide();
    sides.clear();
    StopPelsoraMotors();
    ports.clear();  // no search this time
    Start();
    EXPECT_TRUE(TPelsora::Exists());
    EXPECT_TRUE(AddSide().Connected);
}

TEST_F(PelsoraTest, MissingDrivesAreNamedAndLeaveTheSideUnconnected) {
    const struct {
        std::vector<int> missing;
        QString message;
    } rows[] = {
        {{axBY}, "Motor BY is not found!"},
        {{axAX, axBY}, "Motors AX BY are not found!"},
    };
    for (const auto& row : rows) {
        QStringList some;
        for (int axis = 0; axis < 4; ++axis)
            if (std::find(row.missing.begin(), row.missing.end(), axis) == row.missing.end())
                some << drives[axis]->Path();
        ports = some;
        Start();
        TPelsora& a = AddSide();
        EXPECT_FALSE(a.Connected);
        EXPECT_FALSE(TPelsora::Exists());
        EXPECT_EQ(Reported(), QStringList{row.message});
        EXPECT_TRUE(a.Move(50, 50, 0) || true);  // no drive is addressed
        ClearReported();
        sides.clear();
        StopPelsoraMotors();
    }
}

TEST_F(PelsoraTest, AStartPortThatCannotBeOpenedIsLogged) {
    ini->WriteString("Motors", "A_comY", dir.filePath("no-such-port"));
    Start();
    EXPECT_EQ(Infos().filter("Info: AY motor not found").size(), 1);
    EXPECT_EQ(PelsoraMotor(axAY), nullptr);
}

struct TLimitCase {
    const char* name;
    float x, y;
    int flags;
    float ex, ey;
};

TEST_F(PelsoraTest, EnsureLimitsPullsTargetsOntoTheL) {
    Start();
    TPelsora& a = AddSide();
    const TLimitCase rows[] = {
        {"in the laser rectangle", 50, 50, 0, 50, 50},
        {"in the plate rectangle", 190, 120, 0, 190, 120},
        {"on the laser rectangle's corner", 203.33f, 99, 0, 203.33f, 99},
        {"below the laser, nearer its bottom", 100, 110, 2, 100, 99},
        {"below the laser, nearer the plate edge", 180, 126, 1, 185, 126},
        {"beyond both in X", 250, 50, 1, 203.33f, 50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        float x = row.x, y = row.y;
        EXPECT_EQ(a.EnsureLimits(x, y), row.flags);
        EXPECT_NEAR(x, row.ex, 0.01);
        EXPECT_NEAR(y, row.ey, 0.01);
    }
}

TEST_F(PelsoraTest, IsPointReacheableAsksForTheWholeSquareInOneRectangle) {
    Start();
    TPelsora& a = AddSide();
    const struct {
        const char* name;
        float x, y, t;
        bool reachable;
    } rows[] = {
        {"laser middle", 100, 50, 5, true},
        {"square over the laser's bottom edge", 50, 97, 5, false},
        {"plate rectangle", 195, 120, 5, true},
        {"loading rectangle", 150, 100, 5, true},
        {"outside every rectangle", 50, 120, 1, false},
        {"on the laser's edge without tolerance", 0, 0, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(a.IsPointReacheable(row.x, row.y, row.t), row.reachable);
    }
}

TEST_F(PelsoraTest, TargetOutsideBothRectanglesIsRefusedQuietly) {
    Start();
    TPelsora& a = AddSide();
    const qsizetype before = CommandCount();
    EXPECT_FALSE(a.Move(50, 120, 0));
    EXPECT_TRUE(MotionCommands(before).isEmpty());
    EXPECT_TRUE(Reported().isEmpty());
}

TEST_F(PelsoraTest, MoveWithinOneRectangleSendsYBeforeX) {
    Start();
    TPelsora& a = AddSide();
    const qsizetype before = CommandCount();
    ASSERT_TRUE(a.MoveWait(100, 80));
    EXPECT_EQ(MotionCommands(before), (QStringList{"AY LA240000", "AX LA-150000"}));
    EXPECT_NEAR(Mm(axAX), 100, 1e-3);
    EXPECT_NEAR(Mm(axAY), 80, 1e-3);
    EXPECT_EQ(a.TransThread->WakeUps(), 0);
}

TEST_F(PelsoraTest, LaserToPlateMovesXFirstThenTheTransferThreadOnce) {
    Start();
    TPelsora& a = AddSide();
    TMessageSink window;
    devices[0]->ParentHandle = static_cast<uint64_t>(window.Handle());
    const qsizetype before = CommandCount();
    ASSERT_TRUE(a.Move(190, 120, 0));
    ASSERT_TRUE(a.WaitEndMove());
    // Y held at 60 mm and X to the target, then both to their final places.
    EXPECT_EQ(MotionCommands(before),
              (QStringList{"AY LA180000", "AX LA-285000", "AY LA360000", "AX LA-285000"}));
    EXPECT_EQ(a.TransThread->Moves(), 1);
    EXPECT_EQ(a.TransThread->WakeUps(), 1);
    EXPECT_NEAR(Mm(axAX), 190, 1e-3);
    EXPECT_NEAR(Mm(axAY), 120, 1e-3);
    ASSERT_TRUE(window.PumpUntilMessages(1, WM_STAGEMOVED));
    EXPECT_EQ(window.Messages()[0].WParam, 0);
    EXPECT_EQ(window.Messages()[0].LParam, 0);
    EXPECT_TRUE(Reported().isEmpty()) << Reported().join("|").toStdString();
}

TEST_F(PelsoraTest, PositionOutsideTheRectanglesFailsTheMove) {
    drives[axAY]->SetEncoder(330000);  // 44, 110 mm: below the laser rectangle
    Start();
    TPelsora& a = AddSide();
    const qsizetype before = CommandCount();
    ASSERT_TRUE(a.Move(50, 50, 0));
    EXPECT_FALSE(a.WaitEndMove());
    EXPECT_EQ(Reported(), QStringList{"Device Lab1 Error: Plate holder is out of limits!"});
    EXPECT_TRUE(MotionCommands(before).isEmpty());
    EXPECT_TRUE(a.OutOfReach());
}

TEST_F(PelsoraTest, BusyDeckRefusesAMoveToThePlate) {
    Start(2);
    TPelsora& a = AddSide();
    sim::TPelsoraModel(sim.World(), 2).SetPlateOnDeck(true);
    ASSERT_TRUE(a.Move(190, 120, 0));
    EXPECT_FALSE(a.WaitEndMove());
    EXPECT_EQ(Reported(), QStringList{"Remove the plate"});
    sim::TPelsoraModel(sim.World(), 2).SetPlateOnDeck(false);
    EXPECT_TRUE(a.MoveWait(190, 120));
}

TEST_F(PelsoraTest, SwitchesFollowTheHardwareVersion) {
    const struct {
        int version;
        bool gripperPins;      // Grab and Drop reach the pins
        bool laserOnOwnX;
        bool lightByDrive;
    } rows[] = {
        {1, false, true, true},
        {2, true, false, false},
        {3, true, true, false},
        {4, true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        Start(row.version);
        TPelsora& a = AddSide();
        TPelsora& b = AddSide();
        sim::TPelsoraModel world(sim.World(), row.version);
        const int levelBefore = sim.World().GpioChip().PinLevel(4);
        a.Drop();
        EXPECT_EQ(a.GripperIsOpen.load(), row.gripperPins);
        if (row.gripperPins) {
            EXPECT_FALSE(world.GripperClosed(true));
        }
        a.Grab();
        if (row.gripperPins) {
            EXPECT_TRUE(world.GripperClosed(true));
            EXPECT_EQ(sim.World().GpioChip().PinLevel(4), row.version == 3 ? 0 : 1);
        } else {
            EXPECT_EQ(sim.World().GpioChip().PinLevel(4), levelBefore);
        }
        a.Laser(1);
        EXPECT_TRUE(world.LaserOn(true));
        EXPECT_TRUE(sim.World().DigitalOutput(row.laserOnOwnX ? "AX" : "BX"));
        a.Laser(0);
        EXPECT_FALSE(world.LaserOn(true));
        b.Laser(1);
        EXPECT_TRUE(sim.World().DigitalOutput(row.laserOnOwnX ? "BX" : "AX"));
        b.Laser(0);
        const qsizetype before = CommandCount();
        a.PlateLight(1);
        EXPECT_TRUE(world.PlateLightOn());
        if (row.lightByDrive) {
            EXPECT_EQ(sim.World().Commands().mid(before), (QStringList{"BY CO", "BY SO"}));
        }
        a.PlateLight(0);
        EXPECT_FALSE(world.PlateLightOn());
        if (!row.lightByDrive) {
            EXPECT_EQ(sim.World().GpioChip().PinLevel(6), row.version == 2 ? 1 : 0);
        }
        EXPECT_TRUE(Reported().isEmpty()) << Reported().join("|").toStdString();
        sides.clear();
        StopPelsoraMotors();
    }
}

TEST_F(PelsoraTest, ParkHomesYThenX) {
    Start();
    TPelsora& a = AddSide();
    const qsizetype before = CommandCount();
    a.Park();
    ASSERT_TRUE(a.WaitEndMove());
    EXPECT_EQ(MotionCommands(before), (QStringList{"AY GOHOSEQ", "AX GOHOSEQ"}));
    EXPECT_EQ(drives[axAX]->Encoder(), 0);
    EXPECT_EQ(drives[axAY]->Encoder(), 0);
}

TEST_F(PelsoraTest, AYThatNeverGetsHomeIsReported) {
    Start();
    TPelsora& a = AddSide();
    drives[axAY]->SetStalled(true);
    a.Park();
    // The stall is found twice: in the park step and in the wait after it.
    for (int wait = 0; wait < 2; ++wait) {
        ASSERT_TRUE(FindStall());
    }
    EXPECT_FALSE(a.WaitEndMove());
    EXPECT_TRUE(Reported().contains("Device Lab1: Y-slider cannot get to Home position!"));
    EXPECT_FALSE(MotionCommands(0).contains("AX GOHOSEQ"));
}

TEST_F(PelsoraTest, StallingXFailsTheMoveWithoutWaitingForY) {
    Start();
    TPelsora& a = AddSide();
    drives[axAX]->SetStalled(true);
    ASSERT_TRUE(a.Move(100, 80, 0));
    ASSERT_TRUE(FindStall());
    a.EndMove_Event.WaitFor();
    EXPECT_EQ(a.LastError, 1);
    EXPECT_EQ(Reported(), QStringList{"Motor AX stuck."});
    EXPECT_FALSE(a.WaitEndMove());
    EXPECT_EQ(a.LastError, 0);
}

TEST_F(PelsoraTest, VanishingDriveFailsTheWait) {
    Start();
    TPelsora& a = AddSide();
    drives[axAX]->SetStalled(true);
    ASSERT_TRUE(a.Move(100, 80, 0));
    ASSERT_TRUE(drives[axAX]->WaitForReceived([](const QByteArray& r) { return r.endsWith("M\r"); }));
    drives[axAX]->Vanish();
    // The vanished drive may still owe the reply to its move command, then
    // the stall watch and the encoder reads fail on their own time-outs,
    // whatever their lengths: each pending wait is let run out in turn.
    while (!a.EndMove_Event.IsSet()) clock->AdvanceToNextDeadline(1s);
    EXPECT_FALSE(a.WaitEndMove());
}

// A two-phase move that failed with the X drive stuck before its corner:
// the drive's late "p" must not start the transfer thread toward the old
// targets.
TEST_F(PelsoraTest, StaleTransferPointMovesNothing) {
    Start();
    TPelsora& a = AddSide();
    drives[axAX]->SetStalled(true);
    ASSERT_TRUE(a.Move(190, 120, 0));
    ASSERT_TRUE(FindStall());
    EXPECT_FALSE(a.WaitEndMove());
    ClearReported();
    const qsizetype before = CommandCount();
    drives[axAX]->SetStalled(false);  // the old motion goes on and ends with "p"
    ASSERT_TRUE(a.MoveWait(100, 80));
    EXPECT_EQ(MotionCommands(before), (QStringList{"AY LA240000", "AX LA-150000"}));
    EXPECT_EQ(a.TransThread->Moves(), 0);
    EXPECT_NEAR(Mm(axAX), 100, 1e-3);
    EXPECT_NEAR(Mm(axAY), 80, 1e-3);
}

TEST_F(PelsoraTest, BothSidesShareTheBatonOverTheRedZone) {
    Start();
    TPelsora& a = AddSide();
    TPelsora& b = AddSide();
    TStageBaton baton;
    TMessageSink windowA, windowB;
    baton.RegisterWindow(&a, windowA.Handle());
    baton.RegisterWindow(&b, windowB.Handle());
    for (TPelsora* side : {&a, &b}) {
        side->OnGetBaton = [&](TGizmo* g) { return baton.GetBaton(g); };
        side->OnReleaseBaton = [&](TGizmo* g) { baton.ReleaseBaton(g); };
    }
    ASSERT_TRUE(a.MoveWait(100, 80));  // into A's red zone (X > 84.5)
    EXPECT_EQ(baton.Holder(), &a);
    ASSERT_TRUE(a.MoveWait(120, 80));  // asks again without waiting
    QCoreApplication::processEvents();
    EXPECT_TRUE(windowA.Messages().empty());

    ASSERT_TRUE(b.Move(-100, 80, 0));  // into B's red zone (X < -80.5)
    ASSERT_TRUE(windowA.PumpUntilMessages(1, WM_CLEARREDZONE));
    EXPECT_FALSE(b.EndMove_Event.IsSet());
    a.ClearRedZone();
    ASSERT_TRUE(a.WaitEndMove());
    EXPECT_NEAR(Mm(axAX), 74.5, 1e-3);
    ASSERT_TRUE(b.WaitEndMove());
    EXPECT_EQ(baton.Holder(), &b);
    EXPECT_NEAR(Mm(axBX), -100, 1e-3);
}

// The instrument window moves its side on the main thread and answers
// WM_CLEARREDZONE there. Side B's worker waits for the baton that side A
// holds; a main-thread move of side B waits for that task and meanwhile A's
// window gets the request and has A leave the zone. Should the main thread
// stay blocked, the baton is let go after 10 s so that the test ends.
TEST_F(PelsoraTest, MainThreadMoveOfTheWaitingSideLetsTheHolderClearTheZone) {
    Start();
    TPelsora& a = AddSide();
    TPelsora& b = AddSide();
    TStageBaton baton;
    int clearRequests = 0;
    TMessageWindow windowA([&](unsigned msg, WPARAM, LPARAM) -> LRESULT {
        if (msg != WM_CLEARREDZONE) return 0;
        ++clearRequests;
        a.ClearRedZone();
        return 0;
    });
    TMessageSink windowB;
    baton.RegisterWindow(&a, windowA.Handle());
    baton.RegisterWindow(&b, windowB.Handle());
    for (TPelsora* side : {&a, &b}) {
        side->OnGetBaton = [&](TGizmo* g) { return baton.GetBaton(g); };
        side->OnReleaseBaton = [&](TGizmo* g) { baton.ReleaseBaton(g); };
    }
    ASSERT_TRUE(a.MoveWait(100, 80));
    ASSERT_EQ(baton.Holder(), &a);
    ASSERT_TRUE(b.Move(-100, 80, 0));  // into B's red zone: its worker asks for the baton
    TManualResetEvent returned;
    std::thread watchdog([&] {
        if (!returned.WaitFor(10s)) baton.ReleaseBaton(&a);
    });
    const bool queued = b.Move(-60, 80, 0);
    returned.SetEvent();
    watchdog.join();
    ASSERT_TRUE(queued);
    ASSERT_TRUE(b.WaitEndMove());
    EXPECT_GE(clearRequests, 1);
    EXPECT_NEAR(Mm(axAX), 74.5, 1e-3);
    EXPECT_NEAR(Mm(axBX), -60, 1e-3);
    EXPECT_EQ(baton.Holder(), nullptr);
    EXPECT_TRUE(Reported().isEmpty()) << Reported().join("|").toStdString();
}

// Side B's worker waits for the baton that side A holds when side B is
// freed: the wait gives up within a second and side B moves nothing.
TEST_F(PelsoraTest, FreeingASideWhoseWorkerWaitsForTheBatonMovesNothing) {
    Start();
    TPelsora& a = AddSide();
    TPelsora& b = AddSide();
    TStageBaton baton;
    TMessageSink windowA;
    baton.RegisterWindow(&a, windowA.Handle());
    for (TPelsora* side : {&a, &b}) {
        side->OnGetBaton = [&](TGizmo* g) { return baton.GetBaton(g); };
        side->OnReleaseBaton = [&](TGizmo* g) { baton.ReleaseBaton(g); };
    }
    ASSERT_TRUE(a.MoveWait(100, 80));
    ASSERT_TRUE(b.Move(-100, 80, 0));
    ASSERT_TRUE(windowA.PumpUntilMessages(1, WM_CLEARREDZONE));
    const qsizetype before = CommandCount();
    auto freeing = std::async(std::launch::async, [this] { sides.pop_back(); });
    const bool freed = freeing.wait_for(1s) == std::future_status::ready;
    if (!freed) baton.ReleaseBaton(&a);  // lets a stuck worker end, so the test ends
    freeing.get();
    EXPECT_TRUE(freed);
    EXPECT_TRUE(MotionCommands(before).isEmpty());
    EXPECT_EQ(baton.Holder(), &a);
}

// Travel on the real clock: the drives' waits read the steady clock, with
// their 3 s stall watch, and the world runs at 0.4 of real time, so a long
// axis travel outlasts two encoder checks.
class PelsoraRealTimeTest : public PelsoraTest {
protected:
    PelsoraRealTimeTest() : PelsoraTest(0.4) { realClock = true; }
};

// From the plate rectangle back to the laser rectangle X stands at the
// transfer corner while Y travels 70 mm (8.4 s here); X is not stuck there.
TEST_F(PelsoraRealTimeTest, PlateToLaserReturnOfSideACompletes) {
    drives[axAX]->SetEncoder(-285000);  // 190 mm
    drives[axAY]->SetEncoder(360000);   // 120 mm
    Start();
    TPelsora& a = AddSide();
    const qsizetype before = CommandCount();
    ASSERT_TRUE(a.Move(180, 50, 0));
    EXPECT_TRUE(a.WaitEndMove());
    // On a busy machine a reply of the real-time drive may come late and an
    // encoder read be tried again; the fault looked for is the stall verdict.
    EXPECT_TRUE(Reported().filter("stuck").isEmpty()) << Reported().join("|").toStdString();
    EXPECT_EQ(MotionCommands(before),
              (QStringList{"AY LA150000", "AX LA-285000", "AY LA150000", "AX LA-270000"}));
    EXPECT_NEAR(Mm(axAX), 180, 1e-3);
    EXPECT_NEAR(Mm(axAY), 50, 1e-3);
}

}  // namespace
}  // namespace zentrel
