// The colony cache's folder: loading at start, saving, cleaning, failures,
// and the program-wide instance.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <thread>

#include "CacheSupport.h"
#include "TestSupport.h"
#include "../HexFixture.h"
#include "core/services/DefaultIniFile.h"
#include "imaging/cache/RoomFiles.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

// A plate named after the room it goes to, with one accepted spot.
TTestPlate PlateOfRoom(const QString& name) {
    TTestPlate plate;
    plate.PlateName = name;
    plate.AddSpot(100, 100);
    return plate;
}

// One scan of a plate of each of these names, so one room each.
void TrackRooms(TCache& cache, std::initializer_list<const char*> names) {
    for (const char* name : names) cache.Track("", PlateOfRoom(name));
}

}  // namespace

TEST_F(CacheTest, MissingFolderIsCreated) {
    const QString folder = Folder() + "/deeper/still";
    TCache cache(folder);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_TRUE(QDir(folder).exists());
}

TEST_F(CacheTest, RoomFileIsTheRoomRecord) {
    {
        TCache cache(Folder());
        TTestPlate plate = PlateOfRoom("A");
        cache.Track("", plate);
        TMemoryStream expected;
        cache[0].SaveToStream(expected);
        EXPECT_EQ(ReadFile(RoomFile("A")), expected.Bytes());
    }
    TCache again(Folder());
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again[0].Room, "A");
    EXPECT_EQ(again[0].Count(), 1);
}

TEST_F(CacheTest, DamagedRoomFileIsSkippedAtStart) {
    // Reading a damaged file stopped the whole cache, and with it the start of
    // the program; the file is now logged and skipped.
    QDir().mkpath(Folder() + "/subfolder");
    WriteFile(RoomFile("12 P1"), HexFixture("room.hex"));
    WriteFile(RoomFile("Broken"), HexFixture("room.hex").left(30));
    WriteFile(RoomFile("Empty"), QByteArray());
    {
        TTestPlate plate = PlateOfRoom("Zeta");
        TCache(Folder()).Track("", plate);
    }
    TCache cache(Folder());
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache[0].Room, "12 P1");
    EXPECT_EQ(cache[1].Room, "Zeta");
    EXPECT_TRUE(LogText().contains("Cache Error " + RoomFile("Broken")));
    EXPECT_TRUE(LogText().contains("Cache Error " + RoomFile("Empty")));

    // The rooms that were read are served as before.
    TTestPlate plate;
    plate.PlateName = "P1";
    plate.Bay = 12;
    plate.ColonyLimit = 1;
    plate.NextScan(1.0);
    plate.AddSpot(10.5, 20.5, 1.6);
    EXPECT_EQ(cache.Track("", plate).Count(), 1);
    EXPECT_EQ(cache[0][0].Count(), 3);
}

// A folder of stray files used to give wrong rooms: a file of zeros loaded as
// a room with an empty key (every later save failed, its path being the
// folder's), a room copied under another name loaded as a second room with the
// same key, and a huge file was read whole.
TEST_F(CacheTest, RegressionOnlyRoomsOfTheirOwnNameLoadAtStart) {
    const QByteArray room = HexFixture("room.hex");
    QByteArray unknownVersion = room;
    unknownVersion[0] = 2;
    const QString zeros = QDir(Folder()).filePath("zeros");
    const QString copy = QDir(Folder()).filePath(TCache::RoomFileName("12 P1") + ".bak");
    const QString huge = QDir(Folder()).filePath(TCache::RoomFileName("Huge"));
    const QString future = RoomFile("12 P1").replace("3132205031", "3132205032");
    const QString renamed = QDir(Folder()).filePath("renamed");
    QDir().mkpath(Folder());
    {
        TCache other(WorkFolder() + "/other");
        other.Track("", PlateOfRoom("Solo"));
        ASSERT_TRUE(QFile::copy(WorkFolder() + "/other/" + TCache::RoomFileName("Solo"), renamed));
    }
    WriteFile(RoomFile("12 P1"), room);
    WriteFile(zeros, QByteArray(4096, '\0'));
    WriteFile(copy, room);
    WriteFile(future, unknownVersion);
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(MaxRoomFileBytes + 1));  // sparse: no disk is used
    }

    TCache cache(Folder());
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache[0].Room, "12 P1");
    const QString log = LogText();
    for (const QString& stray : {zeros, copy, huge, future, renamed})
        EXPECT_TRUE(log.contains("Cache Error " + stray + " skipped: ")) << stray.toStdString();
    EXPECT_TRUE(log.contains("room version 0 is unknown"));
    EXPECT_TRUE(log.contains("the room \"12 P1\" belongs in the file 3132205031"));
    EXPECT_TRUE(log.contains("room version 2 is unknown"));
    EXPECT_TRUE(log.contains("more than a room can hold"));
    EXPECT_TRUE(log.contains("the room \"Solo\" belongs in the file 536F6C6F"));

    // Saving works, and the stray files are left as they were.
    EXPECT_TRUE(cache.Save());
    EXPECT_EQ(ReadFile(RoomFile("12 P1")), room);
    EXPECT_EQ(ReadFile(zeros), QByteArray(4096, '\0'));
    EXPECT_EQ(ReadFile(copy), room);
    EXPECT_EQ(QFileInfo(huge).size(), MaxRoomFileBytes + 1);
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files).size(), 6);
}

