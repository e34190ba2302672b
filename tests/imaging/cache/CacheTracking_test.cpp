// Elections of the colony cache across scans of one plate.

#include <gtest/gtest.h>

#include <cmath>

#include "CacheSupport.h"
#include "core/streams/Streamtools.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

// The image X positions of the points to visit (ActualPoint is in millimetres).
std::vector<double> VisitX(const TPointDoubleList& points) {
    std::vector<double> xs;
    for (const TPointDouble& p : points) xs.push_back(p.X * 10.0);
    return xs;
}

std::vector<int> Indexes(const TPointDoubleList& points) {
    std::vector<int> ind;
    for (const TPointDouble& p : points) ind.push_back(p.Index);
    return ind;
}

struct ColonyState {
    bool elected;
    int electionCount;
    bool ban;
    int observations;
    friend bool operator==(const ColonyState&, const ColonyState&) = default;
};

std::vector<ColonyState> States(const TCache& cache, const QString& room) {
    std::vector<ColonyState> states;
    const TPlateHistory& h = cache[cache.IndexOfRoom(room)];
    for (int i = 0; i < h.Count(); ++i)
        states.push_back({h[i].Elected, h[i].ElectionCount, h[i].Ban, h[i].Count()});
    return states;
}

// Ten accepted spots 100 pixels (10 mm) apart on one row.
void AddTenSpots(TTestPlate& plate, double diameter = 1.0) {
    for (int i = 0; i < 10; ++i) plate.AddSpot(100.0 * (i + 1), 500, diameter);
}

}  // namespace

