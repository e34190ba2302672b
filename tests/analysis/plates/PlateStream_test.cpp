// The plate's hash and stream: the hash bytes, version 13 byte for byte and
// round trips, checked-only writing, older versions from hand-built bytes,
// refused and damaged streams, and the plate files.

#include "analysis/plates/Plate.h"
#include "analysis/plates/BmpStreams.h"
#include "core/streams/Streamtools.h"
#include "../FeatureTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "UniformBitmaps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace zentrel {
namespace {

using test::Uniform;

using test::Hex;

// Checks what TPlate hashes and streams against bytes put together by hand. Small helpers add
// samples, write a plate to memory and read bytes back; hex texts with a note on each field
// describe the current layout and two older ones, and sample records are appended to the older
// ones. Later tests cut or alter such bytes and expect EReadError, then move on to files, where
// saves that run into a size limit happen in child processes so that the limit does not affect the
// other tests.
QByteArray Md5Hex(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); }

// The index is the count before Add, and it has to be set before SetDefaultName, which uses it.
// The returned reference is to the sample the plate now owns.
TSample& AddSample(TPlate& p, double x, double y, double d, double r, bool checked) {
    auto s = std::make_unique<TSample>();
    s->xydr = {p.Count(), x, y, d, r};
    s->Checked = checked;
    s->SetDefaultName();
    return p.Add(std::move(s));
}

QByteArray Written(TPlate& p, bool checkedOnly = false) {
    TMemoryStream st;
    p.SaveToStream(st, checkedOnly);
    return st.Bytes();
}

QByteArray SampleBytes(const TSample& s) {
    TMemoryStream st;
    s.SaveToStream(st);
    return st.Bytes();
}

// Also checks that nothing is left over, so a reader that skips a field at the end fails even if
// the values look right.
void Read(TPlate& p, const QByteArray& bytes) {
    TMemoryStream st(bytes);
    p.LoadFromStream(st);
    EXPECT_EQ(st.BytesLeft(), 0);
}

TEST(PlateHash, DeviceTimeBarcodeAndSampleTexts) {
    TPlate p;
    p.DeviceID = 3;
    p.DateTime = EncodeDateTime(2024, 1, 31, 13, 45, 1, 400);
    const QByteArray head = Hex("03 00 00 00") + "20240131134501";
    EXPECT_EQ(p.Hash(), Md5Hex(head));
    EXPECT_EQ(p.Hash(), "e038ee96f53ba90ca32f9eff140a857f");

    p.Barcode = QStringLiteral("B\u00e9");  // Windows-1252 e9
    EXPECT_EQ(p.Hash(), Md5Hex(head + "B\xe9"));
    p.Barcode.clear();
    AddSample(p, 12.5, -3.25, 1.2, 0.9, true);
    EXPECT_EQ(p.Hash(), Md5Hex(head + "12.5-3.251.20.9"));
}

TEST(PlateHash, CheckedOnlyHashTakesOnlyTheCheckedSamples) {
    TPlate p;
    AddSample(p, 1, 2, 3, 0.5, true);
    TSample& second = AddSample(p, 4, 5, 6, 0.25, true);
    for (const bool checkedOnly : {false, true}) {
        SCOPED_TRACE(checkedOnly);
        p.CheckedOnlyHash = checkedOnly;
        // The previous round left this sample unchecked, so it is set again before the first hash
        // is taken.
        second.Checked = true;
        const QByteArray before = p.Hash();
        second.Checked = false;
        EXPECT_EQ(p.Hash() != before, checkedOnly);
    }
}

TEST(PlateHash, TheBaseListHasNoHashOfItsOwn) {
    TDBList<TSample> list;
    EXPECT_THROW(list.Hash(), Exception);
}

