// The plate export folder: file names, the questions before deleting, the
// text files line by line, the "bDCM" mark read back with libpng, and the
// changes the export makes to the plate.

#include "analysis/FeatureIds.h"
#include "analysis/FeatureRegistry.h"
#include "analysis/plates/ExportTexts.h"
#include "analysis/plates/Plate.h"
#include "core/services/Syslogger.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "UniformBitmaps.h"
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace zentrel {
namespace {

using test::Uniform;

// The tEXt chunks of a PNG file as libpng reads them.
std::map<std::string, std::string> PngTexts(const QString& fileName) {
    std::map<std::string, std::string> texts;
    FILE* file = std::fopen(fileName.toLocal8Bit().constData(), "rb");
    // A file that cannot be opened gives an empty map, so the caller's comparison fails instead of
    // the helper.
    if (!file) return texts;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a non-zero value. The reading is then
    // skipped and the clean-up below still runs.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        // Reads through to the end of the file, so text chunks stored after the pixels are found
        // as well.
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_textp text = nullptr;
        int count = 0;
        png_get_text(png, info, &text, &count);
        // The keys and texts belong to the info structure, so they are copied into strings before
        // it is destroyed. If a key occurs twice, the later text wins.
        for (int i = 0; i < count; ++i) texts[text[i].key] = text[i].text;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return texts;
}

// Returns the lines without their ends, after checking that the file closes with CR LF and that no
// LF stands alone. An unreadable file gives an empty list, which the callers' size checks catch.
QByteArrayList FileLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n")) << fileName.toStdString();
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << fileName.toStdString();
    // Without this the split would add an empty line after the last one.
    bytes.chop(2);
    return bytes.replace("\r\n", "\n").split('\n');
}

QByteArray Blanks(int n) { return QByteArray(n, ' '); }

// Adds a sample 1.5 mm wide with circularity 0.9 and a plain grey image of 200. The plate takes
// ownership, and the returned reference points to the sample it holds.
TSample& AddExportSample(TPlate& p, double x, double y, bool checked = true) {
    auto s = std::make_unique<TSample>();
    // The count is read before the sample is added, so indices start at 0, while the exported file
    // names start at N001.
    s->xydr = {p.Count(), x, y, 1.5, 0.9};
    s->Checked = checked;
    s->SetImage(Uniform(200));
    s->SetDefaultName();
    return p.Add(std::move(s));
}

// An indexed image needs its colour table: the fill value 90 is an index, and the table turns it
// into grey 90.
QImage GreyImage(int w, int h) {
    QImage image(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) table << qRgb(i, i, i);
    image.setColorTable(table);
    image.fill(90);
    return image;
}

// Three samples, the first with two acquisition records, a 1000 x 800
// plate image at 10 pixels per millimetre.
std::unique_ptr<TPlate> ThreeSamples() {
    auto p = std::make_unique<TPlate>();
    // This serial is beyond the signed 32-bit range, so a signed conversion anywhere on the way to
    // the files would show up as a negative number.
    p->CameraSerial = 4000000123u;
    p->DPM = 10;
    p->Image = GreyImage(1000, 800);
    // The positions are (0, 0), (2.5, -1.25) and (5, -2.5). The minus sign acts on the integer, so
    // the first Y is 0 and not negative zero.
    for (int i = 0; i < 3; ++i) AddExportSample(*p, i * 2.5, -i * 1.25);
    TImageInfo info;
    info.CenteringRadius = 1.5;
    info.CenteringThresholdLow = 10;
    info.CenteringThresholdHigh = 20;
    info.Entropy = 0.25;
    p->GetSample(0)->History = {info, info};
    return p;
}

// Lists plain files only, sorted by name; subfolders and hidden files do not appear.
QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// The folder does not exist yet, so no question may come up. Only the first sample has a history,
// hence a single P1_N001.csv.
TEST(PlateExport, ThreePlatesSamplesGiveTheNamedFilesEachPngMarked) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("P1");
    test::TScriptedDialogs noQuestion;
    ThreeSamples()->ExportToDir(folder, false, false, false, 0, false, false, false);
    EXPECT_TRUE(noQuestion.Texts().isEmpty());
    EXPECT_EQ(FilesIn(folder), QStringList({"AIM.png", "ColonyXY.csv", "METADATA.txt", "P1_N001.csv", "P1_N001.png",
                                            "P1_N002.png", "P1_N003.png", "SCV.txt"}));
    for (const QString& name : FilesIn(folder).filter(".png"))
        EXPECT_EQ(PngTexts(folder + "/" + name)["bDCM"], "4000000123") << name.toStdString();
    QImage aim(folder + "/AIM.png");
    EXPECT_EQ(aim.size(), QSize(1000, 800));
}

