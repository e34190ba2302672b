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
#include <random>
#include <set>

#include "AcqFormSupport.h"
#include "SyntheticPlate.h"
#include "TestSupport.h"
#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "devices/instrument/Device.h"
#include "optics/SimScene.h"

namespace zentrel::test {
namespace {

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
    const bench::TSyntheticPlate synthetic = bench::MakeSyntheticPlate(1024, 300, 7);
    TPlate& plate = w.Plate();
    plate.Image = synthetic.Image;
    plate.DPM = synthetic.DPM;
    TSpotList& spots = *plate.SpotList;
    spots.Origin = TPointDouble(512, 512);
    std::mt19937 pick(3);
    TPointDoubleList stops;
    for (const bench::TPlacedColony& c : synthetic.Colonies) {
        TPointList& spot = *spots.Add();
        const int r = int(c.Radius);
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) spot.Add(int(c.X) + x, int(c.Y) + y);
        spot.AreaOk = true;
        spot.Ok = pick() % 3 != 0;
        if (!spot.Ok) continue;
        TPointDouble stage = w.Instrument->ImageToStage(spot.MassCenter(), spots.Origin);
        stage.Index = spots.Count();
        stops.Add(stage);
    }
    TSalesman& tour = w.Instrument->GetColonies->Salesman;
    tour.Start(w.Instrument->Gear()->Xpos(), w.Instrument->Gear()->Ypos(), stops);
    for (int i = 0; i < 40; ++i) plate.Add(std::make_unique<TSample>());
    for (int i = 0; i < spots.Count(); ++i)
        if (spots[i].Ok && plate.InRange(i / 2)) spots[i].SampleIndex = i / 2;
    spots.ItemIndex = spots.FindSpotBySampleIndex(7);
    w.FillSpotTable();
    w.PageControl1->setCurrentWidget(w.Page("Find Colonies")->parentWidget()->parentWidget());
    w.BottomSplitter->setSizes({250, 750});
    w.CentralSplitter->setSizes({750, 250});
    QTest::qWait(50);
    w.DrawPlate();
    EXPECT_FALSE(tour.Travel.empty());
    Save(w, "instrument-window-plate-view.png");
}

class AcqLiveScreenshotsTest : public TAcqFormTest {
protected:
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
    std::set<qint64> shown;
    EXPECT_TRUE(ProcessEventsUntil([&] {
        if (!w.LivePlateImage->pixmap().isNull()) shown.insert(w.LivePlateImage->pixmap().cacheKey());
        return shown.size() >= 3;
    }));
    Save(w, "instrument-window-live-views-plate.png");
    const TPointDouble laser = w.Instrument->LaserPosition();
    ASSERT_TRUE(stage.MoveWait(float(laser.X), float(laser.Y)));
    EXPECT_TRUE(ProcessEventsUntil([&] { return w.LiveLaserImageScale > 0; }));
    QTest::qWait(500);
    Save(w, "instrument-window-live-views.png");
    w.LivePlateBtn->click();
    w.LiveLaserBtn->click();
    ProcessEventsUntil([&] {
        return !NewImagePending(*w.Instrument->PlateCamera->ImageOff) &&
               !NewImagePending(*w.Instrument->LaserCamera()->ImageOff);
    });
}

}  // namespace
}  // namespace zentrel::test