// Every field of a version 13 plate without image and samples.
const char* const Version13Hex = R"(
    0d 00 00 00                      # version 13
    02 00 00 00 50 31                # PlateName "P1"
    01 00 00 00 68                   # Host "h"
    02 00 00 00 64 62                # dbname "db"
    03 00 00 00                      # DeviceID 3
    07 00 00 00                      # CameraSerial 7
    01 00 00 00 75                   # UserName "u"
    00 00 00 00 00 00 f8 3f          # DateTime 1.5
    00 00 00 00 00 00 00 40          # PlatingDateTime 2
    5a 00 00 00                      # IncubationTime 90
    01 00 00 00 4d                   # Media "M"
    01 00 00 00 53                   # Source "S"
    01 00 00 00 43                   # CatalogNumber "C"
    01 00 00 00 4c                   # Lab "L"
    01 00 00 00 45                   # Experiment "E"
    00 00 00 00 00 00 24 40          # DPM 10
    03 00 00 00 2f 64 2f             # Path "/d/"
    00                               # no plate image
    00 00 00 00 00 00 e0 3f          # Exposure 0.5
    64 00 00 00  00 00 00 00         # Threshold 100, padding
    00 00 00 00 00 00 e0 3f          # MinDiameter 0.5
    00 00 00 00 00 00 14 40          # MaxDiameter 5
    00 00 00 00 00 00 d0 3f          # Roundness 0.25
    01 00 00 00                      # RankAveraging, padding
    02 00 00 00  03 00 00 00         # HalfFilterWidth 2, Rank 3
    00 00 00 00                      # padding
)";

// Sets the values that Version13Hex spells out, so a change here needs the same change there.
// SetPath adds the closing slash, which is why "/d" is three bytes in the stream.
void FillPlate(TPlate& p) {
    p.PlateName = "P1";
    p.Host = "h";
    p.dbname = "db";
    p.DeviceID = 3;
    p.CameraSerial = 7;
    p.UserName = "u";
    p.DateTime = 1.5;
    p.PlatingDateTime = 2.0;
    p.IncubationTime = 90;
    p.Media = "M";
    p.Source = "S";
    p.CatalogNumber = "C";
    p.Lab = "L";
    p.Experiment = "E";
    p.DPM = 10.0;
    p.SetPath("/d");
    p.Exposure = 0.5;
    p.Parameters = {100, 0.5, 5.0, 0.25, true, 2, 3};
}

TEST(PlateStream, Version13IsWrittenByteForByte) {
    TPlate p;
    FillPlate(p);
    // The four bytes added are a sample count of 0. The parameter block is 48 bytes with its
    // padding, and the padding has to be written as zeros, or equal plates could give different
    // bytes.
    EXPECT_EQ(Written(p), Hex(Version13Hex) + Hex("00 00 00 00"));
}

TEST(PlateStream, TheImageIsABmpBetweenTheFlagAndTheExposure) {
    TPlate p;
    FillPlate(p);
    p.Image = QImage(3, 2, QImage::Format_BGR888);
    p.Image.fill(qRgb(10, 20, 30));
    TMemoryStream bmp;
    WriteBmpImage(bmp, p.Image);
    const QByteArray head = Hex(Version13Hex);
    // The flag follows the three bytes of the path "/d/". With an image it turns from 00 to 01,
    // and the BMP goes straight after it with no length in front.
    const qsizetype flag = head.indexOf(Hex("2f 64 2f")) + 3;
    EXPECT_EQ(Written(p), head.left(flag) + Hex("01") + bmp.Bytes() + head.mid(flag + 1) + Hex("00 00 00 00"));
}

TEST(PlateStream, Version13RoundTripsToTheSameBytes) {
    TPlate p;
    FillPlate(p);
    p.Barcode = "ignored by the stream";
    p.Image = QImage(5, 4, QImage::Format_Indexed8);
    p.Image.fill(77);
    TSample& s = AddSample(p, 1.5, -2, 0.75, 0.5, true);
    s.SetImage(Uniform(40));
    AddSample(p, 3, 4, 1, 0.9, false);
    const QByteArray once = Written(p);

    TPlate q;
    Read(q, once);
    // Comparing whole streams also covers the fields not checked one by one below.
    EXPECT_EQ(Written(q), once);
    EXPECT_EQ(q.PlateName, "P1");
    EXPECT_EQ(q.Parameters, p.Parameters);
    EXPECT_EQ(q.Count(), 2);
    EXPECT_EQ(q.GetSample(0)->xydr, p.GetSample(0)->xydr);
    ASSERT_NE(q.GetSample(0)->Image(), nullptr);
    EXPECT_EQ(q.Image.size(), QSize(5, 4));
    EXPECT_EQ(q.Image.pixelIndex(2, 2), 77);
    EXPECT_EQ(q.Barcode, "");
    // The hash is compared with q, not p: the barcode is part of the hash but not of the stream,
    // so p's hash differs.
    EXPECT_EQ(q.Clon()->Hash(), q.Hash());
}

