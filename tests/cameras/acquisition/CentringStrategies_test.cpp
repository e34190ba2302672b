// The further centring strategies (modes 2 to 11) on the simulated
// instrument of model 2 with the world's noise off: what each records and
// where it leaves the best position, the edge cases of the grid, the pairs,
// the response model and hunting, their bounds and stops, and convergence
// onto colonies from realistic offsets. The world's scatter ring moves 120
// pixels per mm of stage (0.6 of the offset, binned world pixels of
// 0.005 mm), so a pixel is about 0.0083 mm of stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "FeedbackCentring.h"
#include "cameras/minimisers/principalaxis.h"
#include "platform/Random.h"

namespace zentrel {
namespace {

class CentringStrategiesTest : public test::TCentringTest {
protected:
    static constexpr double MotorStep = 0.0025;  // mm per step of the model-2 stage
    static constexpr double Pixel = 0.005 / 0.6;  // mm of stage per pixel of the ring

    void SetUp() override {
        StartPrincipalAxis();
        test::TCentringTest::SetUp();
    }
    void TearDown() override {
        test::TCentringTest::TearDown();
        SetRandomizeSeed(std::nullopt);
        StopPrincipalAxis();
    }

    // One colony at plate (5, 3), the world's beam (ox, oy) mm off; the stage
    // position that puts it under the beam.
    TPointDouble ColonyOff(double ox, double oy) {
        PlaceBeam(ox, oy);
        Colonies({{5.0, 3.0, 1.5}});
        return TrueStage(5, 3, ox, oy);
    }

    // Moves to the colony's stage position by the instrument's geometry and
    // centres there in the mode; the start.
    TPointDouble Centre(int mode, int maxTrys, double reasonabledoubt = 2 * BeamDiameter) {
        const TPointDouble start = Gear().LaserToStage(TPointDouble(5, 3));
        EXPECT_TRUE(Gear().MoveWait(float(start.X), float(start.Y)));
        TGetColoniesThread& t = Thread();
        t.History.clear();
        t.maxTrys = maxTrys;
        t.CenterMode = mode;
        t.reasonabledoubt = reasonabledoubt;
        EXPECT_TRUE(t.CenterByMode(mode));
        return start;
    }

    // The ring's distance from the target in an image taken at BestPoint.
    double ScoreAtBest() {
        EXPECT_TRUE(Laser().TakeAt(Thread().BestX, Thread().BestY, &Frame));
        return Thread().TargetDistance(Frame.Info);
    }

    // An empty plate with the world's beam spot on the sensor's centre, so
    // that every image finds its centre on the target whatever the stage
    // does.
    void SpotOnTheTarget() {
        Sim->World().Optics().SetScene(0, sim::EmptyScene());
        PlaceBeam(0, 0);
    }

