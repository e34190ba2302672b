// Plate storage against the test server: saving, loading, the hash cases,
// failed saves and the smaller queries.

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>

#include "../schema/SchemaTestSupport.h"
#include "analysis/plates/Plate.h"
#include "database/connection/BlobImages.h"
#include "database/connection/SafeSql.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UUpdatePlate.h"
#include "platform/AnsiCodec.h"

#include <random>

namespace zentrel::test {
namespace {

// The seed varies the fields so that mixed-up rows are noticed: seed 3 gives a checked sample with
// X 4.5, chain 3 and color 0x00FF03. The image is 512 pixels wide, well above the thumbnail size
// of 128.
std::unique_ptr<TSample> ImageSample(const QString& name, int seed) {
    auto sample = std::make_unique<TSample>();
    sample->SetImage(TSampleBitmap::CreateBMP(GreyImage(512, 512, seed)));
    sample->sName = name;
    sample->Checked = seed % 2 == 1;
    sample->xydr = {0, 1.5 * seed, -2.25, 0.75, 0.875};
    sample->Exposure = 12.5;
    sample->Chain = seed;
    sample->Color = 0x00FF00 + static_cast<TColor>(seed);
    sample->Zoom = 2;
    sample->mygoodness = 0.5f;
    sample->Sethdrminexposure(0.25);
    sample->Sethdrmaxexposure(8.0);
    sample->Setdecades(2.0);
    sample->Fingerprint = {1.0f, 0.5f, static_cast<float>(seed)};
    return sample;
}

// An image and three samples, the second without image.
std::unique_ptr<TPlate> ThreeSamplePlate(const QString& name = QStringLiteral("P1")) {
    auto plate = std::make_unique<TPlate>();
    plate->PlateName = name;
    plate->Barcode = QStringLiteral("B-0001");
    plate->UserName = QStringLiteral("ann");
    plate->Experiment = QStringLiteral("exp1");
    plate->Media = QStringLiteral("agar");
    plate->Source = QStringLiteral("lab tap");
    plate->CatalogNumber = QStringLiteral("C7");
    plate->Lab = QStringLiteral("north");
    plate->DateTime = EncodeDateTime(2026, 3, 4, 5, 6, 7);
    plate->PlatingDateTime = EncodeDateTime(2026, 3, 2, 1, 0, 0);
    plate->IncubationTime = 2880;
    plate->Temperature = 36.6f;
    plate->Colonyid = 3;
    plate->DeviceID = 11;
    plate->RobotID = 12;
    plate->CSR = 6;
    // The serial number lies above 2147483647, so it survives only if no step on the way treats it
    // as a signed 32-bit number.
    plate->CameraSerial = 4000000000u;
    plate->DPM = 10.0;
    plate->AgarCompensation = 0.125;
    plate->Exposure = 33.5;
    plate->Parameters.Threshold = 40;
    plate->Parameters.HalfFilterWidth = 3;
    plate->Parameters.Roundness = 0.5;
    plate->Parameters.MinDiameter = 0.25;
    plate->Parameters.MaxDiameter = 5.0;
    plate->Image = GreyImage(96, 64, 9).convertToFormat(QImage::Format_Indexed8);
    plate->Add(ImageSample(QStringLiteral("/data/run/colony_0123.png"), 1));
    plate->Add(std::make_unique<TSample>());
    plate->Add(ImageSample(QStringLiteral("N003"), 3));
    return plate;
}

class PlateStorageTest : public TStorageTest {
protected:
    // A failed load marks the test as failed but still hands back the plate, which may then be
    // empty.
    std::unique_ptr<TPlate> Load(int id, bool images = true) {
        auto plate = std::make_unique<TPlate>();
        EXPECT_TRUE(Moltrax->LoadPlate(QByteArray::number(id), *plate, images));
        return plate;
    }
    // The hook clicks the chosen button as soon as the dialog is shown, so it must be set before a
    // SavePlate whose second argument is false.
    void AnswerUpdateDialog(QPushButton* TUpdatePlateDlg::*button) {
        UpdatePlateDlg().Shown = [button](TUpdatePlateDlg& d) { (d.*button)->click(); };
    }

