// The laser camera on the simulated instrument, through both makers'
// stand-ins: zoom by binning and a centred square, the beam's centre at
// every zoom, the spot's size in pixels, and a colony's scatter ring.
#include "cameras/application/LaserCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../CameraInstrument.h"

namespace zentrel {
namespace {

constexpr double LaserStepMM = 0.0025;  // the world's stage step

class LaserCameraWorldTest : public test::TCameraInstrumentTest {
protected:
    void SetUp() override {
        TCameraInstrumentTest::SetUp();
        Sim->World().Stage().SetSwitch(sim::TSimSwitch::Laser, true);
    }
    void TearDown() override {
        Laser.reset();
        TCameraInstrumentTest::TearDown();
    }

    TLaserCamera& Open(uint32_t serial) {
        Laser = std::make_unique<TLaserCamera>(Device.get(), Camera(serial), 2, false);
        return *Laser;
    }

    // Applies zoom at the next take, with an exposure that keeps the beam's
    // peak at about half the full scale at the zoom's binning.
    void Zoom(int zoom) {
        Laser->NewZoom = zoom;
        ASSERT_TRUE(Laser->Take(&Frame));
        Laser->SetExposure(float(0.0005 * 16 / (Laser->Binning() * Laser->Binning())));
        ASSERT_TRUE(Laser->Take(&Frame));
    }

    sim::TSimLaserOptics LaserOptics() { return Sim->World().Optics().Geometry().Sides[0].Laser; }

    // Puts scene point (qx, qy) under the beam.
    void PutUnderBeam(double qx, double qy) {
        const sim::TSimLaserOptics l = LaserOptics();
        Sim->World().Stage().SetXY(std::llround((l.BeamX - qx) / LaserStepMM), std::llround((l.BeamY + qy) / LaserStepMM));
    }

