// The results of a full calibration written into the instrument settings
// file and the calibration files (WriteCalibrationResults), read back by the
// instrument's own readers; a write that fails leaves the former calibration
// whole.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <map>

#include "CalibrationInstrument.h"
#include "cameras/application/PlateCameraFiles.h"
#include "cameras/calibration/UCalibrationResults.h"
#include "cameras/drivers/VideoDevice.h"
#include "core/services/ErrorMessages.h"
#include "core/streams/Streams.h"
#include "core/streams/Streamtools.h"

namespace zentrel::test {
namespace {

class CalibrationResultsTest : public TCalibrationTest {
protected:
    // What a calibration leaves in the instrument, its cameras and the
    // calibration state; Shift tells one calibration's results from another's.
    void LeaveResults(float Shift) {
        TDevice& d = *Instrument;
        d.PlatePositionX = 145.25f + Shift;
        d.PlatePositionY = 44.5f;
        d.LaserPositionX = 81.375f + Shift;
        d.LaserPositionY = 94.125f;
        d.DotPerMMCal = 9.25 + Shift;
        Laser().SetCenterOffsetInMM(TPointDouble(0.125 + Shift, -0.25));
        TWhiteShading& w = Plate().Cam()->WhiteShading;
        w = {1.25f + Shift, 1.0f, 1.5f};
        Plate().SetNewMaskCenter(TPoint{640 + int(Shift), 510});
        Plate().SetBackground(TSingleVector(size_t(Plate().Width()) * size_t(Plate().Height()), 1.75f + Shift));
        // A 3 x 3 grid of target dots, seen slightly scaled and shifted.
        TDoubleVector ix, iy, sx, sy;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) {
                sx.push_back(30.0 * i);
                sy.push_back(30.0 * j);
                ix.push_back(300.0 * i * 1.01 + 2 + Shift);
                iy.push_back(300.0 * j * 0.99 - 3);
            }
        Plate().ImgToLaserMap.Create(ix, iy, sx, sy, int32_t(sx.size()) - 1, 2);
        State().CalVectors = {sx, sy, ix, iy};
    }

    void Write(bool Exposure, bool Distortion) {
        WriteCalibrationResults(*Instrument, *Ini, Exposure, Distortion, 123, 456);
    }

    QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }
    // The former calibration: the bytes of the settings file and the
    // calibration files, but Skipped.
    std::map<QString, QByteArray> Former(const QString& Skipped) const {
        std::map<QString, QByteArray> bytes;
        for (const QString& name : {Ini->FileName(), Instrument->BackgroundFileName(), Instrument->VectorsFileName(),
                                    Instrument->DistortionFileName()})
            if (name != Skipped) bytes[name] = ReadFile(name);
        return bytes;
    }
};