    // Refuses appendix row number @zt_refuse (from 1) after "SET @zt_n = 0"
    // on the connection under test.
    void CreateRefusingTrigger() {
        // The counters are user variables, which belong to one connection, so only the session
        // that sets them is affected. While @zt_refuse is NULL every row passes, which lets a test
        // store a plate first. With @zt_refuse = 3 the first two rows go in, and the third and
        // later ones raise an error.
        Exec("CREATE TRIGGER " + SqlIdentifier(DatabaseName) + ".refuse BEFORE INSERT ON " + SqlIdentifier(DatabaseName) +
             ".appendix FOR EACH ROW BEGIN IF @zt_refuse IS NOT NULL THEN SET @zt_n = @zt_n + 1; "
             "IF @zt_n >= @zt_refuse THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END IF; END");
    }
};

// Only the first and the third sample have images, so two colony rows are expected, and the stored
// count is 2 although the plate holds three samples.
TEST_F(PlateStorageTest, SavesImagedSamplesOnlyAndCorrectsTheColonyCount) {
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(plate->DBId, id);
    const TMysqlResult colonies = Moltrax->Select("SELECT number,name,id FROM colony ORDER BY number");
    ASSERT_EQ(colonies.size(), 2u);
    EXPECT_EQ(colonies[0][0], "0");
    // The number is the sample's position in the plate, so skipping the second sample leaves a gap
    // instead of moving the third one up.
    EXPECT_EQ(colonies[1][0], "2");
    // Names are stored by their last eight characters: "/data/run/colony_0123.png" becomes
    // "0123.png", while shorter names stay whole.
    EXPECT_EQ(colonies[0][1], "0123.png");
    EXPECT_EQ(colonies[1][1], "N003");
    EXPECT_EQ(plate->GetSample(0)->DBId, colonies[0][2].toInt());
    // Saving writes the new row ids back into the samples; a skipped one stays at 0.
    EXPECT_EQ(plate->GetSample(1)->DBId, 0);
    EXPECT_EQ(Count("appendix"), 2);
    EXPECT_EQ(Cell("SELECT colonycount FROM plate"), "2");
    // Temperatures are stored as whole tenths, so 36.6 becomes 366.
    EXPECT_EQ(Cell("SELECT temperature FROM plate"), "366");
    EXPECT_EQ(Cell("SELECT imageformat FROM plate"), "PNG");
    for (const QByteArray& table : {QByteArray("plate"), QByteArray("colony")}) {
        const std::unique_ptr<QImage> thumb = BlobToBitmap("JPG", Cell("SELECT thumb FROM " + table));
        ASSERT_TRUE(thumb);
        // Thumbnails come out as 128 by 128 whatever the source: the plate picture is 96 by 64 and
        // the colonies are 512 by 512.
        EXPECT_EQ(thumb->size(), QSize(128, 128)) << table.constData();
        EXPECT_TRUE(thumb->allGray()) << table.constData();
    }
}

TEST_F(PlateStorageTest, LoadGivesBackTheSavedPlate) {
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    auto loaded = Load(id);
    EXPECT_EQ(loaded->DBId, id);
    // The loaded plate remembers the hash it was stored with, which must equal the one computed
    // from the saved object.
    EXPECT_EQ(loaded->HashBefore, plate->Hash());
    for (auto field : {&TPlate::PlateName, &TPlate::Barcode, &TPlate::UserName, &TPlate::Experiment,
                       &TPlate::Media, &TPlate::Source, &TPlate::CatalogNumber, &TPlate::Lab}) {
        EXPECT_EQ((*loaded).*field, (*plate).*field);
    }
    EXPECT_DOUBLE_EQ(loaded->DateTime, plate->DateTime);
    EXPECT_DOUBLE_EQ(loaded->PlatingDateTime, plate->PlatingDateTime);
    EXPECT_EQ(loaded->IncubationTime, plate->IncubationTime);
    EXPECT_FLOAT_EQ(loaded->Temperature, 36.6f);
    EXPECT_EQ(loaded->CameraSerial, plate->CameraSerial);
    EXPECT_EQ(loaded->CSR, 6);
    EXPECT_EQ(loaded->Colonyid, 3);
    EXPECT_EQ(loaded->DeviceID, 11);
    EXPECT_EQ(loaded->RobotID, 12);
    EXPECT_EQ(loaded->Parameters.Threshold, 40);
    EXPECT_EQ(loaded->Parameters.HalfFilterWidth, 3);
    EXPECT_DOUBLE_EQ(loaded->Parameters.MaxDiameter, 5.0);
    EXPECT_DOUBLE_EQ(loaded->AgarCompensation, 0.125);
    EXPECT_DOUBLE_EQ(loaded->Exposure, 33.5);
    EXPECT_EQ(FromAnsi(loaded->dbname), FromAnsi(DatabaseName));
    EXPECT_EQ(loaded->Host, "127.0.0.1");
    EXPECT_EQ(loaded->Image.format(), QImage::Format_Indexed8);
    // Both pictures are compared as plain grey levels, because two indexed images can show the
    // same picture through different color tables.
    EXPECT_EQ(loaded->Image.convertToFormat(QImage::Format_Grayscale8),
              plate->Image.convertToFormat(QImage::Format_Grayscale8));
    ASSERT_EQ(loaded->Count(), 2);
    // Maps loaded samples to saved ones: the sample without image was not stored, so loaded 0 and
    // 1 correspond to 0 and 2.
    const int original[] = {0, 2};
    for (int i = 0; i < 2; ++i) {
        const TSample& a = *loaded->GetSample(i);
        const TSample& b = *plate->GetSample(original[i]);
        // Loading numbers the samples afresh without gaps, although the second one was stored with
        // number 2.
        EXPECT_EQ(a.xydr.ind, i);
        EXPECT_EQ(a.Checked, b.Checked);
        EXPECT_DOUBLE_EQ(a.xydr.X, b.xydr.X);
        EXPECT_DOUBLE_EQ(a.xydr.D, b.xydr.D);
        EXPECT_EQ(a.Chain, b.Chain);
        EXPECT_EQ(a.Color, b.Color);
        EXPECT_EQ(a.Zoom, 2);
        EXPECT_FLOAT_EQ(a.mygoodness, 0.5f);
        EXPECT_DOUBLE_EQ(a.decades(), 2.0);
        EXPECT_DOUBLE_EQ(a.hdrmaxexposure(), 8.0);
        EXPECT_EQ(a.Algorithm, 1);
        EXPECT_EQ(a.Fingerprint, b.Fingerprint);
        EXPECT_EQ(a.DBId, b.DBId);
        EXPECT_EQ(a.PlateID, id);
        ASSERT_TRUE(a.Image());
        EXPECT_EQ(a.Image()->Matrix(), b.Image()->Matrix());
    }
    // Leaving out images concerns the colonies only; the picture of the plate itself is still
    // loaded.
    auto withoutImages = Load(id, false);
    ASSERT_EQ(withoutImages->Count(), 2);
    EXPECT_FALSE(withoutImages->GetSample(0)->Image());
    EXPECT_FALSE(withoutImages->Image.isNull());
}

// A colony picture of noise, which PNG cannot shrink: a few dozen of them
// fill more than one multi-row insert.
QImage NoiseImage(int side, unsigned seed) {
    // The generator yields a fixed sequence for a given seed, so a picture can be made again
    // exactly in each run.
    std::mt19937 random(seed);
    QImage image(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x) line[x] = static_cast<uchar>(random() & 0xFF);
    }
    return image;
}

// Checks that rows keep their order, ids and appendix data when the colonies no longer fit one
// insert. Forty pictures of 256 by 256 random bytes make about 2.6 million bytes before any
// encoding.
TEST_F(PlateStorageTest, ManyColoniesRoundTripByteIdenticalAcrossBatches) {
    auto plate = ThreeSamplePlate();
    for (int i = 0; i < 40; ++i) {
        auto sample = ImageSample(QStringLiteral("M%1").arg(i), 10 + i);
        sample->SetImage(TSampleBitmap::CreateBMP(NoiseImage(256, static_cast<unsigned>(i))));
        // This clears the fingerprint of samples 0, 7, 14, 21, 28 and 35, so rows with and without
        // one are mixed within the save.
        if (i % 7 == 0) sample->Fingerprint.clear();
        plate->Add(std::move(sample));
    }
    const int id = Moltrax->SavePlate(*plate, true);
    ASSERT_GT(id, 0);
    // Two of the first three samples have images, and the 40 added ones bring the count to 42.
    EXPECT_EQ(Cell("SELECT colonycount FROM plate WHERE id=" + QByteArray::number(id)), "42");
    auto loaded = Load(id);
    ASSERT_EQ(loaded->Count(), 42);
    int original = 0;
    for (int i = 0; i < loaded->Count(); ++i, ++original) {
        // Steps over the sample that was not stored. At i = 1 the counter points at the second
        // sample, which has no image, and moves to 2; from then on it stays one ahead of i.
        if (!plate->GetSample(original)->Image()) ++original;
        const TSample& a = *loaded->GetSample(i);
        const TSample& b = *plate->GetSample(original);
        SCOPED_TRACE(b.sName.toStdString());
        EXPECT_EQ(a.sName, b.sName.right(8));
        EXPECT_EQ(a.DBId, b.DBId);
        EXPECT_EQ(a.xydr.ind, i);
        EXPECT_DOUBLE_EQ(a.xydr.X, b.xydr.X);
        EXPECT_EQ(a.Chain, b.Chain);
        EXPECT_EQ(a.Color, b.Color);
        EXPECT_EQ(a.Zoom, 2);
        ASSERT_TRUE(a.Image());
        EXPECT_EQ(a.Image()->Width(), b.Image()->Width());
        EXPECT_EQ(a.Image()->Matrix(), b.Image()->Matrix());
        // A sample stored without fingerprint gets the radial profile.
        EXPECT_EQ(a.Fingerprint, b.Fingerprint.empty() ? b.Image()->IntensityDistributionNorm1() : b.Fingerprint);
    }
}

// Edits the stored rows directly to reach values that a normal save does not leave behind, then
// checks what loading makes of them.
TEST_F(PlateStorageTest, LoadFillsDefaultsOfStoredValues) {
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    const QByteArray first = QByteArray::number(plate->GetSample(0)->DBId);
    const QByteArray third = QByteArray::number(plate->GetSample(2)->DBId);
    Moltrax->MysqlQuery("UPDATE plate SET csr=7");
    // A stored color of 0 is read as white, the same as NULL. The diameter of 400 reads back as
    // 4.0 while the plate's dpm is 10, and as 400.0 once the dpm is set to 0 at the end.
    Moltrax->MysqlQuery("UPDATE colony SET color=0, diameter=400 WHERE id=" + first);
    Moltrax->MysqlQuery("UPDATE colony SET color=NULL WHERE id=" + third);
    // Without its appendix row the third sample falls back to zoom 1, goodness 2 and, as long as
    // images are left out, algorithm 0 with no fingerprint.
    Moltrax->MysqlQuery("DELETE FROM appendix WHERE colonyid=" + third);
    auto loaded = Load(id, false);
    EXPECT_EQ(loaded->CSR, 6);
    const TSample& a = *loaded->GetSample(0);
    EXPECT_EQ(a.Color, 0xFFFFFFu);
    EXPECT_DOUBLE_EQ(a.xydr.D, 4.0);
    // Index 1 is the third sample of the saved plate, since the second was never stored.
    const TSample& c = *loaded->GetSample(1);
    EXPECT_EQ(c.Color, 0xFFFFFFu);
    EXPECT_EQ(c.Zoom, 1);
    EXPECT_FLOAT_EQ(c.mygoodness, 2.0f);
    EXPECT_EQ(c.Algorithm, 0);
    EXPECT_TRUE(c.Fingerprint.empty());
    // With images loaded, the missing fingerprint is computed from the picture and the algorithm
    // becomes 1, so the same row gives different values depending on the images argument.
    auto imaged = Load(id, true);
    const TSample& ci = *imaged->GetSample(1);
    EXPECT_EQ(ci.Algorithm, 1);
    EXPECT_EQ(ci.Fingerprint, ci.Image()->IntensityDistributionNorm1());
    EXPECT_FALSE(ci.Fingerprint.empty());

    // Done last, because it changes how diameters are read for the whole plate.
    Moltrax->MysqlQuery("UPDATE plate SET dpm=0");
    EXPECT_DOUBLE_EQ(Load(id, false)->GetSample(0)->xydr.D, 400.0);
}

// A read-only login cannot add the appendix table an older database lacks:
// the connection still opens the database and plates load without it.
TEST_F(PlateStorageTest, ReadOnlyLoginOpensADatabaseWithoutAppendixAndLoads) {
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    ASSERT_GT(id, 0);
    Exec("DROP TABLE " + SqlIdentifier(DatabaseName) + ".appendix");
    // Logins belong to the server and not to the test database, so one left by an interrupted run
    // would make CREATE USER fail.
    Admin->MysqlQuery("DROP USER IF EXISTS 'zt67reader'@'%'");
    Exec("CREATE USER 'zt67reader'@'%' IDENTIFIED BY 'pw'");
    Exec("GRANT SELECT ON " + SqlIdentifier(DatabaseName) + ".* TO 'zt67reader'@'%'");
    // Connect finds the login through this nick, which points at the same database with the
    // restricted user.
    Nicks.Nicks["reader"] = {Server.Host, QString::number(Server.Port), "zt67reader", "pw",
                             QString::fromLatin1(DatabaseName)};
    TMysqlMoltrax reader;
    EXPECT_TRUE(reader.Connect(QStringLiteral("reader")));
    EXPECT_TRUE(reader.AfterConnectDBResult);
    EXPECT_FALSE(Logged.filter("stays without its appendix table").isEmpty()) << Logged.join('\n').toStdString();
    TPlate loaded;
    EXPECT_TRUE(reader.LoadPlate(QByteArray::number(id), loaded, true));
    EXPECT_EQ(loaded.Count(), 2);
    // The colonies come from their own table, so they load in full although the appendix is gone.
    EXPECT_EQ(loaded.GetSample(1)->sName, plate->GetSample(2)->sName.right(8));
    Admin->MysqlQuery("DROP USER IF EXISTS 'zt67reader'@'%'");
}

// A server that cannot be reached is reported as such, not as an old format.
TEST_F(PlateStorageTest, LoadWithTheServerGoneReportsTheConnectionError) {
    // The subclass only gives the test a way to change the port that a later reconnect will use.
    class TLosingConnection : public TMysqlMoltrax {
    public:
        void PointReconnectsAt(int port) { fPort = port; }
    };
    Nicks.Nicks["losing"] = Nicks.Nicks["test"];
    TLosingConnection losing;
    ASSERT_TRUE(losing.Connect(QStringLiteral("losing")));
    TPlate plate;
    // The server goes away for this connection: its reconnect finds nobody.
    losing.PointReconnectsAt(1);
    // The kill comes after the port was changed and after a successful connect, so the next query
    // finds a dead session and its attempt to reconnect fails.
    Kill(losing);
    Boxes.clear();
    EXPECT_FALSE(losing.LoadPlate("1", plate, false));
    ASSERT_EQ(Boxes.size(), 1);
    // The single message must carry the reason after the plate id; the advice about an old format
    // would send the user the wrong way.
    EXPECT_TRUE(Boxes[0].startsWith("Cannot load plate ID = 1: ")) << Boxes[0].toStdString();
    EXPECT_FALSE(Boxes[0].contains("old format")) << Boxes[0].toStdString();
}

TEST_F(PlateStorageTest, ColonyTableWithoutColourLoadsWhite) {
    Moltrax->MysqlQuery("ALTER TABLE colony DROP COLUMN color");
    ASSERT_TRUE(Moltrax->Connect("test"));  // the column cache follows the new table
    // Saving has to manage without the column too, so this covers both the insert and the load on
    // the reduced table.
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    ASSERT_GT(id, 0);
    auto loaded = Load(id, false);
    ASSERT_EQ(loaded->Count(), 2);
    EXPECT_EQ(loaded->GetSample(1)->Color, 0xFFFFFFu);
}

TEST_F(PlateStorageTest, QuotesBackslashesAndAccentsRoundTripAndLongNamesAreCut) {
    // The name mixes both kinds of quotes, a backslash and an accented letter, so an error in
    // escaping or in text conversion shows up as a changed name or a failed save.
    auto plate = ThreeSamplePlate(QStringLiteral("it's a \\ \"plate\" é"));
    plate->Barcode = QString(81, QLatin1Char('b'));
    plate->Experiment = QStringLiteral("o'neil\\é");
    const int id = Moltrax->SavePlate(*plate, true);
    ASSERT_GT(id, 0);
    auto loaded = Load(id, false);
    EXPECT_EQ(loaded->PlateName, plate->PlateName);
    EXPECT_EQ(loaded->Experiment, plate->Experiment);
    // The limit is 80 characters: the barcode of 81 loses its last one, and the save still
    // succeeds.
    EXPECT_EQ(loaded->Barcode, QString(80, QLatin1Char('b')));
}

TEST_F(PlateStorageTest, SameHashWithIgnoreLogsAndGivesTheStoredIds) {
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    // A second object with equal contents has the same hash as the stored plate, which is what
    // makes this save a conflict.
    auto again = ThreeSamplePlate();
    // The log is emptied so that the count of one below covers the second save alone.
    Logged.clear();
    // The result is the id of the stored plate, so a positive result does not mean that this call
    // wrote a new row.
    EXPECT_EQ(Moltrax->SavePlate(*again, true), id);
    EXPECT_EQ(Logged.filter("Plate P1 was not saved HASH conflict").size(), 1);
    EXPECT_EQ(again->DBId, id);
    EXPECT_EQ(again->GetSample(0)->DBId, plate->GetSample(0)->DBId);
    // The stored ids go to the samples in order, as many as both lists have.
    EXPECT_EQ(again->GetSample(1)->DBId, plate->GetSample(2)->DBId);
    EXPECT_EQ(Count("plate"), 1);
    EXPECT_EQ(Count("colony"), 2);
}

TEST_F(PlateStorageTest, ReplaceEntirePlateWritesANewRow) {
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    // Passing false to SavePlate lets the dialog decide about the conflict, and the hook answers
    // it here.
    AnswerUpdateDialog(&TUpdatePlateDlg::EntirePlateBtn);
    auto again = ThreeSamplePlate();
    const int newId = Moltrax->SavePlate(*again, false);
    EXPECT_GT(newId, id);
    EXPECT_EQ(again->DBId, newId);
    // The joined list of ids equals the new id alone, so the old plate row is gone. The counts of
    // 2, not 4, show the same for its colonies and their appendix rows.
    EXPECT_EQ(Cell("SELECT group_concat(id) FROM plate"), QByteArray::number(newId));
    EXPECT_EQ(Count("colony"), 2);
    EXPECT_EQ(Count("appendix"), 2);
}

// Replacing the plate information updates the existing row: the id and the colonies stay, the new
// lab and temperature are stored, and the hash column keeps its old value although the contents
// changed.
TEST_F(PlateStorageTest, ReplacePlateInfoKeepsTheHashUntilRehash) {
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    const QByteArray hash = Cell("SELECT hash FROM plate");
    AnswerUpdateDialog(&TUpdatePlateDlg::PlateInfobtn);
    auto again = ThreeSamplePlate();
    again->Temperature = 30.0f;
    again->Lab = QStringLiteral("south");
    EXPECT_EQ(Moltrax->SavePlate(*again, false), id);
    // The lab is kept as an id into a list table, so its name is only reachable through a join.
    EXPECT_EQ(Cell("SELECT lab.name FROM plate JOIN lab ON labid=lab.id"), "south");
    EXPECT_EQ(Cell("SELECT barcode FROM plate"), "B-0001");
    EXPECT_EQ(Cell("SELECT temperature FROM plate"), "300");
    EXPECT_EQ(Cell("SELECT hash FROM plate"), hash);
    EXPECT_EQ(Count("colony"), 2);
    // Rehash recomputes the hash from the stored contents, so the column then agrees with a
    // freshly loaded plate and differs from the earlier value.
    Moltrax->Rehash();
    EXPECT_TRUE(Boxes.contains("Done"));
    auto loaded = Load(id, false);
    EXPECT_EQ(Cell("SELECT hash FROM plate"), loaded->Hash());
    EXPECT_NE(Cell("SELECT hash FROM plate"), hash);
}

// A plate that does not load keeps its hash: no hash of an empty scratch
// plate is written over it.
TEST_F(PlateStorageTest, RegressionRehashLeavesAPlateThatDoesNotLoad) {
    auto plate = ThreeSamplePlate();
    ASSERT_GT(Moltrax->SavePlate(*plate, true), 0);
    const QByteArray hash = Cell("SELECT hash FROM plate");
    // A NULL dpm makes the plate fail to load, which Rehash has to survive: it skips the plate,
    // still reports "Done" and hides the progress window.
    Moltrax->MysqlQuery("UPDATE plate SET dpm=NULL");
    Moltrax->Rehash();
    EXPECT_EQ(Cell("SELECT hash FROM plate"), hash);
    EXPECT_TRUE(Boxes.contains("Done"));
    EXPECT_FALSE(Triprogress().isVisible());
}

TEST_F(PlateStorageTest, CancelLeavesTheStoredPlate) {
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    AnswerUpdateDialog(&TUpdatePlateDlg::Cancelbtn);
    auto again = ThreeSamplePlate();
    again->Lab = QStringLiteral("south");  // not part of what decides
    // Cancel also returns the stored id, so the caller cannot tell from the result that nothing
    // was replaced.
    EXPECT_EQ(Moltrax->SavePlate(*again, false), id);
    EXPECT_EQ(Count("plate"), 1);
}

TEST_F(PlateStorageTest, EmptyLeftoverRowIsDroppedOneWithColoniesKept) {
    auto first = ThreeSamplePlate(QStringLiteral("other"));
    ASSERT_GT(Moltrax->SavePlate(*first, true), 0);  // makes the user and experiment rows
    const QByteArray user = Moltrax->GetId("user", QStringLiteral("ann"));
    const QByteArray experiment = Moltrax->GetId("experiment", QStringLiteral("exp1"));
    // The row has the barcode, name, user and experiment of the plate saved next, but an empty
    // image and no colonies.
    const QByteArray leftover = "INSERT INTO plate SET barcode='B-0001',name='P1',userid=" + user +
                                ",experimentid=" + experiment + ",image=''";
    Moltrax->MysqlQuery(leftover + ",hash='h1'");
    // The id must be fetched before the next insert, because the connection remembers only the
    // latest one.
    const QByteArray empty = QByteArray::number(Moltrax->LastInsertId());
    auto plate = ThreeSamplePlate();
    ASSERT_GT(Moltrax->SavePlate(*plate, true), 0);
    EXPECT_EQ(Cell("SELECT count(*) FROM plate WHERE id=" + empty), "0");

    // The saved plate has colonies now: a second save keeps it.
    Moltrax->MysqlQuery(leftover + ",hash='h2'");
    auto other = ThreeSamplePlate();
    other->Temperature = 20.0f;
    ASSERT_GT(Moltrax->SavePlate(*other, true), 0);
    // The first saved plate shares the same four values but has colonies, so the clean-up before
    // the second save must spare it.
    EXPECT_EQ(Cell("SELECT count(*) FROM plate WHERE id=" + QByteArray::number(plate->DBId)), "1");
}

// The stored row still has the matching hash, but with neither image nor colonies it is no
// complete copy. Saving therefore writes a new row instead of returning the old id, and the single
// remaining row shows that the emptied one was removed.
TEST_F(PlateStorageTest, StoredRowWithoutImageAndColoniesIsWrittenAnew) {
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    Moltrax->MysqlQuery("DELETE FROM colony");
    Moltrax->MysqlQuery("UPDATE plate SET image=''");
    auto again = ThreeSamplePlate();
    const int newId = Moltrax->SavePlate(*again, true);
    EXPECT_GT(newId, id);
    EXPECT_EQ(Count("plate"), 1);
    EXPECT_EQ(Count("colony"), 2);
}

// A statement that fails in a new-row save rolls the whole save back, so
// the caller does not take a partial plate for a saved one.
TEST_F(PlateStorageTest, RegressionFailedStatementRollsTheNewPlateBack) {
    CreateRefusingTrigger();
    auto plate = ThreeSamplePlate();
    // With this one the plate has three samples with images, so the save needs three appendix rows
    // and fails on the last of them.
    plate->Add(ImageSample(QStringLiteral("N004"), 4));
    // The variables must be set on the connection that saves, since another session's values would
    // not reach the trigger.
    Moltrax->MysqlQuery("SET @zt_n = 0, @zt_refuse = 3");
    EXPECT_EQ(Moltrax->SavePlate(*plate, true), 0);
    EXPECT_FALSE(Triprogress().isVisible());
    // By the time of the failure the earlier rows had been inserted, so empty tables can only come
    // from rolling back the whole save.
    EXPECT_EQ(Count("plate"), 0);
    EXPECT_EQ(Count("colony"), 0);
    EXPECT_EQ(Count("appendix"), 0);
}

// "Replace Entire Plate" deletes the stored plate in the transaction of the
// new one, so a failed write keeps the stored plate.
TEST_F(PlateStorageTest, RegressionFailedReplaceEntirePlateKeepsTheStoredPlate) {
    CreateRefusingTrigger();
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    // Set only after the first save, which must pass. The replacement has two appendix rows and is
    // refused at the second.
    Moltrax->MysqlQuery("SET @zt_n = 0, @zt_refuse = 2");
    AnswerUpdateDialog(&TUpdatePlateDlg::EntirePlateBtn);
    auto again = ThreeSamplePlate();
    EXPECT_EQ(Moltrax->SavePlate(*again, false), 0);
    // The old id is still the only one, so the deletion was undone together with the failed
    // insert.
    EXPECT_EQ(Cell("SELECT group_concat(id) FROM plate"), QByteArray::number(id));
    EXPECT_EQ(Count("colony"), 2);
    EXPECT_EQ(Count("appendix"), 2);
}

TEST_F(PlateStorageTest, ConnectionKilledMidSaveStoresNothing) {
    auto plate = ThreeSamplePlate();
    bool killed = false;
    // The progress bar serves as a hook into the running save: the first value below 100 triggers
    // the kill, and the flag keeps it to one.
    QObject::connect(Triprogress().Plate, &QProgressBar::valueChanged, [&](int value) {
        if (value < 100 && !killed) {
            killed = true;
            Kill(*Moltrax);
        }
    });
    EXPECT_EQ(Moltrax->SavePlate(*plate, true), 0);
    // Without this check the test would also pass if the save had failed before the hook was ever
    // reached.
    EXPECT_TRUE(killed);
    for (const QByteArray table : {"plate", "colony"}) {
        // The counts are taken over the administrative connection, because the one under test has
        // been killed.
        const TMysqlResult rows = Admin->Select("SELECT count(*) FROM " + SqlIdentifier(DatabaseName) + "." + table);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][0], "0") << table.constData();
    }
}

