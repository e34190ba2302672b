// Plates built back from export folders: the order of the colony PNGs, the
// "bDCM" mark, the colony list, the plate image and "Plate.db".

#include "analysis/plates/Plate.h"
#include "imaging/images/PngImage.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

// Builds small export folders on disk, lets TPlate::ImportFromDir read them and checks the plate
// that comes back. The two helpers make square grey PNGs, with or without the "bDCM" text. A
// folder without Plate.db goes by its PNGs and colony list; one with Plate.db starts from the
// stored samples and looks for their images in the folder. A refusal shows as a null plate, and
// scripted dialogs have to be in place before an import that is expected to show a message.
QImage Grey(int side, uint8_t value) {
    QImage image(side, side, QImage::Format_Indexed8);
    // An indexed image holds only indices, so the table maps index i to grey level i; a pixel
    // filled with 20 then also has brightness 20.
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) table << qRgb(i, i, i);
    image.setColorTable(table);
    image.fill(value);
    return image;
}

void WritePng(const QString& fileName, uint8_t value, bool marked = true) {
    TPngImage png(Grey(64, value));
    if (marked) png.AddText("bDCM", "77");
    png.SaveToFile(fileName);
}

TEST(PlateImport, ColonyImagesTakenInTheOrderOfTheirNumbers) {
    QTemporaryDir dir;
    for (const char* name : {"a_N2.png", "a_N10.png", "a_N1.png", "AIM.png"}) WritePng(dir.filePath(name), 20);
    const auto p = TPlate::ImportFromDir(dir.path(), false);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Count(), 3);
    // The name is the part after the underscore, and the index is the number less one, not the
    // position: N10 comes third but gets 9.
    const std::pair<const char*, int> expected[] = {{"N1", 0}, {"N2", 1}, {"N10", 9}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p->GetSample(i)->sName, expected[i].first);
        EXPECT_EQ(p->GetSample(i)->xydr.ind, expected[i].second);
    }
    for (const auto& s : *p) {
        EXPECT_TRUE(s->Checked);
        EXPECT_EQ(s->ClassN, -1);
        ASSERT_NE(s->Image(), nullptr);
        EXPECT_EQ(s->Image()->Width(), 512);
    }
    EXPECT_EQ(p->DPM, 5);
    EXPECT_EQ(p->Parameters.HalfFilterWidth, 0);
    EXPECT_EQ(p->PlateName, QDir(dir.path()).dirName());
    EXPECT_EQ(p->Image.format(), QImage::Format_BGR888);
    EXPECT_EQ(p->Image.size(), QSize(64, 64));
}

TEST(PlateImport, NamesOfEqualNumberInNameOrderAndAnyLetterCase) {
    QTemporaryDir dir;
    // Without digits, c.png counts as number 0 and sorts before both N1 files, with index 0 - 1 =
    // -1. If the capital extension were not accepted, the count would be 2.
    for (const char* name : {"b_N1.PNG", "a_N1.png", "c.png"}) WritePng(dir.filePath(name), 20);
    const auto p = TPlate::ImportFromDir(dir.path(), false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Count(), 3);
    EXPECT_EQ(p->GetSample(0)->xydr.ind, -1) << "a name without a number counts 0";
    EXPECT_EQ(p->GetSample(1)->sName, "N1");
    EXPECT_EQ(p->GetSample(1)->Image()->Pixel(0, 0), 20);
}

TEST(PlateImport, APngWithoutTheMarkGivesNoPlate) {
    QTemporaryDir dir;
    WritePng(dir.filePath("x_N1.png"), 20);
    WritePng(dir.filePath("x_N2.png"), 20, false);
    test::TScriptedDialogs dialogs({mrOk, mrOk});
    // One unmarked PNG refuses the whole folder: x_N1.png carries the mark, yet no plate is
    // returned and a single message appears.
    EXPECT_EQ(TPlate::ImportFromDir(dir.path(), false), nullptr);
    EXPECT_EQ(dialogs.Texts(), QStringList({"Wrong File Format !"}));

    QFile damaged(dir.filePath("x_N2.png"));
    damaged.open(QIODevice::WriteOnly);
    damaged.write("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR");
    damaged.close();
    EXPECT_EQ(TPlate::ImportFromDir(dir.path(), false), nullptr) << "a cut PNG is refused, not thrown";
    EXPECT_EQ(TPlate::ImportFromDir(dir.filePath("missing"), false), nullptr);
}

