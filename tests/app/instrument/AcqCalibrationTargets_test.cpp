// The printed calibration and test targets: printed from the window through
// the dialog hook's print entry onto a page image of the printer's
// resolution, measured in its pixels, and the round target read back by the
// plate's own spot detection.
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <numbers>
#include <optional>

#include "AcqFormSupport.h"
#include "ScriptedDialogs.h"
#include "analysis/plates/SpotDetection.h"
#include "app/instrument/CalibrationTargets.h"
#include "database/constants/Constants1.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/Rounding.h"

namespace zentrel::test {
namespace {

// A page of the printer: white, Dpi dots per inch, big enough for six round
// or four rectangular targets.
QImage BlankPage(int Dpi) {
    const int side = MMToPixels(260, Dpi);
    QImage page(MMToPixels(170, Dpi), side, QImage::Format_RGB32);
    page.setDotsPerMeterX(RoundToInt32(Dpi / 0.0254));
    page.setDotsPerMeterY(RoundToInt32(Dpi / 0.0254));
    page.fill(Qt::white);
    return page;
}

bool Black(const QImage& page, int x, int y) { return qGray(page.pixel(x, y)) < 128; }

// The length of the black run through (x, y) along the row.
int RunAcross(const QImage& page, int x, int y) {
    if (!Black(page, x, y)) return 0;
    int left = x, right = x;
    while (left > 0 && Black(page, left - 1, y)) --left;
    while (right + 1 < page.width() && Black(page, right + 1, y)) ++right;
    return right - left + 1;
}

class AcqCalibrationTargetsTest : public TAcqFormTest {
protected:
    void SetUp() override {
        TAcqFormTest::SetUp();
        FKept = SetDialogHook({});
        TDialogHook hook = FKept;
        hook.Print = [this](const TPrintRequest& r) { return Print(r); };
        SetDialogHook(hook);
    }
    void TearDown() override {
        SetDialogHook(FKept);
        CalDotRadius = FDotRadius;
        TAcqFormTest::TearDown();
    }

    // The printer: the page painted unless the operator cancels.
    QString Print(const TPrintRequest& r) {
        ++Jobs;
        Title = r.Title;
        if (Cancel) return {};
        Page = BlankPage(Dpi);
        QPainter painter(&Page);
        r.PaintPage(painter, Page.rect(), 0);
        return QStringLiteral("test printer");
    }

