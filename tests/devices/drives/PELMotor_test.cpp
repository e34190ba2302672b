#include "devices/drives/PELMotor.h"

#include <QRegularExpression>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "../ReportedErrors.h"
#include "SimHarness.h"
#include "core/services/ErrorMessages.h"
#include "core/threads/ManualResetEvent.h"

// Texts in failure messages.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zentrel {
namespace {

using namespace std::chrono_literals;

// The bytes a drive receives while it is connected: the answer mode and the
// switch to 115200 at 9600, then the rest at 115200.
const QByteArray kConnection = "ANSW2\rANSW1\rBAUD115200\rANSW2\rSP10000\rEN\rLPC500\rLCC400\rGSER\rPOS\r";

// Drives on simulated lines. The drive's waits read a manual clock that
// stands still unless a test advances it, so no reply wait times out by
// chance and a time-out happens exactly when the test moves the clock on.
// The simulated world runs a hundred times faster than real time.
class ServoDriveTest : public ::testing::Test {
protected:
    ServoDriveTest() { StartErrorMessages(); }
    ~ServoDriveTest() override { StopErrorMessages(); }

    QStringList Reported() const { return test::ReportedErrors(); }
    void ClearReported() { test::ClearReportedErrors(); }
    std::unique_ptr<TPELMotor> Connect(sim::TServoDrivePeer& line, std::shared_ptr<TWaitClock> waits = {}) {
        auto motor = std::make_unique<TPELMotor>(line.Path(), TPELMotorSettings{500, 400, waits ? waits : clock});
        motor->AxisName = "AX";
        motor->Stepmin = 0;
        motor->Stepmax = 10000000;
        motor->spm = 1500;
        return motor;
    }
    // Waits until the line received exactly these bytes after what it held before.
    bool ReceivedAfter(sim::TServoDrivePeer& line, qsizetype before, const QByteArray& bytes) {
        line.WaitForReceived([&](const QByteArray& all) { return all.size() >= before + bytes.size(); });
        return line.Received().mid(before) == bytes;
    }