TEST_F(PlateStorageTest, NoConnectionGivesZeroAndTheLogLine) {
    // With the connection closed on purpose, saving must return 0 and write one log line instead
    // of throwing.
    Moltrax->D_isconnect();
    auto plate = ThreeSamplePlate();
    EXPECT_EQ(Moltrax->SavePlate(*plate, true), 0);
    EXPECT_EQ(Logged.filter("ERROR TMySQLMoltrax.SavePlate: no connection to database").size(), 1);
}

TEST_F(PlateStorageTest, LoadOfAMissingOrInvalidIdShowsTheOldFormatMessage) {
    // The second id is not a number. It must match no plate, although its text would be true for
    // every row if it were put into the query as it stands.
    for (const QByteArray& id : {QByteArray("999"), QByteArray("1 OR 1=1")}) {
        TPlate plate;
        Boxes.clear();
        EXPECT_FALSE(Moltrax->LoadPlate(id, plate, true));
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_EQ(Boxes[0], "Cannot load plate ID = " + FromAnsi(id) + ". Probably database \"" +
                                FromAnsi(DatabaseName) + "\" has old format. Try to update it.");
        EXPECT_FALSE(Triprogress().isVisible());
    }
}

TEST_F(PlateStorageTest, StopDuringALoadGivesAPartialPlate) {
    // The fourth sample brings the stored colonies to three, so the bar passes 33 and 66 before it
    // reaches 100.
    auto plate = ThreeSamplePlate();
    plate->Add(ImageSample(QStringLiteral("N004"), 4));
    const int id = Moltrax->SavePlate(*plate, true);
    QObject::connect(Triprogress().Plate, &QProgressBar::valueChanged, [&](int value) {
        if (value == 66) Triprogress().Button1->click();  // the second of three colonies
    });
    TPlate loaded;
    // A stopped load still returns true and keeps the colonies read before the stop, here one.
    // Only the Abort flag tells the caller that the plate is incomplete.
    EXPECT_TRUE(Moltrax->LoadPlate(QByteArray::number(id), loaded, false));
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.GetSample(0)->DBId, plate->GetSample(0)->DBId);
    EXPECT_TRUE(Triprogress().Abort);
    EXPECT_FALSE(Triprogress().isVisible());
}

