// The instrument window's colony scan on the world's cameras beyond its
// plain run: the chain by hand with the goodness judge on the installed
// model, the stage line or the laser camera lost in the middle of a scan, a
// centring mode the colony thread does not know in an unattended run, and
// the scan button pressed during a microscope panorama.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "AcqScanSupport.h"
#include "TestSupport.h"
#include "analysis/inference/Dravik.h"
#include "analysis/inference/purgatory.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/application/UGetPicture.h"
#include "optics/SimScene.h"

namespace zentrel::test {
namespace {

const std::vector<sim::TSimDisc> ThreeColonies = {{-5, 4, 1.2}, {6, -3, 1.0}, {2, 7, 1.5}};

// The program-wide judge on the installed model for the scope of a case.
class TJudgeRunning {
public:
    TJudgeRunning() {
        LoadInferenceLibrary();
        StartPurgatory(QStringLiteral(ZENTREL_MODELS_FOLDER));
    }
    ~TJudgeRunning() {
        StopPurgatory();
        StopInferenceLibrary();
    }
    TJudgeRunning(const TJudgeRunning&) = delete;
    TJudgeRunning& operator=(const TJudgeRunning&) = delete;
};

// With ZENTREL_SCREENSHOTS set: the window after a scan with both live views
// on, the laser and the plate light over the first colony, whose sample the
// operator has clicked, and the log with the judge's scores.
void ScreenshotWithLiveViews(TAcqForm& w) {
    if (qEnvironmentVariable("ZENTREL_SCREENSHOTS").isEmpty()) return;
    w.resize(1500, 950);
    w.show();
    const TSample& first = *w.Plate().GetSample(0);
    ASSERT_TRUE(w.Instrument->Gear()->MoveWait(float(first.StageX), float(first.StageY)));
    w.Instrument->Laser(1);
    w.Instrument->PlateLight(1);
    w.LivePlateBtn->click();
    w.LiveLaserBtn->click();
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return !w.LivePlateImage->pixmap().isNull() && w.LiveLaserImageScale > 0;
    }, 30s));
    QTest::qWait(500);
    w.ThumbView->setCurrentRow(0);
    w.ShowSelectedSample();
    for (int i = 0; i < w.PageControl1->count(); ++i)
        if (w.PageControl1->tabText(i) == "Log") w.PageControl1->setCurrentIndex(i);  // the scores
    w.DrawPlate();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QDir(qEnvironmentVariable("ZENTREL_SCREENSHOTS")).filePath("instrument-scan-by-hand.png")));
    w.LivePlateBtn->click();
    w.LiveLaserBtn->click();
    ProcessEventsUntil([&] {
        return !NewImagePending(*w.Instrument->PlateCamera->ImageOff) &&
               !NewImagePending(*w.Instrument->LaserCamera()->ImageOff);
    });
    w.Instrument->Laser(0);
    w.Instrument->PlateLight(0);
}

// The plate image by the plate image button, then the scan by the scan
// button: every sample judged, its score in the log; laser off, nothing
// saved.
TEST_F(AcqWorldScanTest, APlateImageAndAScanByHandLogTheJudgesScoreOfEachSample) {
    const TJudgeRunning judge;
    ASSERT_NE(CorvelJudge(), nullptr);
    TAcqForm& w = OpenWithPlate("Hand", 0);
    Sim.World().Optics().SetScene(0, sim::ColonyPlate({{-5, 4, 2.0}, {6, -3, 1.5}}, 7));
    CalibratedMask(w);
    w.PlateImageBtn->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !w.TakingPlateImage; }, 60s));
    ASSERT_GT(w.Plate().SpotList->SelectedCount(), 0) << LogText().toStdString();
    w.GetColoniesBtn->click();
    WaitForScanEnd(w, 300s);
    ASSERT_FALSE(w.ScanRunning());
    const int samples = w.Plate().Count();
    ASSERT_GT(samples, 0) << LogText().toStdString();
    for (int i = 0; i < samples; ++i) {
        const QString line = "Corvel: " + w.Plate().GetSample(i)->sName + " Goodness: ";
        EXPECT_TRUE(ProcessEventsUntil([&] { return LogText().contains(line); }, 60s)) << line.toStdString();
        const float score = w.Plate().GetSample(i)->mygoodness;
        EXPECT_GT(score, 0.0f) << i;
        EXPECT_LT(score, 1.0f) << i;
    }
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    EXPECT_EQ(Count("plate"), 0);
    ScreenshotWithLiveViews(w);
}

// A fault switched on in the world once the scan has its first sample.
struct TMidScanFault {
    const char* Name;
    std::function<void(sim::TSimWorld&, uint32_t LaserSerial)> Switch;
    const char* Cause;  // the colony thread's log line for the colonies after it
};