TEST(PlateStream, CheckedOnlyWritesAndRenumbersTheCheckedSamples) {
    TPlate p;
    for (const bool checked : {false, true, false, true, true}) AddSample(p, 1, 1, 1, 1, checked);
    const QByteArray bytes = Written(p, true);
    // Writing only the checked samples changes the plate itself: samples 1, 3 and 4 become 0, 1
    // and 2. Sample 2 keeps its index, so two samples of p now share index 2.
    EXPECT_EQ(p.GetSample(1)->xydr.ind, 0);
    EXPECT_EQ(p.GetSample(3)->xydr.ind, 1);
    EXPECT_EQ(p.GetSample(4)->xydr.ind, 2);
    EXPECT_EQ(p.GetSample(2)->xydr.ind, 2);  // unchecked samples keep theirs

    TPlate q;
    Read(q, bytes);
    ASSERT_EQ(q.Count(), p.SelCount());
    for (int i = 0; i < q.Count(); ++i) EXPECT_EQ(q.GetSample(i)->xydr.ind, i);
}

// A sample record to follow a hand-built header of an old version; its D of 400 has to read back
// as 4.0 there.
QByteArray BigSample() {
    TSample s;
    s.xydr = {0, 1, 2, 400, 0.5};
    s.sName = "N001";
    return SampleBytes(s);
}

// Version 7: no DPM of its own, two dropped doubles after the image and the
// old parameter block with the filter width.
const char* const Version7Hex = R"(
    07 00 00 00                      # version 7
    02 00 00 00 50 37                # PlateName "P7"
    02 00 00 00                      # DeviceID 2
    00 00 00 00                      # UserName ""
    00 00 00 00 00 00 f8 3f          # DateTime 1.5
    00 00 00 00                      # Path ""
    00                               # no plate image
    00 00 00 00 00 00 f0 3f  00 00 00 00 00 00 f0 3f   # two dropped doubles
    64 00 00 00                      # Threshold 100
    00 00 00 00 00 00 e0 3f          # MinDiameter 0.5
    00 00 00 00 00 00 14 40          # MaxDiameter 5
    00 00 00 00 00 00 d0 3f          # Roundness 0.25
    02 00 00 00                      # HalfFilterWidth 2
    01 00 00 00                      # one sample
)";

// Version 8: the plating data and DPM, no dropped doubles.
const char* const Version8Hex = R"(
    08 00 00 00                      # version 8
    00 00 00 00                      # PlateName ""
    02 00 00 00                      # DeviceID 2
    01 00 00 00 75                   # UserName "u"
    00 00 00 00 00 00 f8 3f          # DateTime 1.5
    00 00 00 00 00 00 00 40          # PlatingDateTime 2
    5a 00 00 00                      # IncubationTime 90
    01 00 00 00 4d                   # Media "M"
    00 00 00 00                      # Source ""
    00 00 00 00 00 00 24 40          # DPM 10
    15 00 00 00 43 3a 5c 64 61 74 61 5c 72 75 6e 35 5c 70 6c 61 74 65 31 32 5c  # C:\data\run5\plate12\
    00                               # no plate image
    64 00 00 00                      # Threshold 100
    00 00 00 00 00 00 e0 3f          # MinDiameter 0.5
    00 00 00 00 00 00 14 40          # MaxDiameter 5
    00 00 00 00 00 00 d0 3f          # Roundness 0.25
    02 00 00 00                      # HalfFilterWidth 2
    01 00 00 00                      # one sample
)";

