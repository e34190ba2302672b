// Laser auto-exposure on the simulated instrument: a colony under the beam
// whose magic number grows with the exposure, a dark scene and a glaring
// one, from injected start exposures. Each image of the search is one frame
// the world's laser camera renders; the exposures the search set are the
// camera's writes.
#include <gtest/gtest.h>

#include <cmath>

#include "ColonyInstrument.h"
#include "cameras/application/ImageData.h"

namespace zentrel {
namespace {

constexpr double WorldStepMM = 0.0025;  // the world's stage step
constexpr double High = 0.475;          // 0.5 s (1 - 0.1 / 2)

enum class TScene { RingColony, PlainColony, Dark, Glaring };

class AutoExposureTest : public test::TColonyInstrumentTest {
protected:
    void SetUp() override {
        test::TColonyInstrumentTest::SetUp();
        FSavedMethod = MagicNumberMethod;
    }
    void TearDown() override {
        MagicNumberMethod = FSavedMethod;
        test::TColonyInstrumentTest::TearDown();
    }

    // A colony centred under the beam with a broad, bright scatter ring, so
    // that every measure climbs well above 100 before the ring saturates;
    // plain: a colony of the world's own signature and brightness; dark: the
    // ring colony with the laser off; glaring: the ring colony under a beam
    // ten million times brighter.
    void Lay(TScene scene) {
        sim::TSimScene plate = sim::ColonyPlate({{0.0, 0.0, 2.0}}, 7);
        sim::TSimColony& colony = plate.Colonies.front();
        if (scene != TScene::PlainColony) {
            colony.RingRadius = 0.9;
            colony.RingWidth = 0.45;
            colony.Scatter = 0.9;
        }
        Sim->World().Optics().SetScene(0, plate);
        sim::TSimGeometry g = sim::TrueGeometry(2);
        if (scene != TScene::PlainColony) g.Sides[0].Laser.Brightness *= scene == TScene::Glaring ? 1e7 : 3;
        Sim->World().Optics().SetGeometry(g);
        const sim::TSimLaserOptics& l = g.Sides[0].Laser;
        Sim->World().Stage().SetXY(std::llround(l.BeamX / WorldStepMM), std::llround(l.BeamY / WorldStepMM));
        Sim->World().Stage().SetSwitch(sim::TSimSwitch::Laser, scene != TScene::Dark);
    }

    struct TSearch {
        int Images = 0;
        double Exposure = 0;             // the camera's, after the search
        int Magic = 0;                   // of the image left in the buffer
        std::vector<double> Exposures;   // set by the search, in order
    };

    // Auto-exposure from the exposure start with target T and measure.
    TSearch Seek(double start, int T, int measure) {
        MagicNumberMethod = measure;
        Thread().MagicNumber = T;
        Laser().SetExposure(float(start));
        const int frames = WorldCamera(LaserSerial)->RenderedFrames();
        const qsizetype writes = WorldCamera(LaserSerial)->Writes().size();
        Thread().AutoExposure(&Laser(), Image);
        TSearch s;
        s.Images = WorldCamera(LaserSerial)->RenderedFrames() - frames;
        s.Exposure = Laser().Exposure();
        s.Magic = Laser().GetMagicNumber(Image);
        const QStringList all = WorldCamera(LaserSerial)->Writes();
        for (qsizetype i = writes; i < all.size(); ++i)
            if (all[i].startsWith("ExposureTime ")) s.Exposures.push_back(all[i].section(' ', 1, 1).toDouble() * 1e-6);
        EXPECT_NEAR(Image.Info.Exposure, s.Exposure, 1e-9);  // the camera holds the image's exposure
        return s;
    }

    // The magic number of one image at exposure e.
    int MagicAt(double e) {
        TImageData frame;
        Laser().SetExposure(float(e));
        EXPECT_TRUE(Laser().Take(&frame));
        return Laser().GetMagicNumber(frame);
    }

    double MinExposure() { return Laser().MinExposure(); }