    int Frames() { return WorldCamera(LaserSerial)->RenderedFrames(); }
};

// The grid's and the stepping strategies' cases, each fixture an entry of
// its own for the test runner (the grid's 441 images take a minute).
class CentringGridTest : public CentringStrategiesTest {};
class SteppingCentringTest : public CentringStrategiesTest {};

// The score each mode records for an image, whether it records the
// stage's position after the shot (else the objective's position, within a
// motor step of it), and whether every record has an image of its own
// (PRAXIS's long steps leave the stage's travel; those failed shots record
// the image before).
struct TStrategyRecording {
    int Mode;
    std::function<double(const TGetColoniesThread&, const TImageInfo&)> Score;
    bool StagePosition;
    bool ImagePerRecord = true;
};

double RecordedDistance(const TGetColoniesThread& t, const TImageInfo& i) { return t.TargetDistance(i); }
double RecordedAsymmetry(const TGetColoniesThread&, const TImageInfo& i) { return i.asymmetry; }
double RecordedIntensity(const TGetColoniesThread&, const TImageInfo& i) { return i.Intensity; }

TEST_F(CentringStrategiesTest, EveryStrategyRecordsItsImagesAndLeavesTheLowestScoresPosition) {
    ColonyOff(0.3, -0.2);
    const TStrategyRecording cases[] = {
        {2, RecordedDistance, true},         {3, RecordedAsymmetry, false},        {4, RecordedIntensity, false},
        {5, RecordedDistance, true, false},  {6, RecordedAsymmetry, false, false}, {7, RecordedIntensity, false, false},
        {8, RecordedDistance, true},         {10, RecordedDistance, true}};
    constexpr int Tries = 12;
    for (const TStrategyRecording& c : cases) {
        SCOPED_TRACE(c.Mode);
        const int before = Frames();
        Thread().BestX = -1;
        Centre(c.Mode, Tries);
        const THistory& h = History();
        ASSERT_FALSE(h.empty());
        // No image goes unrecorded.
        if (c.ImagePerRecord) {
            EXPECT_EQ(size_t(Frames() - before), h.size());
        } else {
            EXPECT_LE(size_t(Frames() - before), h.size());
        }
        size_t best = 0;
        for (size_t i = 1; i < h.size(); ++i)
            if (c.Score(Thread(), h[i]) < c.Score(Thread(), h[best])) best = i;
        EXPECT_EQ(Thread().BestResult, c.Score(Thread(), h[best]));
        const double tolerance = c.StagePosition ? 0 : MotorStep / 2;
        EXPECT_NEAR(Thread().BestX, h[best].StageX, tolerance);
        EXPECT_NEAR(Thread().BestY, h[best].StageY, tolerance);
    }
}

// Hunting records the score of one axis while it hunts and the image's full
// score at the end of a pass, at the stage's position after the last shot;
// bisection images are not recorded. The best is one of the records.
TEST_F(SteppingCentringTest, HuntingRecordsItsStepsAndEachPassesEnd) {
    const TPointDouble truth = ColonyOff(0.3, -0.2);
    Centre(11, 20);
    const THistory& h = History();
    ASSERT_GE(h.size(), 3u);
    const TImageInfo& last = h.back();
    EXPECT_EQ(TPointDouble(last.StageX, last.StageY), TPointDouble(Gear().Xpos(), Gear().Ypos()));
    EXPECT_LE(Thread().TargetDistance(last), 1);
    EXPECT_LE(Thread().BestResult, Thread().TargetDistance(last));
    EXPECT_TRUE(std::any_of(h.begin(), h.end(), [&](const TImageInfo& i) {
        return TPointDouble(i.StageX, i.StageY) == Thread().BestPoint();
    }));
    EXPECT_NEAR(Thread().BestX, truth.X, Pixel + MotorStep);
    EXPECT_NEAR(Thread().BestY, truth.Y, Pixel + MotorStep);
}

// From offsets a colony thread meets, the stepping strategies end within a
// pixel or two of the target and the simplex gets within a few pixels.
TEST_F(CentringStrategiesTest, StrategiesBringTheColonyOntoTheTarget) {
    const struct {
        int Mode, Tries;
        double Pixels;
    } cases[] = {{2, 60, 4}, {10, 20, 2}, {11, 20, 1.5}};
    const TPointDouble offsets[] = {{0.1, 0}, {0.3, -0.2}, {-0.45, 0.35}};
    for (const auto& c : cases)
        for (const TPointDouble& o : offsets) {
            SCOPED_TRACE(testing::Message() << "mode " << c.Mode << " offset " << o.X << ", " << o.Y);
            const TPointDouble truth = ColonyOff(o.X, o.Y);
            Centre(c.Mode, c.Tries);
            EXPECT_LE(ScoreAtBest(), c.Pixels);
            EXPECT_NEAR(Thread().BestX, truth.X, c.Pixels * Pixel + MotorStep);
            EXPECT_NEAR(Thread().BestY, truth.Y, c.Pixels * Pixel + MotorStep);
        }
}

TEST_F(CentringGridTest, TheGridTakesAllItsImagesAndKeepsTheFirstLowestPoint) {
    ColonyOff(0.13, -0.07);
    Thread().SaveHistory = false;
    const TPointDouble start = Centre(9, 2);
    EXPECT_TRUE(Thread().SaveHistory);
    const THistory& h = History();
    ASSERT_EQ(h.size(), 441u);
    const double pitch = BeamDiameter / 20;
    size_t best = 0;
    for (size_t k = 0; k < h.size(); ++k) {
        const int i = int(k / 21) - 10, j = int(k % 21) - 10;
        EXPECT_NEAR(h[k].StageX, start.X + i * pitch, MotorStep / 2) << k;
        EXPECT_NEAR(h[k].StageY, start.Y + j * pitch, MotorStep / 2) << k;
        if (Thread().TargetDistance(h[k]) < Thread().TargetDistance(h[best])) best = k;
    }
    EXPECT_EQ(Thread().BestPoint(), TPointDouble(h[best].StageX, h[best].StageY));
    // The grid point nearest the colony (0.13, -0.07 mm off: 3, -2 points
    // less a quarter of a point) scores lowest.
    EXPECT_NEAR(Thread().BestX, start.X + 3 * pitch, MotorStep / 2);
    EXPECT_NEAR(Thread().BestY, start.Y - 2 * pitch, MotorStep / 2);

    // A grid of equal scores keeps its first point.
    SpotOnTheTarget();
    Centre(9, 2);
    ASSERT_EQ(History().size(), 441u);
    EXPECT_EQ(Thread().BestPoint(), TPointDouble(History()[0].StageX, History()[0].StageY));
}

// A kill request ends each column after its first image; the next column
// starts all the same.
TEST_F(CentringGridTest, AKillRequestEndsOnlyTheGridsColumn) {
    ColonyOff(0.1, 0.1);
    Thread().Killed = true;
    const TPointDouble start = Centre(9, 10);
    Thread().Killed = false;
    const THistory& h = History();
    ASSERT_EQ(h.size(), 21u);
    for (size_t k = 0; k < h.size(); ++k) {
        EXPECT_NEAR(h[k].StageX, start.X + (int(k) - 10) * BeamDiameter / 20, MotorStep / 2) << k;
        EXPECT_NEAR(h[k].StageY, start.Y - 10 * BeamDiameter / 20, MotorStep / 2) << k;
    }
}

// A kill request before the start: the stepping strategies end after their
// first image (pairs and the grid record it, the grid once per column);
// the minimisers do not look at it and run to their limits.
TEST_F(CentringStrategiesTest, AKillRequestEndsTheSteppingStrategiesOnly) {
    const struct {
        int Mode;
        int Frames;
        size_t Records;
    } cases[] = {{8, 1, 1}, {9, 21, 21}, {10, 1, 0}, {11, 1, 0}, {2, 5, 5}, {5, 4, 4}};
    ColonyOff(0.3, -0.2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        const int before = Frames();
        Thread().Killed = true;
        Centre(c.Mode, 4);
        Thread().Killed = false;
        if (c.Mode == 2) {
            // One iteration's calls and the final call may come on top.
            EXPECT_GE(History().size(), c.Records);
            EXPECT_LE(History().size(), c.Records + 5);
        } else {
            EXPECT_EQ(Frames() - before, c.Frames);
            EXPECT_EQ(History().size(), c.Records);
        }
    }
}

// Every centre on the target lies on every line through it: all pairs
// score 0, the first pair wins and the stage goes to the midpoint of the
// first two shots.
TEST_F(SteppingCentringTest, PairsOnALineThroughTheTargetTakeTheFirstPair) {
    SpotOnTheTarget();
    const TPointDouble start = Centre(8, 1);
    const THistory& h = History();
    ASSERT_EQ(h.size(), 4u);
    const double half = BeamDiameter / 2;
    EXPECT_NEAR(h[1].StageX, start.X - half, MotorStep / 2);
    EXPECT_NEAR(h[2].StageY, start.Y + half, MotorStep / 2);
    EXPECT_NEAR(h[3].StageX, (h[0].StageX + h[1].StageX) / 2, MotorStep / 2);
    EXPECT_NEAR(h[3].StageY, (h[0].StageY + h[1].StageY) / 2, MotorStep / 2);
}

TEST_F(SteppingCentringTest, PairsFallBackToTheStartAndStop) {
    const struct {
        const char* Name;
        double ReasonableDoubt;
        bool Killed;
        size_t Shots;
        bool EndsAtStart;
    } cases[] = {
        // The first pair's midpoint lies 0.28 mm off: the start instead,
        // which the next pass chooses again and so ends.
        {"beyond the box", 0.1, false, 5, true},
        // The first shot is not usable.
        {"killed", 1.6, true, 1, true},
    };
    SpotOnTheTarget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Thread().Killed = c.Killed;
        const TPointDouble start = Centre(8, 10, c.ReasonableDoubt);
        Thread().Killed = false;
        ASSERT_EQ(History().size(), c.Shots);
        EXPECT_EQ(TPointDouble(History().back().StageX, History().back().StageY), start);
        if (c.Shots > 1) {
            EXPECT_EQ(TPointDouble(History()[3].StageX, History()[3].StageY), start);
        }
    }
}

// A colony on the target: the first proportional step scores below a
// pixel and the model ends with two shots.
TEST_F(SteppingCentringTest, TheModelStopsWhenItsFirstStepIsCentred) {
    ColonyOff(0, 0);
    Centre(10, 10);
    EXPECT_EQ(History().size(), 2u);
    EXPECT_LE(Thread().TargetDistance(History().back()), 1);
}

// After the two proportional steps each model step is at most 0.1 mm and at
// least one motor step on an axis that moves, and the steps take the colony
// nearer to the target.
TEST_F(SteppingCentringTest, ModelStepsStayBetweenAMotorStepAndATenth) {
    const TPointDouble offsets[] = {{0.5, 0.1}, {-0.2, -0.6}, {0.05, 0.3}};
    for (const TPointDouble& o : offsets) {
        SCOPED_TRACE(testing::Message() << o.X << ", " << o.Y);
        ColonyOff(o.X, o.Y);
        Centre(10, 8);
        const THistory& h = History();
        for (size_t i = 3; i < h.size(); ++i) {
            SCOPED_TRACE(i);
            for (double step : {h[i].StageX - h[i - 1].StageX, h[i].StageY - h[i - 1].StageY}) {
                EXPECT_LE(std::fabs(step), 0.1 + MotorStep / 2);
                if (std::fabs(step) > 1e-6) {
                    EXPECT_GE(std::fabs(step), MotorStep - 1e-5);  // float positions
                }
            }
            EXPECT_LE(Thread().TargetDistance(h[i]), Thread().TargetDistance(h[i - 1]) + 0.5);
        }
        EXPECT_LT(Thread().TargetDistance(h.back()), Thread().TargetDistance(h[0]) / 10);
        // The model steps go towards the target (the response evaluated at
        // the centre's offset from it would lead away).
        ASSERT_GT(h.size(), 3u);
        EXPECT_LT(Thread().TargetDistance(h.back()), Thread().TargetDistance(h[2]));
    }
}

// The colony 0.35 mm off in X: hunting steps 0.1 mm four times, the fifth
// step passes the target and the bisection's first midpoint is on it.
// Another offset needs several halvings, each within its interval, down to
// a pixel.
TEST_F(SteppingCentringTest, HuntingStepsATenthThenBisects) {
    const struct {
        double Offset;
        int Bisections;
    } cases[] = {{0.35, 1}, {0.3375, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Offset);
        const TPointDouble truth = ColonyOff(c.Offset, 0);
        const int before = Frames();
        const TPointDouble start = Centre(11, 20);
        const THistory& h = History();
        // Four X steps recorded, the passing shot and the bisections not;
        // the Y hunt's first shot is on the target; the pass's end.
        ASSERT_EQ(h.size(), 6u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(h[k].StageX, start.X + 0.1 * k, MotorStep / 2) << k;
            EXPECT_NEAR(h[k].StageY, start.Y, MotorStep / 2) << k;
        }
        EXPECT_EQ(Frames() - before, 4 + 1 + c.Bisections + 1);
        EXPECT_NEAR(Thread().BestX, truth.X, Pixel);
        EXPECT_NEAR(Thread().BestY, truth.Y, MotorStep / 2);
    }
}

// The colony beyond a box of 0.15 mm: the steps that would leave it jump
// to random points inside it; the same seed repeats the same jumps.
TEST_F(SteppingCentringTest, HuntingJumpsStayInTheBoxAndRepeatForASeed) {
    ColonyOff(0.5, 0.3);
    std::vector<TPointDouble> runs[2];
    for (auto& run : runs) {
        SetRandomizeSeed(17);
        RandomDouble();  // the sequence starts afresh at the reseed
        const TPointDouble start = Centre(11, 12, 0.15);
        ASSERT_GE(History().size(), 4u);
        for (const TImageInfo& i : History()) {
            EXPECT_LE(std::fabs(i.StageX - start.X), 0.15 + MotorStep);
            EXPECT_LE(std::fabs(i.StageY - start.Y), 0.15 + MotorStep);
            run.emplace_back(i.StageX, i.StageY);
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Jumps land between the box's grid of 0.1 mm steps.
    bool jumped = false;
    for (size_t k = 1; k < runs[0].size(); ++k) {
        const double step = std::fabs(runs[0][k].X - runs[0][k - 1].X);
        jumped = jumped || (step > 1e-6 && std::fabs(step - 0.1) > MotorStep);
    }
    EXPECT_TRUE(jumped);
}

// Mode 3 minimises the absolute asymmetry, mode 6 the signed one; both
// record the signed value.
TEST_F(CentringStrategiesTest, Modes3And6DifferByTheSignOfTheAsymmetry) {
    ColonyOff(0.3, -0.2);
    const TPointDouble start = Gear().LaserToStage(TPointDouble(5, 3));
    const std::vector<double> u{0, start.X, start.Y};
    TGetColoniesThread& t = Thread();
    t.BestResult = TGetColoniesThread::NoScore;
    const double absolute = t.FCNasymmetry(u);
    const double asymmetry = History().back().asymmetry;
    ASSERT_LT(asymmetry, -0.05);
    EXPECT_EQ(absolute, -asymmetry);
    EXPECT_EQ(t.PAMasymmetry(u), asymmetry);
    EXPECT_EQ(t.BestResult, asymmetry);

    Centre(3, 20);
    const double mode3 = std::fabs(History().back().asymmetry);  // at the simplex's result
    Centre(6, 20);
    double mode6 = 0;
    for (const TImageInfo& i : History()) mode6 = std::min(mode6, i.asymmetry);
    EXPECT_LE(mode3, -asymmetry);
    EXPECT_LT(mode6, -0.9);
    EXPECT_EQ(Thread().BestResult, mode6);
}

// The simplex stays in its box of +-2 mm and ends once its counted calls
// exceed maxTrys (one iteration's calls and the final call on top); PRAXIS
// ends after maxTrys calls.
TEST_F(CentringStrategiesTest, MinimisersStayInTheirBoxAndBudget) {
    ColonyOff(0.4, 0.3);
    const struct {
        int Mode, Tries;
        size_t Least, Most;
    } cases[] = {{2, 4, 5, 10}, {2, 15, 16, 21}, {3, 8, 9, 14}, {4, 8, 9, 14},
                 {5, 6, 6, 6},  {6, 15, 15, 15}, {7, 4, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.Mode << " tries " << c.Tries);
        const TPointDouble start = Centre(c.Mode, c.Tries);
        EXPECT_GE(History().size(), c.Least);
        EXPECT_LE(History().size(), c.Most);
        if (c.Mode > 4) continue;
        for (const TImageInfo& i : History()) {
            EXPECT_LE(std::fabs(i.StageX - start.X), 2 + MotorStep);
            EXPECT_LE(std::fabs(i.StageY - start.Y), 2 + MotorStep);
        }
    }
}

}  // namespace
}  // namespace zentrel
