// The instrument window's colony scan and scan end on the simulated
// instrument, the test database and the mail sink: the plate image from a
// picture file and its colony finding under a lasso, the judge's scores and
// the goodness threshold, the exposure warning, and the end of an unattended
// run: the plate row saved, or with the database unreachable the emergency
// plate file, its error texts and one alarm mail per unacknowledged failure.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <utility>

#include "AcqScanSupport.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "core/services/DefaultIniFile.h"
#include "core/text/TextHelpers.h"
#include "optics/SimScene.h"
#include "platform/Dialogs.h"
#include "platform/MessageNumbers.h"

namespace zentrel::test {
namespace {

TEST_F(AcqColonyScanTest, ARobotRunSavesThePlateRowAndAThreeInOneWithoutRobotModeSavesNothing) {
    TAcqForm& w = OpenWithPlate("Hand", 2);
    w.threeinonemode = true;
    w.WMScanFinished(0, 0);
    EXPECT_EQ(Count("plate"), 0);
    EXPECT_FALSE(w.threeinonemode);
    EXPECT_FALSE(w.Instrument->LaserIsOn);

    w.Plate().PlateName = "Robot";
    EndRobotScan(w);
    EXPECT_EQ(Count("plate"), 1);
    EXPECT_EQ(Count("colony"), 2);
    EXPECT_TRUE(LogText().contains("Plate Robot was saved to DB")) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("Plate Robot sec/colony :"));
    EXPECT_TRUE(EmergencyFiles().isEmpty());
}

TEST_F(AcqColonyScanTest, AnUnreachableDatabaseGivesEmergencyFilesAndOneAlarmUntilAcknowledged) {
    TAcqForm& w = OpenWithPlate("P1", 2);
    w.DBLabel->setText(DeadNick());
    EndRobotScan(w);
    ASSERT_EQ(EmergencyFiles(), QStringList{"P1_" + ToQDateTime(Clock).toString("yyyyMMddHHmmss") + ".plt"});
    const QString first = w.EmergencyFolder() + EmergencyFiles().first();
    EXPECT_TRUE(LogText().contains("Plate P1 was not saved!!! Last Error = "));
    EXPECT_TRUE(LogText().contains("Plate saved to " + first)) << LogText().toStdString();
    TPlate back;
    back.LoadFromFile(first);
    EXPECT_EQ(back.Count(), 2);

    // The same second: the second file takes "(1)"; the button still shows,
    // so no second mail.
    EndRobotScan(w);
    EXPECT_EQ(EmergencyFiles().size(), 2);
    EXPECT_TRUE(EmergencyFiles().join(",").contains("(1)")) << EmergencyFiles().join(",").toStdString();
    WaitForMail();
    ASSERT_EQ(Sink.MessagesTo(To).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(To).front().Header("Subject"), QStringList{"Plate: P1 was not saved!"});
    EXPECT_TRUE(w.DangerButton->isVisibleTo(&w));

    // A name from outside stays a file inside the folder.
    w.Plate().PlateName = "x/../y";
    Clock += 2.0 / 86400;
    EndRobotScan(w);
    EXPECT_EQ(EmergencyFiles().size(), 3);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(w.EmergencyFolder()).dir().filePath("y_" +
                                  ToQDateTime(Clock).toString("yyyyMMddHHmmss") + ".plt")));
}

TEST_F(AcqColonyScanTest, AnEmergencyFolderTakenByAFileKeepsThePlateAndStopsTheRun) {
    TAcqForm& w = OpenWithPlate("P1", 2);
    w.DBLabel->setText(DeadNick());
    QDir().mkpath(AppDataPath());
    QFile blocker(AppDataPath() + "Emergency");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EndRobotScan(w);
    EXPECT_TRUE(LogText().contains("Plate P1 was NOT saved to " + w.EmergencyFolder())) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains(" Unknown error"));
    EXPECT_TRUE(LogText().contains("Emergency file of plate P1: ")) << "the cause";
    EXPECT_EQ(w.Plate().Count(), 2);
    EXPECT_FALSE(w.Plate().Saved);
    EXPECT_FALSE(w.RobotMode);
    EXPECT_TRUE(w.PlateAtRisk);
    // The next plate of an unattended run would replace the only copy.
    w.RobotMode = true;
    w.threeinoneClick();
    EXPECT_FALSE(w.threeinonemode);
    EXPECT_EQ(w.Plate().Count(), 2);
    WaitForMail();
    EXPECT_EQ(Sink.MessagesTo(To).size(), 1);
}