TEST(OkSpotPoints, AcceptedSpotsInListOrderWithTheirPositions) {
    TTestPlate plate;
    plate.AddSpot(100, 0);
    plate.AddSpot(200, 0, 1.0, false);
    plate.AddSpot(300, 0);
    plate.AddSpot(400, 0);
    EXPECT_EQ(Indexes(plate.OkSpotPoints(0)), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(Indexes(plate.OkSpotPoints(-1)), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(Indexes(plate.OkSpotPoints(2)), (std::vector<int>{0, 2}));
    EXPECT_EQ(plate.OkSpotPoints(0)[1], PointDouble(30, 0));
}

TEST_F(CacheTest, ColonyLimitZeroRecordsNothingButMakesTheRoom) {
    TCache cache(Folder());
    TTestPlate plate;
    plate.ColonyLimit = 0;
    plate.AddSpot(100, 0);
    plate.AddSpot(200, 0, 1.0, false);
    plate.AddSpot(300, 0);
    EXPECT_EQ(Indexes(cache.Track("", plate)), (std::vector<int>{0, 2}));
    ASSERT_EQ(cache.IndexOfRoom("Default"), 0);
    EXPECT_EQ(cache[0].Count(), 0);
    EXPECT_TRUE(QFile::exists(RoomFile("Default")));
}

TEST_F(CacheTest, FirstAndSecondScan) {
    TCache cache(Folder());
    TTestPlate plate;
    AddTenSpots(plate);
    plate.AddSpot(50, 50, 1.0, false);  // not accepted: never recorded
    EXPECT_EQ(VisitX(cache.Track("", plate)), (std::vector<double>{100, 200, 300}));
    std::vector<ColonyState> first(10, {false, 0, false, 1});
    for (int i = 0; i < 3; ++i) first[i] = {true, 1, false, 1};
    EXPECT_EQ(States(cache, "Default"), first);

    // Two hours later the same spots, in another order: each matches its
    // colony, none is old enough to be judged, the elected stay elected.
    plate.NextScan(2.0);
    for (int i = 9; i >= 0; --i) plate.AddSpot(100.0 * (i + 1), 500);
    EXPECT_EQ(VisitX(cache.Track("", plate)), (std::vector<double>{300, 200, 100}));
    std::vector<ColonyState> second(10, {false, 0, false, 2});
    for (int i = 0; i < 3; ++i) second[i] = {true, 2, false, 2};
    EXPECT_EQ(States(cache, "Default"), second);
    EXPECT_EQ(cache[0][4][1].Time, ScanStart() + 2.0 / 24.0);
}

TEST_F(CacheTest, ColonyLimitOfTheFirstScan) {
    struct Case {
        int limit, spots;
        int visited, colonies, elected;
    };
    const Case cases[] = {
        {3, 10, 3, 10, 3}, {20, 5, 5, 5, 5}, {1, 1, 1, 1, 1},
        {0, 4, 4, 0, 0},   {-1, 4, 4, 0, 0}, {3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", " << c.spots << " spots");
        TCache cache(Folder());
        cache.Clean();
        TTestPlate plate;
        plate.ColonyLimit = c.limit;
        for (int i = 0; i < c.spots; ++i) plate.AddSpot(100.0 * (i + 1), 0);
        EXPECT_EQ(cache.Track("", plate).Count(), c.visited);
        EXPECT_EQ(cache[0].Count(), c.colonies);
        int elected = 0;
        for (int i = 0; i < cache[0].Count(); ++i) elected += cache[0][i].Elected ? 1 : 0;
        EXPECT_EQ(elected, c.elected);
    }
}

TEST_F(CacheTest, GrowthJudgement) {
    struct Case {
        const char* name;
        double hours, firstD, nowD;
        bool banned;
    };
    const Case cases[] = {
        {"0.4 % in 8 hours", 8.0, 1.0, 1.004, true},
        {"2 % in 8 hours", 8.0, 1.0, 1.02, false},
        {"no growth in 6 hours is too young to judge", 6.0, 1.0, 1.0, false},
        {"no growth in 6.5 hours", 6.5, 1.0, 1.0, true},
        {"shrinking", 8.0, 1.0, 0.9, true},
        {"same scan time", 0.0, 1.0, 1.0, false},
        {"no first diameter", 8.0, 0.0, 1.0, false},
        {"a diameter that is no number", 8.0, 1.0, std::nan(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCache cache(Folder());
        cache.Clean();
        TTestPlate plate;
        plate.ColonyLimit = 1;
        plate.AddSpot(100, 0, c.firstD);
        cache.Track("", plate);
        plate.NextScan(c.hours);
        plate.AddSpot(100, 0, c.nowD);
        // A banned colony is not visited; its spot is matched, so no new
        // colony takes its place.
        EXPECT_EQ(cache.Track("", plate).Count(), c.banned ? 0 : 1);
        EXPECT_EQ(cache[0][0].Ban, c.banned);
        EXPECT_EQ(cache[0][0].ElectionCount, c.banned ? 1 : 2);
    }
}

TEST_F(CacheTest, ColoniesThatStopGrowingAreBanned) {
    TCache cache(Folder());
    TTestPlate plate;
    plate.ColonyLimit = 1;
    plate.AddSpot(100, 0);   // A, elected in the first scan
    plate.AddSpot(200, 0);   // B
    plate.AddSpot(300, 0);   // C
    cache.Track("", plate);

    // Eight hours on: A grew by 0.4 % (0.0005 per hour), B by 2 %
    // (0.0025 per hour), C by 4 % (0.005 per hour).
    plate.NextScan(8.0);
    plate.ColonyLimit = 2;
    plate.AddSpot(100, 0, 1.004);
    plate.AddSpot(200, 0, 1.02);
    plate.AddSpot(300, 0, 1.04);
    EXPECT_EQ(VisitX(cache.Track("", plate)), (std::vector<double>{300, 200}));
    EXPECT_EQ(States(cache, "Default"), (std::vector<ColonyState>{
                                            {false, 1, true, 2},
                                            {true, 1, false, 2},
                                            {true, 1, false, 2},
                                        }));
}

TEST_F(CacheTest, ElectionOrderPrefersTheElectedThenTheFastest) {
    TCache cache(Folder());
    TTestPlate plate;
    plate.ColonyLimit = 1;
    for (int i = 0; i < 4; ++i) plate.AddSpot(100.0 * (i + 1), 0);
    cache.Track("", plate);  // the first colony is elected

    // Seven hours on, everything grows; the elected colony comes first
    // although it grew least, then the others by rate, then a new colony.
    plate.NextScan(7.0);
    plate.ColonyLimit = 5;
    const double grown[] = {1.02, 1.05, 1.20, 1.10};
    for (int i = 0; i < 4; ++i) plate.AddSpot(100.0 * (i + 1), 0, grown[i]);
    plate.AddSpot(500, 0);
    EXPECT_EQ(VisitX(cache.Track("", plate)), (std::vector<double>{100, 300, 400, 200, 500}));

    // Two hours later all five were elected. The young colony (not older
    // than 6 hours) has no rate that counts, however much it grew: it
    // follows the mature ones, which grew alike and keep the scan's order.
    plate.NextScan(9.0);
    plate.AddSpot(500, 0, 5.0);
    for (int i = 0; i < 4; ++i) plate.AddSpot(100.0 * (i + 1), 0, 1.5);
    EXPECT_EQ(VisitX(cache.Track("", plate)), (std::vector<double>{100, 200, 300, 400, 500}));
}

TEST_F(CacheTest, MatchingWithinOneMillimetre) {
    struct Case {
        const char* name;
        int limit;
        std::vector<double> secondScan;  // X of the spots, all on row 0
        std::vector<double> visited;
        int colonies;
    };
    // The first scan has colonies at X 100 and 200; 10 pixels are 1 mm.
    const Case cases[] = {
        {"a spot 1.5 mm away is new", 3, {100, 200, 115}, {100, 200, 115}, 3},
        {"not recorded once the limit is reached", 2, {115, 100, 200}, {100, 200}, 2},
        {"exactly 1 mm still matches", 3, {110, 190}, {110, 190}, 2},
        {"the nearer of two spots matches", 3, {107, 104, 200}, {104, 200, 107}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCache cache(Folder());
        cache.Clean();
        TTestPlate plate;
        plate.ColonyLimit = c.limit;
        plate.AddSpot(100, 0);
        plate.AddSpot(200, 0);
        cache.Track("", plate);
        plate.NextScan(1.0);
        for (double x : c.secondScan) plate.AddSpot(x, 0);
        EXPECT_EQ(VisitX(cache.Track("", plate)), c.visited);
        EXPECT_EQ(cache[0].Count(), c.colonies);
        EXPECT_EQ(cache[0][0][1].xydr.X, c.visited[0]);
    }
}

TEST_F(CacheTest, ZeroFirstDiameterIsNotJudged) {
    // A first diameter of 0 made the growth rate infinite or NaN; such a
    // colony now has rate 0 and is neither banned nor preferred.
    TCache cache(Folder());
    TTestPlate plate;
    plate.AddSpot(100, 0, 0.0);
    plate.AddSpot(200, 0, 0.0);
    cache.Track("", plate);
    plate.NextScan(10.0);
    plate.AddSpot(100, 0, 0.0);
    plate.AddSpot(200, 0, 2.0);
    EXPECT_EQ(VisitX(cache.Track("", plate)), (std::vector<double>{100, 200}));
    EXPECT_FALSE(cache[0][0].Ban);
    EXPECT_FALSE(cache[0][1].Ban);
}

TEST_F(CacheTest, ColonyWithoutObservationsIsNotJudged) {
    // A room file may hold a colony without observations; its centre is
    // (0, 0). Matching it read its first observation past the end.
    TCache cache(Folder());
    TMemoryStream whole;
    WriteInt32(whole, 1);  // whole-cache version
    WriteInt32(whole, 1);  // one room
    WriteInt32(whole, 1);  // room version
    WriteUnicodeString(whole, "Default");
    WriteInt32(whole, 1);  // one colony
    TSpotHistory().SaveToStream(whole);
    whole.SetPosition(0);
    cache.LoadFromStream(whole);
    ASSERT_EQ(cache[0].Count(), 1);
    TTestPlate plate;
    plate.AddSpot(3, 4);
    EXPECT_EQ(VisitX(cache.Track("", plate)), (std::vector<double>{3}));
    EXPECT_EQ(cache[0].Count(), 1);
    EXPECT_EQ(cache[0][0].Count(), 1);
    EXPECT_FALSE(cache[0][0].Ban);
}

TEST_F(CacheTest, RoomsFollowThePlateIdentity) {
    TCache cache(Folder());
    TTestPlate plate;
    plate.PlateName = "P1";
    plate.Bay = 12;
    plate.AddSpot(100, 0);
    cache.Track("", plate);
    cache.Track(7, plate);
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache[0].Room, "12 P1");
    EXPECT_EQ(cache[1].Room, "7");
    EXPECT_TRUE(QFile::exists(QDir(Folder()).filePath("3132205031")));
    EXPECT_TRUE(QFile::exists(QDir(Folder()).filePath("37")));
    EXPECT_EQ(cache.IndexOfRoom("12 p1"), -1);
}

TEST_F(CacheTest, ElectionOrderKeepsEveryStatedPreference) {
    // Colonies of every kind in one room: elected before or not, young (2 h)
    // or mature (8 h), growing at three rates, and one mature colony that
    // stopped growing. Whatever their room order, the visits must never put
    // a colony before one it should follow.
    struct Kind {
        bool elected;
        double hours, growth;
    };
    std::vector<Kind> kinds;
    for (bool elected : {false, true})
        for (double hours : {2.0, 8.0})
            for (double growth : {1.02, 1.10, 1.30}) kinds.push_back({elected, hours, growth});
    kinds.push_back({true, 8.0, 1.0});  // stopped growing: banned
    const int order[] = {4, 12, 0, 9, 2, 7, 11, 1, 5, 10, 3, 8, 6};

    TMemoryStream whole;
    WriteInt32(whole, 1);  // whole-cache version
    WriteInt32(whole, 1);  // one room
    WriteInt32(whole, 1);  // room version
    WriteUnicodeString(whole, "Default");
    WriteInt32(whole, static_cast<int32_t>(kinds.size()));
    TTestPlate plate;
    plate.NextScan(10.0);
    plate.ColonyLimit = static_cast<int32_t>(kinds.size());
    for (int i = 0; i < static_cast<int>(kinds.size()); ++i) {
        const Kind& kind = kinds[order[i]];
        const double x = 100.0 * (i + 1);
        TSpotHistory colony;
        colony.Add(plate.DateTime - kind.hours / 24.0, TSampleCoords{0, x, 0, 1.0, 0.9});
        colony.Elected = kind.elected;
        colony.ElectionCount = kind.elected ? 1 : 0;
        colony.SaveToStream(whole);
        plate.AddSpot(x, 0, kind.growth);
    }
    whole.SetPosition(0);
    TCache cache(Folder());
    cache.LoadFromStream(whole);

    std::vector<Kind> visited;
    for (double x : VisitX(cache.Track("", plate)))
        visited.push_back(kinds[order[static_cast<int>(std::lround(x / 100.0)) - 1]]);
    ASSERT_EQ(visited.size(), kinds.size() - 1);  // all but the banned colony
    const auto rate = [](const Kind& k) { return (k.growth - 1.0) / k.hours; };
    // b must come first: elected before when a was not; else both mature
    // and b growing faster.
    const auto mustPrecede = [&rate](const Kind& b, const Kind& a) {
        if (a.elected != b.elected) return b.elected;
        return a.hours > 6.0 && b.hours > 6.0 && rate(b) > rate(a);
    };
    for (size_t i = 0; i < visited.size(); ++i)
        for (size_t j = i + 1; j < visited.size(); ++j)
            EXPECT_FALSE(mustPrecede(visited[j], visited[i])) << "visits " << i << " and " << j;
}