TEST(RoomFiles, RecordIsARoomOnlyUnderItsOwnName) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;  // empty: the room reads
    };
    const QByteArray room = HexFixture("room.hex");
    const QByteArray noKey = QByteArray::fromHex("01000000" "00000000" "00000000");
    const Case cases[] = {
        {"3132205031", room, ""},
        {"3132205031 ", room, "the room \"12 P1\" belongs in the file 3132205031"},
        {"3132205031", QByteArray(4096, '\0'), "room version 0 is unknown"},
        {"", noKey, "the room has no key"},
        {"3132205031", room.left(3), "Stream Read Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream bytes(c.bytes);
        try {
            const auto read = ReadRoomRecord(c.name, bytes);
            EXPECT_STREQ(c.error, "");
            EXPECT_EQ(read->Room, "12 P1");
            EXPECT_EQ(read->Count(), 1);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }
}

TEST_F(CacheTest, FailedSaveIsLoggedAndTheScanGoesOn) {
    // A room file that cannot be written failed the whole tracking; the
    // points are now still given and the failure logged.
    TCache cache(Folder());
    QDir().mkpath(RoomFile("A") + "/in-the-way");
    TTestPlate plate = PlateOfRoom("A");
    EXPECT_EQ(cache.Track("", plate).Count(), 1);
    EXPECT_EQ(cache[0].Count(), 1);
    EXPECT_TRUE(LogText().contains("Cache Error cannot write " + RoomFile("A")));
    EXPECT_FALSE(cache.Save("A"));
    EXPECT_TRUE(cache.Save("unknown room"));
}

TEST_F(CacheTest, FailureInsideTrackingIsLoggedAndTheRoomSaved) {
    // The plate's spots vanish while the room tracks them.
    class TVanishingSpots : public TTestPlate {
    public:
        const TSpotList& GetSpotList() const override { return FCalls++ == 0 ? Spots : FNone; }

    private:
        mutable int FCalls = 0;
        TSpotList FNone;
    };
    TCache cache(Folder());
    TVanishingSpots plate;
    plate.AddSpot(100, 100);
    EXPECT_EQ(cache.Track("", plate).Count(), 0);
    EXPECT_TRUE(LogText().contains("Cache Error point 0 names no spot of 0"));
    EXPECT_TRUE(QFile::exists(RoomFile("Default")));
}

TEST_F(CacheTest, CleanRooms) {
    TCache cache(Folder());
    TrackRooms(cache, {"A", "B", "C"});
    EXPECT_TRUE(cache.Clean("unknown"));
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_TRUE(cache.Clean("B"));
    EXPECT_EQ(cache.IndexOfRoom("B"), -1);
    EXPECT_FALSE(QFile::exists(RoomFile("B")));
    EXPECT_TRUE(QFile::exists(RoomFile("A")));
    EXPECT_TRUE(cache.Clean());
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_FALSE(QFile::exists(RoomFile("A")));
    EXPECT_FALSE(QFile::exists(RoomFile("C")));
}

TEST_F(CacheTest, CleanGoesOnPastAMissingFile) {
    // Deleting a file that was already gone raised and stopped the cleaning
    // half-way; it now counts as deleted.
    TCache cache(Folder());
    TrackRooms(cache, {"A", "B"});
    QFile::remove(RoomFile("A"));
    EXPECT_TRUE(cache.Clean());
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_FALSE(QFile::exists(RoomFile("B")));

    TTestPlate plate = PlateOfRoom("C");
    cache.Track("", plate);
    QFile::remove(RoomFile("C"));
    EXPECT_TRUE(cache.Clean("C"));
    EXPECT_EQ(cache.IndexOfRoom("C"), -1);
}

TEST_F(CacheTest, RoomWhoseFileCannotBeDeletedIsKept) {
    TCache cache(Folder());
    TrackRooms(cache, {"A", "B"});
    QFile::remove(RoomFile("A"));
    QDir().mkpath(RoomFile("A") + "/in-the-way");
    EXPECT_FALSE(cache.Clean());
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache[0].Room, "A");
    EXPECT_FALSE(QFile::exists(RoomFile("B")));
    EXPECT_TRUE(LogText().contains("Cache Error cannot delete " + RoomFile("A")));
    EXPECT_FALSE(cache.Clean("A"));
}

TEST_F(CacheTest, TrackDoesNotOverlapCleanOrExport) {
    // Tracking on the acquisition thread while the window cleans and exports:
    // each operation sees the cache whole.
    TCache cache(Folder());
    std::thread worker([&cache] {
        for (int i = 0; i < 200; ++i) {
            TTestPlate plate = PlateOfRoom(QString::number(i % 7));
            for (int k = 0; k < 20; ++k) plate.AddSpot(20.0 * k, 0);
            EXPECT_EQ(cache.Track("", plate).Count(), 3);
        }
    });
    const QString text = QDir(Folder()).filePath("../export.txt");
    for (int i = 0; i < 100; ++i) {
        cache.ExportAsText(text);
        cache.Clean();
    }
    worker.join();
    cache.ExportAsText(text);
    for (int i = 0; i < cache.Count(); ++i) EXPECT_TRUE(QFile::exists(RoomFile(cache[i].Room)));
}

TEST_F(CacheTest, GlobalCacheLivesFromCreateToFree) {
    EXPECT_EQ(GlobalCache(), nullptr);
    CreateGlobalCache(Folder());
    ASSERT_NE(GlobalCache(), nullptr);
    EXPECT_EQ(GlobalCache()->Folder(), Folder());
    FreeGlobalCache();
    EXPECT_EQ(GlobalCache(), nullptr);

    // At start-up it reads the settings module's cache folder.
    StartDefaultIniFile({Folder() + "/program/Zentrel", Folder() + "/roaming", "", "", QString()});
    CreateGlobalCache();
    ASSERT_NE(GlobalCache(), nullptr);
    EXPECT_EQ(GlobalCache()->Folder(), CachePath());
    EXPECT_TRUE(QDir(CachePath()).exists());
    FreeGlobalCache();
    StopDefaultIniFile();
}
