/*
 * Covers the list of spots: lookup and selection, merging of overlapping spots, neighbour
 * distances, the sort orders and the list's stream format. AddRow makes spots whose pixels matter,
 * AddMeasured makes spots whose xydr values matter, since distances and sorting work on xydr and
 * not on the pixels. Sorting and purging move spots to other positions, so the tests index the
 * list afresh afterwards. The stream tests compare with hex fixtures and patch the version 2
 * record at fixed offsets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../HexFixture.h"
#include "imaging/spots/CommonClasses.h"

using namespace zentrel;
using zentrel::test::HexFixture;

namespace {

// NeighbourDist, minDist and MaxDist hold this value when no neighbour is known.
constexpr float kMaxSingle = std::numeric_limits<float>::max();

// A spot of n pixels in a row starting at (x, y).
TPointList* AddRow(TSpotList& list, int x, int y, int n, bool ok = true) {
    // The list owns the spot, so callers do not delete it. The pointer stays usable while more
    // spots are added, which the selection test relies on.
    TPointList* spot = list.Add();
    for (int i = 0; i < n; ++i) spot->Add(x + i, y);
    spot->Ok = ok;
    return spot;
}

// A one-pixel spot whose xydr lies at (x, y) pixels with diameter d and roundness r.
TPointList* AddMeasured(TSpotList& list, double x, double y, double d = 1.0, double r = 1.0,
                        double radius = 0.0) {
    TPointList* spot = list.Add();
    // The pixel only marks the place, with fractions cut off; the exact position is in xydr.
    spot->Add(static_cast<int>(x), static_cast<int>(y));
    spot->xydr.X = x;
    spot->xydr.Y = y;
    spot->xydr.D = d;
    spot->xydr.R = r;
    spot->Radius = radius;
    spot->Ok = true;
    return spot;
}

// The xydr.X of every spot, in list order: enough to name the spots in these tests.
std::vector<double> OrderByX(const TSpotList& list) {
    std::vector<double> xs;
    for (int i = 0; i < list.Count(); ++i) xs.push_back(list[i].xydr.X);
    return xs;
}

QByteArray Saved(const TSpotList& list) {
    TMemoryStream st;
    list.SaveToStream(st);
    return st.Bytes();
}

}  // namespace

TEST(SpotList, SelectionAndActiveSpot) {
    TSpotList list;
    EXPECT_EQ(list.ItemIndex, -1);
    EXPECT_EQ(list.ActiveSpot(), nullptr);
    TPointList* a = AddRow(list, 0, 0, 1, false);
    TPointList* b = AddRow(list, 5, 0, 1, true);
    TPointList* c = AddRow(list, 9, 0, 1, true);
    EXPECT_EQ(list.SelectedCount(), 2);
    // Selected counts through the Ok spots only, so its index 0 is list index 1 here. An index
    // outside that count gives nullptr.
    EXPECT_EQ(list.Selected(0), b);
    EXPECT_EQ(list.Selected(1), c);
    EXPECT_EQ(list.Selected(2), nullptr);
    EXPECT_EQ(list.Selected(-1), nullptr);
    // ActiveSpot follows ItemIndex alone: spot 0 is returned although its Ok is false.
    list.ItemIndex = 0;
    EXPECT_EQ(list.ActiveSpot(), a);
    list.ItemIndex = 3;
    EXPECT_EQ(list.ActiveSpot(), nullptr);
}

TEST(SpotList, CentresAndOrigin) {
    TSpotList list;
    EXPECT_EQ(list.PlateMassCenter(), PointDouble(0, 0));
    AddRow(list, 0, 0, 3);    // mass centre (1, 0)
    AddRow(list, 10, 4, 1);   // (10, 4): counts once whatever its size
    // The mean of the two spot centres, (1 + 10) / 2 and (0 + 4) / 2. Weighting by pixels would
    // give 3.25 for X.
    EXPECT_EQ(list.PlateMassCenter(), PointDouble(5.5, 2));
    list.Origin = PointDouble(319.5, 239.5);
    // X is measured from the origin to the right, 320.5 - 319.5 = 1, but Y is turned to grow
    // upwards, 239.5 - 200 = 39.5.
    EXPECT_EQ(list.Centered(PointDouble(320.5, 200)), PointDouble(1, 39.5));
}

TEST(SpotList, TheBiggestDotTakesOnlyRoundSpots) {
    TSpotList list;
    EXPECT_EQ(list.TheBiggestDot(), -1);
    // Its roundness is 50 / (pi * 50 * 50 / 4) = 0.025, while the squares below reach 1.27 and
    // pass. Without this limit the row would win with its 50 pixels.
    AddRow(list, 0, 0, 50);  // long and thin: roundness far below 0.7
    EXPECT_EQ(list.TheBiggestDot(), -1);
    TPointList* small = list.Add();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) small->Add(x, 10 + y);
    TPointList* big = list.Add();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) big->Add(x, 20 + y);
    TPointList* twin = list.Add();  // as big as big: the first one wins
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) twin->Add(x + 10, 20 + y);
    EXPECT_EQ(list.TheBiggestDot(), 2);
}

TEST(SpotList, FindClosest) {
    TSpotList list;
    AddRow(list, 0, 0, 1, false);
    AddRow(list, 10, 0, 1, false);
    AddRow(list, 20, 0, 1, false);
    struct Case {
        double x, y;
        bool includeAll;
        int expected;
    };
    // No spot is Ok yet, so a search without includeAll finds nothing. There is no limit on the
    // distance, and at (5, 0), halfway between two spots, the first one wins.
    const Case none[] = {{0, 0, false, -1}, {1000, 1000, true, 2}, {0.4, 0, true, 0}, {5, 0, true, 0}};
    for (const Case& c : none) EXPECT_EQ(list.FindClosest(c.x, c.y, c.includeAll), c.expected);
    list[1].Ok = true;
    // Spot 0 lies exactly on the point but is not Ok, so the search passes on to spot 1.
    EXPECT_EQ(list.FindClosest(PointDouble(0, 0), false), 1);
    EXPECT_EQ(TSpotList().FindClosest(0, 0, true), -1);
}

TEST(SpotList, SampleLinksAndPurge) {
    TSpotList list;
    AddRow(list, 0, 0, 1, true)->SampleIndex = 3;
    AddRow(list, 5, 0, 1, false)->SampleIndex = 4;
    AddRow(list, 9, 0, 1, true)->SampleIndex = 4;
    // Two spots carry index 4; the first in the list is returned, whether it is Ok or not.
    EXPECT_EQ(list.FindSpotBySampleIndex(4), 1);
    EXPECT_EQ(list.FindSpotBySampleIndex(7), -1);
    // Purge removes the spots that are not Ok, so the one at X 9 moves from index 2 to index 1.
    list.Purge();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1].data(0).X, 9);
    list.DisconnectFromSampleList();
    EXPECT_EQ(list.FindSpotBySampleIndex(3), -1);
    EXPECT_EQ(list[0].StageX, -1.0);
}

TEST(SpotList, MergeOverlapped) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> pixels;  // one single-pixel spot each
        bool merged;
        int count;
    };
    // A single pixel has the radius sqrt(1/pi) = 0.564: two of them overlap
    // at distance 1 and not at distance 2.
    const Case cases[] = {
        {"apart", {{0, 0}, {2, 0}}, false, 2},
        {"touching", {{0, 0}, {1, 0}}, true, 1},
        {"chain", {{0, 0}, {5, 0}, {1, 0}, {1, 1}}, true, 2},
        {"diagonal", {{0, 0}, {1, 1}}, false, 2},
        {"empty", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpotList list;
        for (auto [x, y] : c.pixels) list.Add()->Add(x, y);
        EXPECT_EQ(list.MergeOverlapped(), c.merged);
        EXPECT_EQ(list.Count(), c.count);
    }
}

// The merged spot keeps the place and the ActualPoint.Index of its first member, while its centre
// and Radius come from the joined pixels. Spots that merged with nothing are measured as well.
// Radius is the pixel radius sqrt(n / pi) here, whereas the SortBySuperPar test uses the same
// field for the distance from the plate centre.
TEST(SpotList, MergedSpotIsRemeasured) {
    TSpotList list;
    list.Add()->Add(0, 0);
    list.Add()->Add(9, 9);
    list.Add()->Add(1, 0);
    list[0].ActualPoint.Index = 17;
    ASSERT_TRUE(list.MergeOverlapped());
    ASSERT_EQ(list.Count(), 2);
    const TPointList& merged = list[0];
    EXPECT_EQ(merged.Count(), 2);
    EXPECT_DOUBLE_EQ(merged.Radius, std::sqrt(2 / M_PI));
    EXPECT_EQ(merged.ActualPoint, PointDouble(0.5, 0));
    EXPECT_EQ(merged.ActualPoint.Index, 17);
    EXPECT_EQ(list[1].ActualPoint, PointDouble(9, 9));
    EXPECT_DOUBLE_EQ(list[1].Radius, std::sqrt(1 / M_PI));
}

TEST(SpotList, SetNeighbourDist) {
    TSpotList list;
    AddMeasured(list, 0, 0);
    AddMeasured(list, 30, 40);   // 50 pixels from the first
    AddMeasured(list, 30, 60);   // 20 pixels from the second
    // The argument is the scale in pixels per millimetre, so 50 pixels become 5 mm.
    list.SetNeighbourDist(10.0f);
    EXPECT_FLOAT_EQ(list[0].NeighbourDist, 5.0f);
    EXPECT_FLOAT_EQ(list[1].NeighbourDist, 2.0f);
    EXPECT_FLOAT_EQ(list[2].NeighbourDist, 2.0f);
    EXPECT_FLOAT_EQ(list.minDist, 2.0f);
    // The largest of the nearest-neighbour distances, not of all pairs: the first and third spots
    // are 6.7 mm apart.
    EXPECT_FLOAT_EQ(list.MaxDist, 5.0f);
}

// NaN makes every ordered comparison false, so a guard written as "scale <= 0" would let it
// through.
TEST(SpotList, NeighbourDistWithoutScaleIsUnknown) {
    // Dividing by a scale of 0 gave infinities, or NaN for spots on the same
    // centre, which broke the tour ordering; no scale now means no known
    // neighbour.
    for (float dpm : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        TSpotList list;
        AddMeasured(list, 0, 0);
        AddMeasured(list, 0, 0);
        AddMeasured(list, 3, 4);
        list.SetNeighbourDist(dpm);
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i].NeighbourDist, kMaxSingle);
        EXPECT_EQ(list.minDist, kMaxSingle);
        EXPECT_EQ(list.MaxDist, kMaxSingle);
    }
}

// With a single spot there is nothing to order, and the distance, the score and the index keep the
// values they had.
TEST(SpotList, SortBySuperParOfOneSpotChangesNothing) {
    TSpotList list;
    AddMeasured(list, 1, 1)->NeighbourDist = 7.0f;
    list[0].ActualPoint.Index = 9;
    list.SortBySuperPar(10.0f);
    EXPECT_EQ(list[0].NeighbourDist, 7.0f);
    EXPECT_EQ(list[0].SuperPar, 0.0);
    EXPECT_EQ(list[0].ActualPoint.Index, 9);
}

TEST(SpotList, SortBySuperParPutsIsolatedSpotsFirst) {
    // 10 pixels per millimetre. Two spots 2 mm apart, two more than 10 mm
    // from every other; Radius is the distance from the plate centre in mm.
    TSpotList list;
    AddMeasured(list, 0, 0, 1.0, 0.9, 10.0);      // close pair
    AddMeasured(list, 20, 0, 1.0, 0.9, 10.0);     // close pair
    AddMeasured(list, 500, 0, 1.0, 0.5, 20.0);    // isolated, lower score
    AddMeasured(list, 0, 500, 2.0, 0.9, 0.0);     // isolated, highest score
    // The sort works out the neighbour distances from the scale itself; SetNeighbourDist need not
    // be called first.
    list.SortBySuperPar(10.0f);
    // Isolation ranks above the score: the close pair scores 0.5 + 0.5 + 0.9 = 1.9 and still comes
    // after the isolated spot with 1.0.
    EXPECT_EQ(OrderByX(list), (std::vector<double>{0, 500, 0, 20}));
    // Two spots have X 0, so Y is needed to tell which one leads.
    EXPECT_EQ(list[0].xydr.Y, 500.0);
    // maxD 2, maxR 20: D/maxD + (maxR - Radius)/maxR + R.
    EXPECT_DOUBLE_EQ(list[0].SuperPar, 1.0 + 1.0 + 0.9);
    EXPECT_DOUBLE_EQ(list[1].SuperPar, 0.5 + 0.0 + 0.5);
    // ActualPoint.Index is renumbered to the new list position.
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i].ActualPoint.Index, i);
}

TEST(SpotList, CrowdedSpotsFollowTheLeastCrowdedFirst) {
    TSpotList list;
    AddMeasured(list, 0, 0);
    AddMeasured(list, 10, 0);    // 1 mm from the first
    AddMeasured(list, 40, 0);    // 3 mm from the second
    AddMeasured(list, 400, 0);   // isolated
    list.SortBySuperPar(10.0f);
    // The spot at 40 has 3 mm to its neighbour and goes before the pair with 1 mm. Those two tie
    // and stay in list order.
    EXPECT_EQ(OrderByX(list), (std::vector<double>{400, 40, 0, 10}));
}

TEST(SpotList, SortByRoundnessAndRadius) {
    TSpotList list;
    AddMeasured(list, 1, 0, 1.0, 0.5, 3.0);
    AddMeasured(list, 2, 0, 1.0, 0.9, 1.0);
    AddMeasured(list, 3, 0, 1.0, 0.7, 2.0);
    // The order comes from xydr.R, highest first. GetRoundness could not separate these spots, as
    // each has one pixel.
    list.SortByRoundness();
    EXPECT_EQ(OrderByX(list), (std::vector<double>{2, 3, 1}));
    EXPECT_EQ(list[2].ActualPoint.Index, 2);
    list.SortByRadius();
    EXPECT_EQ(OrderByX(list), (std::vector<double>{2, 3, 1}));
    // Sorting by radius, smallest first, left the order unchanged above, which a sort that did
    // nothing would pass too. Moving the first spot to radius 9 forces a real change.
    list[0].Radius = 9.0;
    list.SortByRadius();
    EXPECT_EQ(OrderByX(list), (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(list[0].ActualPoint.Index, 0);
}

TEST(SpotListStream, WritesTheVersion2Record) {
    TSpotList list;
    list.Origin = PointDouble(319.5, 239.5);
    TPointList* spot = list.Add();
    spot->Ok = true;
    spot->xydr.ind = 7;
    spot->xydr.X = 1.5;
    spot->xydr.Y = 2.25;
    spot->xydr.D = 0.5;
    spot->xydr.R = 0.75;
    spot->SuperPar = 2.0;
    spot->Add(3, 4);
    spot->Add(5, -1);
    // The empty second spot shows that a spot without pixels still gets a record.
    list.Add();
    EXPECT_EQ(Saved(list).toHex(), HexFixture("spotlist_v2.hex").toHex());
}

TEST(SpotListStream, ReadsBothVersions) {
    TSpotList list;
    list.Origin = PointDouble(1, 2);
    // A selection made before the load must not carry over to the new spots, so ItemIndex goes
    // back to -1 in both versions.
    list.ItemIndex = 0;
    AddRow(list, 0, 0, 3);
    TMemoryStream v2(HexFixture("spotlist_v2.hex"));
    list.LoadFromStream(v2);
    EXPECT_EQ(list.Origin, PointDouble(319.5, 239.5));
    EXPECT_EQ(list.ItemIndex, -1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].xydr.ind, 7);
    EXPECT_EQ(list[0].Count(), 2);
    EXPECT_EQ(list[1].Count(), 0);
    EXPECT_EQ(Saved(list), HexFixture("spotlist_v2.hex"));

    list.ItemIndex = 1;
    TMemoryStream v1(HexFixture("spotlist_v1.hex"));
    list.LoadFromStream(v1);
    EXPECT_EQ(list.Origin, PointDouble(319.5, 239.5));  // not stored in version 1
    EXPECT_EQ(list.ItemIndex, -1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list[0].AreaOk);
    EXPECT_EQ(list[0].xydr.D, 0.25);
}

TEST(SpotListStream, DamagedRecordsRaiseTheReadError) {
    const QByteArray good = HexFixture("spotlist_v2.hex");
    QByteArray negative = good;
    // The spot count sits at byte 28: feffffff is -2 and, below, ffffff7f is 2147483647. The cut
    // at 28 ends just before the count, the one at 40 inside the first spot.
    negative.replace(28, 4, QByteArray::fromHex("feffffff"));
    QByteArray huge = good;
    huge.replace(28, 4, QByteArray::fromHex("ffffff7f"));
    for (const QByteArray& bytes : {QByteArray(), good.left(28), good.left(40), negative, huge}) {
        TSpotList list;
        TMemoryStream st(bytes);
        try {
            list.LoadFromStream(st);
            ADD_FAILURE() << "no error for " << bytes.toHex().constData();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Stream Read Error");
        }
    }
}