// Progress counts all samples, not just the exported ones: the unchecked second sample still gives
// its step, and thirds round to 33, 67 and 100.
TEST(PlateExport, ProgressForEverySampleOfThePlate) {
    QTemporaryDir dir;
    StartSyslogger(dir.path());
    std::vector<int> percents;
    Syslog().SetOnProgress([&](int percent) { percents.push_back(percent); });
    auto p = ThreeSamples();
    p->GetSample(1)->Checked = false;
    p->ExportToDir(dir.filePath("P1"), false, true, false, 0, false, false, false);
    // The callback writes to a local vector, so the logger is stopped while that vector still
    // exists.
    StopSyslogger();
    EXPECT_EQ(percents, std::vector<int>({33, 67, 100}));
}

TEST(PlateExport, TextFilesLineByLine) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("P1");
    auto p = ThreeSamples();
    p->Lab = "Lab Ä";
    p->CatalogNumber = "C7";
    p->Experiment = "E";
    p->DeviceID = -3;
    // The text files are checked byte by byte, so the values are chosen to show their formatting:
    // a letter outside ASCII, a negative number, 90 minutes that must become hours and minutes,
    // and an exposure that binary holds exactly.
    p->UserName = "U";
    p->DateTime = EncodeDateTime(2024, 3, 5, 14, 7, 9);
    p->IncubationTime = 90;
    p->Media = "M";
    p->Source = "S";
    p->Exposure = 0.125;
    p->ExportToDir(folder, false, false, false, 0, false, false, false);

    const QByteArrayList scv = FileLines(folder + "/SCV.txt");
    // Two heading lines and three samples. The heading gives the image size in millimetres, 1000 /
    // 10 by 800 / 10.
    ASSERT_EQ(scv.size(), 5);
    EXPECT_EQ(scv[0], "%Scanner Domain Size (Width x Height):100 X 80");
    EXPECT_EQ(scv[1], "%Index  Center-X(mm) Center-Y(mm) Diameter(mm) Circularity");
    // Columns are right-aligned in widths of 6, 14, 13, 13 and 12, so a shorter number gets more
    // blanks before it.
    EXPECT_EQ(scv[3], Blanks(5) + "1" + Blanks(10) + "2.50" + Blanks(8) + "-1.25" + Blanks(9) + "1.50" + Blanks(8) + "0.90");
    const QByteArrayList xy = FileLines(folder + "/ColonyXY.csv");
    ASSERT_EQ(xy.size(), 4);
    EXPECT_EQ(xy[0], "Index, Center-X(mm), Center-Y(mm), Diameter(mm), Circularity");
    EXPECT_EQ(xy[3], Blanks(5) + "2," + Blanks(10) + "5.00," + Blanks(8) + "-2.50," + Blanks(9) + "1.50," + Blanks(8) + "0.90");

    const QByteArrayList history = FileLines(folder + "/P1_N001.csv");
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history[0], "Centering Radius,Centering Treshold,X,Y,CenterX,CenterY,BlackX,BlackY,Asymmetry,Sigma,"
                          "mu2,m3,Intensity,Intensity2");
    // Radius, the two thresholds and the entropy are the values set in the record; the others stay
    // 0. Fifteen commas separate the sixteen values.
    EXPECT_EQ(history[1], "1.5,10,20,0,0,0,0,0,0,0,0,0,0,0,0,0.25");
    EXPECT_EQ(history[1].count(','), 15);

    // The file uses one byte per letter: Ä is the single byte C4, where UTF-8 would have two.
    EXPECT_EQ(FileLines(folder + "/METADATA.txt"),
              QByteArrayList({"[Plate]", "Lab=Lab \xC4", "CatalogNumber=C7", "Experiment=E", "DeviceID=-3",
                              "CameraSerial=4000000123", "UserName=U", "DateTime=2024-03-05 14:07:09",
                              "IncubationTime=1 h 30 m", "Media=M", "Source=S", "Exposure=0.125"}));
}

