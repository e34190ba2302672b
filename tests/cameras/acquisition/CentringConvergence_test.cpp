// Feedback centring with the world's camera noise on and its beam off the
// instrument's laser position, so that every colony starts that far off:
// mode 0 brings each colony's scatter ring onto the target pixel and the
// stage onto the colony's true centre; mode 1 steps the wrong way and never
// brings the stage nearer to the colony than where it started.
#include <gtest/gtest.h>

#include <cmath>

#include "FeedbackCentring.h"

namespace zentrel {
namespace {

const std::vector<sim::TSimDisc> Discs = {{5, 3, 1.5}, {-20, 12, 2}, {14, -25, 1.8}, {-30, -18, 2.2}};

struct TBeamOffset {
    double X, Y;  // mm, the world's beam from the instrument's laser position
};
const TBeamOffset BeamOffsets[] = {{0.1, 0}, {0, -0.3}, {0.5, 0.4}, {-0.8, 0}, {0.35, -0.6}};

class CentringConvergenceTest : public test::TCentringTest {
protected:
    void SetUp() override {
        TCentringTest::SetUp();
        if (HasFatalFailure()) return;
        Sim->World().Optics().SetNoiseLevel(1);
        Colonies(Discs);
    }
};

TEST_F(CentringConvergenceTest, Mode0BringsEveryColonyOntoTheTarget) {
    for (const TBeamOffset& o : BeamOffsets) {
        PlaceBeam(o.X, o.Y);
        for (const sim::TSimDisc& d : Discs) {
            SCOPED_TRACE(testing::Message() << "beam " << o.X << "," << o.Y << " colony " << d.X << "," << d.Y);
            CentreFrom(d.X, d.Y, 0);
            EXPECT_TRUE(Found);
            EXPECT_LE(Thread().BestResult, 2.0);
            const TPointDouble truth = TrueStage(d.X, d.Y, o.X, o.Y);
            EXPECT_NEAR(Thread().BestX, truth.X, 0.03);
            EXPECT_NEAR(Thread().BestY, truth.Y, 0.03);
            // The image the scan takes at the best position.
            ASSERT_TRUE(Laser().TakeAt(Thread().BestX, Thread().BestY, &Frame));
            EXPECT_LE(Thread().TargetDistance(Frame.Info), 2.0);
        }
    }
}

// Mode 1 moves the stage away from the colony's centre at every step; once
// the beam has left the colony, the bare beam may even lie on the target.
TEST_F(CentringConvergenceTest, Mode1NeverBringsTheStageNearerToTheColony) {
    for (const TBeamOffset& o : BeamOffsets) {
        PlaceBeam(o.X, o.Y);
        const sim::TSimDisc& d = Discs.front();
        SCOPED_TRACE(testing::Message() << "beam " << o.X << "," << o.Y);
        const TPointDouble start = CentreFrom(d.X, d.Y, 1);
        EXPECT_TRUE(Found);
        const TPointDouble truth = TrueStage(d.X, d.Y, o.X, o.Y);
        const double startOff = std::hypot(start.X - truth.X, start.Y - truth.Y);
        EXPECT_GT(History().size(), 2u);
        for (const TImageInfo& shot : History())
            EXPECT_GE(std::hypot(shot.StageX - truth.X, shot.StageY - truth.Y), startOff - 0.0025);
        EXPECT_GT(Thread().TargetDistance(History().front()), 2.0);
    }
}

}  // namespace
}  // namespace zentrel