TEST_F(PlateStorageTest, CopyPlateCopiesOnceAndAnUnloadablePlateAsksToContinue) {
    const QByteArray dstName = ExtraDatabase("dst");
    {
        // The lock is held only while the new database is created and is released before the
        // copying starts.
        TServiceDatabaseLock lock(*Admin);
        Moltrax->CreateDB(dstName);
    }
    Nicks.Nicks["dst"] = Nicks.Nicks["test"];
    Nicks.Nicks["dst"].Database = QString::fromLatin1(dstName);
    TMysqlMoltrax dst;
    ASSERT_TRUE(dst.Connect("dst"));
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    bool abort = false;
    const int copied = Moltrax->CopyPlate(dst, QByteArray::number(id), abort);
    EXPECT_GT(copied, 0);
    // Copying the same plate again finds it in the destination and returns the id of the first
    // copy, so the counts below stay at one plate and two colonies.
    EXPECT_EQ(Moltrax->CopyPlate(dst, QByteArray::number(id), abort), copied);
    EXPECT_EQ(dst.Select("SELECT count(*) FROM plate")[0][0], "1");
    EXPECT_EQ(dst.Select("SELECT count(*) FROM colony")[0][0], "2");
    EXPECT_FALSE(abort);

    // Answering No to the question after the failed load sets the abort flag, which tells a caller
    // that copies many plates to stop.
    Answer = mrNo;
    Boxes.clear();
    EXPECT_EQ(Moltrax->CopyPlate(dst, "999", abort), 0);
    EXPECT_TRUE(abort);
    EXPECT_EQ(Boxes.last(), "Continue");
}

