// The plate camera's ".bgr" and ".tab" files, byte for byte against files
// written by hand, on a 3 x 2 sensor (and a larger one where a file must
// outgrow a size limit).
#include "cameras/application/PlateCameraFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstring>

#include "../../analysis/plates/FileSizeLimit.h"
#include "PlateCameraSupport.h"
#include "TestSupport.h"

namespace zentrel {
namespace {

using test::TSensor;
using PlateCameraFilesTest = test::TPlateCameraTest;

QByteArray Hex(const char* Text) { return QByteArray::fromHex(Text); }

// A small little-endian encoder of the tests' own.
QByteArray Le32(int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }
QByteArray LeDouble(double v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); }
struct TPair {
    int32_t Index;
    double X, Y;
};
QByteArray Points(const std::vector<TPair>& P) {
    QByteArray b = Le32(int32_t(P.size()));
    for (const TPair& p : P) b += Le32(p.Index) + Le32(0) + LeDouble(p.X) + LeDouble(p.Y);
    return b;
}
// The row count comes first and each row then carries its own length, so rows of unequal length
// can be written, which the unfit maps below depend on. The 3 x 2 identity takes 4 + 2 * (4 + 12)
// = 36 bytes.
QByteArray Matrix(const std::vector<std::vector<int32_t>>& M) {
    QByteArray b = Le32(int32_t(M.size()));
    for (const auto& row : M) {
        b += Le32(int32_t(row.size()));
        for (int32_t v : row) b += Le32(v);
    }
    return b;
}

// Gains 1, 2, 0.5, 10, 1, 1 as version 3, grey.
const char* const Version3 =
    "03000000" "00" "03000000" "02000000"
    "0000803f" "00000040" "0000003f" "00002041" "0000803f" "0000803f";
// These values are exact in both float and double, so gains read from the older files' doubles can
// be compared with EXPECT_EQ without a tolerance.
const TSingleVector Gains{1, 2, 0.5, 10, 1, 1};

TEST_F(PlateCameraFilesTest, TheFlatFieldIsWrittenAsVersion3) {
    TPlateCamera& plate = Open({.Width = 3, .Height = 2, .Bits = 8});
    EXPECT_FALSE(plate.Hasbackground());
    plate.SaveBackground();
    EXPECT_FALSE(QFile::exists(Device.BackgroundFileName())) << "nothing to save";
    plate.Background = Gains;
    plate.SaveBackground();
    EXPECT_EQ(test::ReadFile(Device.BackgroundFileName()), Hex(Version3));
    Driver->ColorCCD = true;
    plate.SaveBackground();
    EXPECT_EQ(test::ReadFile(Device.BackgroundFileName()).mid(4, 1), Hex("01"));
}

TEST_F(PlateCameraFilesTest, OlderFlatFieldsAreReadAndSavedBackAsVersion3) {
    // Version 1 has three floats between the colour byte and the size and keeps its gains as
    // doubles; version 2 drops those floats; version 3 also stores the gains as floats. The first
    // file says colour but is saved back with 00, since the flag comes from the driver, not from
    // the file.
    const char* const version1Colour =
        "01000000" "01" "0000803f0000803f0000803f" "03000000" "02000000"
        "000000000000f03f" "0000000000000040" "000000000000e03f"
        "0000000000002440" "000000000000f03f" "000000000000f03f";
    const char* const version2 =
        "02000000" "00" "03000000" "02000000"
        "000000000000f03f" "0000000000000040" "000000000000e03f"
        "0000000000002440" "000000000000f03f" "000000000000f03f";
    for (const char* file : {version1Colour, version2, Version3}) {
        TPlateCamera& plate = Open({.Width = 3, .Height = 2, .Bits = 8});
        test::WriteFile(Device.BackgroundFileName(), Hex(file));
        plate.LoadBackground();
        ASSERT_TRUE(plate.Hasbackground()) << file;
        EXPECT_EQ(plate.Background, Gains) << file;
        plate.SaveBackground();
        EXPECT_EQ(test::ReadFile(Device.BackgroundFileName()), Hex(Version3)) << file;
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
}

// A whole file of the wrong size is passed over in silence, while a cut one leaves a pending
// error. Either way the gains held before the load must go.
TEST_F(PlateCameraFilesTest, AFlatFieldOfAnotherSizeOrDamagedLeavesTheCameraWithout) {
    struct Case {
        const char* Name;
        QByteArray File;
        bool Logged;
    };
    // The first file is 2 x 3, so its six gains fit in number and the sides alone differ. The cut
    // gains end at byte 30: 13 bytes of header, four whole gains and one byte of the fifth. The
    // last file breaks off two bytes into the width.
    const Case cases[] = {
        {"another size", Hex("03000000" "00" "02000000" "03000000") + QByteArray(24, '\0'), false},
        {"cut gains", Hex(Version3).left(30), true},
        {"cut doubles", Hex("02000000" "00" "03000000" "02000000" "000000000000f03f"), true},
        {"no colour byte", Hex("03000000"), true},
        {"cut header", Hex("03000000" "00" "0300"), true},
    };
    for (const Case& c : cases) {
        TPlateCamera& plate = Open({.Width = 3, .Height = 2, .Bits = 8});
        // Filled beforehand, so that an empty flat field afterwards shows that the load cleared
        // it; the errors are emptied so that the count of one belongs to this case.
        plate.Background = Gains;
        while (PendingErrors()->Count() > 0) PendingErrors()->Delete(0);
        test::WriteFile(Device.BackgroundFileName(), c.File);
        EXPECT_NO_THROW(plate.LoadBackground()) << c.Name;
        EXPECT_FALSE(plate.Hasbackground()) << c.Name;
        if (c.Logged) {
            ASSERT_EQ(Errors().size(), 1) << c.Name;
            EXPECT_TRUE(Errors()[0].contains(Device.BackgroundFileName())) << c.Name;
            EXPECT_TRUE(Errors()[0].contains("Stream Read Error", Qt::CaseInsensitive)) << Errors()[0].toStdString();
        } else {
            EXPECT_TRUE(Errors().isEmpty()) << c.Name;
        }
    }
    // No file: the flat field in memory stays.
    TPlateCamera& plate = Open({.Width = 3, .Height = 2, .Bits = 8});
    plate.Background = Gains;
    QFile::remove(Device.BackgroundFileName());
    plate.LoadBackground();
    EXPECT_TRUE(plate.Hasbackground());
}

// The identity map of the 3 x 2 sensor with one point pair.
const std::vector<TPair> OneSrc{{7, 1.5, -2.0}};
const std::vector<TPair> OneDst{{8, 2.5, 0.25}};
// Both point lists come first, then two rows of three. An entry is the source pixel of its place,
// counted row by row: y * 3 + x, so 4 is the middle pixel of the second row.
const char* const IdentityTab =
    "01000000" "07000000" "00000000" "000000000000f83f" "00000000000000c0"
    "01000000" "08000000" "00000000" "0000000000000440" "000000000000d03f"
    "02000000" "03000000" "00000000" "01000000" "02000000" "03000000" "03000000" "04000000" "05000000";

TEST_F(PlateCameraFilesTest, TheMapIsWrittenAndReadInTheCurrentLayout) {
    TPlateCamera& plate = Open({.Width = 3, .Height = 2, .Bits = 8});
    plate.ImgToLaserMap.src = {TPointDouble(1.5, -2.0)};
    plate.ImgToLaserMap.src[0].Index = 7;
    plate.ImgToLaserMap.dst = {TPointDouble(2.5, 0.25)};
    plate.ImgToLaserMap.dst[0].Index = 8;
    plate.SaveMap();
    EXPECT_EQ(test::ReadFile(Device.DistortionFileName()), Hex(IdentityTab));
    EXPECT_TRUE(plate.ImgToLaserMap.ReverseMap.empty());

    // Open destroys the previous camera, so plate must not be used from here on, and the points
    // checked below cannot be left over from it.
    TPlateCamera& again = Open({.Width = 3, .Height = 2, .Bits = 8});
    again.LoadMap();
    EXPECT_EQ(again.CorrectedMap, (TIntMatrix{{0, 1, 2}, {3, 4, 5}}));
    ASSERT_EQ(again.ImgToLaserMap.src.size(), 1u);
    EXPECT_EQ(again.ImgToLaserMap.src[0].Index, 7);
    EXPECT_EQ(again.ImgToLaserMap.dst[0], TPointDouble(2.5, 0.25));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
    EXPECT_EQ(test::ReadFile(Device.DistortionFileName()), Hex(IdentityTab));
}

TEST_F(PlateCameraFilesTest, TheOlderLayoutIsReadAndRewrittenAtOnce) {
    TPlateCamera& plate = Open({.Width = 3, .Height = 2, .Bits = 8});
    // The older layout opens with a zero word and a second word, here 42, and ends after the
    // points without a matrix, so the map has to be built before the file is rewritten.
    test::WriteFile(Device.DistortionFileName(), Hex("00000000" "2a000000") + Points(OneSrc) + Points(OneDst));
    plate.LoadMap();
    EXPECT_EQ(plate.CorrectedMap, (TIntMatrix{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(test::ReadFile(Device.DistortionFileName()), Hex(IdentityTab));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
    // A current file whose src list is empty is not taken for the older layout.
    const QByteArray noSrc = Points({}) + Points(OneDst) + Matrix({{2, 1, 0}, {5, 4, 3}});
    // This file also starts with a zero word, the count of src, and goes on with 1, the count of
    // dst. Its mirrored rows differ from the identity left by the first load, so a map not taken
    // from the file would show.
    test::WriteFile(Device.DistortionFileName(), noSrc);
    plate.LoadMap();
    EXPECT_EQ(plate.CorrectedMap, (TIntMatrix{{2, 1, 0}, {5, 4, 3}}));
    EXPECT_EQ(test::ReadFile(Device.DistortionFileName()), noSrc);
}

TEST_F(PlateCameraFilesTest, AnUnfitMapIsDiscardedAndBuiltFromThePairsOrTheSurfaces) {
    // Four pairs whose source lies one pixel right of the target, and the
    // same shift as surfaces: source x = x + 1, source y = y.
    const std::vector<TPair> dst{{0, -10, -10}, {1, 10, -10}, {2, 10, 10}, {3, -10, 10}};
    std::vector<TPair> src = dst;
    for (TPair& p : src) p.X += 1;
    // C_0 is the constant, C_1 goes with y and C_2 with x: source x = 1 + 0 * y + 1 * x, and
    // source y = 0 + 1 * y + 0 * x.
    Ini->WriteInteger("Coeff", "ImToPicX_Order", 1);
    Ini->WriteFloat("Coeff", "ImToPicX_C_0", 1);
    Ini->WriteFloat("Coeff", "ImToPicX_C_1", 0);
    Ini->WriteFloat("Coeff", "ImToPicX_C_2", 1);
    Ini->WriteInteger("Coeff", "ImToPicY_Order", 1);
    Ini->WriteFloat("Coeff", "ImToPicY_C_0", 0);
    Ini->WriteFloat("Coeff", "ImToPicY_C_1", 1);
    Ini->WriteFloat("Coeff", "ImToPicY_C_2", 0);
    // Pixel 0 takes its level from 1 and pixel 1 from 2; pixel 2 would need 3, past the end of its
    // row, and is held at 2. The second row gives 4, 5, 5 likewise.
    const TIntMatrix shifted{{1, 2, 2}, {4, 5, 5}};
    const auto good = [](const std::vector<TPair>& s, const std::vector<TPair>& d) {
        return Points(s) + Points(d) + Matrix({{0, 1, 2}, {3, 4, 5}});
    };
    struct Case {
        const char* Name;
        QByteArray File;
        bool FromPairs;
    };
    // FromPairs is true where four whole pairs can be read, even if the map behind them is bad; a
    // single pair or a cut list falls back to the surfaces. Indices run from 0 to 5, so 6 is just
    // past the frame. The cut dst keeps src whole, 4 + 4 * 24 = 100 bytes, and breaks off 50 bytes
    // into dst.
    const Case cases[] = {
        {"one row", Points(src) + Points(dst) + Matrix({{0, 1, 2}}), true},
        {"first row of two", Points(OneSrc) + Points(OneDst) + Matrix({{0, 1}, {3, 4, 5}}), false},
        {"second row of two", Points(src) + Points(dst) + Matrix({{0, 1, 2}, {3, 4}}), true},
        {"index past the frame", Points(src) + Points(dst) + Matrix({{0, 1, 2}, {3, 4, 6}}), true},
        {"negative index", Points(OneSrc) + Points(OneDst) + Matrix({{0, -1, 2}, {3, 4, 5}}), false},
        {"cut map", good(src, dst).chopped(3), true},
        {"cut dst", good(src, dst).left(4 + 4 * 24 + 50), false},
        {"no file", QByteArray(), false},
    };
    for (const Case& c : cases) {
        TPlateCamera& plate = Open({.Width = 3, .Height = 2, .Bits = 8});
        while (PendingErrors()->Count() > 0) PendingErrors()->Delete(0);
        if (c.File.isEmpty())
            QFile::remove(Device.DistortionFileName());
        else
            test::WriteFile(Device.DistortionFileName(), c.File);
        plate.LoadMap();
        EXPECT_EQ(plate.CorrectedMap, shifted) << c.Name;
        EXPECT_EQ(Errors(), QStringList{"ERROR: Have not found Distortion Map. Creating..."}) << c.Name;
        // Written at once, with the pairs it was built from.
        const QByteArray written = test::ReadFile(Device.DistortionFileName());
        const QByteArray pairs = c.FromPairs ? Points(src) + Points(dst) : QByteArray();
        EXPECT_EQ(written.endsWith(Matrix({{1, 2, 2}, {4, 5, 5}})), true) << c.Name;
        if (c.FromPairs) {
            EXPECT_EQ(written, pairs + Matrix({{1, 2, 2}, {4, 5, 5}})) << c.Name;
        }
    }
}

TEST_F(PlateCameraFilesTest, WithoutAWorkingCameraNoMapIsLoaded) {
    TPlateCamera& plate = Open({.Width = 3, .Height = 2, .Bits = 8});
    test::WriteFile(Device.DistortionFileName(), Hex(IdentityTab));
    // A good file and a map in memory are both at hand, so the empty map below shows that LoadMap
    // drops the old map and ignores the file.
    Driver->Nocam = true;
    plate.CorrectedMap = {{0, 1, 2}, {3, 4, 5}};
    plate.LoadMap();
    EXPECT_TRUE(plate.CorrectedMap.empty());
    EXPECT_TRUE(Errors().isEmpty());
}

// In a child process that may write files of at most 4 KiB: the save of a
// 64 x 64 camera's file raises EFCreateError naming the system's reason.
void SaveOverTheLimit(TPlateCamera& Plate, bool Map) {
    // Both files are well over the limit: 64 * 64 values of 4 bytes make 16384 bytes.
    test::LimitFileSize(4096);
    try {
        if (Map)
            Plate.SaveMap();
        else
            Plate.SaveBackground();
    } catch (const EFCreateError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        std::_Exit(0);
    }
    std::_Exit(1);
}

TEST_F(PlateCameraFilesTest, RegressionAFailedSaveRaisesAndKeepsTheOldFile) {
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const bool map : {false, true}) {
        TPlateCamera& plate = Open({.Width = 64, .Height = 64, .Bits = 8});
        const QString file = map ? Device.DistortionFileName() : Device.BackgroundFileName();
        test::WriteFile(file, "old");
        plate.Background.assign(64 * 64, 1.0f);
        plate.StopLiveView();  // no thread of its own to fork beside
        EXPECT_EXIT(SaveOverTheLimit(plate, map), testing::ExitedWithCode(0),
                    "Cannot write \".*\\." + std::string(map ? "tab" : "bgr") + "\": " + std::strerror(EFBIG));
        // The child wrote to the same folder, so the old content shows that the failed save did
        // not truncate or replace it.
        EXPECT_EQ(test::ReadFile(file), "old");
    }
}

}  // namespace
}  // namespace zentrel
