// The plate-image tools of the instrument window on the simulated
// instrument: lassos drawn with the mouse and removed, the hand switching a
// spot, the cross tool sending the stage (checked on the simulator's axes),
// the pixel read-out, the radial profile's fits in the chart, and the
// filter width's rank range.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <cmath>

#include "AcqFormSupport.h"
#include "SyntheticPlate.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/AcqRadialFit.h"
#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeries.h"
#include "devices/instrument/Device.h"
#include "imaging/windows/ColonyCounter.h"
#include "imaging/windows/FilterTestForm.h"

namespace zentrel::test {
namespace plate_tools {

using namespace std::chrono_literals;

// With 10 pixels per mm the image is 20 mm wide.
constexpr int Side = 200;  // the plate image's side in pixels
constexpr double Dpm = 10;  // pixels per mm

// A disc of pixels as an accepted spot; D in mm.
TPointList& AddDisc(TSpotList& spots, int cx, int cy, int radius) {
    // The list holds the new spot and the reference points into it, so it must not be used after
    // the list is cleared.
    TPointList& spot = *spots.Add();
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) spot.Add(x, y);
    // Both flags are set by hand because no colony finding runs on these spots.
    spot.AreaOk = spot.Ok = true;
    const TPointDouble centre = spot.MassCenter();
    spot.xydr.X = centre.X;
    spot.xydr.Y = centre.Y;
    // Pixels to mm: a radius of 5 gives a diameter of 1 mm. This uses Dpm, so a plate of another
    // scale must set D itself afterwards.
    spot.xydr.D = 2 * radius / Dpm;
    spot.xydr.R = 0.9;
    return spot;
}

// The green in which the window draws its fitted curves; GreenSeries tells them from the red
// points by it.
bool IsGreen(TColor c) { return c == MakeColor(0, 128, 0); }

// Fixture that puts a computed image and hand-made spots on the plate and then works the tools
// through the window's mouse handlers. PlateOf fixes the view at twice the image size, and View
// and Draw rely on that scale.
class AcqPlateToolsTest : public TAcqFormTest {
protected:
    // A plate image of Side pixels with the grey of each pixel from Grey(r
    // in mm from the image centre), the plate view twice its size.
    template <class F>
    TPlate& PlateOf(TAcqForm& w, F Grey) {
        TPlate& plate = w.Plate();
        plate.Image = QImage(Side, Side, QImage::Format_Grayscale8);
        // Grey gets the distance in mm: pixel (130, 140) lies 50 pixels, or 5 mm, from the centre.
        // Results outside 0 .. 255 do not fit the byte, so tests must place their spots where the
        // profile stays within it.
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                plate.Image.scanLine(y)[x] = uchar(std::lround(Grey(std::hypot(x - 100.0, y - 100.0) / Dpm)));
        plate.DPM = Dpm;
        // Spots of an earlier image go, and with them the references AddDisc returned.
        plate.SpotList->Clear();
        plate.SpotList->Origin = TPointDouble(Side / 2.0, Side / 2.0);
        // The size comes before DrawPlate, so that the plate is drawn at the scale of 2 that View
        // assumes.
        w.PlateImage->resize(2 * Side, 2 * Side);
        w.DrawPlate();
        return plate;
    }
    TPlate& GreyPlate(TAcqForm& w) {
        return PlateOf(w, [](double) { return 128.0; });
    }
    // The view point of an image pixel at scale 2.
    static QPoint View(int x, int y) { return {2 * x + 1, 2 * y + 1}; }
    // Presses at the first point, moves through the rest and releases at the last one, which
    // therefore comes twice. The list must not be empty.
    static void Draw(TAcqForm& w, const std::vector<QPoint>& points) {
        w.PlateImageMouseDown(Qt::LeftButton, {}, View(points[0].x(), points[0].y()));
        for (size_t i = 1; i < points.size(); ++i)
            w.PlateImageMouseMove(Qt::LeftButton, View(points[i].x(), points[i].y()));
        w.PlateImageMouseUp(Qt::LeftButton, View(points.back().x(), points.back().y()));
    }
    static std::vector<bool> OkFlags(const TSpotList& spots) {
        std::vector<bool> ok;
        for (int i = 0; i < spots.Count(); ++i) ok.push_back(spots[i].Ok);
        return ok;
    }
    // Waits, answering events, until the simulator's stage stands at the
    // stage point (within a step).
    bool StageReaches(TGizmo& stage, const TPointDouble& at) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        const auto there = [&] {
            // The simulator counts in steps, so its axes are multiplied by the step size before
            // they are compared. Reading the simulator checks where the stage really stands, not
            // what the driver reports.
            return std::abs(Sim.World().Stage().X() * stage.XStep() - at.X) <= stage.XStep() &&
                   std::abs(Sim.World().Stage().Y() * stage.YStep() - at.Y) <= stage.YStep();
        };
        // Gives up after 20 s; the last check after the loop decides the result.
        while (!there() && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return there();
    }
    static int GreenSeries(const TLumoChart& chart) {
        int n = 0;
        // A series is judged by the colour of its first point; an empty one has no such point and
        // is passed over first.
        for (int i = 0; i < chart.Series.Count(); ++i)
            if (chart.Series[i]->Count() > 0 && IsGreen(chart.Series[i]->Colors(0))) ++n;
        return n;
    }
};

TEST_F(AcqPlateToolsTest, ALassoOfThreePointsIsDroppedOneOfFourSelectsTheSpotsInsideAndNoLassoSelectsAll) {
    TAcqForm& w = Open();
    TPlate& plate = GreyPlate(w);
    for (const QPoint& c : {QPoint(40, 40), QPoint(80, 50), QPoint(150, 150), QPoint(60, 160)})
        AddDisc(*plate.SpotList, c.x(), c.y(), 5);
    w.NooseBtn->click();
    EXPECT_EQ(w.PlateImageMode(), pimNoose);
    EXPECT_EQ(w.PlateImage->cursor().shape(), Qt::ArrowCursor);

    // The triangle encloses the spot at (80, 50), where its slanted side runs at y = 68. Had the
    // lasso been kept, the flags would have changed, so four true flags show that it was dropped.
    Draw(w, {{20, 20}, {120, 20}, {120, 100}});
    EXPECT_EQ(w.Selections.Count(), 0);
    EXPECT_EQ(OkFlags(*plate.SpotList), (std::vector<bool>{true, true, true, true}));

    // The rectangle from (20, 20) to (120, 100) holds the spots at (40, 40) and (80, 50); the
    // other two lie below it.
    Draw(w, {{20, 20}, {120, 20}, {120, 100}, {20, 100}});
    ASSERT_EQ(w.Selections.Count(), 1);
    // The release at the last point must not add a fifth one.
    EXPECT_EQ(w.Selections[0].Count(), 4);
    EXPECT_EQ(OkFlags(*plate.SpotList), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(w.Table1->rowCount(), 3) << "the header and two spots";

    // A second lasso adds its spots.
    Draw(w, {{130, 130}, {170, 130}, {170, 170}, {130, 170}, {130, 150}});
    // Spots inside either lasso count: the third joins the first two, while the one at (60, 160)
    // is in neither.
    EXPECT_EQ(OkFlags(*plate.SpotList), (std::vector<bool>{true, true, true, false}));

    w.NoNooseBtn->click();
    EXPECT_EQ(w.Selections.Count(), 0);
    EXPECT_EQ(OkFlags(*plate.SpotList), (std::vector<bool>{true, true, true, true}));
    // The header and four spots.
    EXPECT_EQ(w.Table1->rowCount(), 5);
}

TEST_F(AcqPlateToolsTest, TheHandSwitchesTheNearestSpotAndTheSpotTableFollows) {
    TAcqForm& w = Open();
    TPlate& plate = GreyPlate(w);
    AddDisc(*plate.SpotList, 50, 50, 5);
    AddDisc(*plate.SpotList, 150, 150, 5);
    w.HandBtn->click();
    EXPECT_EQ(w.PlateImageMode(), pimHand);
    EXPECT_EQ(w.PlateImage->cursor().shape(), Qt::PointingHandCursor);
    // The click is about 11 pixels from the second spot's centre and so outside its radius of 5,
    // but much nearer to it than to the first. The nearest spot is taken without having to be hit.
    QTest::mouseClick(w.PlateImage, Qt::LeftButton, {}, View(140, 145));
    EXPECT_EQ(plate.SpotList->ItemIndex, 1);
    EXPECT_EQ(OkFlags(*plate.SpotList), (std::vector<bool>{true, false}));
    EXPECT_EQ(w.Table1->rowCount(), 2);
    // The number of accepted spots, now one of two.
    EXPECT_EQ(w.NOF->text(), "1");
    // A second click on the same spot switches it back on.
    QTest::mouseClick(w.PlateImage, Qt::LeftButton, {}, View(150, 150));
    EXPECT_EQ(OkFlags(*plate.SpotList), (std::vector<bool>{true, true}));
    EXPECT_EQ(w.Table1->rowCount(), 3);
    // The right button does nothing.
    QTest::mouseClick(w.PlateImage, Qt::RightButton, {}, View(50, 50));
    // The click was on the first spot, so index 0 would show that the right button had worked.
    EXPECT_EQ(plate.SpotList->ItemIndex, 1);

    w.DefCurBtn->click();
    EXPECT_EQ(w.PlateImageMode(), pimDefault);
    // Without the hand a click still selects the spot but leaves its flag alone.
    QTest::mouseClick(w.PlateImage, Qt::LeftButton, {}, View(50, 50));
    EXPECT_EQ(plate.SpotList->ItemIndex, 0);
    EXPECT_EQ(OkFlags(*plate.SpotList), (std::vector<bool>{true, true}));
}

TEST_F(AcqPlateToolsTest, TheCrossSendsTheStageToThePointOrWithShiftToTheNearestSpotsMassCentre) {
    TAcqForm& w = Open();
    TGizmo& stage = *w.Instrument->Gear();
    TPlate& plate = GreyPlate(w);
    w.CrossBtn->click();
    EXPECT_EQ(w.PlateImageMode(), pimCross);
    EXPECT_EQ(w.PlateImage->cursor().shape(), Qt::CrossCursor);
    const TPointDouble origin(Side / 2.0, Side / 2.0);
    // Expected positions come from the instrument's own conversion, with the same origin that
    // PlateOf gives the spot list.
    const auto stageOf = [&](double x, double y) { return w.Instrument->ImageToStage(TPointDouble(x, y), origin); };

    struct Case {
        const char* Name;
        QPoint Click;
        bool Shift, WithSpot;
        // The image point the stage should go to; for the shift-click beside a spot the loop takes
        // the spot's mass centre instead.
        TPointDouble Image;
    };
    const Case cases[] = {
        {"point", {60, 70}, false, false, {60, 70}},
        {"shift without spots", {120, 90}, true, false, {120, 90}},
        {"point beside a spot", {90, 110}, false, true, {90, 110}},
        {"shift to the spot", {90, 110}, true, true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Spots of the case before would otherwise be there to attract a shift-click.
        plate.SpotList->Clear();
        TPointDouble target = c.Image;
        if (c.WithSpot) {
            // The spot is about 14 pixels from the click at (90, 110), so the two possible targets
            // lie well apart.
            TPointList& spot = AddDisc(*plate.SpotList, 100, 100, 6);
            if (c.Shift) target = spot.MassCenter();
        }
        // The press alone sends the stage; no move or release follows.
        w.PlateImageMouseDown(Qt::LeftButton, c.Shift ? Qt::ShiftModifier : Qt::NoModifier,
                              View(c.Click.x(), c.Click.y()));
        EXPECT_TRUE(StageReaches(stage, stageOf(target.X, target.Y)))
            << Sim.World().Stage().X() * stage.XStep() << " " << stageOf(target.X, target.Y).X;
    }
}

TEST_F(AcqPlateToolsTest, ThePixelUnderTheMouseIsShownInPlateInfo) {
    TAcqForm& w = Open();
    EXPECT_EQ(w.PlateInfo->text(), "0,0,0");
    // A bright disc of 1 mm, or 10 pixels, on a dark ground: (100, 100) reads 200, and (10, 20),
    // some 12 mm out, reads 30.
    PlateOf(w, [](double r) { return r < 1 ? 200.0 : 30.0; });
    // The first reading goes through a real mouse event and so also tests the widget's link to the
    // handler; the second calls the handler directly.
    QMouseEvent move(QEvent::MouseMove, View(100, 100), w.PlateImage->mapToGlobal(View(100, 100)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.PlateImage, &move);
    EXPECT_EQ(w.PlateInfo->text(), "x= 100,y= 100,I= 200");
    w.PlateImageMouseMove(Qt::NoButton, View(10, 20));
    EXPECT_EQ(w.PlateInfo->text(), "x= 10,y= 20,I= 30");
}

TEST_F(AcqPlateToolsTest, TheRadialProfileOfAGaussianSpotFitsItsWidthAndAStraightProfileGivesAFiniteTitle) {
    TAcqForm& w = Open();
    constexpr double s = 1.5;  // mm
    // The bell falls to 1/e of its height at r = s, from 220 to about 81.
    TPlate& plate = PlateOf(w, [](double r) { return 220 * std::exp(-(r / s) * (r / s)); });
    // The spot as the finding gives it: the pixels above about half the
    // height, so the fit starts from a width near twice the bell's.
    AddDisc(*plate.SpotList, 100, 100, 13);
    // No tool has been chosen, so the press selects the spot and draws its radial profile.
    w.PlateImageMouseDown(Qt::LeftButton, {}, View(100, 100));
    const TLumoChart& chart = *w.LumoChart;
    ASSERT_GT(chart.Series.Count(), 0);
    EXPECT_EQ(chart.Series[0]->Count(), plate.SpotList->ActiveSpot()->Count()) << "every pixel a red point";
    EXPECT_EQ(chart.Series[0]->Colors(0), clRed);
    EXPECT_EQ(GreenSeries(chart), 3) << "the bell, the straight line and the mark at s";

    TDoubleVector radius, intensity;
    // Repeats the window's fit from the same spot, to have numbers to hold against the chart's
    // title.
    ASSERT_TRUE(plate.GetRadialDistribution(radius, intensity));
    const TRadialFit fit = FitRadialProfile(radius, intensity, plate.SpotList->ActiveSpot()->xydr.D);
    ASSERT_TRUE(fit.GaussFitted);
    // Two per cent, or 0.03 mm, leaves room for the rounding of the image to whole grey levels.
    EXPECT_NEAR(fit.s, s, 0.02 * s);
    // 2.6 equals the diameter in mm that AddDisc gave this spot, 2 * 13 / 10.
    EXPECT_EQ(chart.Title, QString::number(2 * fit.Root / 2.6));

    PlateOf(w, [](double r) { return 200 - 40 * r; });
    // A radius of 3.5 mm keeps the disc where the line is well above zero: 60 at its rim.
    AddDisc(*plate.SpotList, 100, 100, 35);
    w.PlateImageMouseDown(Qt::LeftButton, {}, View(100, 100));
    bool finite = false;
    const double title = chart.Title.toDouble(&finite);
    EXPECT_TRUE(finite && std::isfinite(title)) << chart.Title.toStdString();
}

// The quadratic's root of a profile that determines no curvature (c2 = 0)
// and of one whose discriminant is negative is half the diameter; a bell
// that cannot be fitted is drawn neither as curve nor as mark.
TEST_F(AcqPlateToolsTest, AProfileWithoutRootGivesHalfTheDiameterAndAFailedBellDrawsNoGreen) {
    struct Case {
        const char* Name;
        TDoubleVector Radius, Intensity;
        double Diameter, Root;
    };
    // Two different distances cannot fix three coefficients, so the root is 3 / 2 = 1.5. In the
    // second case the curve stays at 10 or above, and the root is 4 / 2 = 2.
    const Case cases[] = {
        {"two distances", {0, 0, 1, 1}, {100, 100, 50, 50}, 3, 1.5},
        {"negative discriminant", {0, 1, 2, 3}, {10, 11, 14, 19}, 4, 2},  // 10 + x^2: no real root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRadialFit fit = FitRadialProfile(c.Radius, c.Intensity, c.Diameter);
        EXPECT_DOUBLE_EQ(fit.Root, c.Root);
    }
    // Exact data of a known parabola must give back its coefficients, constant term first.
    double c0 = 0, c1 = 0, c2 = 0;
    QuadraticFit({0, 1, 2, 3}, {1, 3, 9, 19}, c0, c1, c2);  // 1 + 2 x^2
    EXPECT_NEAR(c0, 1, 1e-9);
    EXPECT_NEAR(c1, 0, 1e-9);
    EXPECT_NEAR(c2, 2, 1e-9);

    TAcqForm& w = Open();
    TPlate& plate = PlateOf(w, [](double r) { return 200 - 40 * r; });
    // The diameter is overwritten through the returned reference, after the disc's pixels are in
    // place.
    AddDisc(*plate.SpotList, 100, 100, 20).xydr.D = std::nan("");  // a diameter that is no number
    w.PlateImageMouseDown(Qt::LeftButton, {}, View(100, 100));
    EXPECT_GT(w.LumoChart->Series.Count(), 0);
    // A successful fit gives three green series; here the bell and its mark are left out.
    EXPECT_EQ(GreenSeries(*w.LumoChart), 1) << "the straight line only";
}

TEST_F(AcqPlateToolsTest, TheFilterWidthSetsTheRanksRangeAndSwitchesTheFilterOff) {
    TAcqForm& w = Open();
    // Checked first, so that the later check shows the change of width switching it off.
    w.Filter->setChecked(true);
    w.FilterWidth->setValue(10);
    // A half width of 10 makes a window of 2 * 10 + 1 = 21 pixels a side, 441 in all, so ranks
    // counted from 0 end at 440.
    EXPECT_EQ(w.Rank->maximum(), 440);
    EXPECT_FALSE(w.Filter->isChecked());
    EXPECT_EQ(w.Instrument->PlateParameters.HalfFilterWidth, 10);
}

TEST_F(AcqPlateToolsTest, TheColonyCounterIsMadeOnceAndTheFilterTestShowsTheRawImage) {
    TAcqForm& w = Open();
    GreyPlate(w);
    // A copy with its own pixels, so work on the plate's image cannot alter the raw one.
    w.RawImage = w.Plate().Image.copy();
    w.BitBtn1->click();
    TColonyCounter* counter = w.ColonyCounter;
    ASSERT_NE(counter, nullptr);
    // As the window's child the counter is deleted together with it.
    EXPECT_EQ(counter->parent(), &w);
    // The counter points at the window's own plate, not at a copy.
    EXPECT_EQ(counter->Plate, &w.Plate());
    EXPECT_TRUE(counter->isVisible());
    w.BitBtn1->click();
    // The second click must bring back the same form and not make another.
    EXPECT_EQ(w.ColonyCounter, counter);
    counter->hide();

    w.testfilter->click();
    ASSERT_NE(w.FilterTestForm, nullptr);
    EXPECT_TRUE(w.FilterTestForm->isVisible());
    w.FilterTestForm->hide();
}

// With ZENTREL_SCREENSHOTS set: the plate view of 300 colonies with two
// lassos and the selected colony's radial profile in the Control tab's
// chart, and the pages of the finding and cache settings.
TEST_F(AcqPlateToolsTest, PicturesOfTheLassosTheRadialProfileAndTheSettingsPages) {
    TAcqForm& w = Open();
    w.resize(1600, 1000);
    w.show();
    const bench::TSyntheticPlate synthetic = bench::MakeSyntheticPlate(1024, 300, 7);
    TPlate& plate = w.Plate();
    plate.Image = synthetic.Image;
    plate.DPM = synthetic.DPM;
    plate.SpotList->Origin = TPointDouble(512, 512);
    // The disc is drawn from whole numbers, but D is then set from the unrounded radius and this
    // plate's own scale, as AddDisc reckons with Dpm.
    for (const bench::TPlacedColony& c : synthetic.Colonies)
        AddDisc(*plate.SpotList, int(c.X), int(c.Y), int(c.Radius)).xydr.D = 2 * c.Radius / plate.DPM;
    // Lets the shown window finish its layout, so that the plate is drawn at the view's real size.
    QApplication::processEvents();
    w.DrawPlate();
    // Here the scale follows from the window's layout, so points are converted by the plate itself
    // and not by View.
    const auto view = [&](double x, double y) {
        return QPoint(int(plate.XImageToScreen(x)), int(plate.YImageToScreen(y)));
    };
    w.NooseBtn->click();
    for (const std::vector<QPointF>& lasso : {std::vector<QPointF>{{250, 250}, {500, 220}, {520, 480}, {230, 500}},
                                              std::vector<QPointF>{{600, 600}, {820, 640}, {760, 850}, {580, 800}}}) {
        w.PlateImageMouseDown(Qt::LeftButton, {}, view(lasso[0].x(), lasso[0].y()));
        for (size_t i = 1; i < lasso.size(); ++i) w.PlateImageMouseMove(Qt::LeftButton, view(lasso[i].x(), lasso[i].y()));
        w.PlateImageMouseUp(Qt::LeftButton, {});
    }
    ASSERT_EQ(w.Selections.Count(), 2);
    const int inside = plate.SpotList->SelectedCount();
    // Some spots must be selected but not all of them, or the lassos would have had no effect.
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, plate.SpotList->Count());
    // Back to the default tool, or the next press would start a third lasso.
    w.DefCurBtn->click();
    const bench::TPlacedColony& picked = synthetic.Colonies[synthetic.Colonies.size() / 2];
    w.PlateImageMouseDown(Qt::LeftButton, {}, view(picked.X, picked.Y));
    // The red points and the three green series make at least four.
    EXPECT_GT(w.LumoChart->Series.Count(), 3);
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    // Without the variable the folder is empty: the pictures are still taken and checked, but no
    // file is written.
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    const auto save = [&](const QString& name) {
        QApplication::processEvents();
        const QPixmap picture = w.grab();
        EXPECT_FALSE(picture.isNull());
        if (!folder.isEmpty()) {
            EXPECT_TRUE(picture.save(QDir(folder).filePath(name)));
        }
    };
    save("instrument-plate-tools.png");
    // Page gives an inner widget; the one the tab control knows is two parents up.
    w.PageControl1->setCurrentWidget(w.Page("Find Colonies")->parentWidget()->parentWidget());
    save("instrument-find-colonies.png");
    w.PageControl1->setCurrentIndex(w.PageControl1->indexOf(w.Page("Service")->parentWidget()->parentWidget()));
    w.ServicePages->setCurrentIndex(5);
    save("instrument-cache.png");
    w.ServicePages->setCurrentIndex(4);
    save("instrument-staff-only.png");
}

}  // namespace plate_tools
}  // namespace zentrel::test
