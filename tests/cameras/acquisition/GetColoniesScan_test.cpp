// Colony scans of the colony thread on the simulated instrument of model 2:
// the colonies it chooses and the order it visits them in, the samples it
// adds to the plate and the messages it posts.
#include "cameras/acquisition/UGetColoniesThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ColonyInstrument.h"
#include "cameras/application/ImageData.h"
#include "imaging/cache/Caches.h"
#include "imaging/images/ULumoBitmap.h"

namespace zentrel {
namespace {

// Each disc is X, Y and radius. The tests use a spot's index to look up its disc here, so the
// order matters: spot 2 is the disc at (3, 20), whose radius 1 must come back as a sample D of 2.
const std::vector<sim::TSimDisc> FourColonies = {{-10, 5, 1.5}, {12, -8, 2}, {3, 20, 1}, {-22, -15, 2.5}};
// Plate points the stage of model 2 cannot bring under the laser.
const std::vector<sim::TSimDisc> OutOfReach = {{85, 0, 1}, {0, -100, 1}};

class GetColoniesScanTest : public test::TColonyInstrumentTest {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is checked again
    // before Thread() is used. One try is the default here because it takes each sample without
    // centring; a test that needs centring raises maxTrys itself.
    void SetUp() override {
        TColonyInstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        Thread().maxTrys = 1;
    }

    // The scan's own messages (the stage and the camera post theirs too).
    static std::vector<test::TRecordedMessage> ScanMessages(const std::vector<test::TRecordedMessage>& all) {
        std::vector<test::TRecordedMessage> scan;
        for (const test::TRecordedMessage& m : all)
            if (m.Msg == WM_REDRAWPLATE || m.Msg == WM_SAMPLECAPTURED || m.Msg == WM_SCANFINISHED) scan.push_back(m);
        return scan;
    }
    // Keeps the posting order, so one comparison with Expected checks both how many messages came
    // and their sequence.
    static std::vector<unsigned> Numbers(const std::vector<test::TRecordedMessage>& all) {
        std::vector<unsigned> numbers;
        for (const test::TRecordedMessage& m : ScanMessages(all)) numbers.push_back(m.Msg);
        return numbers;
    }
    // The message sequence of a scan that adds this many samples. For 2 it is redraw, captured,
    // captured, finished; for 0 the redraw and the finish remain, since an empty scan still
    // reports its start and end.
    static std::vector<unsigned> Expected(int samples) {
        std::vector<unsigned> numbers{WM_REDRAWPLATE};
        numbers.insert(numbers.end(), size_t(samples), WM_SAMPLECAPTURED);
        numbers.push_back(WM_SCANFINISHED);
        return numbers;
    }
    // LParam of the last scan message: 0 after a scan that ran through, 1 after one that stopped
    // on an unknown centring mode. The list must hold at least one scan message, because back()
    // needs a non-empty vector.
    static LPARAM Finished(const std::vector<test::TRecordedMessage>& all) { return ScanMessages(all).back().LParam; }

    TPlate& Plate() { return *Instrument->Plate; }
    TGizmo& Gear() { return *Instrument->Gear(); }
    TPointDouble StagePosition() { return TPointDouble(Gear().Xpos(), Gear().Ypos()); }

    // The spot each sample was taken from, in sample order.
    std::vector<int> VisitedSpots() {
        std::vector<int> spots;
        for (int i = 0; i < Plate().Count(); ++i) spots.push_back(Plate().SpotList->FindSpotBySampleIndex(i));
        return spots;
    }

    // The order of the given spots whose open path from start is shortest.
    std::vector<int> ShortestTour(TPointDouble start, std::vector<int> spots) {
        // next_permutation reaches every order only when it starts from the sorted one. All orders
        // are tried, 24 for four spots, so keep the list short.
        std::sort(spots.begin(), spots.end());
        std::vector<int> best;
        double shortest = INFINITY;
        do {
            double length = 0;
            TPointDouble at = start;
            for (int s : spots) {
                const TPointDouble next = (*Plate().SpotList)[s].ActualPoint;
                length += Gear().Dist(at, next);
                at = next;
            }
            // The margin keeps rounding noise from replacing the best order by an equally long
            // one; on a tie the order found first stays. The way back to the start is not counted.
            if (length < shortest - 1e-9) {
                shortest = length;
                best = spots;
            }
        } while (std::next_permutation(spots.begin(), spots.end()));
        return best;
    }