// A copy holds the source's rows byte for byte: every column but the ids,
// the list ids naming items of the same names. Through INSERT ... SELECT when
// both databases are on one server, through the program (the destination
// named by another address of the same server) otherwise.
TEST_F(PlateStorageTest, CopyPlateIsByteIdenticalToItsSource) {
    auto plate = ThreeSamplePlate();
    // Together with the thumbnail set to NULL below, this gives the copy missing values that it
    // must keep missing rather than fill in.
    plate->GetSample(2)->Fingerprint.clear();
    const int id = Moltrax->SavePlate(*plate, true);
    Exec("UPDATE " + SqlIdentifier(DatabaseName) + ".colony SET thumb=NULL WHERE number=2");
    for (const char* host : {"127.0.0.1", "127.1"}) {
        SCOPED_TRACE(host);
        const QByteArray dstName = ExtraDatabase(host[4] == '0' ? "same" : "across");
        {
            TServiceDatabaseLock lock(*Admin);
            Moltrax->CreateDB(dstName);
        }
        Nicks.Nicks["dst"] = Nicks.Nicks["test"];
        Nicks.Nicks["dst"].Database = QString::fromLatin1(dstName);
        Nicks.Nicks["dst"].Host = QString::fromLatin1(host);
        TMysqlMoltrax dst;
        ASSERT_TRUE(dst.Connect("dst"));
        // This row takes the first id in the destination's media table, so "agar" gets a later one
        // there. A copy that carried the source's media id over unchanged would then name the
        // wrong item.
        Exec("INSERT INTO " + SqlIdentifier(dstName) + ".media (name) VALUES ('first')");
        bool abort = false;
        const int copied = Moltrax->CopyPlate(dst, QByteArray::number(id), abort);
        ASSERT_GT(copied, 0);
        const QByteArray a = SqlIdentifier(DatabaseName) + ".", b = SqlIdentifier(dstName) + ".";
        // {a} and {b} stand for the source and the destination database.
        const auto same = [&](QByteArray query) { return Cell(query.replace("{a}", a).replace("{b}", b)); };
        // The operator <=> treats two NULLs as equal, where = would give NULL and lose the row. A
        // count of 1 therefore means that every listed column matches, including host and dbname,
        // which go on naming the source.
        EXPECT_EQ(same("SELECT count(*) FROM {a}plate p JOIN {b}plate q WHERE p.id=" + QByteArray::number(id) +
                       " AND q.id=" + QByteArray::number(copied) +
                       " AND (p.barcode,p.name,p.host,p.dbname,p.hash,p.update_time,p.date_time,p.colonycount,"
                       "p.camera_serial,p.dpm,p.exposure,p.thumb,p.imageformat,p.image) <=> "
                       "(q.barcode,q.name,q.host,q.dbname,q.hash,q.update_time,q.date_time,q.colonycount,"
                       "q.camera_serial,q.dpm,q.exposure,q.thumb,q.imageformat,q.image)"),
                  "1");
        EXPECT_EQ(same("SELECT m.name FROM {b}plate q JOIN {b}media m ON q.mediaid=m.id"), "agar");
        // Colonies are paired by their number within the plate, as their ids differ between the
        // databases. The appendix rows are joined from the left, so a missing one would appear as
        // NULL and be compared too.
        EXPECT_EQ(same("SELECT count(*) FROM {a}colony p JOIN {b}colony q ON p.number=q.number"
                       " LEFT JOIN {a}appendix r ON r.colonyid=p.id LEFT JOIN {b}appendix s ON s.colonyid=q.id"
                       " WHERE q.plateid=" + QByteArray::number(copied) + " AND (p.name,p.checked,p.x,p.color,"
                       "p.thumb,p.imageformat,p.image,r.zoom,r.mygoodness,r.features) <=> (q.name,q.checked,q.x,"
                       "q.color,q.thumb,q.imageformat,q.image,s.zoom,s.mygoodness,s.features)"),
                  "2");
        // The cleared fingerprint arrives as NULL and is not replaced by one computed during the
        // copy.
        EXPECT_EQ(same("SELECT count(*) FROM {b}appendix WHERE features IS NULL"), "1");
        TPlate loaded;
        ASSERT_TRUE(dst.LoadPlate(QByteArray::number(copied), loaded, true));
        ASSERT_EQ(loaded.Count(), 2);
        EXPECT_EQ(loaded.GetSample(0)->Image()->Matrix(), plate->GetSample(0)->Image()->Matrix());
    }
}

