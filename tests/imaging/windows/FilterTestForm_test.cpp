/*
 * Exercises the window that tries out image filters: a selector and two number boxes choose the
 * filter and its parameters, and up to four pictures show the source and the results. Execute or
 * OpenFile loads the source into the matrix src, from which the filters compute. The polynomial
 * fit finishes on another thread, so its result arrives only while events are processed, and tests
 * that look at it call WaitForFit first. Dialogs are answered through a hook instead of being
 * shown.
 */
#include "imaging/windows/FilterTestForm.h"

#include "core/windows/ControlHelpers.h"
#include "platform/Dialogs.h"
#include "WindowTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QApplication>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <cmath>

namespace zentrel {
namespace {

bool Shows(const QLabel& image) { return !GetImageBitmap(image).isNull(); }

// Lets the surface fit's thread finish and its result arrive (30 s at most).
bool WaitForFit(const TFilterTestForm& form) {
    // Events must be processed while waiting, since the result of the fit is delivered through the
    // event loop. The limit turns a fit that never ends into a failed assertion instead of a
    // hanging test.
    QDeadlineTimer deadline(30000);
    while (form.Fitting() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !form.Fitting();
}

struct FilterTest : ::testing::Test {
    // Sets the three controls as one step. The selector stays blocked until the function returns
    // and the width box while it is set, so no filter runs on a half-changed set of parameters;
    // only the height box can still signal. A spin box emits nothing when it is given the value it
    // already holds, so a caller that needs a run for certain must call the change handler itself.
    void Run(int filter, int w, int h) {
        const QSignalBlocker block(form.FilterSelector);
        form.FilterSelector->setCurrentIndex(filter);
        form.filterwidth->blockSignals(true);
        form.filterwidth->setValue(w);
        form.filterwidth->blockSignals(false);
        form.filterheight->setValue(h);
    }
    TFilterTestForm form;
    QImage plate = test::PlatePicture(64);
};

// The captions expected for one filter: the two result pictures, then the two number boxes, whose
// meaning changes with the filter.
struct CaptionCase {
    int filter;
    const char *dst, *re, *width, *height;
};

TEST_F(FilterTest, EachFilterSetsItsCaptions) {
    const CaptionCase cases[] = {
        {0, "Filtered image", "Not used by this filter", "Sigma X", "Sigma Y"},
        {1, "Filtered image", "Not used by this filter", "Sigma X", "Sigma Y"},
        {2, "Filtered image", "Not used by this filter", "Sigma X", "Sigma Y"},
        {3, "Fitted background", "Source divided by fitted background", "Polynom order", "Not used"},
        {4, "Background removed and stretched, as for colony search",
         "Background: rank, then mean filter of half the window", "Window, pixels", "Rank, %"},
    };
    EXPECT_EQ(form.windowTitle(), "FilterTestForm");
    EXPECT_EQ(form.srcLabel->text(), "Source image");
    EXPECT_EQ(form.imLabel->text(), "Imaginary part (no current filter fills it)");
    for (const CaptionCase& c : cases) {
        // The signal is left unblocked here, because the captions are updated in response to it.
        form.FilterSelector->setCurrentIndex(c.filter);
        EXPECT_EQ(form.dstLabel->text(), c.dst) << c.filter;
        EXPECT_EQ(form.reLabel->text(), c.re) << c.filter;
        EXPECT_EQ(form.filterwidthLabel->text(), c.width) << c.filter;
        EXPECT_EQ(form.filterheightLabel->text(), c.height) << c.filter;
    }
}

// The member second tells whether the filter also fills reimage; here only the polynomial fit (3)
// and the rank filter (4) do.
struct FillCase {
    int filter, w, h;
    bool second;
};

TEST_F(FilterTest, EachFilterFillsTheRightImages) {
    const FillCase cases[] = {{0, 2, 2, false}, {1, 2, 2, false}, {2, 2, 2, false}, {3, 2, 0, true}, {4, 8, 20, true}};
    for (const FillCase& c : cases) {
        // A new window for each filter, so that a picture left by the previous one cannot pass for
        // a result.
        TFilterTestForm fresh;
        fresh.FilterSelector->setCurrentIndex(c.filter);
        fresh.filterwidth->setValue(c.w);
        fresh.filterheight->setValue(c.h);
        fresh.Execute(plate, true);
        // Returns at once for a filter that started no fit.
        ASSERT_TRUE(WaitForFit(fresh)) << c.filter;
        EXPECT_TRUE(Shows(*fresh.srcimage)) << c.filter;
        EXPECT_TRUE(Shows(*fresh.dstimage)) << c.filter;
        EXPECT_EQ(GetImageBitmap(*fresh.dstimage).size(), QSize(64, 64)) << c.filter;
        EXPECT_EQ(Shows(*fresh.reimage), c.second) << c.filter;
        EXPECT_FALSE(Shows(*fresh.imimage)) << c.filter;
    }
}

// The polynomial fit runs off the window's thread: the change handler
// returns at once, and of several quick changes the last one is shown.
TEST_F(FilterTest, PolynomFitsOffTheWindowThreadAndTheLatestOrderWins) {
    form.Execute(plate, true);
    const QImage before = GetImageBitmap(*form.dstimage);
    Run(3, 6, 0);
    // Called directly because Run keeps the width box silent.
    form.filterwidthChange();
    // The fit must still be under way when the handler returns; a fit made inside the handler
    // would already be over.
    EXPECT_TRUE(form.Fitting());
    Run(3, -4, 0);  // below 0: order 0, a flat surface
    // Comes while the fit of order 6 may still be running. That older result must not replace this
    // one, whichever finishes last.
    form.filterwidthChange();
    ASSERT_TRUE(WaitForFit(form));
    const QImage shown = GetImageBitmap(*form.dstimage).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(shown.size(), QSize(64, 64));
    EXPECT_NE(shown, before.convertToFormat(QImage::Format_Grayscale8));
    // A surface of order 0 is one constant, so each pixel equals the first. A leftover result of
    // order 6 would vary across the plate.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) ASSERT_EQ(shown.pixelColor(x, y), shown.pixelColor(0, 0));
    EXPECT_TRUE(Shows(*form.reimage));
}

// With a window of 0 the rank filter has no background to show, so the lower picture keeps what
// the polynomial fit left there, while the captions and the main result still belong to the rank
// filter.
TEST_F(FilterTest, RankWithWindowZeroKeepsTheBottomLeftPicture) {
    Run(3, 2, 0);
    form.Execute(plate, true);
    ASSERT_TRUE(WaitForFit(form));
    const QImage polynom = GetImageBitmap(*form.reimage);
    ASSERT_FALSE(polynom.isNull());
    Run(4, 0, 30);
    EXPECT_EQ(form.dstLabel->text(), "Background removed and stretched, as for colony search");
    EXPECT_EQ(GetImageBitmap(*form.reimage), polynom);
    EXPECT_EQ(GetImageBitmap(*form.dstimage).size(), QSize(64, 64));
}

// Inversion maps a value v to 255 - v in the matrix itself, for example 40 to 215 and back to 40.
// The filtered picture must stay the same, as inverting alone does not run the filter.
TEST_F(FilterTest, InvertTwiceRestoresTheSourceWithoutRefiltering) {
    form.Execute(plate, true);
    const TDoubleMatrix before = form.src;
    const QImage filtered = GetImageBitmap(*form.dstimage);
    form.InvertBtnClick();
    EXPECT_DOUBLE_EQ(form.src[0][0], 255 - before[0][0]);
    EXPECT_EQ(GetImageBitmap(*form.dstimage), filtered);
    form.InvertBtnClick();
    // The sizes must agree before the loop indexes both matrices together.
    ASSERT_EQ(form.src.size(), before.size());
    double largest = 0;
    for (size_t r = 0; r < before.size(); ++r)
        for (size_t c = 0; c < before[r].size(); ++c) largest = std::max(largest, std::fabs(form.src[r][c] - before[r][c]));
    // A small tolerance, since subtracting twice from 255 can leave a rounding error in
    // non-integer grey values.
    EXPECT_LT(largest, 1e-9);
}

// No picture has been clicked yet, so the one saved is the source, even though opening has already
// filled the filtered picture too.
TEST_F(FilterTest, SaveRightAfterOpeningSavesTheSource) {
    QTemporaryDir dir;
    const QString source = dir.filePath("plate.png"), saved = dir.filePath("saved.bmp");
    ASSERT_TRUE(plate.save(source));
    ASSERT_TRUE(form.OpenFile(source));
    EXPECT_EQ(form.srcimage->size(), QSize(64, 64));
    ASSERT_TRUE(form.SaveFile(saved));
    // Image equality includes the pixel format, and a loaded bitmap need not have that of the
    // original, hence the conversion.
    EXPECT_EQ(QImage(saved).convertToFormat(QImage::Format_RGB888), plate);
    EXPECT_TRUE(Shows(*form.dstimage));
}

TEST_F(FilterTest, PictureInAnyPixelLayoutGivesItsGreyValues) {
    ASSERT_EQ(plate.format(), QImage::Format_RGB888);
    form.Execute(plate, true);
    const QRgb centre = plate.pixel(32, 32);
    // The grey value is the plain mean of the three channels, kept as a fraction: 10, 20 and 31
    // would give 20.33, not 20.
    EXPECT_NEAR(form.src[32][32], (qRed(centre) + qGreen(centre) + qBlue(centre)) / 3.0, 1e-9);
    EXPECT_GT(form.src[32][32], 50);
}

TEST_F(FilterTest, ClickedImageIsTheOneSaved) {
    form.Execute(plate, true);
    // The release alone makes the choice; no press needs to come before it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(form.dstimage, &release);
    EXPECT_EQ(form.imagetosave, form.dstimage);
}

TEST_F(FilterTest, ExecuteWithoutPictureOnlyShowsTheWindow) {
    form.Execute(QImage(), false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.RoundPlate);
    EXPECT_TRUE(form.src.empty());
    EXPECT_FALSE(Shows(*form.dstimage));
    // With an empty source a parameter change must be harmless and draw nothing.
    form.filterwidth->setValue(3);
    EXPECT_FALSE(Shows(*form.dstimage));
}

TEST_F(FilterTest, UnreadablePictureIsReportedAndKeepsTheSource) {
    QTemporaryDir dir;
    const QString junk = dir.filePath("junk.png");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // A good picture is loaded first, so that the 64 rows found at the end prove the failed
    // opening left it alone.
    form.Execute(plate, true);
    QStringList messages;
    // The hook records the text of each message box and answers the file dialog with the junk
    // file, so nothing waits for a user.
    const TDialogHook previous = SetDialogHook({[&](const TMessageBoxRequest& r) {
                                                    messages << r.Text;
                                                    return mrOk;
                                                },
                                                [&](const TFileDialogRequest&) { return junk; }});
    form.OpenbtnClick();
    // Restored before the assertions, because a failing ASSERT leaves the test at once and the
    // hook refers to local variables.
    SetDialogHook(previous);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("junk.png"));
    EXPECT_EQ(form.src.size(), 64u);
}

}  // namespace
}  // namespace zentrel