    // What the laser camera sees with the stage at the sample's position.
    std::vector<uint8_t> WorldPicture(const TSample& s) {
        // This moves the stage, so a test must check where the scan left it before calling this.
        // The checks are EXPECT because the ASSERT macros can't be used in a function that returns
        // a value.
        EXPECT_TRUE(Gear().MoveWait(float(s.StageX), float(s.StageY)));
        TImageData frame;
        EXPECT_TRUE(Laser().Take(&frame));
        return frame.bwimage;
    }
};

TEST_F(GetColoniesScanTest, OneTryTakesOneSampleAtEachColonyInTourOrder) {
    Colonies(FourColonies);
    // Read before the scan, which moves the stage; the expected tour depends on where the stage
    // stood at the start.
    const TPointDouble start = StagePosition();
    const std::vector<test::TRecordedMessage> messages = Scan();
    ASSERT_EQ(Plate().Count(), 4);
    EXPECT_EQ(Numbers(messages), Expected(4));
    EXPECT_EQ(Finished(messages), 0);
    EXPECT_EQ(VisitedSpots(), ShortestTour(start, {0, 1, 2, 3}));
    const TSample& last = *Plate().GetSample(3);
    EXPECT_EQ(Thread().BestPoint(), TPointDouble(last.StageX, last.StageY));
    for (int i = 0; i < Plate().Count(); ++i) {
        SCOPED_TRACE(i);
        const TSample& s = *Plate().GetSample(i);
        // Samples are numbered in visiting order and discs in list order, so the disc of sample i
        // is found through its spot.
        const int spot = VisitedSpots()[size_t(i)];
        const sim::TSimDisc& d = FourColonies[size_t(spot)];
        EXPECT_NEAR(s.xydr.X, d.X, 0.1);
        EXPECT_NEAR(s.xydr.Y, d.Y, 0.1);
        EXPECT_DOUBLE_EQ(s.xydr.D, 2 * d.Radius);
        EXPECT_EQ(s.xydr.ind, i);
        EXPECT_EQ(s.sName, QString("N00%1").arg(i + 1));
        EXPECT_TRUE(s.Checked);
        EXPECT_TRUE(s.Staged);
        // Taken at the colony's own stage position, which the spot keeps.
        const TPointList& p = (*Plate().SpotList)[spot];
        EXPECT_NEAR(s.StageX, p.ActualPoint.X, 0.0025);
        EXPECT_NEAR(s.StageY, p.ActualPoint.Y, 0.0025);
        EXPECT_EQ(p.StageX, s.StageX);
        EXPECT_EQ(p.StageY, s.StageY);
        ASSERT_NE(s.Image(), nullptr);
        const std::vector<uint8_t>& image = s.Image()->Matrix();
        // An evenly grey picture would also equal another evenly grey one, so the picture must
        // show some contrast before the comparison below means anything.
        EXPECT_GT(*std::max_element(image.begin(), image.end()), *std::min_element(image.begin(), image.end()));
        EXPECT_EQ(image, WorldPicture(s));
    }
}

TEST_F(GetColoniesScanTest, SpotsOutOfReachLoseOkAndGiveNoSample) {
    Colonies({FourColonies[0], FourColonies[1]});
    // These spots are appended behind the two colonies and so get the indices 2 and 3.
    for (const sim::TSimDisc& d : OutOfReach) AddSpot(d);
    const std::vector<test::TRecordedMessage> messages = Scan();
    EXPECT_EQ(Numbers(messages), Expected(2));
    std::vector<int> visited = VisitedSpots();
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, (std::vector<int>{0, 1}));
    const TSpotList& spots = *Plate().SpotList;
    EXPECT_TRUE(spots[0].Ok && spots[1].Ok);
    EXPECT_FALSE(spots[2].Ok || spots[3].Ok);
    EXPECT_EQ(spots[2].SampleIndex, -1);
}

TEST_F(GetColoniesScanTest, AllSpotsOutOfReachGiveAnEmptyScan) {
    Colonies({});
    for (const sim::TSimDisc& d : OutOfReach) AddSpot(d);
    const TPointDouble start = StagePosition();
    const std::vector<test::TRecordedMessage> messages = Scan();
    EXPECT_EQ(Numbers(messages), Expected(0));
    EXPECT_EQ(Finished(messages), 0);
    EXPECT_EQ(Plate().Count(), 0);
    EXPECT_FALSE((*Plate().SpotList)[0].Ok || (*Plate().SpotList)[1].Ok);
    // Exact equality, with no tolerance: spots out of reach must not cause even a small move.
    EXPECT_EQ(StagePosition(), start);
}

TEST_F(GetColoniesScanTest, ColonyLimitVisitsTheFirstSpotsBySuperParInTourOrder) {
    std::vector<sim::TSimDisc> ten;
    // X runs from -27 to 27 in steps of 6 while Y cycles through -12, 0 and 12, so no two discs
    // overlap. The radius grows from 0.6 to 2.4, which makes every colony a different size.
    for (int i = 0; i < 10; ++i) ten.push_back({-27.0 + 6 * i, (i % 3 - 1) * 12.0, 0.6 + 0.2 * i});
    Colonies(ten);
    const TPointDouble start = StagePosition();
    const std::vector<test::TRecordedMessage> messages = Scan(0, 3);
    EXPECT_EQ(Numbers(messages), Expected(3));
    EXPECT_EQ(Plate().ColonyLimit, 3);
    // The list is in SuperPar order after the scan; its first three spots
    // were visited, the others not.
    const TSpotList& spots = *Plate().SpotList;
    for (int i = 1; i < spots.Count(); ++i) EXPECT_GE(spots[i - 1].SuperPar, spots[i].SuperPar);
    // The indices 0, 1 and 2 refer to the list as the scan has reordered it, so the tour can only
    // be worked out after the scan, though from the start position saved before it.
    EXPECT_EQ(VisitedSpots(), ShortestTour(start, {0, 1, 2}));
    for (int i = 3; i < spots.Count(); ++i) EXPECT_EQ(spots[i].SampleIndex, -1);
}

TEST_F(GetColoniesScanTest, UnknownCentringModeStopsAtTheFirstColonyUnlessThereIsNoCentring) {
    Colonies(FourColonies);
    const TPointDouble start = StagePosition();
    // The centring mode is looked at only when there is a second try, so two tries are needed for
    // the unknown mode -1 to stop the scan.
    Thread().maxTrys = 2;
    std::vector<test::TRecordedMessage> messages = Scan(-1);
    const std::vector<int> tour = ShortestTour(start, {0, 1, 2, 3});
    EXPECT_EQ(Numbers(messages), Expected(0));
    EXPECT_EQ(Finished(messages), 1);
    EXPECT_EQ(Plate().Count(), 0);
    const TPointDouble first = (*Plate().SpotList)[tour[0]].ActualPoint;
    EXPECT_NEAR(Gear().Xpos(), first.X, 0.0025);
    EXPECT_NEAR(Gear().Ypos(), first.Y, 0.0025);

    // With one try the same mode -1 goes unnoticed, and all four colonies are sampled.
    Thread().maxTrys = 1;
    messages = Scan(-1);
    EXPECT_EQ(Numbers(messages), Expected(4));
    EXPECT_EQ(Finished(messages), 0);
}

TEST_F(GetColoniesScanTest, ReplacingASampleKeepsTheCountAndTakesItsNumber) {
    std::vector<sim::TSimDisc> five = FourColonies;
    five.push_back({20, 10, 1.8});
    Colonies(five);
    Scan();
    ASSERT_EQ(Plate().Count(), 5);
    std::vector<TSample*> before;
    for (int i = 0; i < 5; ++i) before.push_back(Plate().GetSample(i));
    const int spot = Plate().SpotList->FindSpotBySampleIndex(4);
    // Single sample mode takes the selected spot but does not drive to it, so the test both
    // selects the spot and moves the stage there.
    Plate().SpotList->ItemIndex = spot;
    const TPointDouble p = (*Plate().SpotList)[spot].ActualPoint;
    ASSERT_TRUE(Gear().MoveWait(float(p.X), float(p.Y)));
    // Counted from 0, so the new sample gets ind 2 and the name N003.
    Thread().ReplaceSampleNumber = 2;
    EXPECT_EQ(Numbers(Scan(0, 0, true)), Expected(1));
    ASSERT_EQ(Plate().Count(), 5);
    const TSample& s = *Plate().GetSample(2);
    // Compares addresses only: place 2 must hold a new object, while the other four samples stay
    // the same objects.
    EXPECT_NE(&s, before[2]);
    EXPECT_EQ(s.xydr.ind, 2);
    EXPECT_EQ(s.sName, "N003");
    EXPECT_NEAR(s.xydr.X, five[size_t(spot)].X, 0.1);
    EXPECT_NEAR(s.xydr.Y, five[size_t(spot)].Y, 0.1);
    for (int i : {0, 1, 3, 4}) EXPECT_EQ(Plate().GetSample(i), before[size_t(i)]);
    EXPECT_EQ((*Plate().SpotList)[spot].SampleIndex, 4);  // the replaced place is not linked
}

TEST_F(GetColoniesScanTest, SingleSampleModeTakesTheSelectedSpotWhereTheStageStands) {
    Colonies(FourColonies);
    // With no spot selected the scan adds nothing, yet still posts its redraw and its finish.
    Plate().SpotList->ItemIndex = -1;
    EXPECT_EQ(Numbers(Scan(0, 0, true)), Expected(0));
    EXPECT_EQ(Plate().Count(), 0);

    Plate().SpotList->ItemIndex = 2;
    // A position unrelated to the selected spot shows where each value comes from: the stage
    // position is taken as it stands, the diameter from the spot.
    ASSERT_TRUE(Gear().MoveWait(50, 80));
    EXPECT_EQ(Numbers(Scan(0, 0, true)), Expected(1));
    ASSERT_EQ(Plate().Count(), 1);
    const TSample& s = *Plate().GetSample(0);
    EXPECT_FLOAT_EQ(float(s.StageX), 50);
    EXPECT_FLOAT_EQ(float(s.StageY), 80);
    EXPECT_EQ(Plate().SpotList->FindSpotBySampleIndex(0), 2);
    EXPECT_DOUBLE_EQ(s.xydr.D, 2 * FourColonies[2].Radius);
}

TEST_F(GetColoniesScanTest, HighDynamicRangeSamplesCarryTheSeries) {
    Colonies({FourColonies[1]});
    Thread().HDRExposure = 0.004;
    Thread().HDRDecades = 3;
    // Both scans below must store this normal exposure in the sample, not one from the series.
    const float exposure = Laser().Exposure();

    // In this mode the logarithmic picture is the sample's own image, so HDRLog stays null and
    // only HDRLin is added.
    Thread().HDRSample = 1;
    Scan();
    ASSERT_EQ(Plate().Count(), 1) << Log().join("\n").toStdString();
    const TSample& logOnly = *Plate().GetSample(0);
    // The thread's hdr still holds the series of the scan just done, so its picture must be
    // fetched before the next scan.
    QImage log = Thread().hdr.GetBitmapLog();
    ASSERT_NE(logOnly.Image(), nullptr);
    EXPECT_EQ(logOnly.Image()->Matrix(), TSampleBitmap::CreateAndDestroyBMP(log)->Matrix());
    EXPECT_FLOAT_EQ(float(logOnly.Exposure), exposure);
    EXPECT_DOUBLE_EQ(logOnly.Image()->hdr.Decades, 3);
    EXPECT_DOUBLE_EQ(logOnly.Image()->hdr.MaxExposure, Thread().hdr.fExposure);
    EXPECT_DOUBLE_EQ(logOnly.Image()->hdr.MinExposure, Thread().hdr.LastExposure);
    ASSERT_NE(logOnly.HDRLin, nullptr);
    EXPECT_EQ(logOnly.HDRLog, nullptr);

    // In this mode the sample keeps the normal image, recognised by its 0 decades, and carries
    // both series pictures beside it.
    Thread().HDRSample = 2;
    // Without this the second scan would add to the first one's sample and the count would be 2.
    // logOnly must not be used from here on.
    Plate().ClearSampleList();
    Scan();
    ASSERT_EQ(Plate().Count(), 1);
    const TSample& both = *Plate().GetSample(0);
    ASSERT_NE(both.Image(), nullptr);
    EXPECT_EQ(both.Image()->hdr.Decades, 0);  // the normal image
    EXPECT_EQ(both.Image()->Matrix(), WorldPicture(both));
    EXPECT_FLOAT_EQ(float(both.Exposure), exposure);
    ASSERT_NE(both.HDRLin, nullptr);
    ASSERT_NE(both.HDRLog, nullptr);
    EXPECT_EQ(both.HDRLog->Width(), 512);
    EXPECT_EQ(both.HDRLog->Height(), 512);
    EXPECT_DOUBLE_EQ(both.HDRLog->hdr.Decades, 3);
}

TEST_F(GetColoniesScanTest, TheColonyCacheElectsTheColoniesOfItsRoom) {
    CreateGlobalCache(Dir.filePath("cache"));
    std::vector<sim::TSimDisc> six = FourColonies;
    six.push_back({20, 10, 1.8});
    six.push_back({-5, -25, 1.2});
    Colonies(six);
    // The limit of 2 restricts the colonies elected, not those recorded: the room below still
    // lists all six.
    Scan(0, 2, false, true);
    ASSERT_EQ(GlobalCache()->Count(), 1);
    const TPlateHistory& room = (*GlobalCache())[0];
    EXPECT_EQ(room.Count(), 6);
    std::vector<TPointF> elected;
    for (int i = 0; i < room.Count(); ++i)
        if (room[i].Elected) elected.push_back(room[i].Center());
    ASSERT_EQ(elected.size(), 2u);
    ASSERT_EQ(Plate().Count(), 2);
    // The room keeps the spots' centres in plate-image pixels.
    const TSpotList& spots = *Plate().SpotList;
    for (const TPointF& c : elected) {
        // Stays -1 when no spot lies within half a pixel of the elected centre, and also when that
        // spot has no sample, so the check below covers both.
        int taken = -1;
        for (int i = 0; i < spots.Count(); ++i)
            if (std::hypot(spots[i].xydr.X - c.X, spots[i].xydr.Y - c.Y) < 0.5) taken = spots[i].SampleIndex;
        EXPECT_GE(taken, 0) << c.X << " " << c.Y;
    }
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath("cache/" + TCache::RoomFileName(room.Room))));
    // The cache is global, so it is freed here to keep it out of the tests that follow.
    FreeGlobalCache();
}