TEST(PlateExport, GoldenColonyLines) {
    const TSampleCoords c{4, 12.5, -3.25, 1.2, 0.87};
    EXPECT_EQ(ScvLine(c), Blanks(5) + "4" + Blanks(9) + "12.50" + Blanks(8) + "-3.25" + Blanks(9) + "1.20" + Blanks(8) + "0.87");
    // The column widths add up to 6 + 14 + 13 + 13 + 12 = 58.
    EXPECT_EQ(ScvLine(c).size(), 58);
    // A value wider than its column stays apart from the one before it.
    const TSampleCoords wide{4, 12.5, -3.25, 1e13, 0.87};
    // Two lines stand before the record because the reader expects the two headings of the
    // exported file. Y and diameter must come back as separate numbers.
    const TScvRecords back = ReadScvRecords("header\r\ncolumns\r\n" + ScvLine(wide));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Y, -3.25);
    EXPECT_EQ(back[0].D, 1e13);
    EXPECT_EQ(ColonyXYLine(c),
              Blanks(5) + "4," + Blanks(9) + "12.50," + Blanks(8) + "-3.25," + Blanks(9) + "1.20," + Blanks(8) + "0.87");
    EXPECT_EQ(ScvDomainLine(1000, 800, 10), "%Scanner Domain Size (Width x Height):100 X 80");
}

// Values below ten million keep two decimals, and from 1e7 on the exponent form takes over with at
// most six decimals and no trailing zeros: -12345678.9 becomes -1.234568E7. A negative value that
// rounds to zero loses its sign, and 2.675 gives 2.67 because its binary value lies just below.
TEST(PlateExport, FixedFormTwoDecimals) {
    const std::pair<double, const char*> cases[] = {
        {0, "0.00"},          {-0.001, "0.00"},          {1.005, "1.00"},  // 1.005 is 1.00499... in binary
        {2.675, "2.67"},      {-3.25, "-3.25"},           {9999999.99, "9999999.99"},
        {1e7, "1E7"},         {-12345678.9, "-1.234568E7"}, {123456789012.0, "1.234568E11"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FixedTwoDecimals(value), text) << value;
    EXPECT_EQ(FixedTwoDecimals(std::nan("")), "NAN");
}

TEST(PlateExport, CheckedOnlyRenumbersTheCheckedSamples) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("P1");
    auto p = ThreeSamples();
    p->GetSample(1)->Checked = false;
    p->ExportToDir(folder, false, true, false, 0, false, false, false);
    // The export changes the plate itself: with the middle sample left out, the third moves from
    // index 2 to 1 and its image becomes P1_N002.png.
    EXPECT_EQ(p->GetSample(2)->xydr.ind, 1);
    EXPECT_TRUE(QFile::exists(folder + "/P1_N001.png"));
    EXPECT_TRUE(QFile::exists(folder + "/P1_N002.png"));
    EXPECT_FALSE(QFile::exists(folder + "/P1_N003.png"));
    // Two heading lines and the two checked samples.
    EXPECT_EQ(FileLines(folder + "/SCV.txt").size(), 4);
}

// Many plates can share this folder, so each name carries the database name, the record number
// padded to six digits and the plate name. Only the first sample has an HDR image, which adds one
// more file.
TEST(PlateExport, OneFolderModeWritesOnlyColonyImagesNamedAfterThePlate) {
    QTemporaryDir dir;
    auto p = ThreeSamples();
    p->dbname = "labdb";
    p->DBId = 42;
    p->PlateName = "P1";
    p->GetSample(0)->HDRLog = Uniform(100);
    p->ExportToDir(dir.path(), false, false, false, 0, false, true, true);
    EXPECT_EQ(FilesIn(dir.path()), QStringList({"labdb_000042_P1_N001.png", "labdb_000042_P1_N001_HDR.png",
                                                "labdb_000042_P1_N002.png", "labdb_000042_P1_N003.png"}));
    // The images were plain 200 and 100, so a 0 in a corner can only come from the cut, while the
    // middle keeps its value.
    EXPECT_EQ(p->GetSample(0)->Image()->Pixel(0, 0), 0) << "corners cut in the sample's own image";
    EXPECT_EQ(p->GetSample(0)->HDRLog->Pixel(511, 511), 0);
    EXPECT_EQ(p->GetSample(0)->Image()->Pixel(255, 255), 200);
}

// Each slash in the plate name is replaced by 47, its character code, so "../../x/y" turns into
// "..47..47x47y" and no longer works as a path. The empty database name adds nothing, and the
// unset record number gives 000000.
TEST(PlateExport, RegressionOneFolderNameFromTheDatabaseStaysInTheFolder) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("shared");
    auto p = ThreeSamples();
    p->PlateName = "../../x/y";
    p->ExportToDir(folder, false, false, false, 0, false, true, false);
    EXPECT_EQ(FilesIn(folder).size(), 3);
    EXPECT_TRUE(QFile::exists(folder + "/000000_..47..47x47y_N001.png"));
    // The parent folder must hold no files, as a name still used as a path would have led out of
    // the shared folder.
    EXPECT_EQ(FilesIn(dir.path()).size(), 0);
}