    test::TSimHarness sim{sim::TSimOptions{QString(), 1, 0.01}};
    sim::TServoDrivePeer& drive = sim.AddServoLine("AX");
    std::shared_ptr<TManualWaitClock> clock = std::make_shared<TManualWaitClock>();
};

TEST_F(ServoDriveTest, ConnectionRaisesTheLineTo115200AndSetsTheDriveUp) {
    drive.SetSerialNumber("3564221");
    drive.SetEncoder(-4321);
    auto motor = Connect(drive);
    EXPECT_EQ(drive.Received(), kConnection);
    EXPECT_FALSE(motor->NotAMotor);
    EXPECT_TRUE(motor->PortOpen());
    EXPECT_EQ(motor->Serial(), "3564221");
    EXPECT_EQ(motor->StaticPos, -4321);
    EXPECT_EQ(drive.Baud(), 115200);
    EXPECT_EQ(drive.LineSpeed(), 115200);
    EXPECT_EQ(drive.AnswerMode(), 2);
    EXPECT_TRUE(drive.Enabled());
    EXPECT_EQ(drive.Speed(), 10000);
    EXPECT_EQ(drive.PeakCurrent(), 500);
    EXPECT_EQ(drive.ContCurrent(), 400);
    EXPECT_TRUE(Reported().isEmpty()) << Reported().join("|").toStdString();
}

TEST_F(ServoDriveTest, ConnectionWritesTheCurrentsOfTheSettings) {
    TPELMotor motor(drive.Path(), TPELMotorSettings{750, 300, clock});
    EXPECT_TRUE(drive.Received().endsWith("EN\rLPC750\rLCC300\rGSER\rPOS\r"));
    EXPECT_EQ(drive.PeakCurrent(), 750);
    EXPECT_EQ(motor.PeakCurrent(), 750);
    EXPECT_EQ(motor.ContCurrent(), 300);
}

TEST_F(ServoDriveTest, SlowDriveAlreadyAt115200IsFoundThere) {
    drive.SetBaud(115200);  // "ANSW2" at 9600 goes unheard
    auto motor = Connect(drive);
    EXPECT_EQ(drive.Received(), "ANSW2\rANSW2\rSP10000\rEN\rLPC500\rLCC400\rGSER\rPOS\r");
    EXPECT_TRUE(motor->PortOpen());
    EXPECT_FALSE(motor->Serial().isEmpty());
    EXPECT_TRUE(Reported().isEmpty()) << Reported().join("|").toStdString();
}

TEST_F(ServoDriveTest, SlowDriveThatNeverAnswersIsLeftClosedAndFailsWithoutSending) {
    drive.SetSilent(true);
    auto motor = Connect(drive);
    EXPECT_EQ(drive.Received(), "ANSW2\rANSW2\r");
    EXPECT_FALSE(motor->NotAMotor);
    EXPECT_FALSE(motor->PortOpen());
    EXPECT_TRUE(motor->Serial().isEmpty());
    EXPECT_TRUE(Reported().isEmpty());

    int value = -1;
    EXPECT_EQ(motor->SendCommand("EN"), TWaitResult::wrError);
    EXPECT_EQ(motor->SendRequest("POS"), TWaitResult::wrError);
    EXPECT_EQ(motor->ReadInteger("GPC", value), TWaitResult::wrError);
    EXPECT_EQ(value, 0);
    motor->Move(10);
    motor->Home();
    motor->SetOutput();
    EXPECT_EQ(Reported(), (QStringList{"Command EN to AX failed", "Request POS to AX failed",
                                       "Request GPC to AX failed", "Motor AX Query Failed. Data :",
                                       "Command LA15000 to AX failed", "Command NP to AX failed",
                                       "Command M to AX failed", "Command SO to AX failed"}));
    ClearReported();
    EXPECT_EQ(motor->WaitMove(0), TWaitResult::wrError);  // at once: no motion to wait for
    EXPECT_EQ(Reported().size(), 10);
    EXPECT_EQ(Reported().last(), "Motor AX Error reading Encoder.");
    motor.reset();  // no "BAUD9600" on a closed port
    EXPECT_EQ(drive.Received(), "ANSW2\rANSW2\r");
}

TEST_F(ServoDriveTest, MissingPortIsNotAMotor) {
    TPELMotor motor("/dev/zentrel-no-such-port", TPELMotorSettings{500, 400, clock});
    EXPECT_TRUE(motor.NotAMotor);
    EXPECT_FALSE(motor.PortOpen());
    EXPECT_TRUE(motor.Serial().isEmpty());
    EXPECT_TRUE(Reported().isEmpty());
}

TEST_F(ServoDriveTest, RefusedParameterLineIsReportedAndTheConnectionGoesOn) {
    drive.Reject("SP");
    auto motor = Connect(drive);
    EXPECT_EQ(drive.Received(), kConnection);
    EXPECT_EQ(Reported(), QStringList{"Error: Port " + drive.Path() + " Parameter: SP10000"});
    EXPECT_TRUE(motor->PortOpen());
    EXPECT_EQ(motor->Serial(), drive.SerialNumber());
}

TEST_F(ServoDriveTest, RefusedEnableLeavesCurrentsAndSerialUnset) {
    drive.Reject("EN");
    auto motor = Connect(drive);
    EXPECT_EQ(drive.Received(), "ANSW2\rANSW1\rBAUD115200\rANSW2\rSP10000\rEN\r");
    EXPECT_TRUE(motor->PortOpen());
    EXPECT_TRUE(motor->Serial().isEmpty());
    EXPECT_EQ(Reported(), QStringList{"Command EN to  failed"});  // before the owner names the axis
}

TEST_F(ServoDriveTest, DestroySendsBaud9600AndTheNextStartFindsTheDriveThere) {
    auto motor = Connect(drive);
    const qsizetype before = drive.Received().size();
    motor.reset();
    EXPECT_TRUE(ReceivedAfter(drive, before, "BAUD9600\r"));
    auto again = Connect(drive);  // answered at 9600 at once
    EXPECT_EQ(drive.Received().mid(before + 9), kConnection);
    EXPECT_TRUE(again->PortOpen());
}

TEST_F(ServoDriveTest, ReversedAxisLimitsAndMoveInCounts) {
    drive.SetEncoder(0);
    auto motor = Connect(drive);
    motor->Reverse = true;
    motor->Stepmin = -305000;
    motor->Stepmax = 0;
    motor->spm = 1500;
    EXPECT_EQ(motor->MinX(), 0.0f);
    EXPECT_NEAR(motor->MaxX(), 203.33, 0.005);
    const qsizetype before = drive.Received().size();
    motor->Move(250);  // beyond the travel: the limit
    EXPECT_TRUE(ReceivedAfter(drive, before, "LA-305000\rNP\rM\r"));
    EXPECT_NEAR(motor->Target(), 203.33, 0.005);
    EXPECT_TRUE(motor->Moving);
    EXPECT_EQ(motor->WaitMove(0), TWaitResult::wrSignaled);  // ended by "p"
    EXPECT_FALSE(motor->Moving);
    EXPECT_EQ(motor->StaticPos, -305000);
    EXPECT_NEAR(motor->Position(), 203.33, 0.005);
    motor->Move(-5);
    EXPECT_TRUE(drive.Received().endsWith("LA0\rNP\rM\r"));
    EXPECT_EQ(motor->WaitMove(0), TWaitResult::wrSignaled);
    EXPECT_EQ(motor->Position(), 0.0f);
    EXPECT_TRUE(Reported().isEmpty()) << Reported().join("|").toStdString();
}

TEST_F(ServoDriveTest, MovebyHomeAndOutput) {
    drive.SetEncoder(15000);
    auto motor = Connect(drive);
    EXPECT_EQ(motor->Position(), 10.0f);
    qsizetype before = drive.Received().size();
    motor->Moveby(2.5f);
    EXPECT_TRUE(ReceivedAfter(drive, before, "LA18750\rNP\rM\r"));
    EXPECT_EQ(motor->WaitMove(0), TWaitResult::wrSignaled);
    EXPECT_EQ(motor->Position(), 12.5f);

    before = drive.Received().size();
    motor->Home();
    EXPECT_TRUE(ReceivedAfter(drive, before, "GOHOSEQ\r"));
    EXPECT_EQ(motor->Target(), 0.0f);
    EXPECT_EQ(motor->WaitMove(0), TWaitResult::wrSignaled);  // ended by "h"
    EXPECT_EQ(motor->StaticPos, 0);

    motor->SetOutput();
    EXPECT_TRUE(drive.Received().endsWith("SO\r"));
    EXPECT_TRUE(sim.World().DigitalOutput("AX"));
    motor->ClearOutput();
    EXPECT_TRUE(drive.Received().endsWith("CO\r"));
    EXPECT_FALSE(sim.World().DigitalOutput("AX"));
    EXPECT_TRUE(Reported().isEmpty()) << Reported().join("|").toStdString();
}

TEST_F(ServoDriveTest, UnsolicitedLinesEndTheMotionOrReachTheTranspoint) {
    TManualResetEvent called;  // outlives the drive that sets it
    std::atomic<TPELMotor*> sender{nullptr};
    auto motor = Connect(drive);
    const struct {
        const char* name;
        QByteArray line;
        bool transpoint;
        bool ended;
    } rows[] = {
        {"h", "h\r\n", false, true},
        {"h with a transpoint handler", "h\r\n", true, true},
        {"p", "p\r\n", false, true},
        {"p with a transpoint handler", "p\r\n", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        called.ResetEvent();
        motor->SetOnTranspoint(row.transpoint ? TOnTranspoint([&](TPELMotor& s) {
            sender = &s;
            called.SetEvent();
        })
                                              : TOnTranspoint());
        motor->Moving = true;
        motor->MoveEvent.ResetEvent();
        drive.Reply(row.line);
        if (row.ended) {
            EXPECT_TRUE(motor->MoveEvent.WaitFor(1000ms));  // the clock stands: waits for the event
            EXPECT_FALSE(motor->Moving);
            EXPECT_FALSE(called.IsSet());
        } else {
            EXPECT_TRUE(called.WaitFor(10s));
            EXPECT_EQ(sender.load(), motor.get());
            EXPECT_TRUE(motor->Moving);
            EXPECT_FALSE(motor->MoveEvent.IsSet());
        }
    }
}

// The owner forgets a two-phase move while the receive thread is inside the
// old handler (paused here by the test): forgetting returns only after that
// handler has finished, so it cannot act on the owner's next move.
TEST_F(ServoDriveTest, ForgettingTheTranspointHandlerWaitsForACallInProgress) {
    TManualResetEvent entered, resume;  // outlive the drive that uses them
    std::atomic<bool> finished{false};
    auto motor = Connect(drive);
    motor->SetOnTranspoint([&](TPELMotor&) {
        entered.SetEvent();
        resume.WaitFor(10s);
        finished = true;
    });
    motor->Moving = true;
    motor->MoveEvent.ResetEvent();
    drive.Reply("p\r\n");
    ASSERT_TRUE(entered.WaitFor(10s));
    auto forgetting = std::async(std::launch::async, [&] {
        motor->SetOnTranspoint(nullptr);
        return finished.load();
    });
    EXPECT_EQ(forgetting.wait_for(200ms), std::future_status::timeout);
    resume.SetEvent();
    EXPECT_TRUE(forgetting.get());
    // The next "p" finds no handler and ends the motion.
    drive.Reply("p\r\n");
    EXPECT_TRUE(motor->MoveEvent.WaitFor(1000ms));
}

TEST_F(ServoDriveTest, RepliesSplitOrTogetherAreHandledInOrder) {
    std::atomic<bool> dataBeforeTranspoint{true};  // outlive the drive that sets them
    TManualResetEvent called;
    auto motor = Connect(drive);
    // In answer mode 1 the drive acknowledges no command; the test answers.
    ASSERT_EQ(motor->SendRequest("ANSW1"), TWaitResult::wrSignaled);
    drive.WaitForReceived([](const QByteArray& all) { return all.endsWith("ANSW1\r"); });
    drive.Reply("SER");
    drive.SetReplyDelay(1000ms);  // 10 ms at the world's pace: a second delivery
    drive.Reply("1234\r\n");
    QString reply;
    EXPECT_EQ(motor->WaitReply(reply), TWaitResult::wrSignaled);
    EXPECT_EQ(reply, "SER1234");
    drive.SetReplyDelay(0ms);

    // "p" and a data line in one delivery: the transpoint handler runs first.
    motor->SetOnTranspoint([&](TPELMotor& s) {
        dataBeforeTranspoint = s.DataEvent.IsSet();
        called.SetEvent();
    });
    ASSERT_EQ(motor->SendRequest("EN"), TWaitResult::wrSignaled);
    drive.WaitForReceived([](const QByteArray& all) { return all.endsWith("EN\r"); });
    drive.Reply("p\r\n777\r\n");
    EXPECT_EQ(motor->WaitReply(reply), TWaitResult::wrSignaled);
    EXPECT_EQ(reply, "777");
    EXPECT_TRUE(called.WaitFor(10s));
    EXPECT_FALSE(dataBeforeTranspoint);
    EXPECT_EQ(motor->SendCommand("ANSW2"), TWaitResult::wrSignaled);
    EXPECT_TRUE(Reported().isEmpty()) << Reported().join("|").toStdString();
}

// Three threads address one drive at once, each with a value of its own: the
// peak current, the continuous current, the output and the encoder. A reply
// paired with another thread's request would show up as a wrong value.
TEST_F(ServoDriveTest, ThreadsSharingADrivePairEveryReplyWithItsRequest) {
    drive.SetEncoder(4321);
    auto motor = Connect(drive);
    const qsizetype before = drive.Received().size();
    constexpr int kRounds = 40;
    std::atomic<int> mismatches{0};
    std::thread peak([&] {
        for (int i = 0; i < kRounds; ++i) {
            motor->SetPeakCurrent(500 + i);
            if (motor->PeakCurrent() != 500 + i) ++mismatches;
        }
    });
    std::thread cont([&] {
        for (int i = 0; i < kRounds; ++i) {
            motor->SetContCurrent(400 + i);
            if (motor->ContCurrent() != 400 + i) ++mismatches;
        }
    });
    std::thread encoder([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (i % 2 ? motor->SendCommand("SO") != TWaitResult::wrSignaled
                      : motor->SendCommand("CO") != TWaitResult::wrSignaled)
                ++mismatches;
            int pos = 0;
            if (motor->ReadEncoder(pos) != TWaitResult::wrSignaled || pos != 4321) ++mismatches;
        }
    });
    peak.join();
    cont.join();
    encoder.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(drive.Received().mid(before).count('\r'), 3 * 2 * kRounds);
    EXPECT_EQ(motor->readencodercounter, kRounds + 1);  // one read at connection
    EXPECT_TRUE(Reported().isEmpty()) << Reported().join("|").toStdString();
}

TEST_F(ServoDriveTest, SilentDriveTimesOutAndALockWaitFailsWithoutSending) {
    auto motor = Connect(drive);
    drive.SetSilent(true);
    auto command = std::async(std::launch::async, [&] { return motor->SendCommand("EN"); });
    ASSERT_TRUE(clock->AdvanceWhenWaiting(1000ms));
    EXPECT_EQ(command.get(), TWaitResult::wrTimeout);
    EXPECT_EQ(Reported(), QStringList{"AX WaitData timeout"});
    ClearReported();
    // The time-out comes at once on the test's clock: the drive must have
    // read the command while still silent, or it would answer it now.
    ASSERT_TRUE(drive.WaitForHandled([](const QByteArray& all) { return all.endsWith("EN\r"); }));

    // A request holds the lock until its reply is waited for; others give up.
    drive.SetSilent(false);
    ASSERT_EQ(motor->SendRequest("GSER"), TWaitResult::wrSignaled);
    drive.WaitForReceived([](const QByteArray& all) { return all.endsWith("GSER\r"); });
    const qsizetype before = drive.Received().size();
    for (const auto& [other, result, report] :
         {std::tuple{std::function<TWaitResult()>([&] { return motor->SendCommand("EN"); }),
                     TWaitResult::wrError, QString("Command EN to AX failed")},
          std::tuple{std::function<TWaitResult()>([&] { return motor->SendRequest("POS"); }),
                     TWaitResult::wrTimeout, QString("Request POS to AX failed")}}) {
        auto waiting = std::async(std::launch::async, other);
        ASSERT_TRUE(clock->AdvanceWhenWaiting(1000ms));
        EXPECT_EQ(waiting.get(), result);
        EXPECT_EQ(Reported(), QStringList{report});
        ClearReported();
    }
    QString serial;
    EXPECT_EQ(motor->WaitReply(serial), TWaitResult::wrSignaled);
    EXPECT_EQ(serial, drive.SerialNumber());
    EXPECT_EQ(drive.Received().size(), before);  // the others sent nothing
    EXPECT_EQ(motor->SendCommand("DI"), TWaitResult::wrSignaled);  // the lock is free again
}

// The same on the real clock: the reply wait lasts a real second.
TEST_F(ServoDriveTest, SlowSilentDriveOnTheRealClock) {
    auto motor = Connect(drive, std::make_shared<TSteadyWaitClock>());
    drive.SetSilent(true);
    EXPECT_EQ(motor->SendCommand("EN"), TWaitResult::wrTimeout);
    EXPECT_EQ(Reported(), QStringList{"AX WaitData timeout"});
}

TEST_F(ServoDriveTest, ReadEncoderReportsEachFailedTry) {
    drive.SetEncoder(777);
    auto motor = Connect(drive);
    drive.SetSilent(true);
    const int counter = motor->readencodercounter;
    int pos = 4321;
    auto read = std::async(std::launch::async, [&] { return motor->ReadEncoder(pos); });
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(clock->AdvanceWhenWaiting(1000ms));
    EXPECT_EQ(read.get(), TWaitResult::wrTimeout);
    EXPECT_EQ(pos, 4321);  // the last position stays
    EXPECT_EQ(motor->readencodercounter, counter + 3);
    EXPECT_EQ(Reported(), (QStringList{"AX WaitData timeout", "Motor AXGet Position Error 1. Data:",
                                       "AX WaitData timeout", "Motor AXGet Position Error 2. Data:",
                                       "AX WaitData timeout", "Motor AXGet Position Fatal Error. Data:"}));
}

// A position reply that is not a number used to count as a position of 0.
TEST_F(ServoDriveTest, NonNumericPositionFailsTheReadAndIsTriedAgain) {
    drive.SetEncoder(777);
    auto motor = Connect(drive);
    const int counter = motor->readencodercounter;
    drive.GarbleNextReply();  // a digit turns into a letter
    int pos = 4321;
    EXPECT_EQ(motor->ReadEncoder(pos), TWaitResult::wrSignaled);
    EXPECT_EQ(pos, 777);
    EXPECT_EQ(motor->readencodercounter, counter + 2);
    const QStringList reported = Reported();
    ASSERT_EQ(reported.size(), 2) << reported.join("|").toStdString();
    EXPECT_TRUE(QRegularExpression("^Motor AX: Exception: '(\\w+)' is not a valid integer value "
                                   "Command: POS Data:\\1$")
                    .match(reported[0])
                    .hasMatch())
        << reported[0].toStdString();
    EXPECT_EQ(reported[1], "Motor AXGet Position Error 1. Data:");
}

// The encoder is read every 3 s of the clock; the second read that finds it
// where it was, with no "h" in the next 500 ms, ends the wait.
TEST_F(ServoDriveTest, WaitMoveReportsAStalledMotor) {
    const struct {
        const char* name;
        std::optional<int> movedTo;  // where the axis stands after the first read
        int watches;                 // 3 s waits before the stall is found
    } rows[] = {
        {"never moves", std::nullopt, 2},
        {"stops after a while", 7500, 3},
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim::TServoDrivePeer& line = sim.AddServoLine(QString("line%1").arg(++index));
        line.SetEncoder(0);
        auto motor = Connect(line);
        line.SetStalled(true);
        motor->Move(10);
        auto wait = std::async(std::launch::async, [&] { return motor->WaitMove(0); });
        for (int watch = 0; watch < row.watches; ++watch) {
            ASSERT_TRUE(clock->AdvanceWhenWaiting(3000ms));  // then the encoder is read
            if (watch == 0 && row.movedTo) {
                ASSERT_TRUE(clock->WaitUntilWaiting(3000ms));  // the first read is done
                line.SetEncoder(*row.movedTo);                 // the motion is lost on the way
            }
        }
        ASSERT_TRUE(clock->AdvanceWhenWaiting(500ms));
        EXPECT_EQ(wait.get(), TWaitResult::wrTimeout);
        EXPECT_EQ(Reported(), QStringList{"Motor AX stuck."});
        EXPECT_TRUE(motor->Moving);
        EXPECT_EQ(motor->StaticPos, row.movedTo.value_or(0));
        ClearReported();
    }
}

TEST_F(ServoDriveTest, SlowStalledMotorOnTheRealClock) {
    drive.SetEncoder(0);
    auto motor = Connect(drive, std::make_shared<TSteadyWaitClock>());
    drive.SetStalled(true);
    motor->Move(10);
    EXPECT_EQ(motor->WaitMove(0), TWaitResult::wrTimeout);
    EXPECT_EQ(Reported(), QStringList{"Motor AX stuck."});
}

TEST_F(ServoDriveTest, DriveVanishingMidMotionEndsTheWaitWithEncoderErrors) {
    drive.SetEncoder(0);
    auto motor = Connect(drive);
    drive.SetStalled(true);
    motor->Move(10);
    drive.Vanish();
    auto wait = std::async(std::launch::async, [&] { return motor->WaitMove(0); });
    ASSERT_TRUE(clock->AdvanceWhenWaiting(3000ms));
    EXPECT_EQ(wait.get(), TWaitResult::wrError);
    QStringList tries;
    for (const char* error : {"Get Position Error 1.", "Get Position Error 2.", "Get Position Fatal Error."})
        tries << "Request POS to AX failed" << "Motor AX Query Failed. Data :"
              << QString("Motor AX") + error + " Data:";
    EXPECT_EQ(Reported(), tries + tries + QStringList{"Motor AX Error reading Encoder."});
    EXPECT_FALSE(motor->PortOpen());
}

// Replies that come garbled, never or too late, one exchange after another.
TEST_F(ServoDriveTest, GarbledAndLateReplies) {
    struct TExchange {
        QString text;    // a command, or a query when it starts with G
        bool timesOut;   // the test moves the clock past the reply wait
        TWaitResult result;
        int value;       // of a query
    };
    using TKnob = std::function<void(sim::TServoDrivePeer&)>;
    const TKnob nothing = [](auto&) {};
    const struct {
        const char* name;
        TKnob before;  // the fault of the first exchange
        TExchange first;
        TKnob between;
        bool lateArrives;  // wait until the first reply has come in after all
        TExchange second;
        QStringList reports;  // patterns
    } rows[] = {
        {"garbled acknowledgement", [](auto& d) { d.GarbleNextReply(); },
         {"EN", false, TWaitResult::wrError, 0}, nothing, false, {"DI", false, TWaitResult::wrSignaled, 0},
         {"Command EN to AX failed"}},
        {"garbled number", [](auto& d) { d.GarbleNextReply(); },
         {"GPC", false, TWaitResult::wrError, 0}, nothing, false, {"GPC", false, TWaitResult::wrSignaled, 500},
         {"Motor AX: Exception: '.+' is not a valid integer value Command: GPC Data:.+"}},
        {"dropped acknowledgement", [](auto& d) { d.DropNextReply(); },
         {"EN", true, TWaitResult::wrTimeout, 0}, nothing, false, {"DI", false, TWaitResult::wrSignaled, 0},
         {"AX WaitData timeout"}},
        {"dropped number", [](auto& d) { d.DropNextReply(); },
         {"GCC", true, TWaitResult::wrTimeout, 0}, nothing, false, {"GCC", false, TWaitResult::wrSignaled, 400},
         {"AX WaitData timeout"}},
        {"late reply dropped by the next clear", [](auto& d) { d.SetReplyDelay(20000ms); },
         {"GPC", true, TWaitResult::wrTimeout, 0}, [](auto& d) { d.SetReplyDelay(0ms); }, true,
         {"GCC", false, TWaitResult::wrSignaled, 400}, {"AX WaitData timeout"}},
        // The protocol cannot tell a late line from the reply to the next request.
        {"late reply taken by the next exchange", [](auto& d) { d.SetReplyDelay(20000ms); },
         {"GPC", true, TWaitResult::wrTimeout, 0}, [](auto& d) { d.DropNextReply(); }, false,
         {"GCC", false, TWaitResult::wrSignaled, 500}, {"AX WaitData timeout"}},
    };
    auto exchange = [&](TPELMotor& motor, const TExchange& e, int& value) {
        if (e.text.startsWith('G')) return motor.ReadInteger(e.text, value);
        return motor.SendCommand(e.text);
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim::TServoDrivePeer& line = sim.AddServoLine(QString("line%1").arg(++index));
        auto motor = Connect(line);
        row.before(line);
        int value = 0;
        auto first = std::async(std::launch::async, [&] { return exchange(*motor, row.first, value); });
        if (row.first.timesOut) {
            ASSERT_TRUE(clock->AdvanceWhenWaiting(1000ms));
        }
        EXPECT_EQ(first.get(), row.first.result);
        EXPECT_EQ(value, row.first.value);
        line.WaitForHandled([&](const QByteArray& all) { return all.endsWith(row.first.text.toLatin1() + '\r'); });
        row.between(line);
        if (row.lateArrives) {
            EXPECT_TRUE(motor->DataEvent.WaitFor(1000ms));  // the clock stands still
        }
        value = 0;
        EXPECT_EQ(exchange(*motor, row.second, value), row.second.result);
        EXPECT_EQ(value, row.second.value);
        const QStringList reported = Reported();
        ASSERT_EQ(reported.size(), row.reports.size()) << reported.join("|").toStdString();
        for (int i = 0; i < reported.size(); ++i)
            EXPECT_TRUE(QRegularExpression("^" + row.reports[i] + "$").match(reported[i]).hasMatch())
                << reported[i].toStdString();
        ClearReported();
    }
}

}  // namespace
}  // namespace zentrel
