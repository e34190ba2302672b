// Feedback centring on the simulated instrument of model 2: the target
// pixel, the record of the shots, the edge cases of the correction (a colony
// on the target, the box, the pass limit, interpolation and the sign of the
// mode) and its failures. A world beam on the sensor's centre puts the
// target pixel where the beam is; a beam off the centre over an empty
// diffuser gives a spot that stays put whatever the stage does, so every
// correction is the same proportional step.
#include <gtest/gtest.h>

#include <thread>

#include "FeedbackCentring.h"

namespace zentrel {
namespace {

constexpr double MotorStep = 0.0025;  // mm per step of the model-2 stage

class FeedbackCentringTest : public test::TCentringTest {
protected:
    // An empty diffuser and the beam's spot (px, py) sensor pixels off the
    // sensor's centre, so (px, py) / 2 binned pixels off the target: each
    // proportional step of mode 0 is Step() mm.
    void FixedSpot(double px = 20, double py = -12) {
        Sim->World().Optics().SetScene(0, sim::EmptyScene());
        PlaceBeam(0, 0, px, py);
        FSpot = TPointDouble(px / 2, py / 2);
    }
    TPointDouble Step() { return -Laser().PixelPitch() * FSpot; }

    // Centres from stage position p.
    void CentreAt(const TPointDouble& p, int mode, double reasonabledoubt) {
        ASSERT_TRUE(Gear().MoveWait(float(p.X), float(p.Y)));
        Thread().CenterMode = mode;
        Thread().reasonabledoubt = reasonabledoubt;
        Found = Thread().FindCenterNew(Frame, Thread().Killed, false);
    }

