// The instrument window's printouts through the dialog hook's print entry,
// rendered at 600 dpi: the plate image at true scale (inverted, 1 mm of
// plate on 1 mm of paper, the default 9.2 pixels a mm for an old plate) and
// the plate camera's distortion map (51 marks a row), with their messages.

#include <QLineEdit>
#include <QPaintEngine>

#include "AcqFormSupport.h"
#include "ScriptedDialogs.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/PlatePrint.h"
#include "cameras/application/PlateCamera.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"

namespace zentrel::test {
namespace {

constexpr int Dpi = 600;

// A page that counts the circles and lines painted on it.
class TCountingPage : public QPaintDevice {
public:
    // The engine is given a reference to the page it belongs to and adds to the page's counters,
    // so the page must stay where it is and live as long as the engine is in use.
    explicit TCountingPage(QSize size) : FSize(size), FEngine(*this) {}
    QPaintEngine* paintEngine() const override { return &FEngine; }
    int Circles = 0, Lines = 0;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return FSize.width();
        case PdmHeight: return FSize.height();
        // The same resolution as the picture page, so code that derives sizes from the device's
        // dpi paints the same layout on both.
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return Dpi;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt asks for the pixel ratio multiplied by its own fixed scale here, so this is the ratio
        // 1 in that form.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class TEngine : public QPaintEngine {
    public:
        // Claiming all features keeps QPainter from breaking shapes down to emulate something the
        // engine lacks, which would turn circles into paths and spoil the count.
        explicit TEngine(TCountingPage& page) : QPaintEngine(AllFeatures), FPage(page) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return User; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawEllipse(const QRectF&) override { ++FPage.Circles; }
        // One call can bring several lines, so the count is added rather than one. Whole-number
        // lines and ellipses also arrive in these two methods, because Qt's base versions convert
        // them.
        void drawLines(const QLineF*, int count) override { FPage.Lines += count; }
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

    private:
        TCountingPage& FPage;
    };

    QSize FSize;
    // Mutable because paintEngine() is const but must return a pointer through which the engine
    // can be changed.
    mutable TEngine FEngine;
};

class AcqPrintingTest : public TAcqFormTest {
protected:
    void SetUp() override {
        TAcqFormTest::SetUp();
        if (HasFatalFailure()) return;
        // The hook in force is kept for TearDown, and a copy of it is changed, so entries other
        // than the message box and the print keep their behaviour.
        FHook = SetDialogHook({});
        TDialogHook hook = FHook;
        hook.MessageBox = [this](const TMessageBoxRequest& r) {
            Messages << r.Text;
            return mrOk;
        };
        hook.Print = [this](const TPrintRequest& r) { return Render(r); };
        SetDialogHook(hook);
    }
    void TearDown() override {
        // Put back before the base class tears down, because the lambdas hold this fixture.
        SetDialogHook(FHook);
        TAcqFormTest::TearDown();
    }
    // The request's page on a white 600 dpi picture and on a counting page.
    QString Render(const TPrintRequest& r) {
        Titles << r.Title;
        Page = QImage(PageSize, QImage::Format_RGB32);
        // QImage stores its resolution in dots per metre: 600 / 0.0254 is rounded to 23622, which
        // reads back as 600 dpi.
        Page.setDotsPerMeterX(qRound(Dpi / 0.0254));
        Page.setDotsPerMeterY(qRound(Dpi / 0.0254));
        Page.fill(Qt::white);
        QPainter painter(&Page);
        r.PaintPage(painter, Page.rect(), 0);
        painter.end();
        Counted = std::make_unique<TCountingPage>(PageSize);
        QPainter counter(Counted.get());
        // The page is painted a second time, now onto the counting device. The picture answers
        // where something is, the counter how many there are.
        r.PaintPage(counter, QRect(QPoint(0, 0), PageSize), 0);
        return r.Title;
    }
    int Grey(int x, int y) const { return qGray(Page.pixel(x, y)); }