    TImageData Image;

private:
    int FSavedMethod = 0;
};

// The measures that look at the scatter ring find the target 100 from far
// below and from far above; a second search from the result is already in
// the band: its two images, the exposure unchanged.
TEST_F(AutoExposureTest, MeasuresFourAndSixReachTheTargetFromBothSides) {
    Lay(TScene::RingColony);
    struct TCase {
        int Measure;
        double Start;
    };
    const TCase cases[] = {{4, 0.001}, {4, 0.4}, {6, 0.001}, {6, 0.4}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "measure " << c.Measure << " from " << c.Start);
        const TSearch found = Seek(c.Start, 100, c.Measure);
        EXPECT_GE(found.Magic, 90);
        EXPECT_LE(found.Magic, 110);
        EXPECT_GT(found.Images, 2);
        EXPECT_NE(found.Exposure, float(c.Start));
        const TSearch again = Seek(found.Exposure, 100, c.Measure);
        EXPECT_EQ(again.Images, 2);
        EXPECT_FLOAT_EQ(float(again.Exposure), float(found.Exposure));
        EXPECT_GE(again.Magic, 90);
        EXPECT_LE(again.Magic, 110);
    }
    // The first image of a search, at MinExposure, gave the camera its
    // centring radius.
    EXPECT_GT(Laser().TempRadius.load(), 0.0);
}

// The limits: a dark scene climbs by 1.65 per image to high and stops there;
// a glaring one stays at low when it starts there, and goes down by 1 / 1.65
// per image only while its exposure is more than 0.1 ms above low.
TEST_F(AutoExposureTest, TheSearchStopsAtTheLimits) {
    struct TCase {
        TScene Scene;
        double Start;
        int Images;
        double Exposure;  // 0: low
    };
    const TCase cases[] = {
        {TScene::Dark, 0.01, 10, High},   // 0.01 x 1.65^7 = 0.333, then high
        {TScene::Dark, 0.2, 4, High},     // 0.33, then high
        {TScene::Dark, High, 2, High},    // already at high
        {TScene::Dark, 1.0, 2, High},     // above high: set to high first
        {TScene::Glaring, 2e-5, 2, 0},    // MinExposure: set to low first
        {TScene::Glaring, 1e-4, 2, 1e-4}, // within 0.1 ms of low
        {TScene::Glaring, 3e-4, 4, 3e-4 / 1.65 / 1.65},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Scene) << " from " << c.Start);
        Lay(c.Scene);
        const TSearch s = Seek(c.Start, 100, 6);
        const double expected = c.Exposure > 0 ? c.Exposure : 1.05 * MinExposure();
        EXPECT_EQ(s.Images, c.Images);
        EXPECT_NEAR(s.Exposure, expected, 1e-5 * expected);
        if (c.Scene == TScene::Dark) {
            EXPECT_EQ(s.Magic, 0);
        } else {
            EXPECT_GT(s.Magic, 110);
        }
        // After the image at MinExposure and the one at the start, each
        // step moves by the factor or to the limit.
        ASSERT_GE(s.Exposures.size(), size_t(s.Images));
        const std::vector<double> steps(s.Exposures.end() - (s.Images - 2), s.Exposures.end());
        double e = s.Exposures[s.Exposures.size() - size_t(s.Images - 1)];
        for (double next : steps) {
            const double factor = c.Scene == TScene::Dark ? 1.65 : 1 / 1.65;
            EXPECT_NEAR(next, std::clamp(e * factor, 1.05 * MinExposure(), High), 1e-5 * next);
            e = next;
        }
    }
}

// Target 0: the band is 0 and the search goes down until the magic number
// is 0 (the image before was above it) or the last image's exposure is
// within 0.1 ms of low.
TEST_F(AutoExposureTest, TargetZeroStopsAtTheFirstZeroOrAtLow) {
    struct TCase {
        TScene Scene;
        bool AtLow;
    };
    for (const TCase c : {TCase{TScene::PlainColony, false}, TCase{TScene::RingColony, true}}) {
        SCOPED_TRACE(int(c.Scene));
        Lay(c.Scene);
        const TSearch s = Seek(0.01, 0, 6);
        ASSERT_GE(s.Images, 3);
        const double before = s.Exposures[s.Exposures.size() - 2];
        EXPECT_NEAR(s.Exposure, before / 1.65, 1e-5 * before);
        EXPECT_GT(MagicAt(before), 0);
        EXPECT_EQ(s.Magic > 0, c.AtLow);
        EXPECT_EQ(s.Exposure - 1.05 * MinExposure() <= 1e-4, c.AtLow);
    }
    Lay(TScene::Dark);
    EXPECT_EQ(Seek(0.01, 0, 6).Images, 2);
    Lay(TScene::Glaring);
    const TSearch glare = Seek(2e-5, 0, 6);
    EXPECT_EQ(glare.Images, 2);
    EXPECT_GT(glare.Magic, 0);
}