TEST_F(GetColoniesScanTest, RunWhileRunningChangesNothing) {
    Colonies(FourColonies);
    TPlate other;
    const size_t before = Sink.Messages().size();
    // The scan needs the main thread to add its samples, and no events are handled before the wait
    // below, so it is still running when the second call comes.
    Thread().Run(&Plate(), 0.1, 0, 0, false, false);
    // Differs from the first call in every argument, so anything it changed would show. The first
    // call's 0.1 reads back as a reasonabledoubt of 0.2, and the 0.5 must not alter that.
    Thread().Run(&other, 0.5, 7, 1, true, true);
    EXPECT_EQ(Thread().Plate, &Plate());
    EXPECT_EQ(Thread().CenterMode, 0);
    EXPECT_EQ(Thread().ColonyLimit, 0);
    EXPECT_DOUBLE_EQ(Thread().reasonabledoubt, 0.2);
    ASSERT_TRUE(Sink.PumpUntilMessages(1, WM_SCANFINISHED, std::chrono::seconds(60)));
    // The finish message can arrive before the thread is idle, so Ready is awaited as well.
    EXPECT_TRUE(Thread().Ready.WaitFor(std::chrono::seconds(10)));
    std::vector<test::TRecordedMessage> all = Sink.Messages();
    EXPECT_EQ(Numbers({all.begin() + std::ptrdiff_t(before), all.end()}), Expected(4));
    EXPECT_EQ(other.Count(), 0);
}

}  // namespace
}  // namespace zentrel
