// The rotary instruments' calibration on the rotary controller's simulator
// with the world's cameras (models 3 and 4): the geometry it finds against
// the world's, the settings it writes, and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "CalibrationInstrument.h"
#include "MiniCalibrationInstrument.h"
#include "analysis/plates/Plate.h"
#include "analysis/plates/Sample.h"
#include "cameras/application/ImageData.h"
#include "platform/Messages.h"
#include "cameras/calibration/UCalibrationMini.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "database/constants/Constants1.h"
#include "platform/Rounding.h"

namespace zentrel {
namespace {

using test::TClockDriver;

class MiniCalibrationTest : public test::TMiniCalibrationTest {
protected:
    bool Run() {
        TClockDriver driver(Clock);
        return CalibrateMini(*Instrument, Clock);
    }

    // The run left the stage out of raw mode, the lights off and the lock free.
    void ExpectCleanedUp() {
        EXPECT_FALSE(Gear().RawMode());
        EXPECT_FALSE(Instrument->PlateLightIsOn);
        EXPECT_FALSE(Instrument->LaserIsOn);
        EXPECT_FALSE(Plate().NoCorrection);
        EXPECT_FALSE(Plate().Raw);
        std::unique_lock lock(State().CalibrationLock, std::try_to_lock);
        EXPECT_TRUE(lock.owns_lock());
    }
    TCalibrationState& State() { return Calibration(); }
};

TEST_P(MiniCalibrationTest, FindsTheTablesGeometryAndWritesIt) {
    ASSERT_TRUE(Run()) << State().CalibrationErrorText.toStdString() << "\n" << Errors().join("\n").toStdString();
    EXPECT_EQ(Questions, QStringList({"Remove any Plate form the stage", "Put The Calibration Plate"}));
    const TDevice& d = *Instrument;
    EXPECT_NEAR(d.Deviation, ImageDeviation(), GetParam() == 3 ? 0.01 : 0.003);
    EXPECT_NEAR(d.DotPerMMCal, TrueDPM(), 0.01 * TrueDPM());
    const TPointDouble centre = WorldCentre(d.BB_PlatePositionY);
    const TPointDouble centreMM = TrueImageMM(centre.X, centre.Y);
    EXPECT_NEAR(d.RotationCenterX, centreMM.X, 0.1);
    EXPECT_NEAR(d.RotationCenterY, centreMM.Y, 0.1);
    // The plate-image position puts the centre on the image's middle row.
    EXPECT_NEAR(centreMM.Y, 0, 0.1);
    const TPointDouble beam = TrueImageMM(Beam().X, Beam().Y);
    EXPECT_NEAR(d.BB_LaserPositionX, beam.X, 0.1);
    EXPECT_NEAR(d.BB_LaserPositionY, beam.Y, 0.1);
    EXPECT_LT(State().CalibrationError, 1.0);
    EXPECT_GT(State().CalibratedRadius, 0);
    const TPoint mask = Plate().NewMaskCenter();
    const double cx = (PlateOptics().Width - 1) / 2.0 + centreMM.X * TrueDPM();
    const double cy = (PlateOptics().Height - 1) / 2.0 - centreMM.Y * TrueDPM();
    EXPECT_NEAR(mask.X, cx, 1.0);
    EXPECT_NEAR(mask.Y, cy, 1.0);
    ExpectCleanedUp();

    // Five plate points (image mm at the plate-image position) go under the
    // beam; the table's centre cannot, as the beam lies off its radial line.
    const TPointDouble scenePoints[] = {{3, 2}, {10, 4}, {-8, 12}, {-15, -6}, {5, -18}};
    for (const TPointDouble& s : scenePoints) {
        SCOPED_TRACE(testing::Message() << "scene point " << s.X << "," << s.Y);
        const TPointDouble w = WorldOf(s, 0, d.BB_PlatePositionY);
        const TPointDouble stage = Instrument->BB_PlateToStage(TrueImageMM(w.X, w.Y));
        const TPointDouble under = WorldOf(s, stage.X, stage.Y);
        EXPECT_LT(PointLength(under - Beam()), 0.15);
    }

    // The settings file holds every result.
    EXPECT_EQ(Setting("Main", "MaskCenterX"), mask.X);
    EXPECT_EQ(Setting("Main", "MaskCenterY"), mask.Y);
    EXPECT_EQ(Setting("Main", "Radius"), d.DefaultRadius / 2);
    EXPECT_FLOAT_EQ(float(Setting("Mini", "BB_Deviation")), d.Deviation);
    EXPECT_EQ(Setting("Mini", "BB_PlatePositionX"), 0);
    EXPECT_FLOAT_EQ(float(Setting("Mini", "BB_PlatePositionY")), d.BB_PlatePositionY);
    EXPECT_FLOAT_EQ(float(Setting("Mini", "RotationCenterX")), d.RotationCenterX);
    EXPECT_FLOAT_EQ(float(Setting("Mini", "RotationCenterY")), d.RotationCenterY);
    EXPECT_FLOAT_EQ(float(Setting("Mini", "BB_LaserPositionX")), d.BB_LaserPositionX);
    EXPECT_FLOAT_EQ(float(Setting("Mini", "BB_LaserPositionY")), d.BB_LaserPositionY);
    EXPECT_NEAR(Setting("Plate", "DPM"), d.DotPerMMCal, 1e-6 * d.DotPerMMCal);
    EXPECT_FLOAT_EQ(float(Setting("Plate", "PlatePositionX")), d.BB_PlatePositionX);
    EXPECT_FLOAT_EQ(float(Setting("Plate", "PlatePositionY")), d.BB_PlatePositionY);
    EXPECT_EQ(Setting("Laser", "LaserPositionX"), 0);
    EXPECT_EQ(Setting("Laser", "LaserPositionY"), 0);
}

// After the calibration the colony thread, driving the table in plate mm
// through BB_PlateToStage, centres the colonies of a plate image taken at
// the plate-image position (the stage reaches the plate's right-hand side
// only: X beyond twice the laser's).
TEST_P(MiniCalibrationTest, AColonyScanAfterTheCalibrationCentresTheColoniesItKeeps) {
    ASSERT_TRUE(Run()) << State().CalibrationErrorText.toStdString();
    const std::vector<sim::TSimDisc> discs = {{8, 3, 1.5}, {5, 9, 1.5}, {10, -6, 1.5}, {4, -10, 1.5}};
    Sim->World().Optics().SetScene(0, sim::ColonyPlate(discs, 9));
    TPlate& plate = *Instrument->Plate;
    test::BlankPlateImage(plate, Instrument->Dot_Per_MM);
    TSpotList& spots = *plate.SpotList;
    for (const sim::TSimDisc& disc : discs) {
        const TPointDouble w = WorldOf({disc.X, disc.Y}, 0, Instrument->BB_PlatePositionY);
        const TPointDouble ip = TrueImageMM(w.X, w.Y);
        test::AddDiscSpot(plate, {ip.X, ip.Y, disc.Radius});
    }
    TLaserCamera& laser = *Instrument->LaserCamera();
    test::SetLaserForScan(laser);
    TGetColoniesThread& colonies = *Instrument->GetColonies;
    colonies.maxTrys = 10;
    colonies.Run(&plate, laser.LaserDiameter(), 0, 0, false, false);
    ASSERT_TRUE(Sink.PumpUntilMessages(1, WM_SCANFINISHED, std::chrono::seconds(120)));
    ASSERT_TRUE(colonies.Ready.WaitFor(std::chrono::seconds(10)));
    int kept = 0;
    for (int i = 0; i < spots.Count(); ++i) kept += spots[i].Ok;
    EXPECT_EQ(kept, int(discs.size()));
    ASSERT_EQ(plate.Count(), kept);
    const TPointDouble t = colonies.TargetPixel();
    for (int i = 0; i < kept; ++i) {
        const TSample& sample = *plate.GetSample(i);
        EXPECT_LE(std::hypot(sample.CenterX - t.X, sample.CenterY - t.Y), 5.0) << "sample " << i;
    }
}

// The stage in raw mode at a radial position with the target on it, the
// plate camera without correction under the calibration's mask on the image
// centre, the instrument's scale the world's: what a step finds when the
// steps before it have run.
class MiniCalibrationStepTest : public MiniCalibrationTest {
protected:
    void SetUp() override {
        MiniCalibrationTest::SetUp();
        if (HasFatalFailure()) return;
        AssignState();
        Gear().SetRawMode(true);
        Instrument->PlateLight(1);
        SetPlateExposure();
        Sim->World().Optics().SetScene(0, sim::TargetScene(true, GetParam(), TargetRotation));
        Plate().NoCorrection = true;
        Plate().PositiveImage = true;
        Plate().SetNewPlateIsRect(false);
        Plate().SetNewMaskCenter(TPoint{(Plate().Width() - 1) / 2, (Plate().Height() - 1) / 2});
        Plate().SetNewRadius(Instrument->DefaultRadius / 2);
        Instrument->DotPerMMCal = TrueDPM();
        Calibration().ShowImageHook = [this](TImageData&, bool) { Shots.push_back(Gear().Ypos()); };
    }
    void TearDown() override {
        Calibration().ShowImageHook = {};
        Gear().SetRawMode(false);
        MiniCalibrationTest::TearDown();
    }
    // The plate camera's exposure as the run sets it, with the stage empty.
    void SetPlateExposure() {
        TImageData image;
        double x = 0;
        Plate().Raw = true;
        ASSERT_TRUE(BisectCalExposure(nullptr, x, Plate(), image, 0, 100, CalPlateSpotArea, CalExposureTolerance,
                                      false, false));
        Plate().Raw = false;
    }
    // The radial travel of each shot shown.
    std::vector<double> Shots;
};

TEST_P(MiniCalibrationTest, ASecondCallDuringARunIsRefusedAtOnce) {
    PutTarget = false;
    bool second = true;
    OnQuestion = [&](const QString&) {
        std::thread other([&] { second = CalibrateMini(*Instrument, Clock); });
        other.join();
    };
    EXPECT_FALSE(Run());
    EXPECT_FALSE(second);
    ExpectCleanedUp();
}

TEST_P(MiniCalibrationTest, NoTargetFailsKeepingTheSettingsWrittenAndCleansUp) {
    PutTarget = false;
    EXPECT_FALSE(Run());
    // The bright empty field passes for a dot, but one that does not move.
    EXPECT_TRUE(Errors().contains("ERROR: The centre dot did not move with the radial axis"))
        << Errors().join("\n").toStdString();
    EXPECT_EQ(Setting("Main", "MaskCenterX"), (PlateOptics().Width - 1) / 2);
    EXPECT_EQ(Setting("Main", "MaskCenterY"), (PlateOptics().Height - 1) / 2);
    EXPECT_EQ(Setting("Main", "Radius"), Instrument->DefaultRadius / 2);
    EXPECT_EQ(Log().filter("Rotary calibration: [Main] Radius=").size(), 1);
    EXPECT_FALSE(Ini->ValueExists("Plate", "DPM"));
    EXPECT_FALSE(Ini->ValueExists("Mini", "BB_Deviation"));
    ExpectCleanedUp();
    EXPECT_EQ(Plate().NewRadius(), (PlateOptics().Width - 1) / 2);
}

TEST_P(MiniCalibrationTest, AFailedTargetShotEndsTheRunAndCleansUp) {
    OnQuestion = [&](const QString& text) {
        if (text != "Put The Calibration Plate") return;
        sim::TSimCameraFaults faults;
        faults.BadStatus = 1000;
        WorldCamera(PlateSerial)->SetFaults(faults);
    };
    EXPECT_FALSE(Run());
    WorldCamera(PlateSerial)->SetFaults({});
    EXPECT_TRUE(std::isnan(Setting("Mini", "BB_Deviation")));
    ExpectCleanedUp();
}

TEST_P(MiniCalibrationStepTest, TheScaleIsMeasuredFromTheModelsStartOverItsSpacings) {
    ASSERT_TRUE(MeasureMiniScale()) << Errors().join("\n").toStdString();
    ASSERT_EQ(Shots.size(), 2u);
    const double start = GetParam() == 3 ? Instrument->DefaultPlatePositionY - 3 * CalDotSpacing : 0;
    const double spacings = GetParam() == 3 ? 1 : 4;
    const double step = Gear().YStep();
    EXPECT_NEAR(Shots[0], start, step);
    EXPECT_NEAR(Shots[1], start + spacings * CalDotSpacing, step);
    EXPECT_NEAR(Instrument->DotPerMMCal, TrueDPM(), 0.01 * TrueDPM());
    EXPECT_NEAR(Instrument->Deviation, ImageDeviation(), GetParam() == 3 ? 0.01 : 0.003);
}

TEST_P(MiniCalibrationStepTest, TheLaserSpotSearchMovesTheRadialAxisAfterEachMissAndGivesUpAfterFour) {
    sim::TSimGeometry g = Sim->World().Optics().Geometry();
    g.Sides[0].Laser.PlateSpot = 0;
    Sim->World().Optics().SetGeometry(g);
    Instrument->BB_PlatePositionX = 0;
    Instrument->BB_PlatePositionY = 0;
    TPointDouble spot;
    {
        TClockDriver driver(Clock);
        EXPECT_FALSE(FindMiniLaserSpot(Clock, spot));
    }
    EXPECT_EQ(Errors().filter("Cannot find laser spot").size(), 4);
    // Four misses shown, then the shot at the exposure put back.
    ASSERT_EQ(Shots.size(), 5u);
    const double dpm = Instrument->DotPerMMCal, step = Gear().YStep();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Shots[size_t(i)], i * dpm, step) << "miss " << i;
    EXPECT_FALSE(Instrument->LaserIsOn);
}

// The mask centre lands on the rotation centre's image also when that lies
// well off the image's middle row (rows run down, the centre's Y up).
TEST_P(MiniCalibrationStepTest, TheMaskIsCentredOnTheRotationCentreAboveOrBelowTheMiddleRow) {
    // Model 4's centre cannot go above the middle row: its travel starts there.
    const std::vector<double> offsets = GetParam() == 3 ? std::vector<double>{-4, 4} : std::vector<double>{4, 8};
    for (const double off : offsets) {
        SCOPED_TRACE(testing::Message() << "radial offset " << off);
        Instrument->BB_PlatePositionY = float(Geometry.Rotary.PlateRadial + off);
        Plate().SetNewMaskCenter(TPoint{(Plate().Width() - 1) / 2, (Plate().Height() - 1) / 2});
        {
            TClockDriver driver(Clock);
            ASSERT_TRUE(CentreMiniMask(Clock)) << Errors().join("\n").toStdString();
        }
        const TPointDouble c = WorldCentre(Instrument->BB_PlatePositionY);
        const TPointDouble mm = TrueImageMM(c.X, c.Y);
        EXPECT_GT(std::abs(mm.Y), 2.0);
        EXPECT_NEAR(Instrument->RotationCenterY, mm.Y, 0.1);
        const TPoint mask = Plate().NewMaskCenter();
        EXPECT_NEAR(mask.X, (PlateOptics().Width - 1) / 2.0 + mm.X * TrueDPM(), 1.0);
        EXPECT_NEAR(mask.Y, (PlateOptics().Height - 1) / 2.0 - mm.Y * TrueDPM(), 1.0);
    }
}

// With one ring found the errors are taken inside that ring.
TEST_P(MiniCalibrationStepTest, OneFoundRingGivesAMapAndItsErrors) {
    const TDotCircleList all = CalibrationRings(GetParam(), 0);
    TDotCircleList two;
    two.Add(all[0]);
    two.Add(all[1]);
    Calibration().CalRings = two;
    Plate().SetNewRadius(Instrument->DefaultRadius);
    ASSERT_TRUE(Gear().MoveWait(0, Geometry.Rotary.PlateRadial));
    TImageData image;
    ASSERT_TRUE(Plate().Take(&image));
    ASSERT_TRUE(MiniDistortion(image)) << Calibration().CalibrationErrorText.toStdString();
    EXPECT_EQ(Calibration().RingCount, 1);
    EXPECT_LT(Calibration().CalibrationError, 1.0);
    EXPECT_EQ(Calibration().CalibratedRadius, RoundToInt32(all[0].R * TrueDPM() - 1));
    EXPECT_EQ(Calibration().CalVectors[cvTargetX].size(), size_t(all[0].N + 1));
}

// Model 2 (the XY stage) with the target under the plate camera at home: the
// scale is measured, the rotation centre cannot be.
class MiniCalibrationModel2Test : public test::TCalibrationTest {
protected:
    void SetUp() override {
        TCalibrationTest::SetUp();
        if (HasFatalFailure()) return;
        Geometry.Sides[0].Plate.AxisX = 0;
        Geometry.Sides[0].Plate.AxisY = 0;
        Sim->World().Optics().SetGeometry(Geometry);
        Instrument->DefaultRadius = 380;  // the rotary models' plate radius
        FKeptHook = SetDialogHook({[this](const TMessageBoxRequest& r) {
                                       if (r.Text == "Remove any Plate form the stage")
                                           Sim->World().Optics().SetScene(0, sim::EmptyScene());
                                       else
                                           LayTarget(true);
                                       return mrOk;
                                   },
                                   {}});
    }
    void TearDown() override {
        SetDialogHook(FKeptHook);
        TCalibrationTest::TearDown();
    }
    TDialogHook FKeptHook;
};

TEST_F(MiniCalibrationModel2Test, TheRunEndsAfterTheScale) {
    EXPECT_FALSE(CalibrateMini(*Instrument));
    EXPECT_NEAR(Ini->ReadFloat("Plate", "DPM", 0), TrueDPM(), 0.01 * TrueDPM());
    EXPECT_FALSE(Ini->ValueExists("Mini", "BB_PlatePositionY"));
    EXPECT_FALSE(Instrument->Gear()->RawMode());
    std::unique_lock lock(Calibration().CalibrationLock, std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock());
}

INSTANTIATE_TEST_SUITE_P(RotaryModels, MiniCalibrationTest, ::testing::Values(uint8_t(3), uint8_t(4)));
INSTANTIATE_TEST_SUITE_P(RotaryModels, MiniCalibrationStepTest, ::testing::Values(uint8_t(3), uint8_t(4)));

}  // namespace
}  // namespace zentrel
