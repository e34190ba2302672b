/*
 * Drives the colony counting window with small generated plates and reads back its widgets, its
 * count and its scaled picture. Execute takes a plate, sets the options from the image and counts
 * at once; scroll bar, mouse and buttons then change the threshold or the selected area and lead
 * to a new count. Mouse positions are in widget coordinates, so the tests that aim at a colony
 * first set the scale to 1.0 and redraw. The last test works on the scaler alone, without a
 * window.
 */
#include "imaging/windows/ColonyCounter.h"

#include "TestPlates.h"
#include "analysis/plates/Plate.h"
#include "imaging/windows/CountReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

using testing::BlobPlate;
using testing::FallingBlobs;

// Delivers the event synchronously, so its effect can be checked on the next line. Qt reports no
// button as the cause of a move; the buttons still down during a drag travel separately in held,
// which is empty on release.
void SendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), target.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// The last factor is the cut-off divided by sigma: 4.9 / 1.234 = 3.97. A sigma of 0 has no such
// quotient and gives 0 instead.
TEST(ColonyCounter, ThresholdTextRoundsSigmaAndCutOffInSigmas) {
    EXPECT_EQ(ThresholdText(20, 1.234, 4.9), "20% (1.23*3.97)");
    EXPECT_EQ(ThresholdText(0, 0.0, 4.9), "0% (0*0)");
    EXPECT_EQ(ThresholdText(100, 2.0, 5.0), "100% (2*2.5)");
}

TEST(ColonyCounter, RoundPlateFollowsTheImageShape) {
    // The equal sides of 120 x 120 tick the box, while 140 x 100 clears it.
    for (auto [width, height, round] : {std::tuple{120, 120, true}, std::tuple{140, 100, false}}) {
        TColonyCounter counter;
        auto plate = BlobPlate(width, height, FallingBlobs());
        counter.Execute(plate.get());
        EXPECT_EQ(counter.RoundPlate->isChecked(), round) << width << "x" << height;
        EXPECT_TRUE(counter.isVisible());
    }
}

TEST(ColonyCounter, LowPassFollowsTheScale) {
    // The filter width grows with the image scale: 12, 25 and 35 give 2, 4 and 8, one sample from
    // each step.
    for (auto [dpm, lowPass] : {std::pair{12.0, 2}, std::pair{25.0, 4}, std::pair{35.0, 8}}) {
        TColonyCounter counter;
        auto plate = BlobPlate(120, 120, FallingBlobs(), dpm);
        counter.Execute(plate.get());
        EXPECT_EQ(counter.LowPass->value(), lowPass) << dpm;
    }
}

TEST(ColonyCounter, OpeningCountsAndShowsTheCount) {
    TColonyCounter counter;
    auto plate = BlobPlate(120, 120, FallingBlobs());
    counter.Execute(plate.get());
    EXPECT_GT(counter.Counting.Count(), 0);
    EXPECT_EQ(counter.CountValue->text(), QString::number(counter.Counting.Count()));
    EXPECT_EQ(counter.SigmaEdit->text(), counter.ThresholdText(20));
    EXPECT_FALSE(counter.MaxValue->text().isEmpty());
    EXPECT_FALSE(counter.scaler->Picture().isNull());
}

// While the slider is held down only the threshold text follows the value. Letting go triggers the
// recount, which keeps a drag from counting at each position it passes.
TEST(ColonyCounter, ThresholdScrollRecountsOnlyWhenTheScrollEnds) {
    TColonyCounter counter;
    auto plate = BlobPlate(120, 120, FallingBlobs());
    counter.Execute(plate.get());
    const QString before = counter.CountValue->text();
    counter.ScrollBar1->setSliderDown(true);
    counter.ScrollBar1->setValue(90);
    EXPECT_EQ(counter.SigmaEdit->text(), counter.ThresholdText(90));
    EXPECT_EQ(counter.CountValue->text(), before);
    counter.ScrollBar1->setSliderDown(false);
    // Colony heights fall from 200 to 40 above the medium, so a threshold of 90 must lose some
    // that the opening threshold found.
    EXPECT_LT(counter.CountValue->text().toInt(), before.toInt());
}