    // The number of ",R" (run) commands the stepper controller has received.
    qsizetype Moves() const { return Motor->Received().count(",R\r"); }

private:
    TPointDouble FSpot;
};

TEST_F(FeedbackCentringTest, TargetPixelIsTheSquaresCentreOrMovedByTheOffset) {
    Laser().NewZoom = 2;  // binning 1, a 512 square
    ASSERT_TRUE(Laser().Take(&Frame));
    ASSERT_EQ(Laser().Width(), 512);
    const double pitch = Laser().PixelPitch();
    ASSERT_GT(pitch, 0);
    Laser().SetCenterOffsetInMM(TPointDouble(0.05, -0.02));
    EXPECT_EQ(Thread().TargetPixel(), TPointDouble(255.5, 255.5));
    Laser().UseCenterOffset = true;
    EXPECT_NEAR(Thread().TargetPixel().X, 256 + 0.05 / pitch, 1e-9);
    EXPECT_NEAR(Thread().TargetPixel().Y, 256 - 0.02 / pitch, 1e-9);
    // The score is the found centre's distance from the target in pixels.
    TImageInfo info;
    info.CenterX = Thread().TargetPixel().X + 3;
    info.CenterY = Thread().TargetPixel().Y - 4;
    EXPECT_NEAR(Thread().TargetDistance(info), 5, 1e-9);

    // A thread of no instrument has the centre of a 1024 x 1280 image.
    TGetColoniesThread lone(nullptr, true);
    EXPECT_EQ(lone.TargetPixel(), TPointDouble(511.5, 639.5));
}

TEST_F(FeedbackCentringTest, RecordShotKeepsEveryRecordAndTheFirstOfTheLowestScores) {
    TGetColoniesThread& t = Thread();
    t.History.clear();
    t.BestX = -1;
    t.BestY = -2;
    t.BestResult = TGetColoniesThread::NoScore;
    const struct {
        double Score, X, Y;
    } shots[] = {{5, 1, 1}, {3, 2, 2}, {3, 4, 4}, {7, 5, 5}};
    for (const auto& s : shots) {
        TImageInfo info;
        info.StageX = s.X;
        t.RecordShot(s.Score, s.X, s.Y, info);
    }
    ASSERT_EQ(t.History.size(), 4u);
    EXPECT_EQ(t.History[2].StageX, 4);
    EXPECT_EQ(t.BestResult, 3);
    EXPECT_EQ(t.BestPoint(), TPointDouble(2, 2));
}

TEST_F(FeedbackCentringTest, AColonyOnTheTargetStopsAfterTwoShotsAtTheStart) {
    PlaceBeam(0, 0);
    Colonies({{5.0, 3.0, 1.5}});
    const TPointDouble start = CentreFrom(5, 3, 0);
    EXPECT_TRUE(Found);
    ASSERT_EQ(History().size(), 2u);
    EXPECT_LT(Thread().TargetDistance(History()[0]), 1.0);
    EXPECT_EQ(History()[1].StageX, start.X);
    EXPECT_EQ(History()[1].StageY, start.Y);
    EXPECT_EQ(Thread().BestPoint(), start);
    EXPECT_EQ(Thread().XFeedback, 1);
    EXPECT_EQ(Thread().YFeedback, 1);
}

// The colony lies 0.5 mm off in X; a box of 0.1 mm cuts the first
// correction at its edge, where the next one is cut again and the stage
// settles.
TEST_F(FeedbackCentringTest, ACorrectionBeyondTheBoxIsCutAtItsEdge) {
    PlaceBeam(0.5, 0);
    Colonies({{5.0, 3.0, 1.5}});
    const TPointDouble start = CentreFrom(5, 3, 0, 0.1);
    EXPECT_TRUE(Found);
    ASSERT_EQ(History().size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_NEAR(History()[i].StageX, start.X + 0.1, MotorStep / 2) << i;
        EXPECT_NEAR(History()[i].StageY, start.Y, MotorStep) << i;
    }
    EXPECT_NEAR(Thread().BestX, start.X + 0.1, MotorStep / 2);
}

// The spot never comes to the target, so every pass moves: the pass limit
// ends the loop at max(maxTrys, 1) + 1 shots after the first.
TEST_F(FeedbackCentringTest, ThePassLimitEndsALoopThatNeverSettles) {
    FixedSpot();
    const struct {
        int MaxTrys;
        size_t Shots;
    } cases[] = {{100, 102}, {0, 3}, {1, 3}, {4, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.MaxTrys);
        Thread().maxTrys = c.MaxTrys;
        const TPointDouble start = Gear().LaserToStage(TPointDouble(0, 0));
        CentreAt(start, 0, 20);
        EXPECT_TRUE(Found);
        ASSERT_EQ(History().size(), c.Shots);
        // Every step is the same proportional one.
        for (size_t i = 1; i < c.Shots; ++i) {
            EXPECT_NEAR(History()[i].StageX - History()[i - 1].StageX, Step().X, MotorStep) << i;
            EXPECT_NEAR(History()[i].StageY - History()[i - 1].StageY, Step().Y, MotorStep) << i;
        }
    }
}

TEST_F(FeedbackCentringTest, Mode1StepsProportionallyTheOtherWay) {
    FixedSpot();
    Thread().maxTrys = 3;
    std::vector<TPointDouble> steps[2];
    for (int mode : {0, 1}) {
        CentreAt(Gear().LaserToStage(TPointDouble(0, 0)), mode, 5);
        ASSERT_EQ(History().size(), 5u);
        for (size_t i = 1; i < History().size(); ++i)
            steps[mode].emplace_back(History()[i].StageX - History()[i - 1].StageX,
                                     History()[i].StageY - History()[i - 1].StageY);
    }
    for (size_t i = 0; i < steps[0].size(); ++i) {
        EXPECT_NEAR(steps[0][i].X, Step().X, MotorStep) << i;
        EXPECT_NEAR(steps[1][i].X, -steps[0][i].X, MotorStep) << i;
        EXPECT_NEAR(steps[1][i].Y, -steps[0][i].Y, MotorStep) << i;
    }
}

TEST_F(FeedbackCentringTest, AFailedFirstShotReturnsFalse) {
    FixedSpot();
    const TPointDouble start = Gear().LaserToStage(TPointDouble(0, 0));
    // Killed already set: the shot is taken and recorded, but not usable.
    Thread().Killed = true;
    CentreAt(start, 0, 1);
    Thread().Killed = false;
    EXPECT_FALSE(Found);
    EXPECT_EQ(History().size(), 1u);
    EXPECT_EQ(Thread().BestPoint(), TPointDouble(Gear().Xpos(), Gear().Ypos()));

    // No image: nothing recorded, the best position stays as it was.
    Thread().BestX = -1;
    Thread().BestY = -2;
    sim::TSimCameraFaults faults;
    faults.BadStatus = 10;
    WorldCamera(LaserSerial)->SetFaults(faults);
    CentreAt(start, 0, 1);
    WorldCamera(LaserSerial)->SetFaults({});
    EXPECT_FALSE(Found);
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(Thread().BestPoint(), TPointDouble(-1, -2));
}

// The program's pixel pitch is larger than the world's pixels at the plate
// times the scatter ring's share of the colony's offset, so the first
// proportional step passes the target: X and Y then interpolate between the
// two shots, which brings the ring onto the target, and the gains fall to
// the measured stage travel per pixel. Mode 1 does the same with the camera
// flipped both ways, where its proportional steps lead towards the target.
TEST_F(FeedbackCentringTest, CentresOnBothSidesOfTheTargetSwitchToInterpolation) {
    PlaceBeam(0.3, -0.2);
    Colonies({{5.0, 3.0, 1.5}});
    const double worldPixel = 0.0025 * Laser().Binning();
    const double gain = 0.6 * Laser().PixelPitch() / worldPixel;
    ASSERT_GT(gain, 1.1);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Laser().Cam()->SetFlipHor(mode == 1);
        Laser().Cam()->SetFlipVert(mode == 1);
        const TPointDouble start = CentreFrom(5, 3, mode);
        EXPECT_TRUE(Found);
        ASSERT_GE(History().size(), 3u);
        // The first step passes the target by gain - 1 of the offset.
        EXPECT_NEAR(History()[1].StageX - start.X, 0.3 * gain, 0.01);
        EXPECT_NEAR(History()[1].StageY - start.Y, -0.2 * gain, 0.01);
        const TPointDouble t = Thread().TargetPixel();
        EXPECT_LT((History()[0].CenterX - t.X) * (History()[1].CenterX - t.X), 0);
        EXPECT_LT(Thread().TargetDistance(History()[2]), 1.0);
        EXPECT_NEAR(Thread().XFeedback, 1 / gain, 0.02);
        EXPECT_NEAR(Thread().YFeedback, 1 / gain, 0.02);
        const TPointDouble truth = TrueStage(5, 3, 0.3, -0.2);
        EXPECT_NEAR(Thread().BestX, truth.X, MotorStep * 2);
        EXPECT_NEAR(Thread().BestY, truth.Y, MotorStep * 2);
    }
}

// The spot drives the stage a step a pass towards the end of its X travel:
// the move beyond it fails, the position stays, and the loop ends there.
TEST_F(FeedbackCentringTest, AShotThatFailsLaterEndsTheLoopWhereTheStageStands) {
    FixedSpot(-20, 0);
    Thread().maxTrys = 10;
    const double start = Gear().XMax() - 2.5 * Step().X;
    CentreAt(TPointDouble(start, Gear().LaserToStage(TPointDouble(0, 0)).Y), 0, 5);
    EXPECT_TRUE(Found);
    ASSERT_EQ(History().size(), 3u);
    EXPECT_NEAR(History().back().StageX, start + 2 * Step().X, MotorStep);
    EXPECT_NEAR(Gear().Xpos(), start + 2 * Step().X, MotorStep);
}

// A kill request that comes while the loop runs does not end it: all
// passes are taken.
TEST_F(FeedbackCentringTest, AKillRequestInsideTheLoopDoesNotEndIt) {
    FixedSpot();
    Thread().maxTrys = 6;
    const TPointDouble start = Gear().LaserToStage(TPointDouble(0, 0));
    ASSERT_TRUE(Gear().MoveWait(float(start.X), float(start.Y)));
    Thread().CenterMode = 0;
    Thread().reasonabledoubt = 5;
    std::atomic<bool> killed{false}, returned{false}, killedInLoop{false};
    const qsizetype before = Moves();
    std::thread killer([&] {
        // The second move of the loop has reached the controller.
        Motor->WaitForReceived([&](const QByteArray& b) { return b.count(",R\r") >= before + 3; });
        killed = true;
        killedInLoop = !returned;
    });
    Found = Thread().FindCenterNew(Frame, killed, false);
    returned = true;
    killer.join();
    EXPECT_TRUE(Found);
    EXPECT_TRUE(killedInLoop);
    EXPECT_EQ(History().size(), 8u);
}

}  // namespace
}  // namespace zentrel
