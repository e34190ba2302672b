// The colony cache's stored records, file names, point matching and text export.

#include <gtest/gtest.h>

#include "CacheSupport.h"
#include "../HexFixture.h"
#include "core/streams/Streamtools.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

// The colony of colony_v2.hex.
void FillColony(TSpotHistory& colony) {
    // Times are in days, the fraction being the time of day: 44260.25 is 2021-03-05 06:00 and
    // 44260.5 is noon, as the export test prints them.
    colony.Add(44260.25, TSampleCoords{3, 10.5, 20.5, 1.25, 0.75});
    colony.Add(44260.5, TSampleCoords{0, 10.5, 20.5, 1.5, 0.75});
    colony.ElectionCount = 2;
    colony.Elected = true;
}

// Gives the bytes a record writes, so that records can be compared with fixtures or with each
// other.
template <typename T>
QByteArray Saved(const T& record) {
    TMemoryStream st;
    record.SaveToStream(st);
    return st.Bytes();
}

// Lets read errors pass to the caller, which the test of damaged records relies on.
template <typename T>
void Load(T& record, const QByteArray& bytes) {
    TMemoryStream st(bytes);
    record.LoadFromStream(st);
}

// Puts the two leading integers before room records that are already joined. The count is not
// checked against them, so the caller must pass the right one.
QByteArray WholeCache(const QByteArray& rooms, int count) {
    TMemoryStream st;
    WriteInt32(st, 1);
    WriteInt32(st, count);
    return st.Bytes() + rooms;
}

}  // namespace

TEST(CacheRecords, Observation) {
    TSpotInfo info{44260.25, TSampleCoords{3, 10.5, 20.5, 1.25, 0.75}};
    EXPECT_EQ(Saved(info).toHex(), HexFixture("observation.hex").toHex());
    TSpotInfo back;
    Load(back, HexFixture("observation.hex"));
    EXPECT_EQ(back.Time, 44260.25);
    EXPECT_EQ(back.xydr, info.xydr);
}

TEST(CacheRecords, ColonyOfBothVersions) {
    TSpotHistory colony;
    FillColony(colony);
    EXPECT_EQ(Saved(colony).toHex(), HexFixture("colony_v2.hex").toHex());

    TSpotHistory back;
    // An observation already present shows that loading replaces the old content and does not add
    // to it.
    back.Add(1.0, TSampleCoords{1, 1, 1, 1, 1});
    Load(back, HexFixture("colony_v2.hex"));
    EXPECT_EQ(Saved(back), HexFixture("colony_v2.hex"));

    // The object still holds ElectionCount 2 and Elected true from the load before, so this also
    // proves that the older version resets them.
    Load(back, HexFixture("colony_v1.hex"));
    EXPECT_EQ(back.ElectionCount, 0);
    EXPECT_FALSE(back.Elected);
    EXPECT_FALSE(back.Ban);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0].xydr, (TSampleCoords{3, 10.5, 20.5, 1.25, 0.75}));
}

TEST(CacheRecords, ColonyCentreAndDistance) {
    TSpotHistory colony;
    EXPECT_EQ(colony.Center(), (TPointF{0, 0}));
    colony.Add(0, TSampleCoords{0, 10, 20, 1, 1});
    colony.Add(0, TSampleCoords{0, 14, 22, 1, 1});
    // The centre is the mean of the positions: (10 + 14) / 2 = 12 and (20 + 22) / 2 = 21. From
    // there to (15, 25) is 3 across and 4 down, so 5.
    EXPECT_EQ(colony.Center(), (TPointF{12, 21}));
    EXPECT_FLOAT_EQ(colony.Dist(TSampleCoords{0, 15, 25, 0, 0}), 5.0f);
}

TEST(CacheRecords, Room) {
    TPlateHistory fromFile;
    Load(fromFile, HexFixture("room.hex"));
    EXPECT_EQ(fromFile.Room, "12 P1");
    ASSERT_EQ(fromFile.Count(), 1);
    EXPECT_EQ(Saved(fromFile[0]), HexFixture("colony_v2.hex"));
    EXPECT_EQ(Saved(fromFile).toHex(), HexFixture("room.hex").toHex());
}

TEST_F(CacheTest, WholeCacheRecord) {
    TCache cache(Folder());
    // The same room twice: loading a whole record neither merges nor rejects equal keys.
    const QByteArray record = WholeCache(HexFixture("room.hex") + HexFixture("room.hex"), 2);
    Load(cache, record);
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache[1].Room, "12 P1");
    EXPECT_EQ(Saved(cache), record);
}