    // In dots. Larger than the 2362 of the biggest print tested, so the white just beyond the
    // image's edge can be seen on both axes.
    const QSize PageSize{2600, 3200};
    QStringList Messages, Titles;
    QImage Page;
    std::unique_ptr<TCountingPage> Counted;

private:
    TDialogHook FHook;
};

TEST_F(AcqPrintingTest, ThePlateImagePrintsInvertedAtTrueScale) {
    TAcqForm& w = Open();
    // 920 pixels: left half grey 30, right half grey 100.
    QImage image(920, 920, QImage::Format_Grayscale8);
    image.fill(30);
    // Two different greys tell an inverted print from a mirrored one: 255 - 30 = 225 has to be on
    // the left and 255 - 100 = 155 on the right.
    for (int y = 0; y < 920; ++y) std::fill_n(image.scanLine(y) + 460, 460, uchar(100));
    struct Case {
        const char* Name;
        double Dpm;
        int Dots;
        QStringList Messages;
    };
    // Dots are pixels / DPM / 25.4 * 600. At 9.2 the 920 pixels are 100 mm or 2362.2 dots; at 20
    // they are 46 mm or 1086.6 dots, rounded to 1087. A DPM of 0 marks the old plate.
    const Case cases[] = {
        {"old plate", 0, 2362, {"Old Plate No DPI infornmation! Default DPI is applyed."}},
        {"20 a mm", 20, 1087, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        w.Plate().Image = image;
        w.Plate().DPM = c.Dpm;
        w.Plate().PlateName = "Print me";
        w.Print1->trigger();
        EXPECT_EQ(Messages, c.Messages);
        EXPECT_EQ(Titles.last(), "Print me");
        // The default is written back to the plate, so a second print would find 9.2 and have no
        // reason for the message.
        EXPECT_DOUBLE_EQ(w.Plate().DPM, c.Dpm == 0 ? 9.2 : c.Dpm);
        EXPECT_EQ(Grey(0, 0), 225) << "inverted";
        // The last dot inside the image; the two checks after it look at the first dot outside, so
        // the size is held to the exact dot.
        EXPECT_EQ(Grey(c.Dots - 1, c.Dots - 1), 155);
        EXPECT_EQ(Grey(c.Dots, 0), 255) << "white beyond the image";
        EXPECT_EQ(Grey(0, c.Dots), 255);
    }
    EXPECT_EQ(TrueScaleSize({920, 920}, 9.2, Dpi), QSize(2362, 2362));
}

TEST_F(AcqPrintingTest, NoPlateOrNoImageIsToldAndNothingPrints) {
    TAcqForm& w = Open();
    w.Plate().Image = QImage();
    w.Print1->trigger();
    // The plate is moved out to leave the instrument with a null plate, and moved back before the
    // window goes on to be closed.
    std::unique_ptr<TPlate> plate = std::move(w.Instrument->Plate);
    w.Print1Click();
    w.Instrument->Plate = std::move(plate);
    EXPECT_EQ(Messages, (QStringList{"Plate has no image to print", "Plate not found"}));
    EXPECT_TRUE(Titles.isEmpty());
}

TEST_F(AcqPrintingTest, AnInstrumentWithoutMapIsNotCalibrated) {
    TAcqForm& w = Open();
    w.PrintMap->click();
    EXPECT_EQ(Messages, QStringList{"The Instrument is not calibrated"});
    // The refusal comes before the print entry is reached, so no page is requested.
    EXPECT_TRUE(Titles.isEmpty());
}

class AcqMapPrintingTest : public AcqPrintingTest {
protected:
    // Set in the constructor because it runs before SetUp, and so before the window and the
    // instrument are made.
    AcqMapPrintingTest() { WithCameras = true; }
};

TEST_F(AcqMapPrintingTest, A1024By1024MapPrints51By51Marks) {
    TAcqForm& w = Open();
    TPlateCamera& camera = *w.Instrument->PlateCamera;
    // A camera alone is not enough: an empty map counts as not calibrated too.
    camera.CorrectedMap.clear();
    w.PrintMap->click();
    EXPECT_EQ(Messages, QStringList{"The Instrument is not calibrated"});

    // Each place takes the raw pixel one row and one column further on.
    const int w0 = camera.Width();
    // A map entry is one number for a raw pixel, row * width + column. Place 0, 0 gets w0 + 1,
    // which is row 1, column 1, so each mark has a small, even shift to show.
    camera.CorrectedMap.assign(1024, TIntVector(1024));
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) camera.CorrectedMap[y][x] = (y + 1) * w0 + x + 1;
    w.PrintMap->click();
    EXPECT_EQ(Titles, QStringList{"Calibration"});
    EXPECT_EQ(w.EditDPI->text(), QString::number(Dpi));
    ASSERT_TRUE(Counted);
    // The marks are 1023 / 50 = 20.46 map pixels apart, which gives 51 positions on each axis with
    // both ends included, and each mark has one circle and one line.
    EXPECT_EQ(Counted->Circles, 51 * 51);
    EXPECT_EQ(Counted->Lines, 51 * 51);
    // The middle mark's circle on the picture: (25 t, 25 t) scaled onto the page.
    const double s = std::min(PageSize.width() / 1023.0, PageSize.height() / 1023.0);
    // The scale is 2600 / 1023, the smaller of the two, and the 25th step lies at 511.5, so the
    // mark is at 1300 dots on both axes.
    const int c = qRound(25 * 1023.0 / 50 * s);
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) darkest = std::min(darkest, Grey(c + 4 + dx, c + dy));
    // The circle's outline is thin and its edge may fall between dots, so the darkest of nine dots
    // round the expected place is taken.
    EXPECT_LT(darkest, 128) << "the circle 4 dots around the mark";
    // The marks are 52 dots apart, so 12 dots off along both axes is empty paper between them.
    EXPECT_EQ(Grey(c + 12, c - 12), 255);
}

TEST(PlatePrint, MapMarksCoverEveryRowWhateverTheWidth) {
    QImage page(400, 400, QImage::Format_RGB32);
    struct Case {
        int W, H, Marks;
    };
    // 8 columns: 7 / (7 / 50) is 49.999... in floating point; still 51 rows.
    for (const Case& c : {Case{8, 8, 51 * 51}, Case{1024, 512, 25 * 51}, Case{1, 5, 0}, Case{5, 1, 0}}) {
        SCOPED_TRACE(c.W);
        QPainter painter(&page);
        // The step comes from the width alone and serves for both axes. For 1024 by 512 it is
        // 20.46, and 511 / 20.46 = 24.98 leaves rows 0 to 24, so 25 rows of 51. A map one pixel
        // wide or high has no extent to divide and gives no marks.
        EXPECT_EQ(PaintDistortionMap(painter, page.rect(), TIntMatrix(c.H, TIntVector(c.W, 0)), 1024), c.Marks);
    }
}

}  // namespace
}  // namespace zentrel::test