TEST(PlateExport, HalvedFloatFilesAndHdrTexts) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("P2");
    auto p = ThreeSamples();
    p->GetSample(0)->Image()->hdr = {0.5, 0.001, 3};
    // Only this sample gets exposure data, so its PNG has the hEXP and hDEC texts, and the second
    // sample's PNG must lack hDEC.
    p->ExportToDir(folder, false, false, true, 1, true, false, false);
    EXPECT_EQ(QImage(folder + "/P2_N001.png").size(), QSize(256, 256));
    // A header of 24 bytes and one four-byte number for each pixel of the halved image: 24 + 4 *
    // 65536 = 262168.
    EXPECT_EQ(QFileInfo(folder + "/P2_N002.dat").size(), 24 + 4 * 256 * 256);
    const auto texts = PngTexts(folder + "/P2_N001.png");
    EXPECT_EQ(texts.at("hEXP"), "0.5");
    EXPECT_EQ(texts.at("hDEC"), "3");
    EXPECT_EQ(texts.at("bDCM"), "4000000123");
    EXPECT_EQ(PngTexts(folder + "/P2_N002.png").count("hDEC"), 0u);
}

TEST(PlateExport, FilteredImagesPassTheCheckedFiltersOfTheRegistry) {
    // The filters must be registered before one can be looked up and switched on.
    RegisterFeatureExtractors();
    TFeatureExtractor* equalisation = RegisteredFilters()->Extractor(FeatureIdFromText("HISTOEQU"));
    ASSERT_NE(equalisation, nullptr);
    equalisation->Checked = true;
    QTemporaryDir dir;
    auto p = ThreeSamples();
    TByteMatrix halves(512, TByteVector(512, 100));
    // Half the pixels are 100 and half 200. Equalisation maps each grey to the share of pixels up
    // to it: 0.5 * 255 rounds to 128, and 1.0 * 255 is 255.
    for (int row = 256; row < 512; ++row) halves[size_t(row)].assign(512, 200);
    p->GetSample(0)->Image()->Assign(halves);
    p->ExportToDir(dir.filePath("F"), true, false, false, 0, false, false, false);
    // The registry outlives this test, so the filter is switched off again to keep it out of other
    // exports.
    equalisation->Checked = false;
    const QImage filtered(dir.filePath("F/F_N001.png"));
    EXPECT_EQ(qGray(filtered.pixel(0, 0)), 128);
    EXPECT_EQ(qGray(filtered.pixel(0, 511)), 255);
    EXPECT_EQ(p->GetSample(0)->Image()->Pixel(0, 0), 100) << "the sample keeps its image";
}

// A scale of 0 would leave the size in millimetres undefined. The export replaces it by 10, and
// the new value stays in the plate.
TEST(PlateExport, UnknownScaleBecomesTenPixelsPerMillimetre) {
    QTemporaryDir dir;
    auto p = ThreeSamples();
    p->DPM = 0;
    p->ExportToDir(dir.filePath("P"), false, false, false, 0, false, false, false);
    EXPECT_EQ(p->DPM, 10);
    EXPECT_EQ(FileLines(dir.filePath("P/SCV.txt"))[0], "%Scanner Domain Size (Width x Height):100 X 80");
}

TEST(PlateExport, DecliningEitherQuestionWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("P1");
    // The temporary object closes at once and leaves an empty file where the export folder should
    // go.
    QFile(path).open(QIODevice::WriteOnly);
    {
        // Each block has its own scripted dialogs, so its answers and recorded questions do not
        // mix with those of the next step.
        test::TScriptedDialogs cancel({mrCancel});
        ThreeSamples()->ExportToDir(path, false, false, false, 0, false, false, false);
        EXPECT_EQ(cancel.Texts(), QStringList({"File exists: " + path + " Would you like to delete the file?"}));
    }
    EXPECT_TRUE(QFileInfo(path).isFile());

    // The file must go first, since a folder cannot be made under a name that is taken.
    QFile::remove(path);
    QDir().mkpath(path + "/sub");
    // The upper-case ending checks that old files are matched regardless of case; the .dat file
    // and the subfolder must outlast a yes.
    for (const char* name : {"/old.png", "/old.TXT", "/keep.dat"}) QFile(path + name).open(QIODevice::WriteOnly);
    {
        test::TScriptedDialogs cancel({mrCancel});
        ThreeSamples()->ExportToDir(path, false, false, false, 0, false, false, false);
        EXPECT_EQ(cancel.Texts(), QStringList({"Directory exists: " + path +
                                             " Would you like to delete the directory with all scatter files?"}));
    }
    EXPECT_EQ(FilesIn(path), QStringList({"keep.dat", "old.TXT", "old.png"}));

    test::TScriptedDialogs yes({mrYes});
    ThreeSamples()->ExportToDir(path, false, false, false, 0, false, false, false);
    EXPECT_FALSE(QFile::exists(path + "/old.png"));
    EXPECT_FALSE(QFile::exists(path + "/old.TXT"));
    EXPECT_TRUE(QFile::exists(path + "/keep.dat"));
    EXPECT_TRUE(QDir(path + "/sub").exists());
    EXPECT_TRUE(QFile::exists(path + "/P1_N003.png"));
}