TEST_F(PlateStorageTest, PurgeKeepsOnlyExperimentsOfPlates) {
    auto plate = ThreeSamplePlate();
    ASSERT_GT(Moltrax->SavePlate(*plate, true), 0);
    // No plate refers to this experiment, so the purge must remove it and keep "exp1", which the
    // saved plate uses.
    Moltrax->SaveListItem("experiment", QStringLiteral("unused"));
    Moltrax->PurgeExperimentTable();
    EXPECT_EQ(Cell("SELECT group_concat(name) FROM experiment"), "exp1");
}

TEST_F(PlateStorageTest, SmallQueries) {
    auto plate = ThreeSamplePlate();
    const int id = Moltrax->SavePlate(*plate, true);
    EXPECT_EQ(Moltrax->GetPlateName(id), "P1");
    // An id without a plate gives an empty name, not an error.
    EXPECT_EQ(Moltrax->GetPlateName(id + 1), "");
    EXPECT_EQ(Moltrax->FindLast(QStringLiteral("P1")), QByteArray::number(id));
    // The quotes are part of the name searched for, so the text finds nothing instead of matching
    // every plate.
    EXPECT_EQ(Moltrax->FindLast(QStringLiteral("x' OR '1'='1")), "");
    const TMysqlResult ids = Moltrax->GetPlateColonyIds(QByteArray::number(id));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0][0].toInt(), plate->GetSample(0)->DBId);
    // An id that is not a plain number yields an empty result.
    EXPECT_TRUE(Moltrax->GetPlateColonyIds("1 OR 1=1").empty());

    QString name;
    auto thumb = Moltrax->GetColonyThumb(plate->GetSample(2)->DBId, name);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(name, "N003");
    // The image is 512 pixels wide, so a width of 128 shows that the thumbnail was returned.
    EXPECT_EQ(thumb->Width(), 128);
    // Without a stored thumbnail it is made from the image.
    Moltrax->MysqlQuery("UPDATE colony SET thumb=NULL");
    auto made = Moltrax->GetColonyThumb(plate->GetSample(2)->DBId, name);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Height(), 128);
    // An unknown colony gives a null pointer, so callers have to test the result before using it.
    EXPECT_FALSE(Moltrax->GetColonyThumb(999999, name));
}

}  // namespace
}  // namespace zentrel::test