TEST(PlateImport, RegressionAMarkedPngWithDamagedImageDataIsRefused) {
    QTemporaryDir dir;
    WritePng(dir.filePath("x_N1.png"), 20);
    QFile file(dir.filePath("x_N1.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Points just past the chunk type. If "IDAT" were not found, indexOf would give -1 and data
    // would be 3, which the next check stops.
    const qsizetype data = bytes.indexOf("IDAT") + 4;
    ASSERT_GT(data, 4);
    bytes.replace(data, 8, QByteArray(8, '\xff'));  // the mark stays, the pixels are lost
    // readAll leaves the position at the end; without going back, the changed bytes would be
    // appended to the intact PNG.
    file.seek(0);
    file.write(bytes);
    file.close();

    test::TScriptedDialogs dialogs({mrOk});
    EXPECT_EQ(TPlate::ImportFromDir(dir.path(), false), nullptr);
    EXPECT_EQ(dialogs.Texts(), QStringList({"Wrong File Format !"}));
    TPlate p;
    EXPECT_EQ(p.Add(dir.filePath("x_N1.png"), true), -1);
    EXPECT_EQ(p.Count(), 0);
}

TEST(PlateImport, ExportedFolderReadsBackToTwoDecimals) {
    QTemporaryDir dir;
    TPlate p;
    p.DPM = 10;
    p.CameraSerial = 5;
    p.Image = Grey(100, 30);
    const double coords[][4] = {{12.5, -3.25, 1.2, 0.87}, {-7.123, 4.567, 0.555, 0.3333}};
    for (const auto& c : coords) {
        auto s = std::make_unique<TSample>();
        // Count is read before Add, so the samples get the indices 0 and 1.
        s->xydr = {p.Count(), c[0], c[1], c[2], c[3]};
        auto image = std::make_unique<TSampleBitmap>();
        image->Assign(Grey(512, 100));
        s->SetImage(std::move(image));
        p.Add(std::move(s));
    }
    p.ExportToDir(dir.filePath("P1"), false, false, false, 0, false, false, false);
    const auto back = TPlate::ImportFromDir(dir.filePath("P1"), false);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TSampleCoords& c = back->GetSample(i)->xydr;
        EXPECT_EQ(c.ind, i);
        // The folder keeps two decimals, so the expected values are rounded the same way: -7.123
        // returns as -7.12, 4.567 as 4.57 and 0.3333 as 0.33.
        EXPECT_DOUBLE_EQ(c.X, std::round(coords[i][0] * 100) / 100);
        EXPECT_DOUBLE_EQ(c.Y, std::round(coords[i][1] * 100) / 100);
        EXPECT_DOUBLE_EQ(c.D, std::round(coords[i][2] * 100) / 100);
        EXPECT_DOUBLE_EQ(c.R, std::round(coords[i][3] * 100) / 100);
    }
    EXPECT_EQ(back->PlateName, "P1");
    EXPECT_EQ(back->Image.size(), QSize(100, 100));
}

TEST(PlateImport, ADamagedColonyListIsSkippedForTheNext) {
    QTemporaryDir dir;
    WritePng(dir.filePath("x_N1.png"), 20);
    QFile bad(dir.filePath("aSCV.txt"));
    bad.open(QIODevice::WriteOnly);
    // The x in the last row rules out the whole file, and the search goes on to the next list. The
    // values checked below therefore come from bscv.TXT, not from the good row 1 2 3 4.
    bad.write("h\r\nh\r\n0 1 2 3 4\r\n0 x 2 3 4\r\n");
    bad.close();
    QFile good(dir.filePath("bscv.TXT"));
    good.open(QIODevice::WriteOnly);
    // Bare line feeds, outer blanks and mixed tabs and spaces are all accepted. The line of two
    // fields is passed over and index 7 matches no sample, so only the row for index 0 counts.
    good.write("h\nh\n short line\n  0\t 1.5   -2.25 3 0.5  \n 7 1 1 1 1\n");
    good.close();
    const auto p = TPlate::ImportFromDir(dir.path(), false);
    ASSERT_TRUE(p);
    const TSampleCoords& c = p->GetSample(0)->xydr;
    EXPECT_EQ(c.X, 1.5);
    EXPECT_EQ(c.Y, -2.25);
    EXPECT_EQ(c.D, 3);
    EXPECT_EQ(c.R, 0.5);
}

TEST(PlateImport, WithoutPlateImageTheDefaultIsDrawn) {
    QTemporaryDir dir;
    WritePng(dir.filePath("x_N1.png"), 20);
    const auto p = TPlate::ImportFromDir(dir.path(), false);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Image.size(), QSize(512, 512));
    EXPECT_EQ(p->Image.depth(), 24);
    EXPECT_EQ(p->Image.pixel(255, 255), qRgb(0, 0, 0));
    EXPECT_EQ(p->Image.pixel(255, 1), qRgb(255, 255, 255));
    EXPECT_EQ(p->DateTime, 0.0);
}