TEST(PlateExport, AFileErrorLeavesAndRestoresTheCursor) {
    QTemporaryDir dir;
    // A plain file stands where a parent folder is needed, so creating the export folder has to
    // fail.
    QFile(dir.filePath("blocker")).open(QIODevice::WriteOnly);
    EXPECT_THROW(ThreeSamples()->ExportToDir(dir.filePath("blocker/P1"), false, false, false, 0, false, false, false),
                 Exception);
    // A null override cursor means that every cursor set during the export was taken back, even
    // though an exception ended it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A sample whose PNG is some 260 KB: grey values that do not compress.
std::unique_ptr<TSampleBitmap> Noise() {
    TByteMatrix m(512, TByteVector(512));
    // A fixed start value gives the same picture in each run. The unsigned arithmetic wraps by
    // definition, and the top eight bits are used because the low bits of such a generator repeat
    // quickly.
    uint32_t seed = 7;
    for (TByteVector& row : m)
        for (uint8_t& v : row) v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    auto image = std::make_unique<TSampleBitmap>();
    image->Assign(m);
    return image;
}

// Run in a child that may write files of at most 100 KB: the export must
// raise with the file and the system's reason.
void ExportOverTheLimit(TPlate& p, const QString& folder, bool binary) {
    test::LimitFileSize(100000);
    try {
        p.ExportToDir(folder, false, false, false, 0, binary, false, false);
    } catch (const Exception& e) {
        // The parent compares this output with its pattern, so the message has to go to the error
        // stream.
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        // Leaves without running destructors or exit handlers, so the child's copy of the
        // temporary folder object cannot delete what the parent still has to inspect.
        std::_Exit(0);
    }
    // Reached only if the export succeeded, which the parent counts as a failure because it
    // expects code 0.
    std::_Exit(1);
}

TEST(PlateExportDeathTest, RegressionAnExportThatFailsHalfWayLeavesNoCutFile) {
    // Forked where it stands, so that the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct TCase {
        bool binary;
        const char* failing;  // the file the message names
        QStringList kept;     // whole files left in the folder
    };
    // In the first case the plain first image compresses to well under the limit and the noise in
    // the second exceeds it. In the second case the first float file already needs 24 + 4 * 512 *
    // 512 = 1048600 bytes, so nothing may remain, not even that sample's PNG.
    const TCase cases[] = {{false, "P1_N002\\.png", {"P1_N001.png"}}, {true, "P1_N001\\.dat", {}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.failing);
        QTemporaryDir dir;
        const QString folder = dir.filePath("P1");
        TPlate p;
        p.CameraSerial = 5;
        for (int i = 0; i < 3; ++i) AddExportSample(p, i, i);
        p.GetSample(1)->SetImage(Noise());
        EXPECT_EXIT(ExportOverTheLimit(p, folder, c.binary), testing::ExitedWithCode(0),
                    std::string("Cannot write \".*/P1/") + c.failing + "\": " + std::strerror(EFBIG));
        // Hidden files are listed too, so a temporary file with a leading dot would also be
        // noticed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.kept);
        if (c.kept.isEmpty()) continue;
        // The failure came before the text files were written, so the import has to manage with
        // the one PNG.
        const auto back = TPlate::ImportFromDir(folder, false);
        ASSERT_TRUE(back) << "the folder stays importable";
        EXPECT_EQ(back->Count(), c.kept.size());
        EXPECT_EQ(back->GetSample(0)->Image()->Pixel(10, 10), 200);
    }
}

}  // namespace
}  // namespace zentrel