TEST(PlateStream, Version7KeepsWhatItLacksAndScalesOldDiameters) {
    TPlate p;
    // Version 7 has no DPM, Media or Rank, so the values set here have to survive the reading.
    p.DPM = 10.0;
    p.Media = "kept";
    p.Parameters.Rank = 9;
    Read(p, Hex(Version7Hex) + BigSample());
    EXPECT_EQ(p.PlateName, "P7");
    EXPECT_EQ(p.DeviceID, 2);
    EXPECT_EQ(p.DateTime, 1.5);
    EXPECT_EQ(p.Media, "kept");
    EXPECT_EQ(p.Parameters, (TPlateParametersRecord{100, 0.5, 5.0, 0.25, false, 2, 9}));
    ASSERT_EQ(p.Count(), 1);
    EXPECT_DOUBLE_EQ(p.GetSample(0)->xydr.D, 4.0);
}

TEST(PlateStream, Version8TakesThePlateNameFromThePath) {
    TPlate p;
    Read(p, Hex(Version8Hex) + BigSample());
    // The stored name is empty, so the last folder of the path takes its place; the path's
    // backslashes are turned into slashes.
    EXPECT_EQ(p.PlateName, "plate12");
    EXPECT_EQ(p.Path(), "C:/data/run5/plate12/");
    EXPECT_EQ(p.DPM, 10.0);
    EXPECT_EQ(p.IncubationTime, 90u);
    EXPECT_EQ(p.Media, "M");
    EXPECT_DOUBLE_EQ(p.GetSample(0)->xydr.D, 4.0);
}

TEST(PlateStream, OldParameterBlocksByVersion) {
    struct Case {
        int version;
        const char* block;
        TPlateParametersRecord expected;
    };
    // Each field starts with a value of its own, so one that is overwritten by mistake shows.
    // Version 3 changes only HalfFilterWidth, from 9 to 0; version 4 also reads Threshold, and
    // version 5 adds the two diameters and the roundness.
    const TPlateParametersRecord start{7, 1.0, 2.0, 3.0, true, 9, 4};
    const Case cases[] = {
        {3, "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00", {7, 1.0, 2.0, 3.0, true, 0, 4}},
        {4, "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  64 00 00 00", {100, 1.0, 2.0, 3.0, true, 0, 4}},
        {5,
         "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  64 00 00 00"
         "00 00 00 00 00 00 e0 3f  00 00 00 00 00 00 14 40  00 00 00 00 00 00 d0 3f",
         {100, 0.5, 5.0, 0.25, true, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TPlate p;
        p.Parameters = start;
        const QByteArray head = QByteArray(1, char(c.version)) + Hex("00 00 00  00 00 00 00  00");
        // The last four zero bytes are the sample count. Since Read allows no leftover, the block
        // lengths of 16, 20 and 44 bytes are checked as well.
        Read(p, head + Hex(c.block) + Hex("00 00 00 00"));
        EXPECT_EQ(p.Parameters, c.expected);
        EXPECT_EQ(p.PlateName, "");
    }
}

TEST(PlateStream, RegressionVersions1And2AndUnknownVersionsAreRefused) {
    for (const int version : {1, 2, 0, 14, -1}) {
        SCOPED_TRACE(version);
        TPlate p;
        TMemoryStream st(QByteArray(reinterpret_cast<const char*>(&version), 4) + QByteArray(64, '\0'));
        EXPECT_THROW(p.LoadFromStream(st), EReadError);
    }
    TPlate p;
    // The stream ends right after the version, so a message naming version 2 shows that the
    // version is judged before anything more is read.
    TMemoryStream st(Hex("02 00 00 00"));
    try {
        p.LoadFromStream(st);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains("version 2")) << e.what();
    }
}

TEST(PlateStream, RegressionCutAndDamagedStreamsRaiseTheReadError) {
    TPlate p;
    FillPlate(p);
    p.Image = QImage(3, 3, QImage::Format_Indexed8);
    p.Image.fill(5);
    AddSample(p, 1, 2, 0.5, 0.5, true).SetImage(Uniform(9));
    const QByteArray bytes = Written(p);
    // Tries each possible cut, from an empty stream to one byte short. The image and the sample
    // are there so that cuts also fall inside the bitmap and the sample record.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        TPlate q;
        TMemoryStream st(bytes.left(n));
        EXPECT_THROW(q.LoadFromStream(st), EReadError) << n;
    }
    TPlate empty;
    QByteArray huge = Written(empty);
    // With no samples, the last four bytes are the sample count; it becomes 2147483647 with
    // nothing behind it, which has to end in the same read error.
    huge.replace(huge.size() - 4, 4, Hex("ff ff ff 7f"));
    TMemoryStream st(huge);
    EXPECT_THROW(empty.LoadFromStream(st), EReadError);
}

