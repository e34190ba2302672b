// Time-lapse runs of the instrument window on the window's clock, with plate
// images from a picture file (the service option TestFindColonies) and the
// world's cameras for the colony scans: the steps a tick takes, the end
// time, Stop during a scan, the panorama folder, and the state file that a
// window opened again reads back.

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

#include "AcqScanSupport.h"
#include "app/instrument/LapseInfo.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "database/windows/USavePlateDlg.h"
#include "database/windows/USelectColony.h"
#include "devices/instrument/Device.h"

namespace zentrel::test {
namespace {

constexpr double Minute = 1.0 / 1440;

class AcqTimeLapseTest : public AcqWorldScanTest {
protected:
    void SetUp() override {
        AcqWorldScanTest::SetUp();
        if (HasFatalFailure()) return;
        AnswerFileDialogsWithPicture();
        Clock = Ten;
    }
    TAcqForm& OpenForLapse() {
        TAcqForm& w = OpenWithPlate("P1", 0);
        w.TestFindColonies->setChecked(true);
        Picture = DiscPicture("plate.PNG", {{60, 60}, {220, 220}});
        return w;
    }
    // The first run and end times and the interval, as the operator sets them.
    static void SetRun(TAcqForm& w, TDateTime first, TDateTime stop, int interval) {
        const auto show = [](QDateEdit* date, QTimeEdit* time, TDateTime at) {
            date->setDate(ToQDateTime(at).date());
            time->setTime(ToQDateTime(at).time());
        };
        show(w.StartDate, w.StartTime, first);
        show(w.StopDate, w.StopTime, stop);
        w.lapsetime->setValue(interval);
    }
    // The plate images of the run so far (each one ends a step).
    static int Images(const TAcqForm& w) { return w.LapseInfo.Count; }
    static bool Running(const TAcqForm& w) {
        return w.LapseInfo.TestMode && w.LapseInfo.TimerEnabled && w.TestStartBtn->isHidden() &&
               !w.TestStopBtn->isHidden();
    }
    static bool AtRest(const TAcqForm& w) {
        return !w.LapseInfo.TestMode && !w.LapseInfo.TimerEnabled && !w.TestStartBtn->isHidden() &&
               w.TestStopBtn->isHidden();
    }
    QByteArray StateBytes() const {
        QFile f(Window->StateFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    const TDateTime Ten = EncodeDateTime(2026, 3, 2, 10, 0, 0);
};

// Ticks at minutes after the start at 10:00, with the images taken so far
// after each; interval 10.
TEST_F(AcqTimeLapseTest, EachTickTakesTheStepsThatAreDue) {
    struct TTick {
        int Minute, Images;
    };
    struct TCase {
        const char* Name;
        int FirstRun;  // minutes from the start
        int AtOnce;
        std::vector<TTick> Ticks;
    };
    const TCase cases[] = {
        {"first run at the start", 0, 0, {{5, 0}, {10, 1}, {15, 1}, {20, 2}}},
        {"first run two intervals past", -20, 1, {{5, 1}, {10, 2}}},
        {"first run 35 minutes ahead", 35, 1, {{5, 1}, {35, 1}, {65, 1}, {74, 1}, {75, 2}}},
    };
    TAcqForm& w = OpenForLapse();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Clock = Ten;
        SetRun(w, Ten + c.FirstRun * Minute, Ten + 1, 10);
        w.TestStartBtn->click();
        EXPECT_TRUE(Running(w));
        EXPECT_EQ(w.lapsetimer->interval(), 10000);
        EXPECT_DOUBLE_EQ(w.Plate().PlatingDateTime, Ten);
        EXPECT_EQ(Images(w), c.AtOnce);
        for (const TTick& t : c.Ticks) {
            Clock = Ten + t.Minute * Minute;
            w.lapsetimerTimer();
            EXPECT_EQ(Images(w), t.Images) << t.Minute;
        }
        EXPECT_EQ(w.TestCountText->text(), QString::number(Images(w)));
        w.TestStopBtn->click();
        EXPECT_TRUE(AtRest(w));
    }
}

TEST_F(AcqTimeLapseTest, AnEndTimeAlreadyPastEndsTheRunAtTheFirstTick) {
    TAcqForm& w = OpenForLapse();
    SetRun(w, Ten - 120 * Minute, Ten - 60 * Minute, 10);
    w.TestStartBtn->click();
    EXPECT_TRUE(AtRest(w)) << "the rest state shows, not Stop over an ended run";
    EXPECT_EQ(Images(w), 0);
    EXPECT_EQ(StateBytes().mid(8, 1), QByteArray(1, '\0')) << "the state file says the run is off";
    // The run ends the same way once its end time passes.
    SetRun(w, Ten, Ten + 30 * Minute, 10);
    w.TestStartBtn->click();
    EXPECT_TRUE(Running(w));
    Clock = Ten + 31 * Minute;
    w.lapsetimerTimer();
    EXPECT_TRUE(AtRest(w));
}

TEST_F(AcqTimeLapseTest, StopKillsTheRunningScan) {
    TAcqForm& w = OpenForLapse();
    w.SaveColonies->setChecked(true);
    SetRun(w, Ten - 20 * Minute, Ten + 1, 10);
    w.TestStartBtn->click();
    ASSERT_TRUE(w.ScanRunning()) << LogText().toStdString();
    w.TestStopBtn->click();
    EXPECT_TRUE(w.Instrument->GetColonies->Killed);
    EXPECT_TRUE(AtRest(w));
    WaitForScanEnd(w, 60s);
    EXPECT_FALSE(w.ScanRunning());
}

TEST_F(AcqTimeLapseTest, ACancelledPanoramaFolderStartsNothing) {
    TAcqForm& w = OpenForLapse();
    w.Panorama->setChecked(true);
    SetRun(w, Ten, Ten + 1, 10);
    Picture.clear();  // the folder dialog cancelled
    w.TestStartBtn->click();
    ASSERT_FALSE(Requests.empty());
    EXPECT_EQ(Requests.back().Kind, TFileDialogKind::fdFolder);
    EXPECT_EQ(Requests.back().Caption, "Select Directory to Save Images");
    EXPECT_TRUE(AtRest(w));
    // A folder chosen: the run starts and shows it.
    Picture = Dir.filePath("panorama");
    w.TestStartBtn->click();
    EXPECT_TRUE(Running(w));
    EXPECT_EQ(w.PanoramaDir, Picture);
    EXPECT_EQ(w.Panodir->text(), Picture);
    EXPECT_FALSE(w.Instrument->GetColonies->Killed);
    w.TestStopBtn->click();
}

// Every change of the controls is in the state file; a window opened again
// shows the run and goes on from its last step.
TEST_F(AcqTimeLapseTest, AWindowOpenedAgainGoesOnWithTheStoredRun) {
    TAcqForm& w = OpenForLapse();
    w.TestSave->setChecked(false);
    SetRun(w, Ten - 20 * Minute, Ten + 1, 10);
    w.TestStartBtn->click();
    ASSERT_EQ(Images(w), 1);
    TLapseInfo stored;
    QString error;
    ASSERT_TRUE(LoadLapseFile(stored, w.StateFile, error)) << error.toStdString();
    EXPECT_TRUE(stored.TestMode);
    EXPECT_EQ(stored.Interval, 10);
    EXPECT_EQ(stored.LastRun, 0) << "written at the start, before the first step";
    w.SaveColonies->setChecked(true);  // a change rewrites the file with the step taken
    ASSERT_TRUE(LoadLapseFile(stored, w.StateFile, error));
    EXPECT_EQ(stored.LastRun, 2);
    EXPECT_TRUE(stored.SaveColonies);
    w.SaveColonies->setChecked(false);
    CloseWindow();

    // The same instrument settings file, so the same state file; no stage,
    // so the steps are seen in LastRun.
    auto device = std::make_unique<TDevice>(nullptr);
    device->ConfigFile = new TIniFile(IniName());
    std::unique_ptr<TAcqForm> reopened(
        TAcqForm::CreateNew(Owner.Handle(), std::move(device), TAcqFormOptions{[this] { return Clock; }, false}));
    TAcqForm& again = *reopened;
    again.setAttribute(Qt::WA_DeleteOnClose, false);
    again.SafetyChecked = true;
    EXPECT_TRUE(again.LapseInfo.TestMode);
    EXPECT_TRUE(again.TestStartBtn->isHidden());
    EXPECT_FALSE(again.TestStopBtn->isHidden());
    EXPECT_EQ(again.LapseInfo.LastRun, 2);
    EXPECT_EQ(again.LapseInfo.Count, 1);
    EXPECT_EQ(again.TestCountText->text(), "1");
    EXPECT_EQ(again.lapsetime->value(), 10);
    EXPECT_EQ(again.StartTime->time(), QTime(9, 40));
    EXPECT_EQ(again.lapsetimer->interval(), 10000);
    again.EnableLapseTimer(again.LapseInfo.TestMode);  // as the hidden main window does
    Clock = Ten + 5 * Minute;  // step 2 again
    again.lapsetimerTimer();
    EXPECT_EQ(again.LapseInfo.LastRun, 2);
    Clock = Ten + 10 * Minute;  // step 3
    again.lapsetimerTimer();
    EXPECT_EQ(again.LapseInfo.LastRun, 3);
    again.TestStopBtn->click();
}

// The default plate information is kept in the state file and names every
// plate the run saves.
TEST_F(AcqTimeLapseTest, TheDefaultPlateInfoNamesTheSavedPlates) {
    TAcqForm& w = OpenForLapse();
    // The dialog's colony picker, for this test's span.
    struct TColonyPicker {
        TColonyPicker() { CreateSelectColonyDlg(); }
        ~TColonyPicker() { FreeSelectColonyDlg(); }
    } picker;
    SavePlateDlg().Shown = [](TSavePlateDlg& d) {
        d.DishName->setText("Lapse");
        d.SetPlateInfoBtn->click();
        if (d.isVisible()) d.CloseBtn->click();
    };
    w.SetDefaultPlateInfoBtn->click();
    SavePlateDlg().Shown = nullptr;
    ASSERT_NE(w.LapseInfo.PlateInfo, nullptr);
    EXPECT_EQ(w.LapseInfo.PlateInfo->PlateName, "Lapse");
    TLapseInfo stored;
    QString error;
    ASSERT_TRUE(LoadLapseFile(stored, w.StateFile, error)) << error.toStdString();
    ASSERT_NE(stored.PlateInfo, nullptr);
    EXPECT_EQ(stored.PlateInfo->PlateName, "Lapse");

    w.TestSave->setChecked(true);
    SetRun(w, Ten - 20 * Minute, Ten + 1, 10);
    w.TestStartBtn->click();
    EXPECT_EQ(Images(w), 1);
    EXPECT_EQ(Cell("SELECT GROUP_CONCAT(name) FROM plate"), "Lapse") << LogText().toStdString();
    w.TestStopBtn->click();
}

TEST_F(AcqTimeLapseTest, TheTestDriveTabShowsTheRunControls) {
    TAcqForm& w = OpenForLapse();
    SetRun(w, Ten, Ten + 1, 10);
    for (int i = 0; i < w.PageControl1->count(); ++i)
        if (w.PageControl1->tabText(i) == "Service") w.PageControl1->setCurrentIndex(i);
    for (int i = 0; i < w.ServicePages->count(); ++i)
        if (w.ServicePages->tabText(i) == "Test Drive") w.ServicePages->setCurrentIndex(i);
    w.TestStartBtn->click();
    EXPECT_EQ(w.TestStopBtn->text(), "Stop");
    EXPECT_EQ(w.TestStartBtn->text(), "Start");
    EXPECT_EQ(w.SetDefaultPlateInfoBtn->text(), "Set Default Plate Info");
    w.resize(1500, 950);
    w.show();
    QApplication::processEvents();
    for (QScrollArea* area : w.ServicePages->findChildren<QScrollArea*>())
        if (area->isAncestorOf(w.SetDefaultPlateInfoBtn)) area->ensureWidgetVisible(w.SetDefaultPlateInfoBtn);
    Screenshot(w, "instrument-time-lapse.png");
    w.TestStopBtn->click();
}

}  // namespace
}  // namespace zentrel::test