TEST_F(CalibrationResultsTest, EachPartWritesItsKeysAndFiles) {
    struct TCase {
        bool Exposure, Distortion;
    };
    for (const TCase c : {TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
        SCOPED_TRACE(testing::Message() << "exposure " << c.Exposure << ", distortion " << c.Distortion);
        for (const QString& name : {Ini->FileName(), Instrument->BackgroundFileName(), Instrument->VectorsFileName(),
                                    Instrument->DistortionFileName()})
            QFile::remove(name);
        LeaveResults(0);
        Write(c.Exposure, c.Distortion);
        const TIniFile& ini = *Ini;
        EXPECT_EQ(ini.ValueExists("Main", "PlateExposure"), c.Exposure);
        EXPECT_EQ(QFileInfo(Instrument->BackgroundFileName()).isFile(), c.Exposure);
        EXPECT_EQ(ini.ValueExists("Laser", "LaserPositionX"), c.Distortion);
        EXPECT_EQ(ini.SectionExists("Coeff"), c.Distortion);
        EXPECT_EQ(QFileInfo(Instrument->VectorsFileName()).isFile(), c.Distortion);
        EXPECT_EQ(QFileInfo(Instrument->DistortionFileName()).isFile(), c.Distortion);
    }
}

TEST_F(CalibrationResultsTest, TheInstrumentReadsTheResultsBack) {
    ClearMessages();  // the new camera's report of a missing map
    LeaveResults(0);
    Instrument->DefaultPlateExposurePosition = Instrument->DefaultLaserExposurePosition = 0;
    Write(true, true);
    const TIniFile& ini = *Ini;
    EXPECT_EQ(Instrument->DefaultPlateExposurePosition, 123);
    EXPECT_EQ(Instrument->DefaultLaserExposurePosition, 456);
    const std::vector<std::tuple<const char*, const char*, QString>> keys = {
        {"Main", "PlateExposure", "123"},
        {"Main", "LaserExposure", "456"},
        {"Main", "DefaultPlateExposurePosition", "123"},
        {"Main", "DefaultLaserExposurePosition", "456"},
        {"Laser", "CenterOffsetInMMX", "0.125"},
        {"Laser", "CenterOffsetInMMY", "-0.25"},
        {"Plate", "PlatePositionX", "145.25"},
        {"Plate", "PlatePositionY", "44.5"},
        {"Plate", "WhiteShadingRed", "1.25"},
        {"Plate", "WhiteShadingGreen", "1"},
        {"Plate", "WhiteShadingBlue", "1.5"},
        {"Plate", "DPM", "9.25"},
        {"Main", "MaskCenterX", "640"},
        {"Main", "MaskCenterY", "510"},
        {"Laser", "LaserPositionX", "81.375"},
        {"Laser", "LaserPositionY", "94.125"},
        {"Coeff", "ImToPicX_Order", "2"},
        {"Coeff", "ImToPicY_Order", "2"},
    };
    for (const auto& [section, key, value] : keys) EXPECT_EQ(ini.ReadString(section, key, "-"), value) << key;

    // The surfaces, the flat field and the map as the plate camera reads them.
    TSurfaceFit x, y;
    x.LoadFromIniFile(ini, "Coeff", "ImToPicX");
    y.LoadFromIniFile(ini, "Coeff", "ImToPicY");
    EXPECT_NEAR(x.Calc(30, -30), Plate().ImgToLaserMap.CoX.Calc(30, -30), 1e-9);
    EXPECT_NEAR(y.Calc(30, -30), Plate().ImgToLaserMap.CoY.Calc(30, -30), 1e-9);
    const TSingleVector background = Plate().Background;
    const TPointDoubleVector src = Plate().ImgToLaserMap.src;
    Plate().SetBackground({});
    Plate().LoadBackground();
    EXPECT_EQ(Plate().Background, background);
    Plate().ImgToLaserMap.src.clear();
    Plate().LoadMap();
    EXPECT_EQ(Plate().ImgToLaserMap.src.size(), src.size());
    EXPECT_FALSE(Plate().CorrectedMap.empty());
    TMemoryStream st;
    st.LoadFromFile(Instrument->VectorsFileName());
    const TDoubleMatrix points = ReadDoubleMatrix(st);
    EXPECT_EQ(points, TDoubleMatrix(State().CalVectors.begin(), State().CalVectors.end()));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
}

// A calibration file or the settings file that cannot be written: the
// write raises with the file's name, and the settings and the former
// calibration's files keep their bytes, no temporary file left beside them.
TEST_F(CalibrationResultsTest, AFailedWriteLeavesTheFormerCalibrationWhole) {
    struct TCase {
        const char* Name;
        std::function<QString()> Blocked;  // the file made a folder
    };
    const std::vector<TCase> cases = {
        {"distortion map", [this] { return Instrument->DistortionFileName(); }},
        {"settings file", [this] { return Ini->FileName(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LeaveResults(0);
        Write(true, true);
        const QString blocked = c.Blocked();
        const std::map<QString, QByteArray> former = Former(blocked);
        ASSERT_TRUE(QFile::remove(blocked));
        ASSERT_TRUE(QDir().mkdir(blocked));
        const QStringList files = Files();
        LeaveResults(1);
        try {
            Write(true, true);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(blocked)) << e.Message().toStdString();
        }
        ASSERT_TRUE(QDir(blocked).removeRecursively());
        EXPECT_EQ(Former(blocked), former);
        EXPECT_EQ(Files().size(), files.size() - 1);
    }
}

}  // namespace
}  // namespace zentrel::test