TEST(CacheRecords, DamagedRecordsRaiseTheReadError) {
    const QByteArray room = HexFixture("room.hex");
    QByteArray negative = room;
    // The colony count is at byte 18, after a 4-byte version, a 4-byte key length and the five
    // characters of "12 P1" at two bytes each. These bytes make it -1.
    negative.replace(18, 4, QByteArray::fromHex("ffffffff"));
    QByteArray hugeColonies = room;
    // Little-endian for 2147483647, a count far beyond the bytes that follow; it must end in the
    // read error like a cut record.
    hugeColonies.replace(18, 4, QByteArray::fromHex("ffffff7f"));
    QByteArray hugeObservations = room;
    // The first colony starts at byte 22, and its observation count lies ten bytes further on.
    hugeObservations.replace(32, 4, QByteArray::fromHex("ffffff7f"));
    for (const QByteArray& bytes : {QByteArray(), room.left(20), room.left(60), negative,
                                    hugeColonies, hugeObservations}) {
        TPlateHistory back;
        EXPECT_THROW(Load(back, bytes), EReadError) << bytes.toHex().constData();
    }
}

TEST(CacheRecords, RoomFileNames) {
    // A name is the hexadecimal code of each character in turn, with at least two digits: 5 gives
    // 05, while 0x100 keeps its three.
    const std::pair<QString, QString> cases[] = {
        {"Default", "44656661756C74"},
        {"12 P1", "3132205031"},
        {QString(QChar(5)), "05"},
        {QString::fromUtf8("\u00c4"), "C4"},
        {QString(QChar(0x100)), "100"},
        {QString::fromUtf8("\u20ac"), "20AC"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(TCache::RoomFileName(key), name) << name.toStdString();
}

TEST(CacheRecords, RoomKeys) {
    struct Case {
        QString room, name;
        std::optional<int32_t> bay;
        QString key;
    };
    // A given room name wins over the plate. Otherwise bay and plate name are joined by a blank,
    // or the one that is present stands alone; with neither, the key is Default.
    const Case cases[] = {
        {"", "P1", 12, "12 P1"},  {"", "", 12, "12"},       {"", "P1", {}, "P1"},
        {"", "", {}, "Default"},  {"Run 7", "P1", 12, "Run 7"},
    };
    for (const Case& c : cases) {
        TTestPlate plate;
        plate.PlateName = c.name;
        plate.Bay = c.bay;
        EXPECT_EQ(TCache::RoomKey(c.room, plate), c.key);
    }
}

TEST(MatchPoints, NearestFirstOneToOne) {
    struct Case {
        const char* name;
        std::vector<TPointF> a, b;
        float maxDist;
        std::vector<std::pair<int, int>> pairs;  // (p1, p2) by ascending distance
    };
    // Pairs are taken greedily by distance. In "the nearer pair wins first", (6, 0) and (4, 0) are
    // 2 apart and go first; (0, 0) then stays alone, as its only other partner is 10 away,
    // although pairing in order would have matched all four points at distance 4.
    const Case cases[] = {
        {"same points", {{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}, 1, {{0, 1}, {1, 0}}},
        {"limit is inclusive", {{0, 0}}, {{3, 4}}, 5, {{0, 0}}},
        {"beyond the limit", {{0, 0}}, {{3, 4.01f}}, 5, {}},
        {"two near one", {{0, 0}}, {{0, 7}, {4, 0}}, 10, {{0, 1}}},
        {"one near two", {{0, 0}, {0, 3}}, {{0, 2}}, 10, {{1, 0}}},
        {"the nearer pair wins first",
         {{0, 0}, {6, 0}}, {{4, 0}, {10, 0}}, 5, {{1, 0}}},
        {"equal distances keep their order", {{0, 0}, {2, 0}}, {{1, 0}}, 5, {{0, 0}}},
        {"empty", {}, {{1, 1}}, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TPair> result = MatchPoints(c.a, c.b, c.maxDist);
        // Must stop the case on a mismatch, because the loop indexes the expected pairs by the
        // result's size.
        ASSERT_EQ(result.size(), c.pairs.size());
        for (size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i].p1, c.pairs[i].first);
            EXPECT_EQ(result[i].p2, c.pairs[i].second);
            EXPECT_TRUE(result[i].Taken);
            if (i > 0) {
                EXPECT_LE(result[i - 1].dist, result[i].dist);
            }
        }
    }
}

TEST_F(CacheTest, ExportAsText) {
    TCache cache(Folder());
    // Fills the cache from a record, so the export does not depend on tracking or on room files.
    Load(cache, WholeCache(HexFixture("room.hex"), 1));
    // The export goes beside the cache folder, not into it, where files are taken for rooms at
    // start.
    const QString name = QDir(Folder()).filePath("../export.txt");
    cache.ExportAsText(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Indentation shows the level: the room, the colony's index, then its observations. The file
    // is opened without text mode, so the line ends are compared too.
    EXPECT_EQ(file.readAll(), QByteArray("12 P1\r\n"
                                         "    0\r\n"
                                         "        2021-03-05 06:00:00, 3, 10.5, 20.5, 1.25, 0.75\r\n"
                                         "        2021-03-05 12:00:00, 0, 10.5, 20.5, 1.5, 0.75\r\n"));
    // Missing parent folders are not created for an export; the failure reaches the caller.
    EXPECT_THROW(cache.ExportAsText(QDir(Folder()).filePath("no/such/file.txt")), Exception);
}
