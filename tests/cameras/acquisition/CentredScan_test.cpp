// A whole colony scan with feedback centring, as the instrument window
// starts it (mode 0, ten tries, the beam's diameter as the doubt), over a
// plate of the world with its own true geometry and camera noise: the beam
// lies off the instrument's laser position and off the laser sensor's
// centre, and the plate has colonies of every size, touching ones among
// them.
#include <gtest/gtest.h>

#include <cmath>

#include "FeedbackCentring.h"
#include "analysis/plates/Sample.h"

namespace zentrel {
namespace {

class CentredScanTest : public test::TCentringTest {};

TEST_F(CentredScanTest, EveryReachableColonyIsSampledWithItsRingOnTheTarget) {
    Sim->World().Optics().SetNoiseLevel(1);
    const sim::TSimScene plate = sim::ColonyPlate(11, 24);
    Colonies(std::vector<sim::TSimDisc>(plate.Colonies.begin(), plate.Colonies.end()), 11);
    Thread().maxTrys = 10;
    Thread().Run(Instrument->Plate.get(), Laser().LaserDiameter(), 0, 0, false, false);
    ASSERT_TRUE(Sink.PumpUntilMessages(1, WM_SCANFINISHED, std::chrono::seconds(300)));
    ASSERT_TRUE(Thread().Ready.WaitFor(std::chrono::seconds(10)));

    TSpotList& spots = *Instrument->Plate->SpotList;
    int reachable = 0;
    for (int i = 0; i < spots.Count(); ++i) reachable += spots[i].Ok;
    ASSERT_GT(reachable, 20);
    ASSERT_EQ(Instrument->Plate->Count(), reachable);
    // The sample keeps its image's centre to the nearest pixel.
    const double rounding = std::sqrt(0.5);
    const TPointDouble t = Thread().TargetPixel();
    for (int i = 0; i < reachable; ++i) {
        const TSample& s = *Instrument->Plate->GetSample(i);
        EXPECT_LE(std::hypot(s.CenterX - t.X, s.CenterY - t.Y), 2 + rounding) << "sample " << i;
    }
    // The last colony's centring record: its shots, the best one where the
    // sample was taken.
    const THistory& h = Thread().History;
    ASSERT_GE(h.size(), 2u);
    EXPECT_LE(h.size(), 12u);
    const TSample& last = *Instrument->Plate->GetSample(reachable - 1);
    bool bestThere = false;
    for (const TImageInfo& shot : h)
        bestThere |= shot.StageX == last.StageX && shot.StageY == last.StageY &&
                     Thread().TargetDistance(shot) == Thread().BestResult;
    EXPECT_TRUE(bestThere);
}

}  // namespace
}  // namespace zentrel