    std::unique_ptr<TLaserCamera> Laser;
    TImageData Frame;
};

struct TZoomCase {
    uint32_t Serial;
    int Zoom, Binning, Side;
};

// Zoom's table: the maker's binning and the square's side (in the maker's ROI
// units: the first maker counts binned pixels, the second sensor pixels).
TEST_F(LaserCameraWorldTest, ZoomSetsTheTablesBinningAndSquareAtTheNextFrame) {
    const TZoomCase cases[] = {
        {LaserSerial, 1, 2, 1024},   {LaserSerial, 2, 1, 512},   {LaserSerial, 4, 1, 256},
        {LaserSerial, 1, 2, 1024},   {PxlLaserSerial, 1, 4, 128}, {PxlLaserSerial, 2, 2, 256},
        {PxlLaserSerial, 4, 1, 512}, {PxlLaserSerial, 2, 2, 256},
    };
    for (const TZoomCase& c : cases) {
        if (!Laser || Laser->Serial() != c.Serial) {
            Open(c.Serial);
            ASSERT_TRUE(Laser->Take(&Frame));
        }
        SCOPED_TRACE(testing::Message() << c.Serial << " zoom " << c.Zoom);
        const int side = Laser->Swidth, bin = Laser->Binning();
        Laser->NewZoom = c.Zoom;
        EXPECT_EQ(Laser->Swidth, side);  // nothing changes before the next frame
        EXPECT_EQ(Laser->Binning(), bin);
        ASSERT_TRUE(Laser->Take(&Frame));
        EXPECT_EQ(Laser->CurrentZoom, c.Zoom);
        EXPECT_EQ(Laser->Binning(), c.Binning);
        EXPECT_EQ(Laser->Swidth, c.Side);
        EXPECT_EQ(Laser->Width(), c.Side);
        EXPECT_EQ(Laser->Height(), c.Side);
        EXPECT_EQ(Frame.Width(), c.Side);
        EXPECT_EQ(Frame.Info.Binning, c.Binning);
        EXPECT_EQ(Laser->Sqrtab.size(), size_t(c.Side));
        EXPECT_EQ(Frame.RadialProfile.size(), size_t((c.Side + 1) / 2));
        // The square is centred on the sensor.
        const TRoi roi = Laser->Cam()->Roi();
        EXPECT_EQ(2 * roi.Left + roi.Width, Laser->Cam()->MaxWidth());
        EXPECT_EQ(2 * roi.Top + roi.Height, Laser->Cam()->MaxHeight());
        // The spot's size in pixels follows the pixel pitch.
        Laser->SetLaserDiameter(0.8);
        EXPECT_EQ(Laser->LaserDiameterPixel(), std::lround(0.8 / Laser->PixelPitch()));
        EXPECT_NEAR(Laser->PixelPitch(), Laser->Cam()->SensorPixelSize() * c.Binning, 1e-12);
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_F(LaserCameraWorldTest, ZoomTwoOnTheFirstMakerDoublesTheExposureFromBinningTwo) {
    Open(LaserSerial);
    Laser->NewZoom = 1;
    ASSERT_TRUE(Laser->Take(&Frame));
    ASSERT_EQ(Laser->Binning(), 2);
    Laser->SetExposure(0.002f);
    const float before = Laser->Exposure();
    Laser->NewZoom = 2;
    ASSERT_TRUE(Laser->Take(&Frame));
    EXPECT_EQ(Laser->Binning(), 1);
    EXPECT_EQ(Laser->Swidth, 512);
    EXPECT_NEAR(Laser->Exposure(), 2 * before, 1e-3 * before);
    EXPECT_NEAR(Frame.Info.Exposure, 2 * before, 1e-3 * before);
}

// A zoom outside the table keeps the binning and the square's side, centred.
TEST_F(LaserCameraWorldTest, AnUnknownZoomKeepsBinningAndSideCentred) {
    for (uint32_t serial : {LaserSerial, PxlLaserSerial}) {
        Open(serial);
        Laser->NewZoom = 2;
        ASSERT_TRUE(Laser->Take(&Frame));
        const int bin = Laser->Binning(), side = Laser->Swidth;
        const float exposure = Laser->Exposure();
        Laser->NewZoom = 3;
        ASSERT_TRUE(Laser->Take(&Frame));
        EXPECT_EQ(Laser->CurrentZoom, 3);
        EXPECT_EQ(Laser->Binning(), bin);
        EXPECT_EQ(Laser->Swidth, side);
        EXPECT_FLOAT_EQ(Laser->Exposure(), exposure);
        const TRoi roi = Laser->Cam()->Roi();
        EXPECT_EQ(2 * roi.Left + roi.Width, Laser->Cam()->MaxWidth());
        EXPECT_EQ(2 * roi.Top + roi.Height, Laser->Cam()->MaxHeight());
    }
}

// The world's beam lies (+36, -20) sensor pixels from the sensor's centre:
// (+9, -5) at binning 4, scaled by the binning at each zoom.
TEST_F(LaserCameraWorldTest, TheBeamsCentreIsFoundAtEveryZoom) {
    const TZoomCase cases[] = {
        {PxlLaserSerial, 1, 4, 128}, {PxlLaserSerial, 2, 2, 256}, {PxlLaserSerial, 4, 1, 512},
        {LaserSerial, 1, 2, 1024},   {LaserSerial, 2, 1, 512},    {LaserSerial, 4, 1, 256},
    };
    for (const TZoomCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Serial << " zoom " << c.Zoom);
        if (!Laser || Laser->Serial() != c.Serial) Open(c.Serial);
        Zoom(c.Zoom);
        // Only the cells above four fifths of the peak count, so the
        // circle's edge does not cut the beam's tail on one side only.
        int top = 255;
        while (top > 0 && Frame.Histogram[size_t(top)] == 0) --top;
        ASSERT_GT(top, 100);
        Laser->LaserThresholdLow = top * 4 / 5;
        ASSERT_TRUE(Laser->Take(&Frame));
        const double mid = (c.Side - 1) / 2.0;
        EXPECT_NEAR(Frame.Info.CenterX, mid + 36.0 / c.Binning, 0.5);
        EXPECT_NEAR(Frame.Info.CenterY, mid - 20.0 / c.Binning, 0.5);
        EXPECT_GT(Frame.Info.InLimitsCount, 0);
        Laser->LaserThresholdLow = 0;
    }
}

// A colony centred under a beam on the sensor's centre: its ring shows in
// the radial profile at the signature's radius, and the
// brightness measures rise with the exposure.
TEST_F(LaserCameraWorldTest, AColonysRingShowsInTheRadialProfile) {
    sim::TSimGeometry g = Sim->World().Optics().Geometry();
    g.Sides[0].Laser.BeamPixelX = g.Sides[0].Laser.BeamPixelY = 0;
    g.Sides[0].Laser.Diameter = 0.3;
    Sim->World().Optics().SetGeometry(g);
    const sim::TSimScene plate = sim::ColonyPlate({{0.0, 0.0, 2.0}}, 4);
    Sim->World().Optics().SetScene(0, plate);
    PutUnderBeam(0.0, 0.0);
    const sim::TSimColony& colony = plate.Colonies.front();
    for (uint32_t serial : {LaserSerial, PxlLaserSerial}) {
        SCOPED_TRACE(serial);
        Open(serial);
        Laser->SetLaserDiameter(0.3);
        Zoom(serial == LaserSerial ? 2 : 4);  // binning 1
        Laser->SetExposure(0.05f);
        ASSERT_TRUE(Laser->Take(&Frame));
        // The ring's radius in pixels by the world's scale at the plate.
        const double ringPixels = colony.RingRadius / (LaserOptics().PixelMM * Laser->Binning());
        ASSERT_LT(ringPixels, Frame.RadialProfile.size());
        // The ring is broad and its top flat in 8 bits: its radius is the
        // profile's centre over the radii above half its peak.
        const auto peak = std::max_element(Frame.RadialProfile.begin(), Frame.RadialProfile.end());
        double weight = 0, moment = 0;
        for (size_t r = 0; r < Frame.RadialProfile.size(); ++r)
            if (Frame.RadialProfile[r] >= *peak / 2) weight += Frame.RadialProfile[r], moment += r * Frame.RadialProfile[r];
        EXPECT_NEAR(moment / weight, ringPixels, 3.0);
        EXPECT_GT(*peak, 2 * Frame.RadialProfile[size_t(ringPixels / 2)]);
        EXPECT_GT(*peak, 2 * Frame.RadialProfile.back());

        const TImageData dim = Frame;
        Laser->SetExposure(0.1f);
        ASSERT_TRUE(Laser->Take(&Frame));
        for (int measure : {3, 4, 5, 6})
            EXPECT_GT(Laser->GetMagicNumber(Frame, measure), Laser->GetMagicNumber(dim, measure)) << measure;
        EXPECT_NEAR(Frame.Info.StageX, Device->XPos(), 1e-9);
    }
}

}  // namespace
}  // namespace zentrel
