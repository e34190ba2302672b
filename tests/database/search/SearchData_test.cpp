// The nearest-match list of a query and the stash of drawn matches.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "database/search/SearchData.h"

namespace zentrel::test {
namespace {

// A query whose fingerprint {0, 0} lies at distance d of {d / 2, 0}.
std::unique_ptr<TSearchData> Query() {
    auto query = TSearchData::CreateTest();
    query->OwnData.Fingerprint = {0.0f, 0.0f};
    query->OwnData.DbName = QStringLiteral("/q/u/db");
    return query;
}

// The default plate 1000 differs from the plate ids the queries are given, so the own-plate rule
// applies only where a test asks for it.
TSearchItem Item(float distance, int colony, int plate = 1000, const QString& nick = QStringLiteral("/q/u/db")) {
    TSearchItem item;
    // A distance of 3 is stored as 1.5. Halves of small whole numbers are exact in a float, so
    // tests may compare distances for equality.
    item.Fingerprint = {distance / 2, 0.0f};
    item.ColonyID = colony;
    item.PlateID = plate;
    item.DbName = nick;
    return item;
}

std::vector<float> Distances(const TSearchData& query) {
    std::vector<float> d;
    for (const auto& e : query.Tail) d.push_back(e->Distance);
    return d;
}

TEST(SearchDataTest, TwelveDistancesInRandomOrderLeaveTheTenNearestAscending) {
    std::vector<int> order(12);
    std::iota(order.begin(), order.end(), 1);
    // The fixed seed makes a failing order repeatable.
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    auto query = Query();
    for (int d : order) {
        // The colony id equals the distance. 11 and 12 must be missing at the end, whether they
        // came early and were pushed out or came late and were turned away.
        TSearchItem item = Item(static_cast<float>(d), d);
        query->Add(item);
    }
    EXPECT_EQ(Distances(*query), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(SearchDataTest, EqualDistancesKeepArrivalOrder) {
    auto query = Query();
    for (int colony : {5, 6, 7}) {
        TSearchItem item = Item(2.0f, colony);
        query->Add(item);
    }
    TSearchItem nearer = Item(1.0f, 8);
    // Add answers the place taken in Tail, 0 for the nearest, and -1 when the item is not listed.
    EXPECT_EQ(query->Add(nearer), 0);
    ASSERT_EQ(query->Tail.size(), 4u);
    EXPECT_EQ(query->Tail[1]->ColonyID, 5);
    EXPECT_EQ(query->Tail[2]->ColonyID, 6);
    EXPECT_EQ(query->Tail[3]->ColonyID, 7);
}

TEST(SearchDataTest, OffersThatAreNeverListed) {
    // Apart from the first, each item has distance 3 or a fingerprint of the wrong length, so one
    // property alone keeps it out.
    struct TCase {
        const char* name;
        TSearchItem item;
    } cases[] = {
        {"distance 0", Item(0.0f, 1)},
        {"own plate and nick", Item(3.0f, 2, 0)},
        {"shorter fingerprint", [] { TSearchItem i = Item(3.0f, 3); i.Fingerprint = {1.0f}; return i; }()},
        {"longer fingerprint", [] { TSearchItem i = Item(3.0f, 4); i.Fingerprint = {1.0f, 0, 0}; return i; }()},
    };
    for (auto& c : cases) {
        auto query = Query();
        // Only the second case has plate 0 together with the query's nick; the others keep plate
        // 1000.
        query->OwnData.PlateID = 0;
        EXPECT_EQ(query->Add(c.item), -1) << c.name;
        EXPECT_TRUE(query->Tail.empty()) << c.name;
    }
    auto queryWithout = TSearchData::CreateTest();
    TSearchItem item = Item(3.0f, 5);
    EXPECT_EQ(queryWithout->Add(item), -1) << "query without fingerprint";
}

TEST(SearchDataTest, SamePlateIdOnAnotherDatabaseIsListed) {
    auto query = Query();
    query->OwnData.PlateID = 4;
    TSearchItem item = Item(3.0f, 1, 4, QStringLiteral("/other/u/db"));
    // The plate id 4 is the same, but ids are unique only within one database, so the nick
    // decides.
    EXPECT_EQ(query->Add(item), 0);
}

TEST(SearchDataTest, StashKeepsOneEntryPerColonyAndDatabaseAndPurgesUnused) {
    TSearchItemStash stash;
    // Both items are colony 1 and differ only in the database.
    TSearchItem a = Item(1.0f, 1), b = Item(2.0f, 1, 1000, QStringLiteral("/x/u/db"));
    TSearchItem* first = stash.Stash(a);
    EXPECT_EQ(stash.Stash(a), first);
    EXPECT_NE(stash.Stash(b), first);
    EXPECT_EQ(stash.Count(), 2);
    // Unuse marks every entry, stashing a again takes its mark off, and Purge then removes b
    // alone. Without the second Stash both entries would go.
    stash.Unuse();
    stash.Stash(a);
    stash.Purge();
    EXPECT_EQ(stash.Count(), 1);
}

TEST(SearchDataTest, FingerprintBlobIsLittleEndianFloats) {
    // The length is passed because the data holds zero bytes. Eight bytes make two floats; the
    // ninth is no complete float and is left out, so writing the vector back gives 8 bytes.
    const QByteArray blob("\x00\x00\x80\x3f\x00\x00\x00\x40\x01", 9);
    EXPECT_EQ(FingerprintFromBlob(blob), (TSingleVector{1.0f, 2.0f}));
    EXPECT_EQ(FingerprintToBlob({1.0f, 2.0f}), blob.left(8));
    EXPECT_TRUE(FingerprintFromBlob(QByteArray()).empty());
}

}  // namespace
}  // namespace zentrel::test