    int Dpi = 600;
    bool Cancel = false;
    int Jobs = 0;
    QString Title;
    QImage Page;

private:
    TDialogHook FKept;
    double FDotRadius = CalDotRadius;
};

TEST_F(AcqCalibrationTargetsTest, TheRoundCalibrationPlateAt600DpiHasItsSizesInPrinterPixels) {
    TAcqForm& w = Open();
    w.dotdiam->setText("10");
    w.PrintRoundCalibrationPlate->click();
    ASSERT_EQ(Jobs, 1);
    EXPECT_EQ(Title, "CalibrationPlate");
    EXPECT_EQ(w.EditDPI->text(), "600");
    EXPECT_EQ(CalDotRadius, 0.5);
    // Each of the six centres, (R, R) to (3R, 5R) with R = 42 mm = 992 pixels.
    for (const auto& [cx, cy] : {std::pair{992, 992}, std::pair{2976, 992}, std::pair{992, 4961}, std::pair{2976, 4961}}) {
        SCOPED_TRACE(cx * 1000 + cy);
        // The centre dot: radius 2d = 1 mm = 24 pixels.
        EXPECT_NEAR(RunAcross(Page, cx, cy), 2 * 24 + 1, 2);
        // The outer circle at 992 pixels, the inner one f = 24 pixels inside,
        // white between them.
        EXPECT_TRUE(Black(Page, cx - 992, cy) || Black(Page, cx - 991, cy));
        EXPECT_TRUE(Black(Page, cx - 968, cy) || Black(Page, cx - 967, cy));
        EXPECT_FALSE(Black(Page, cx - 980, cy));
    }
    // The first ring's dot 0 lies on the ring's radius to the right: radius d = 12 pixels.
    const TDotCircleList rings = CalibrationRings(2, CalPlateRadius);
    ASSERT_GT(rings.Count(), 3);
    const int x = 992 + MMToPixels(rings[0].R, 600);
    EXPECT_NEAR(RunAcross(Page, x, 992), 2 * 12 + 1, 2);
}

TEST_F(AcqCalibrationTargetsTest, TheFinePlateTakesTheDesignDotRadiusUntilAnotherTargetSetsIt) {
    TAcqForm& w = Open();
    w.dotdiam->setText("14");
    // Printed first: the design radius of 0.5 mm, whatever dotdiam says.
    w.Fineplate->click();
    EXPECT_EQ(Title, "FineCalibration");
    const int grid = MMToPixels(2, 600);
    EXPECT_NEAR(RunAcross(Page, 992 + grid, 992), 2 * 12 + 1, 2);
    // Another target takes dotdiam (1.4 mm across), and the fine plate follows.
    w.PrintRoundTestPlate->click();
    EXPECT_EQ(Title, "TestPlate");
    EXPECT_DOUBLE_EQ(CalDotRadius, 0.7);
    w.Fineplate->click();
    EXPECT_NEAR(RunAcross(Page, 992 + grid, 992), 2 * 17 + 1, 2);
}

TEST_F(AcqCalibrationTargetsTest, TheRectangularPlateKeepsItsDotsInsideTheRectangleLessTwoDotRadii) {
    TAcqForm& w = Open();
    w.dotdiam->setText("10");
    w.PrintRectCalibrationPlate->click();
    EXPECT_EQ(Title, "CalibrationPlate");
    const double wmm = CalPlateWidth / 2, hmm = CalPlateHeight / 2;
    const int cx = MMToPixels(wmm, 600), cy = MMToPixels(hmm, 600);
    const int W = MMToPixels(wmm, 600), H = MMToPixels(hmm, 600), D = MMToPixels(CalDotRadius, 600);
    // Every ring dot is printed exactly when it lies inside the margin.
    const TDotCircleList rings = CalibrationRings(2, std::hypot(wmm, hmm));
    int printed = 0, dropped = 0;
    for (int i = 0; i < rings.Count(); ++i)
        for (int k = 0; k < rings[i].N; ++k) {
            const double a = 2 * std::numbers::pi * k / rings[i].N;
            const int x = cx + MMToPixels(rings[i].R * std::cos(a), 600);
            const int y = cy - MMToPixels(rings[i].R * std::sin(a), 600);
            const bool inside = std::abs(x - cx) <= W - 2 * D && std::abs(y - cy) <= H - 2 * D;
            if (x < 0 || y < 0 || x >= Page.width() || y >= Page.height()) continue;
            if (inside) {
                EXPECT_NEAR(RunAcross(Page, x, y), 2 * D + 1, 1) << i << "/" << k;
                ++printed;
            } else if (std::abs(x - cx) < W - 2 && std::abs(y - cy) < H - 2) {
                EXPECT_FALSE(Black(Page, x, y)) << i << "/" << k;
                ++dropped;
            }
        }
    EXPECT_GT(printed, 100);
    EXPECT_GT(dropped, 10);
    // Nothing black in the margin along the bottom and right edges (the
    // corner marks and the label sit at the others).
    for (int x = cx - W + MMToPixels(6, 600); x < cx + W - 2; ++x)
        for (int y = cy + H - D + 2; y < cy + H - 1; ++y) ASSERT_FALSE(Black(Page, x, y)) << x << "," << y;
    for (int y = cy - H + MMToPixels(6, 600); y < cy + H - 2; ++y)
        for (int x = cx + W - D + 2; x < cx + W - 1; ++x) ASSERT_FALSE(Black(Page, x, y)) << x << "," << y;
}

// The round target at 300 dpi, read by the plate's spot detection: the
// centre dot, and around it the rings of CalibrationRings with their
// counts. A ring whose dots touch the outline's inner circle (R less f)
// merges with it and is no dots to the detection.
TEST_F(AcqCalibrationTargetsTest, TheRoundTargetsDotsAreFoundOnTheRingsOfTheModel) {
    for (uint8_t model : {uint8_t(2), uint8_t(3)}) {
        SCOPED_TRACE(int(model));
        QImage page = BlankPage(300);
        QPainter painter(&page);
        DrawTarget(painter, TCalibrationTarget::RoundCalibration, {CalPlateRadius, CalPlateRadius}, 300, model);
        painter.end();
        // With ZENTREL_SCREENSHOTS naming a folder, the target is saved there
        // (the rings out to R are the same for both models).
        const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
        if (!folder.isEmpty() && model == 2)
            EXPECT_TRUE(page.copy(0, 0, MMToPixels(2 * CalPlateRadius, 300), MMToPixels(2 * CalPlateRadius, 300))
                            .save(QDir(folder).filePath("calibration-target-round.png")));
        const double dpm = 300 / 25.4;
        const int side = MMToPixels(2 * CalPlateRadius, 300);
        TByteMatrix matrix(size_t(side), TByteVector(size_t(side), 0));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) matrix[y][x] = uint8_t(200 - qGray(page.pixel(x, y)) * 200 / 255);
        TSpotList spots;
        DetectSpots(spots, matrix, TPlateParametersRecord{100, 0.6, 2.5, 0.8}, dpm);
        const TDotCircleList rings = CalibrationRings(model, CalPlateRadius);
        std::vector<int> counts(size_t(rings.Count()), 0);
        const TPointDouble centre(side / 2.0, side / 2.0);
        int centres = 0;
        for (int i = 0; i < spots.Count(); ++i) {
            const TPointDouble p = spots[i].MassCenter();
            const double r = std::hypot(p.X - centre.X, p.Y - centre.Y) / dpm;
            if (r < 0.3) {
                ++centres;
                continue;
            }
            int ring = -1;
            for (int k = 0; k < rings.Count(); ++k)
                if (std::abs(rings[k].R - r) < 0.15) ring = k;
            ASSERT_GE(ring, 0) << "a dot off every ring at " << r << " mm";
            ++counts[size_t(ring)];
        }
        EXPECT_EQ(centres, 1);
        int clear = 0;
        for (int k = 0; k < rings.Count(); ++k)
            if (rings[k].R + CalDotRadius < CalPlateRadius - 1) {
                EXPECT_EQ(counts[size_t(k)], rings[k].N) << "ring " << k;
                ++clear;
            }
        EXPECT_GE(clear, 8);
    }
}

TEST_F(AcqCalibrationTargetsTest, ACancelledDialogOrADotDiameterThatIsNoNumberPrintsNothing) {
    TAcqForm& w = Open();
    Cancel = true;
    w.PrintRoundTestPlate->click();
    EXPECT_EQ(Jobs, 1);
    EXPECT_TRUE(Page.isNull());
    Cancel = false;
    w.dotdiam->setText("abc");
    TScriptedDialogs boxes({mrOk});
    QTest::mouseClick(w.PrintRoundCalibrationPlate, Qt::LeftButton);
    EXPECT_EQ(Jobs, 1);
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains("'abc' is not a valid floating point value")) << boxes.Texts()[0].toStdString();
}

}  // namespace
}  // namespace zentrel::test
