// The laser-position step of the calibration, in whole runs on the simulated
// instrument of model 2: the laser position, the target's rotation and the
// distortion map it finds against the world's, the two forms of its point
// pairs, and its failures.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <thread>

#include "CalibrationInstrument.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "core/streams/Streams.h"
#include "core/streams/Streamtools.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/Gizmo.h"

namespace zentrel::test {
namespace {

using namespace std::chrono_literals;

// The world's ring number of the target's second ring (the world counts the
// central dot as ring 0), and the dot the spiral meets first on it from its
// start below the centre.
constexpr int SecondRing = 2;
constexpr int FirstDot = 14;

class LaserPositionTest : public TCalibrationTest {
protected:
    void SetUp() override {
        TCalibrationTest::SetUp();
        if (HasFatalFailure()) return;
        // What the window sets before a calibration.
        State().IntensityDrop = 0.5;
        Laser().LaserThresholdLow = 192;
        Laser().LaserThresholdHigh = 255;
        Laser().NewZoom = 1;
        TImageData frame;
        ASSERT_TRUE(Laser().Take(&frame));  // the zoom is in effect from here
        SetSpot();
        // The laser's target pixel is the spot's place that step 2 measures.
        Laser().UseCenterOffset = true;
    }

    // The beam as the operator gives it to the instrument and the window: a
    // saturated disc of a dot's size, measured in the laser
    // camera's own pixel pitch (world pixels of the zoom's binning). On a
    // dark target a disc of a dot's size lets a dot off the beam's centre
    // move the light's centre, and a dot shows more pixels within the
    // thresholds than the world's noise.
    void SetSpot() {
        const sim::TSimLaserOptics& beam = Geometry.Sides[0].Laser;
        const double pixelMM = beam.PixelMM * beam.Width / Laser().Width();
        Laser().SetLaserDiameter(2 * CalDotRadius / pixelMM * Laser().PixelPitch());
        CalLaserSpotArea = Laser().LaserAreaInPixels();
    }

    void TearDown() override {
        CalPlateRadius = FPlateRadius;
        TCalibrationTest::TearDown();
    }

    // Runs Action on the main thread once step 3 has taken its target image.
    void AfterTargetImage(std::function<void()> Action) {
        State().ShowImageHook = [Action](TImageData&, bool WithSpots) {
            if (WithSpots) Action();
        };
    }

    // The world's plate camera: where it images scene point q (mm) with the
    // stage at the instrument's plate position, pixels from the image centre
    // with Y up.
    TPointDouble WorldImage(const TPointDouble& q) const {
        const sim::TSimCameraOptics& p = Geometry.Sides[0].Plate;
        const double wx = q.X + (Instrument->PlatePositionX - p.AxisX);
        const double wy = q.Y - (Instrument->PlatePositionY - p.AxisY);
        const double r = p.DPM * std::hypot(wx, wy);
        const double f = p.DPM * (1 + p.Distortion * r * r);
        const double c = std::cos(p.Rotation), s = std::sin(p.Rotation);
        return {f * (c * wx + s * wy), f * (-s * wx + c * wy)};
    }

    // The order-4 map's image position of scene point q: q's laser
    // coordinates about the found laser position, in pixels, through the map.
    TPointDouble MapImage(const TPointDouble& q) const {
        const sim::TSimLaserOptics& beam = Geometry.Sides[0].Laser;
        const TPointDouble stage(beam.BeamX - q.X, beam.BeamY + q.Y);
        const TPointDouble t = Instrument->DotPerMMCal * Instrument->Gear()->StageToLaser(stage);
        const TMap& map = Instrument->PlateCamera->ImgToLaserMap;
        return {map.CoX.Calc(t.X, t.Y), map.CoY.Calc(t.X, t.Y)};
    }

    // The largest distance between the map's and the world's image of the
    // plate points within CalibratedRadius that the target image showed.
    double LargestMapError() const {
        const double radius = Calibration().CalibratedRadius / Instrument->DotPerMMCal;
        const double halfWidth = CalRadius2 / 2 - CalDotSpacing, halfHeight = CalRadius3 / 2 - CalDotSpacing;
        double largest = 0;
        for (double x = -radius; x <= radius; x += 2.5)
            for (double y = -radius; y <= radius; y += 2.5) {
                if (std::hypot(x, y) > radius || std::abs(x) > halfWidth || std::abs(y) > halfHeight) continue;
                largest = std::max(largest, MapImage({x, y}).Dist(WorldImage({x, y})));
            }
        return largest;
    }

    // The found dots per ring by the step's info lines.
    int FoundDots() const {
        int n = 0;
        for (const QString& line : Log()) {
            const int at = line.indexOf("Dots=");
            if (at >= 0) n += line.mid(at + 5, line.indexOf('(', at) - at - 5).toInt();
        }
        return n;
    }

    int PairCount() const { return int(Calibration().CalVectors[cvTargetX].size()); }