TEST(ColonyCounter, AClickLeavesNoPolygonADragClosesOneAndCountsInside) {
    TColonyCounter counter;
    auto plate = BlobPlate(120, 120, FallingBlobs());
    counter.Execute(plate.get());
    // At scale 1.0 a widget position equals the image pixel, so the mouse points below can be read
    // directly against the colony centres.
    counter.scaler->SetScale(1.0);
    counter.DrawCounter();
    const int all = counter.Counting.Count();
    QWidget& image = *counter.srcImage;
    SendMouse(image, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    SendMouse(image, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
    // The click does create the selection list, but leaves it empty. The assertion has to come
    // first because the next line dereferences the list.
    ASSERT_TRUE(counter.Counting.Selections);
    EXPECT_EQ(counter.Counting.Selections->Count(), 0);

    // A square around the top-left colony only.
    SendMouse(image, QEvent::MouseButtonPress, {15, 15}, Qt::LeftButton);
    // The press and these three moves give the four corners. The release repeats the last position
    // and adds no fifth point.
    for (QPoint p : {QPoint(45, 15), QPoint(45, 45), QPoint(15, 45)})
        SendMouse(image, QEvent::MouseMove, p, Qt::LeftButton);
    SendMouse(image, QEvent::MouseButtonRelease, {15, 45}, Qt::NoButton);
    ASSERT_EQ(counter.Counting.Selections->Count(), 1);
    EXPECT_EQ((*counter.Counting.Selections)[0].Count(), 4);
    // The square spans 15 to 45 both ways and holds the colony at (30, 30) with radius 5; the next
    // centre, (60, 60), lies outside.
    EXPECT_EQ(counter.Counting.Count(), 1);
    EXPECT_LT(counter.Counting.Count(), all);

    // Resetting drops the list itself, not just its polygons, and the count returns to that of the
    // whole plate.
    counter.ResetSelectionBtn->click();
    EXPECT_FALSE(counter.Counting.Selections);
    EXPECT_EQ(counter.Counting.Count(), all);
}

TEST(ColonyCounter, TheSampleUnderTheMouseShowsItsThumbnail) {
    TColonyCounter counter;
    auto plate = BlobPlate(120, 120, FallingBlobs());
    auto sample = std::make_unique<TSample>();
    // Converting pixel 30 to plate coordinates puts the sample exactly under the mouse position
    // (30, 30) used below.
    sample->xydr.X = plate->XImagetoPlate(30);
    sample->xydr.Y = plate->YImagetoPlate(30);
    sample->xydr.D = 1.0;
    plate->Add(std::move(sample));
    counter.Execute(plate.get());
    counter.scaler->SetScale(1.0);
    counter.DrawCounter();
    SendMouse(*counter.srcImage, QEvent::MouseMove, {30, 30}, Qt::NoButton);
    EXPECT_FALSE(counter.Scatter->pixmap().isNull());
    EXPECT_TRUE(counter.CurrentValue->text().startsWith("X= "));
    // This point is far from the sample, so the thumbnail must go, while the lens still shows the
    // picture under the mouse.
    SendMouse(*counter.srcImage, QEvent::MouseMove, {100, 60}, Qt::NoButton);
    EXPECT_TRUE(counter.Scatter->pixmap().isNull());
    EXPECT_FALSE(counter.Lens->pixmap().isNull());
}

TEST(ColonyCounter, ExecuteWithoutAPlateHidesAndWithoutAnImageChangesNothing) {
    TColonyCounter counter;
    auto plate = BlobPlate(120, 120, FallingBlobs());
    counter.Execute(plate.get());
    // A plate without an image is ignored and the former plate stays in place; only a null plate
    // hides the window.
    TPlate empty;
    counter.Execute(&empty);
    EXPECT_TRUE(counter.isVisible());
    EXPECT_EQ(counter.Plate, plate.get());
    counter.Execute(nullptr);
    EXPECT_FALSE(counter.isVisible());
}

TEST(ColonyCounter, SnapshotOpensTheCountReportOnce) {
    TColonyCounter counter;
    auto plate = BlobPlate(120, 120, FallingBlobs());
    counter.Execute(plate.get());
    counter.SnapShotBtn->click();
    TCountForm* form = counter.CountForm;
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->PlateEdit->text(), "P1");
    EXPECT_EQ(form->CountEdit->text(), counter.CountValue->text());
    // The second click must reuse the existing report window, hence the comparison of pointers.
    counter.SnapShotBtn->click();
    EXPECT_EQ(counter.CountForm, form);
}

// At scale 0.5 the centre (100, 60) lands on (50, 30) and the radius 4 becomes 2, which gives the
// allowed box of 48 to 52 by 28 to 32. The black ground makes each other colour part of the
// circle.
TEST(ColonyScaler, AtZoomFiftyAColonyCircleLiesInsideItsScaledBox) {
    QLabel image;
    colonycount::TScaler scaler(image);
    scaler.SetScale(0.5);
    QImage black(200, 120, QImage::Format_RGB32);
    black.fill(Qt::black);
    scaler.Draw(black);
    scaler.Circle(TPoint{100, 60}, 4, Qt::white);
    const QImage& shown = scaler.Picture();
    int marked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != qRgb(0, 0, 0)) {
                ++marked;
                EXPECT_TRUE(x >= 48 && x <= 52 && y >= 28 && y <= 32) << x << "," << y;
            }
    // Without this check an empty drawing would pass the loop above.
    EXPECT_GT(marked, 0);
    // The unscaled bitmap keeps the full radius: 100 - 4 = 96 is the left edge of the circle.
    EXPECT_EQ(scaler.Bitmap().pixel(96, 60), qRgb(255, 255, 255));
    EXPECT_EQ(scaler.Unscale(50, 30), (TPoint{100, 60}));
}

}  // namespace
}  // namespace zentrel