TEST(PlateFiles, SaveAndLoadAndThePlateFolderFile) {
    QTemporaryDir dir;
    TPlate p;
    FillPlate(p);
    AddSample(p, 1, 2, 0.5, 0.5, true);
    AddSample(p, 3, 4, 0.5, 0.5, false);
    const QString file = dir.filePath("plate.plt");
    p.SaveToFile(file, true);
    TPlate q;
    q.LoadFromFile(file);
    EXPECT_EQ(q.Count(), 1);
    EXPECT_THROW(q.LoadFromFile(dir.filePath("missing")), EFOpenError);

    p.SaveDB();  // the folder "/d/" does not exist: nothing happens
    p.SetPath(dir.path());
    p.SaveDB();
    TPlate r;
    r.LoadFromFile(dir.filePath("Plate.db"));
    EXPECT_EQ(r.Count(), 2);
}

// Run in a child process that may write files of at most 4 KiB, so that
// saving a large plate fails part-way. True when the save raised and the
// plate file that was there still reads back whole.
bool SaveFailsAndKeepsTheOldFile(const QString& file) {
    // Set before the save, as the 200 by 200 image alone needs 120000 bytes and so passes 4096
    // part-way. Reading the old file back is not affected by the limit.
    test::LimitFileSize(4096);
    TPlate big;
    big.PlateName = "new";
    big.Image = QImage(200, 200, QImage::Format_BGR888);
    big.Image.fill(Qt::gray);
    bool raised = false;
    try {
        big.SaveToFile(file, false);
    } catch (const EStreamError&) {
        raised = true;
    }
    TPlate back;
    back.LoadFromFile(file);
    return raised && back.PlateName == "old";
}

TEST(PlateFilesDeathTest, RegressionASaveThatFailsPartWayKeepsTheOldFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    const QString file = dir.filePath("plate.plt");
    TPlate small;
    small.PlateName = "old";
    small.SaveToFile(file, false);
    // In the "threadsafe" style the child runs this test again from its start, so it makes its own
    // folder and its own old plate before the save. The exit code is the only result that gets
    // back; the empty pattern accepts any error output.
    EXPECT_EXIT(std::_Exit(SaveFailsAndKeepsTheOldFile(file) ? 0 : 1), testing::ExitedWithCode(0), "");
    TPlate back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.PlateName, "old");
}

TEST(PlateFilesDeathTest, RegressionAFailedSaveNamesTheSystemsReason) {
    // Forked where it stands, so that the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const QString file = dir.filePath("plate.plt");
    const auto saveOverTheLimit = [&file] {
        test::LimitFileSize(4096);
        TPlate big;
        big.Image = QImage(200, 200, QImage::Format_BGR888);
        big.Image.fill(Qt::gray);
        try {
            big.SaveToFile(file, false);
        } catch (const EStreamError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
            // _Exit ends the child without running destructors, so its copy of dir does not remove
            // the folder that the parent still looks into.
            std::_Exit(0);
        }
        std::_Exit(1);
    };
    EXPECT_EXIT(saveOverTheLimit(), testing::ExitedWithCode(0),
                "Cannot write \".*plate\\.plt\": " + std::string(std::strerror(EFBIG)));
    EXPECT_FALSE(QFile::exists(file));
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no temporary file is left";
}

}  // namespace
}  // namespace zentrel
