// Pictures of the instrument window's views on the simulated instrument,
// saved when ZENTREL_SCREENSHOTS names a folder: the plate view on the
// synthetic plate of 300 colonies with its tour and the selected colony's
// label, and both live views following the world's stage, plate light and
// laser over a colony plate.

#include <QDir>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <set>

#include "AcqFormSupport.h"
#include "SyntheticSpots.h"
#include "TestSupport.h"
#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "devices/instrument/Device.h"
#include "optics/SimScene.h"

namespace zentrel::test {
namespace {

// Grabs and checks the picture even when no folder is named, so the drawing is exercised either
// way and only the file is left out.
void Save(QWidget& window, const QString& name) {
    const QPixmap picture = window.grab();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath(name)));
    }
}

using AcqViewsScreenshotsTest = TAcqFormTest;

TEST_F(AcqViewsScreenshotsTest, ThePlateViewOfThreeHundredColoniesWithTourAndLabel) {
    TAcqForm& w = Open();
    w.resize(1600, 1000);
    w.show();
    TGizmo& stage = *w.Instrument->Gear();
    LoadSyntheticSpots(w.Plate(), *w.Instrument, bench::MakeSyntheticPlate(1024, 300, 7), 3,
                       {stage.Xpos(), stage.Ypos()});
    TPlate& plate = w.Plate();
    TSpotList& spots = *plate.SpotList;
    const TSalesman& tour = w.Instrument->GetColonies->Salesman;
    for (int i = 0; i < 40; ++i) plate.Add(std::make_unique<TSample>());
    // Two neighbouring spots share a sample: spots 14 and 15 both get sample 7 if they are Ok, the
    // one selected below. InRange keeps the index within the samples the plate holds.
    for (int i = 0; i < spots.Count(); ++i)
        if (spots[i].Ok && plate.InRange(i / 2)) spots[i].SampleIndex = i / 2;
    spots.ItemIndex = spots.FindSpotBySampleIndex(7);
    w.FillSpotTable();
    // setCurrentWidget needs a direct page of the tabs, which lies two parents above the named
    // page.
    w.PageControl1->setCurrentWidget(w.Page("Find Colonies")->parentWidget()->parentWidget());
    w.BottomSplitter->setSizes({250, 750});
    w.CentralSplitter->setSizes({750, 250});
    // Lets the new window and splitter sizes take effect before the plate is drawn.
    QTest::qWait(50);
    w.DrawPlate();
    EXPECT_FALSE(tour.Travel.empty());
    Save(w, "instrument-window-plate-view.png");
}

class AcqLiveScreenshotsTest : public TAcqFormTest {
protected:
    // Set in the constructor because GoogleTest calls SetUp after it, so the fixture finds the
    // flag already in place.
    AcqLiveScreenshotsTest() { WithCameras = true; }
};

TEST_F(AcqLiveScreenshotsTest, BothLiveViewsFollowTheStageTheLightAndTheLaser) {
    Sim.World().Optics().SetScene(0, sim::ColonyPlate(11, 60));
    TAcqForm& w = Open();
    w.resize(1600, 1000);
    w.show();
    w.Instrument->PlateLight(1);
    w.Instrument->Laser(1);
    w.PlateExposure->setValue(w.Instrument->DefaultPlateExposurePosition);
    w.ShowPlot->setCurrentIndex(1);
    w.LivePlateBtn->click();
    w.LiveLaserBtn->click();
    TGizmo& stage = *w.Instrument->Gear();
    const TPointF plate = w.Instrument->PlatePosition();
    ASSERT_TRUE(stage.MoveWait(plate.X, plate.Y));
    // A pixmap with new contents has a new cacheKey, so three different keys show that the view
    // keeps refreshing; a single still image would stay at one.
    std::set<qint64> shown;
    EXPECT_TRUE(ProcessEventsUntil([&] {
        if (!w.LivePlateImage->pixmap().isNull()) shown.insert(w.LivePlateImage->pixmap().cacheKey());
        return shown.size() >= 3;
    }));
    Save(w, "instrument-window-live-views-plate.png");
    const TPointDouble laser = w.Instrument->LaserPosition();
    ASSERT_TRUE(stage.MoveWait(float(laser.X), float(laser.Y)));
    // A scale above zero marks the laser view as having something to show; the half second after
    // it leaves time for further images before the picture is taken.
    EXPECT_TRUE(ProcessEventsUntil([&] { return w.LiveLaserImageScale > 0; }));
    QTest::qWait(500);
    Save(w, "instrument-window-live-views.png");
    w.LivePlateBtn->click();
    w.LiveLaserBtn->click();
    // The second click turns each view off, but an image may still be on its way. Events are
    // processed until neither camera has one pending, so the test does not end in the middle of a
    // delivery.
    ProcessEventsUntil([&] {
        return !NewImagePending(*w.Instrument->PlateCamera->ImageOff) &&
               !NewImagePending(*w.Instrument->LaserCamera()->ImageOff);
    });
}

}  // namespace
}  // namespace zentrel::test