TEST_F(AcqColonyScanTest, TheJudgesScoresGoToTheirSampleOrItsHDRImage) {
    TAcqForm& w = OpenWithPlate("P1", 1);
    TSample& s = *w.Plate().GetSample(0);
    s.HDRLog = GreySampleImage(50);
    struct Case {
        const char* Name;
        int64_t Id;
        float Goodness, GoodnessHdr;
        QString Line;
    };
    const Case cases[] = {
        {"ID", s.ID, 0.75f, 0.0f, "Corvel: N001 Goodness: 0.75"},
        {"IDhdr", s.IDhdr, 0.75f, 0.25f, "Corvel: N001 HDR Goodness: 0.25"},
        {"unknown", s.IDhdr + 1000, 0.75f, 0.25f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        w.LogMemo->clear();
        const double score = c.Id == s.ID ? 0.75 : 0.25;
        w.WMGoodness(WPARAM(c.Id), ScoreBits(score));
        EXPECT_FLOAT_EQ(s.mygoodness, c.Goodness);
        EXPECT_FLOAT_EQ(s.mygoodnesshdr, c.GoodnessHdr);
        const QString log = LogText().trimmed();
        if (c.Line.isEmpty()) EXPECT_EQ(log, "");
        else EXPECT_TRUE(log.endsWith(c.Line)) << log.toStdString();
    }
}

TEST_F(AcqColonyScanTest, TheGoodnessLevelChecksTheScoredSamples) {
    TAcqForm& w = OpenWithPlate("P1", 3);
    TPlate& plate = w.Plate();
    plate.GetSample(0)->mygoodness = 1.0f;
    plate.GetSample(1)->mygoodness = 0.3f;  // the third stays unscored: 2.0
    struct Case {
        int Level;
        bool First, Second, Third;
    };
    for (const Case& c : {Case{10, true, false, true}, Case{0, true, true, true}, Case{5, true, false, true},
                          Case{3, true, true, true}}) {
        SCOPED_TRACE(c.Level);
        w.Goodness->setValue(c.Level);
        w.GoodnessChange();
        EXPECT_EQ(plate.GetSample(0)->Checked, c.First);
        EXPECT_EQ(plate.GetSample(1)->Checked, c.Second);
        EXPECT_EQ(plate.GetSample(2)->Checked, c.Third);
    }
}

TEST_F(AcqColonyScanTest, VariableExposuresWarnOncePerScanEnd) {
    struct Case {
        const char* Name;
        std::vector<double> Exposures;
        int Warnings;
    };
    const Case cases[] = {{"equal", {0.01, 0.01, 0.01}, 0},
                          {"one differs", {0.01, 0.02, 0.01, 0.01}, 1},
                          {"all differ", {0.01, 0.02, 0.03}, 1}};
    TAcqForm& w = OpenWithPlate("P1", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        w.Plate().ClearSampleList();
        for (double e : c.Exposures) AddScannedSample(w.Plate(), "S", e);
        Boxes.clear();
        w.ManualPlateImageClick = true;
        w.WMScanFinished(0, 0);
        EXPECT_EQ(Boxes.count("Warning! Exposure times are variable!!!\n\rFull rescan highly recommended"),
                  c.Warnings);
        EXPECT_FALSE(w.ManualPlateImageClick);
    }
}

// Plate images from a picture file (the service option TestFindColonies):
// the picture dialog answers with Picture.
class AcqPlateImageTest : public AcqColonyScanTest {
protected:
    void SetUp() override {
        AcqColonyScanTest::SetUp();
        if (HasFatalFailure()) return;
        AnswerFileDialogsWithPicture();
    }
    TAcqForm& OpenForPictures() {
        TAcqForm& w = OpenWithPlate("P1", 0);
        w.TestFindColonies->setChecked(true);
        return w;
    }
};

TEST_F(AcqPlateImageTest, APictureIsFoundAndALassoDrawnBeforeKeepsOnlyTheSpotsInsideIt) {
    TAcqForm& w = OpenForPictures();
    Picture = DiscPicture("plate.PNG", {{60, 60}, {100, 70}, {220, 220}});
    w.ManualPlateImageClick = true;
    w.TakePlateImage();
    const TSpotList& spots = *w.Plate().SpotList;
    ASSERT_EQ(spots.Count(), 3);
    EXPECT_EQ(spots.SelectedCount(), 3) << "no lasso: every spot found is scanned";
    EXPECT_EQ(w.NOF->text(), "3");
    EXPECT_FALSE(w.TakingPlateImage);
    EXPECT_FALSE(w.ManualPlateImageClick);
    EXPECT_TRUE(LogText().contains("Plate Image at x="));

    TSelection& lasso = w.Selections.Add();
    for (const TPoint& p : {TPoint{20, 20}, TPoint{150, 20}, TPoint{150, 120}, TPoint{20, 120}}) lasso.Add(p);
    w.ManualPlateImageClick = true;
    w.TakePlateImage();
    ASSERT_EQ(spots.Count(), 3);
    EXPECT_EQ(spots.SelectedCount(), 2);
    for (int i = 0; i < spots.Count(); ++i) EXPECT_EQ(spots[i].Ok, spots[i].MassCenter().X < 150) << i;

    // The scan's end by hand shows the samples.
    w.ManualPlateImageClick = true;
    for (int i = 0; i < 2; ++i) AddScannedSample(w.Plate(), QStringLiteral("N%1").arg(i + 1, 3, 10, QChar('0')));
    w.WMScanFinished(0, 0);
    EXPECT_EQ(w.Table->rowCount(), 3);
    Screenshot(w, "instrument-scan-end.png");
}

TEST_F(AcqPlateImageTest, AFileThatDoesNotLoadKeepsTheOldImageAndATextDiameterStopsTheFinding) {
    TAcqForm& w = OpenForPictures();
    Picture = DiscPicture("plate.PNG", {{60, 60}});
    w.ManualPlateImageClick = true;
    w.TakePlateImage();
    const QImage before = w.Plate().Image;
    ASSERT_FALSE(before.isNull());

    QFile broken(Dir.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    Picture = broken.fileName();
    w.ManualPlateImageClick = true;
    w.TakePlateImage();
    EXPECT_TRUE(LogText().contains("Error taking Plate Image!"));
    EXPECT_EQ(w.Plate().Image, before);
    EXPECT_FALSE(w.TakingPlateImage);

    Picture = DiscPicture("plate.PNG", {{60, 60}});
    w.MinDiameter->setText("abc");
    w.threeinonemode = true;
    EXPECT_THROW(w.TakePlateImage(), EConvertError);
    EXPECT_FALSE(w.TakingPlateImage);
    EXPECT_FALSE(w.ScanRunning());
}

TEST_F(AcqPlateImageTest, APlateImageErrorInARobotRunSendsTheAlarm) {
    TAcqForm& w = OpenForPictures();
    Picture.clear();  // the dialog cancelled: error 3
    w.RobotMode = true;
    w.threeinoneClick();
    EXPECT_FALSE(w.threeinonemode);
    EXPECT_TRUE(LogText().contains("Plate P1: Scan started"));
    EXPECT_TRUE(LogText().contains("Error taking Plate Image!"));
    WaitForMail();
    ASSERT_EQ(Sink.MessagesTo(To).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(To).front().Header("Subject"), QStringList{"Plate: P1 was not saved!"});
}

TEST_F(AcqPlateImageTest, ATimeLapseRoundWithoutColoniesCountsAndAFailedSaveKeepsAnEmergencyFile) {
    TAcqForm& w = OpenForPictures();
    Picture = DiscPicture("plate.PNG", {{60, 60}});
    w.DBLabel->setText(DeadNick());
    w.LapseInfo.TestMode = true;
    w.LapseInfo.TimerEnabled = true;  // the timer takes the next image
    w.LapseInfo.StopTime = Clock + 1;
    w.LapseInfo.Save = true;
    w.TakePlateImage();
    EXPECT_FALSE(w.ScanRunning());
    EXPECT_EQ(w.LapseInfo.Count, 1);
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    EXPECT_EQ(w.Plate().PlateName, "Test0");
    ASSERT_EQ(EmergencyFiles().size(), 1) << "a time-lapse plate that the database refused";
    EXPECT_TRUE(EmergencyFiles().first().startsWith("Test0_"));
    EXPECT_TRUE(w.LapseInfo.TestMode);

    // Past the stop time the run ends with "Done".
    Clock += 2;
    Boxes.clear();
    w.TakePlateImage();
    EXPECT_EQ(w.LapseInfo.Count, 2);
    EXPECT_FALSE(w.LapseInfo.TestMode);
    EXPECT_TRUE(Boxes.contains("Done"));
}

TEST_F(AcqPlateImageTest, AScanWhoseLaserCameraFailsEndsWithTheWindowIdle) {
    TAcqForm& w = OpenForPictures();
    Picture = DiscPicture("plate.PNG", {{60, 60}, {220, 220}});
    w.ManualPlateImageClick = true;
    w.TakePlateImage();
    ASSERT_EQ(w.Plate().SpotList->SelectedCount(), 2);
    // The instrument has no laser camera: every colony's image fails.
    w.GetColoniesBtn->click();
    EXPECT_EQ(w.GetColoniesBtn->property("picture").toInt(), 15);
    WaitForScanEnd(w, 60s);
    EXPECT_FALSE(w.ScanRunning());
    EXPECT_EQ(w.GetColoniesBtn->property("picture").toInt(), 11);
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    EXPECT_FALSE(w.ManualPlateImageClick);
    EXPECT_TRUE(w.Plate().Count() < 2);
}

// A whole scan started with the scan button on the world's cameras: the
// colony thread visits the spots of the world's colonies and the window ends
// the scan by hand: samples, laser off, nothing saved.
TEST_F(AcqWorldScanTest, TheScanButtonScansTheColoniesAndTheHandScanEndSavesNothing) {
    TAcqForm& w = OpenWithPlate("World", 0);
    Colonies(w, {{-5, 4, 1.2}, {6, -3, 1.0}, {2, 7, 1.5}});
    w.GetColoniesBtn->click();
    ASSERT_TRUE(w.ScanRunning() || w.Plate().Count() > 0);
    EXPECT_TRUE(w.Instrument->LaserIsOn);
    WaitForScanEnd(w, 300s);
    ASSERT_FALSE(w.ScanRunning());
    EXPECT_EQ(w.Plate().Count(), 3) << LogText().toStdString();
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    EXPECT_FALSE(w.Plate().Saved);
    EXPECT_EQ(Count("plate"), 0);
    EXPECT_TRUE(LogText().contains("Plate World sec/colony :"));
    EXPECT_EQ(w.Table->rowCount(), w.Plate().Count() + 1);
    for (int i = 0; i < w.Plate().Count(); ++i) EXPECT_FALSE(w.Plate().GetSample(i)->Fingerprint.empty()) << i;
    Screenshot(w, "instrument-world-scan.png");
}

// The plate image as a sum of the plate camera's frames: scaled so that the
// largest sum is 255, linearly with gain 0, by the concave curve of a
// negative gain and the convex one of a positive gain; a repetition count
// that is no number takes one frame through the move-and-shoot thread.
TEST_F(AcqWorldScanTest, RepeatedPlateFramesAreSummedAndScaledByTheGainsCurve) {
    TAcqForm& w = OpenWithPlate("Reps", 0);
    Sim.World().Optics().SetScene(0, sim::ColonyPlate({{-5, 4, 3.0}, {6, -3, 2.0}}, 7));
    const auto take = [&](const QString& reps, const QString& gain) {
        w.PlateImageReps->setText(reps);
        w.PlateGain->setText(gain);
        w.ManualPlateImageClick = true;
        w.TakePlateImage();
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (w.TakingPlateImage && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(w.TakingPlateImage);
        return w.OriginalPlateImage.convertToFormat(QImage::Format_Grayscale8);
    };
    const auto stats = [](const QImage& image) {
        int largest = 0;
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int v = image.constScanLine(y)[x];
                largest = std::max(largest, v);
                sum += v;
            }
        return std::pair<int, double>(largest, sum / std::max<qsizetype>(1, image.width() * image.height()));
    };
    const QImage one = take("abc", "0");
    ASSERT_FALSE(one.isNull());
    const QImage linear = take("3", "0");
    ASSERT_EQ(linear.size(), one.size());
    EXPECT_EQ(stats(linear).first, 255);
    // The gamma scale's concave shape lies below the straight line, its
    // convex one (the design gain 1) above it; both keep 255 at the top.
    const QImage concave = take("2", "-2");
    EXPECT_EQ(stats(concave).first, 255);
    EXPECT_LT(stats(concave).second, stats(linear).second);
    const QImage convex = take("3", "1");
    EXPECT_EQ(stats(convex).first, 255);
    EXPECT_GT(stats(convex).second, stats(linear).second);
}

// The whole robot-mode three-in-one run: the plate camera's image, the
// finding, the scan of (at most two) colonies and the plate row with its
// colonies in the database.
TEST_F(AcqWorldScanTest, ARobotThreeInOneSavesThePlateRowWithItsColonies) {
    TAcqForm& w = OpenWithPlate("Robot", 0);
    Sim.World().Optics().SetScene(0, sim::ColonyPlate({{-5, 4, 2.0}, {6, -3, 1.5}, {2, 8, 1.8}}, 7));
    w.ColonyLimit->setValue(2);
    CalibratedMask(w);
    w.RobotMode = true;
    w.threeinoneClick();
    const auto deadline = std::chrono::steady_clock::now() + 300s;
    while ((w.threeinonemode || w.TakingPlateImage || w.ScanRunning()) && std::chrono::steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(w.threeinonemode) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("Plate Robot: Scan started"));
    EXPECT_TRUE(LogText().contains("Plate Robot was saved to DB")) << LogText().toStdString();
    EXPECT_EQ(Count("plate"), 1);
    EXPECT_EQ(Count("colony"), w.Plate().Count());
    EXPECT_GT(w.Plate().Count(), 0) << w.Plate().SpotList->Count() << " spots";
    EXPECT_LE(w.Plate().Count(), 2);
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    EXPECT_TRUE(EmergencyFiles().isEmpty());
}

// The plate image as the instrument takes it for every plate: "Positive
// Image" off, the grey levels inverted, so that the colonies, which take
// light away from the agar in transmitted light, come out bright and each is
// found as one spot.
TEST_F(AcqWorldScanTest, ThePlateImageWithoutPositiveImageFindsEachColonyOfThePlate) {
    TAcqForm& w = OpenWithPlate("Polarity", 0);
    const std::vector<sim::TSimDisc> discs{{-5, 4, 2.0}, {6, -3, 1.5}, {2, 8, 1.8}, {-12, -10, 1.0}, {15, 12, 1.2}};
    Sim.World().Optics().SetScene(0, sim::ColonyPlate(discs, 7));
    ASSERT_FALSE(w.PositiveImage->isChecked());
    CalibratedMask(w);
    w.PlateImageBtn->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !w.TakingPlateImage; }, 60s));
    EXPECT_EQ(w.Plate().SpotList->SelectedCount(), int(discs.size())) << LogText().toStdString();
}

}  // namespace
}  // namespace zentrel::test