// The saturated area (measure 0) jumps from nothing to far above a small
// target: the step that overshoots bisects between the last two exposures
// and ends in the band or within 2 MinExposure of its edge.
TEST_F(AutoExposureTest, AnOvershootFromBelowBisectsBetweenTheLastTwoExposures) {
    Lay(TScene::RingColony);
    const int T = 20, b = 2;
    ASSERT_EQ(MagicAt(0.001), 0);
    const TSearch s = Seek(0.001, T, 0);
    // The climb: MinExposure, the start, then 1.65 per image until the
    // overshoot.
    size_t k = 2;
    while (k < s.Exposures.size() && std::fabs(s.Exposures[k] - s.Exposures[k - 1] * 1.65) < 1e-6 * s.Exposures[k]) ++k;
    ASSERT_LT(k, s.Exposures.size()) << "no bisection";
    const double lower = s.Exposures[k - 2], upper = s.Exposures[k - 1];
    EXPECT_GT(MagicAt(upper), T + b);
    EXPECT_LT(MagicAt(lower), T - b);
    for (size_t i = k; i < s.Exposures.size(); ++i) {
        EXPECT_GT(s.Exposures[i], lower);
        EXPECT_LT(s.Exposures[i], upper);
    }
    const double two = 2 * MinExposure();
    if (s.Magic > T + b) {
        EXPECT_LE(MagicAt(s.Exposure - two), T + b);
    } else if (s.Magic < T - b) {
        EXPECT_GE(MagicAt(s.Exposure + two), T - b);
    }
}

// A camera that gives no frame ends the search at once; the buffer says so.
TEST_F(AutoExposureTest, AFailedTakeEndsTheSearch) {
    Lay(TScene::Dark);
    sim::TSimCameraFaults faults;
    faults.TimeOuts = 1000;
    WorldCamera(LaserSerial)->SetFaults(faults);
    MagicNumberMethod = 6;
    Thread().MagicNumber = 100;
    Laser().SetExposure(0.01f);
    Thread().AutoExposure(&Laser(), Image);
    EXPECT_EQ(Image.Error, 2);
    EXPECT_GE(WorldCamera(LaserSerial)->Faults().TimeOuts, 1000 - 10);  // a few grabs, not an endless loop
    WorldCamera(LaserSerial)->SetFaults({});
}

// A colony scan with auto-exposure searches once per colony, each search
// starting from the running exposure: 0.75 of the one before plus 0.25 of
// the exposure the last search found, which is the sample's.
TEST_F(AutoExposureTest, AColonyScanStartsEachSearchFromTheRunningExposure) {
    Colonies({{-10, 5, 2}, {12, -8, 2}});
    Thread().maxTrys = 1;
    Thread().UseAutoExposure = true;
    Thread().MagicNumber = 100;
    MagicNumberMethod = 4;
    Laser().SetExposure(0.01f);
    const qsizetype from = WorldCamera(LaserSerial)->Writes().size();
    Scan();
    ASSERT_EQ(Instrument->Plate->Count(), 2);
    std::vector<double> starts;  // the exposure after each search's image at MinExposure
    const QStringList writes = WorldCamera(LaserSerial)->Writes();
    bool afterMin = false;
    for (qsizetype i = from; i < writes.size(); ++i) {
        if (!writes[i].startsWith("ExposureTime ")) continue;
        const double e = writes[i].section(' ', 1, 1).toDouble() * 1e-6;
        if (afterMin) starts.push_back(e);
        afterMin = std::fabs(e - MinExposure()) < 1e-9;
    }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[0], 0.01, 1e-8);
    const double found = Instrument->Plate->GetSample(0)->Exposure;
    EXPECT_NE(found, 0.01);
    EXPECT_NEAR(starts[1], 0.75 * 0.01 + 0.25 * found, 1e-5 * starts[1]);
}

}  // namespace
}  // namespace zentrel