class AcqMidScanFaultTest : public AcqWorldScanTest, public ::testing::WithParamInterface<TMidScanFault> {};

TEST_P(AcqMidScanFaultTest, EndsTheScanWithItsCauseAndTheWindowIdle) {
    TAcqForm& w = OpenWithPlate("Fault", 0);
    Colonies(w, ThreeColonies);
    w.GetColoniesBtn->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return w.Plate().Count() > 0 || !w.ScanRunning(); }, 120s));
    ASSERT_EQ(w.Plate().Count(), 1) << LogText().toStdString();
    GetParam().Switch(Sim.World(), LaserSerial);
    WaitForScanEnd(w, 300s);
    EXPECT_FALSE(w.ScanRunning());
    EXPECT_EQ(w.GetColoniesBtn->property("picture").toInt(), 11);  // the start picture
    EXPECT_LT(w.Plate().Count(), int(ThreeColonies.size()));
    EXPECT_TRUE(LogText().contains(GetParam().Cause)) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("Plate Fault sec/colony :"));
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    EXPECT_FALSE(w.ManualPlateImageClick);
    EXPECT_FALSE(w.TakingPlateImage);
    EXPECT_FALSE(w.threeinonemode);
}

INSTANTIATE_TEST_SUITE_P(
    World, AcqMidScanFaultTest,
    ::testing::Values(TMidScanFault{"StageLineVanishes",
                                    [](sim::TSimWorld& world, uint32_t) { world.Line("motor")->Vanish(); },
                                    "skipped: the stage did not reach it"},
                      TMidScanFault{"LaserCameraVanishes",
                                    [](sim::TSimWorld& world, uint32_t laser) { world.Cameras().Camera(laser)->Vanish(); },
                                    "skipped: the laser camera gave no image"}),
    [](const ::testing::TestParamInfo<TMidScanFault>& info) { return std::string(info.param.Name); });

// The colony thread asked for a centring mode it does not know ends the
// scan with error flag 1: the message, and in an unattended run the plate is
// not saved, the alarm goes out and the run ends.
TEST_F(AcqWorldScanTest, AnUnknownCentringModeEndsTheRobotRunUnsavedWithTheAlarm) {
    TAcqForm& w = OpenWithPlate("Odd", 0);
    Colonies(w, {ThreeColonies[0]});
    w.threeinonemode = true;
    w.RobotMode = true;
    w.Instrument->Laser(1);
    TGetColoniesThread& thread = *w.Instrument->GetColonies;
    thread.maxTrys = 10;
    constexpr int unknownMode = 99;
    thread.Run(&w.Plate(), 0.8, unknownMode, 0, false, false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !w.threeinonemode; }, 120s));
    EXPECT_EQ(Boxes.count("Unknown Centering Metod"), 1);
    EXPECT_EQ(Count("plate"), 0);
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    EXPECT_TRUE(EmergencyFiles().isEmpty());
    WaitForMail();
    ASSERT_EQ(Sink.MessagesTo(To).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(To).front().Header("Subject"), QStringList{"Plate: Odd was not saved!"});
}

// With Panorama checked the scan button starts the microscope's panorama;
// pressed again it only shows its start picture: the panorama goes on to
// its end, which switches the plate light off.
class AcqPanoramaButtonTest : public AcqWorldScanTest {
protected:
    AcqPanoramaButtonTest() { WithMicroscope = true; }
};

TEST_F(AcqPanoramaButtonTest, TheScanButtonDuringAPanoramaOnlyChangesItsPicture) {
    TAcqForm& w = OpenWithPlate("Pano", 0);
    w.Panorama->setChecked(true);
    w.PanoramaDir = Dir.filePath("panorama") + "/";
    ASSERT_TRUE(QDir().mkpath(w.PanoramaDir));
    w.XEnd->setText("3.8");  // two by two tiles
    w.YEnd->setText("3.8");
    w.GetColoniesBtn->click();
    ASSERT_TRUE(w.ScanRunning());
    EXPECT_EQ(w.GetColoniesBtn->property("picture").toInt(), 15);
    EXPECT_TRUE(w.Instrument->PlateLightIsOn);
    w.GetColoniesBtn->click();
    EXPECT_EQ(w.GetColoniesBtn->property("picture").toInt(), 11);  // the start picture
    EXPECT_TRUE(w.ScanRunning()) << "the panorama was stopped";
    ASSERT_TRUE(ProcessEventsUntil([&] { return !w.ScanRunning() && !w.Instrument->PlateLightIsOn; }, 300s));
    EXPECT_EQ(w.Plate().Count(), 0);
    EXPECT_FALSE(QDir(w.PanoramaDir).entryList(QDir::Files).isEmpty()) << LogText().toStdString();
}

}  // namespace
}  // namespace zentrel::test