TEST(PlateImport, PlateDbRelinksTheImagesByName) {
    QTemporaryDir dir;
    TPlate stored;
    stored.PlateName = "stored";
    // Names as stored on other systems, one with backslashes and one with slashes. Only the last
    // part is looked up in the import folder.
    for (const char* name : {"C:\\old\\x_N001.png", "/elsewhere/x_N002.png"}) {
        auto s = std::make_unique<TSample>();
        s->sName = name;
        stored.Add(std::move(s));
    }
    stored.SaveToFile(dir.filePath("PLATE.DB"), false);
    // No mark is needed when Plate.db names the file; the last import of this test ignores
    // Plate.db and refuses the same PNG.
    WritePng(dir.filePath("x_N001.png"), 60, false);

    const auto p = TPlate::ImportFromDir(dir.path(), false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PlateName, "stored");
    ASSERT_EQ(p->Count(), 2);
    EXPECT_EQ(p->GetSample(0)->sName, dir.path() + "/x_N001.png");
    ASSERT_NE(p->GetSample(0)->Image(), nullptr);
    EXPECT_EQ(p->GetSample(0)->Image()->Pixel(100, 100), 60);
    EXPECT_EQ(p->GetSample(1)->Image(), nullptr);

    test::TScriptedDialogs dialogs({mrOk});
    EXPECT_EQ(TPlate::ImportFromDir(dir.path(), true), nullptr) << "ignoring Plate.db reads the unmarked PNG";
}

TEST(PlateImport, RegressionPlateDbNamesNeverReadOutsideTheFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("inner"));
    // A marked PNG one level up: if the stored "../outer.png" were followed, the last sample would
    // get an image, so its null image proves something.
    WritePng(dir.filePath("outer.png"), 90);
    const QStringList names{"..", "a/..", ".", "../outer.png"};
    TPlate stored;
    for (const QString& name : names) {
        auto s = std::make_unique<TSample>();
        s->sName = name;
        stored.Add(std::move(s));
    }
    stored.SaveToFile(dir.filePath("inner/Plate.db"), false);
    const auto p = TPlate::ImportFromDir(dir.filePath("inner"), false);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Count(), names.size());
    for (int i = 0; i < p->Count(); ++i) {
        EXPECT_EQ(p->GetSample(i)->sName, names[i]) << "no file of that name in the folder";
        EXPECT_EQ(p->GetSample(i)->Image(), nullptr);
    }
}

TEST(PlateImport, RegressionPlateDbFolderKeepsEveryImageAndName) {
    QTemporaryDir dir;
    TPlate stored;
    stored.CameraSerial = 3;
    for (uint8_t value : {40, 80, 120}) {
        auto s = std::make_unique<TSample>();
        // The index has to be set first, because SetDefaultName derives the name from it: index 0
        // gives N001.
        s->xydr.ind = stored.Count();
        s->SetDefaultName();
        auto image = std::make_unique<TSampleBitmap>();
        image->Assign(Grey(512, value));
        s->SetImage(std::move(image));
        stored.Add(std::move(s));
    }
    // An export folder beside its Plate.db: the PNGs are named B_N001.png,
    // never N001, so they link to no sample.
    stored.ExportToDir(dir.filePath("P1"), false, false, false, 0, false, false, false);
    stored.SetPath(dir.filePath("P1"));
    // SaveDB does nothing when the plate's folder is missing, so the export, which creates P1, has
    // to run first. The check below would catch a silent skip.
    stored.SaveDB();
    ASSERT_TRUE(QFile::exists(dir.filePath("P1/Plate.db")));

    const auto p = TPlate::ImportFromDir(dir.filePath("P1"), false);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Count(), 3);
    const std::pair<const char*, int> expected[] = {{"N001", 40}, {"N002", 80}, {"N003", 120}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p->GetSample(i)->sName, expected[i].first);
        ASSERT_NE(p->GetSample(i)->Image(), nullptr);
        EXPECT_EQ(p->GetSample(i)->Image()->Pixel(200, 200), expected[i].second);
    }
}

TEST(PlateImport, AddTakesAnyFileAndChecksOnlyPngs) {
    QTemporaryDir dir;
    WritePng(dir.filePath("plain.png"), 20, false);
    TPlate p;
    EXPECT_EQ(p.Add(dir.filePath("plain.png"), true), -1);
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.Add(dir.filePath("plain.png"), false), 0);
    EXPECT_EQ(p.GetSample(0)->sName, "plain");
    EXPECT_TRUE(p.GetSample(0)->Checked);
    // A missing file is not refused, even with the check on: the sample is added at index 1 and
    // has no image.
    EXPECT_EQ(p.Add(dir.filePath("none.png"), true), 1);
    EXPECT_EQ(p.GetSample(1)->Image(), nullptr);
}

}  // namespace
}  // namespace zentrel