    double FPlateRadius = CalPlateRadius;
};

// One row: the kind of target, the world's noise and distortion, the form
// of the pairs, and the errors the fit must stay below.
struct TGeometryCase {
    const char* Name;
    bool Dark;
    double Noise;
    double DistortionFactor;  // times the world's own
    bool Short;
    double MeanError, MaxError;  // mm
};

class LaserPositionGeometryTest : public LaserPositionTest, public ::testing::WithParamInterface<TGeometryCase> {};

TEST_P(LaserPositionGeometryTest, TheLaserPositionRotationAndMapAreTheWorlds) {
    const TGeometryCase& row = GetParam();
    Geometry.Sides[0].Plate.Distortion *= row.DistortionFactor;
    Sim->World().Optics().SetGeometry(Geometry);
    Sim->World().Optics().SetNoiseLevel(row.Noise);
    LayTarget(row.Dark);
    State().ShortCalibration = row.Short;
    Calibrate(true, true, 300s);
    TCalibrationState& c = State();
    ASSERT_EQ(c.CalibrationErrorText.toStdString(), "") << Errors().join('\n').toStdString();
    const sim::TSimLaserOptics& beam = Geometry.Sides[0].Laser;
    EXPECT_NEAR(Instrument->LaserPositionX, beam.BeamX, 0.05);
    EXPECT_NEAR(Instrument->LaserPositionY, beam.BeamY, 0.05);
    EXPECT_NEAR(c.CalRotation, TargetRotation, 0.2 * std::numbers::pi / 180);
    EXPECT_EQ(Instrument->ImageToStageOrder, 4);
    EXPECT_EQ(Plate().ImgToLaserMap.Order, 4);
    EXPECT_LT(LargestMapError(), 1.0);
    EXPECT_LT(c.CalibrationError, row.MeanError);
    EXPECT_LT(c.MaxCalibrationError, row.MaxError);
    EXPECT_GT(c.CalibrationError, 0.0);
    // The outermost found ring limits the calibrated radius.
    EXPECT_GT(c.CalibratedRadius, 30 * Instrument->DotPerMMCal);
    EXPECT_TRUE(Log().filter("Calibratad Radius = " + QString::number(c.CalibratedRadius)).size() == 1);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LaserPositionGeometryTest,
    ::testing::Values(TGeometryCase{"DarkMeasuredWithNoise", true, 1.0, 3.0, false, 0.05, 0.15},
                      TGeometryCase{"DarkShortWithoutNoiseOrDistortion", true, 0.0, 0.0, true, 0.01, 0.02}),
    [](const ::testing::TestParamInfo<TGeometryCase>& info) { return std::string(info.param.Name); });

class LaserPositionPairsTest : public LaserPositionTest {};

TEST_F(LaserPositionPairsTest, TheShortFormWalksOneRingAndPairsTheCentreFirstAndEachFoundDot) {
    State().ShortCalibration = true;
    Calibrate(true, true, 300s);
    TCalibrationState& c = State();
    ASSERT_EQ(c.CalibrationErrorText.toStdString(), "");
    for (int row = 0; row < 4; ++row) EXPECT_EQ(c.CalVectors[row][0], 0.0);
    EXPECT_EQ(PairCount(), 1 + FoundDots());
    // The walk's lines: the three first dots, then one per dot of the ring
    // of 19 until the walk closes.
    const int walkLines = int(Log().filter(QRegularExpression("^[-0-9.]+(,[-0-9.]+){8}$")).size());
    EXPECT_GE(walkLines, 17);
    EXPECT_LE(walkLines, 20);
    // The window saves the pairs to the ".cpt" file afterwards.
    SaveVectors();
    QFile file(Instrument->VectorsFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    TMemoryStream st;
    st.Write(bytes.constData(), bytes.size());
    st.SetPosition(0);
    const TDoubleMatrix saved = ReadDoubleMatrix(st);
    ASSERT_EQ(saved.size(), 4u);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(saved[row], c.CalVectors[row]);
    EXPECT_EQ(bytes.size(), 4 + 4 * (4 + 8 * PairCount()));
}

TEST_F(LaserPositionPairsTest, TheMeasuredFormVisitsEveryFoundDotAndSkipsADotThePlateImageMissed) {
    // The plate image misses a dot of the walked ring that the laser finds.
    LayTarget(true, {{SecondRing, 3}});
    AfterTargetImage([this] { LayTarget(true); });
    Calibrate(true, true, 300s);
    TCalibrationState& c = State();
    ASSERT_EQ(c.CalibrationErrorText.toStdString(), "") << Errors().join('\n').toStdString();
    EXPECT_EQ(Errors().filter("Cannot Find  Ring # 1 dot # 3").size(), 1) << Errors().join('\n').toStdString();
    // Every found dot paired once, by its number: the fit's errors stay small.
    EXPECT_EQ(PairCount(), FoundDots());
    EXPECT_LT(c.MaxCalibrationError, 0.05);
    EXPECT_LT(LargestMapError(), 1.0);
}

// One failure: what the world or the state does once the target image is
// taken, and the text the run ends with.
class LaserPositionFailureTest;
struct TFailureCase {
    const char* Name;
    std::function<void(LaserPositionFailureTest&)> Setup;  // before the run
    std::function<void(LaserPositionFailureTest&)> AfterImage;
    const char* Text;
};

class LaserPositionFailureTest : public LaserPositionTest, public ::testing::WithParamInterface<TFailureCase> {
public:
    void Lay(bool dark, const std::vector<sim::TSimDotPlace>& omitted) { LayTarget(dark, omitted); }
    TCalibrationState& CalState() { return State(); }
};

// The world's dots of the rings beyond the first.
std::vector<sim::TSimDotPlace> OuterRings() {
    std::vector<sim::TSimDotPlace> dots;
    const TDotCircleList rings = CalibrationRings(2, 0);
    for (int k = 1; k < rings.Count(); ++k)
        for (int j = 0; j < rings[k].N; ++j) dots.push_back({k + 1, j});
    return dots;
}

// A target ring list like the model's with the dot count of ring k changed.
TDotCircleList WithRingOf(int k, int N) {
    const TDotCircleList rings = CalibrationRings(2, 0);
    TDotCircleList changed;
    for (int i = 0; i < rings.Count(); ++i) changed.Add({rings[i].R, i == k ? N : rings[i].N});
    return changed;
}
int LastRing() { return CalibrationRings(2, 0).Count() - 1; }

TEST_P(LaserPositionFailureTest, TheRunFailsWithItsTextAndPutsThePositionsBack) {
    const TFailureCase& row = GetParam();
    if (row.Setup) row.Setup(*this);
    if (row.AfterImage) AfterTargetImage([this, &row] { row.AfterImage(*this); });
    const TPointDouble plate(Instrument->PlatePositionX, Instrument->PlatePositionY);
    const TPointDouble laser = Instrument->LaserPosition();
    const bool abortInWalk = std::string(row.Name) == "AbortDuringTheWalk";
    const int done = DoneCount() + 1;
    TCalibrationThread* thread = TCalibrationThread::Create(Instrument.get(), true, true);
    const auto limit = std::chrono::steady_clock::now() + 300s;
    while (DoneCount() < done && std::chrono::steady_clock::now() < limit) {
        Sink.PumpUntilMessages(done, WM_CALIBRATIONDONE, 50ms);
        if (abortInWalk && !Log().filter(QRegularExpression("^[-0-9.]+(,[-0-9.]+){8}$")).isEmpty())
            State().CalibrationAbort = true;
    }
    ASSERT_EQ(DoneCount(), done);
    thread->WaitFor();
    EXPECT_EQ(State().CalibrationErrorText.toStdString(), row.Text) << Errors().join('\n').toStdString();
    EXPECT_EQ(TPointDouble(Instrument->PlatePositionX, Instrument->PlatePositionY), plate);
    EXPECT_EQ(Instrument->LaserPosition(), laser);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LaserPositionFailureTest,
    ::testing::Values(
        // The spiral starts 1 mm below the centre and ends 1 mm above it.
        TFailureCase{"NoDotUnderTheSpiral", nullptr,
                     [](LaserPositionFailureTest& t) {
                         t.Lay(true, {{0, 0}});
                         CalPlateRadius = 22;
                     },
                     "Can not find any dot!"},
        TFailureCase{"NoNeighboursForTheSecondDot", nullptr,
                     [](LaserPositionFailureTest& t) {
                         t.Lay(
                             true, {{SecondRing, FirstDot - 1}, {SecondRing, FirstDot + 1}});
                     },
                     "Can not find second dot!"},
        // The walk stops when it holds as many dots as the outermost ring,
        // here fewer than the walked ring's 19.
        TFailureCase{"AWalkThatCannotClose", nullptr,
                     [](LaserPositionFailureTest& t) { t.CalState().CalRings = WithRingOf(LastRing(), 12); },
                     "Can not find the circle!"},
        TFailureCase{"AWalkedCountNoTargetRingHas", nullptr,
                     [](LaserPositionFailureTest& t) {
                         t.CalState().CalRings = WithRingOf(1, 20);
                     },
                     "Can not find the circle number!"},
        TFailureCase{"AWalkOnARingThePlateImageDidNotShow",
                     [](LaserPositionFailureTest& t) { t.Lay(true, OuterRings()); },
                     [](LaserPositionFailureTest& t) { t.Lay(true, {}); },
                     "Can not find the circle number!"},
        TFailureCase{"AbortDuringTheWalk", nullptr, nullptr, "Calibration Aborted"}),
    [](const ::testing::TestParamInfo<TFailureCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zentrel::test
