/*
 * Checks the ways a chart leaves the screen: clipboard, returned image, caller's bitmap, BMP file
 * and the Snap window. An export may lay the chart out at another size or without its icons, so
 * the tests also check that the on-screen buffer, fonts and mark sizes come back afterwards.
 * OnZoom serves as a probe into the layout made during an enlarged export, since nothing of it
 * remains to be read once the call returns.
 */
#include "chart/control/LumoChart.h"
#include "chart/elements/LumoIcons.h"
#include "chart/series/LumoSeriesKinds.h"
#include "chart/windows/SnapForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>

namespace zentrel {
namespace {

constexpr TColor White = 0xFFFFFF;
constexpr TColor Green = 0x00FF00;

// Counts exact matches, so the image must hold opaque pixels: rgb() of an opaque colour has alpha
// 255, as pixel() gives for RGB32. The bounds use top plus height because QRect::bottom() is one
// less.
int CountColour(const QImage& image, const QRect& r, TColor colour) {
    int n = 0;
    for (int y = r.top(); y < r.top() + r.height(); ++y)
        for (int x = r.left(); x < r.left() + r.width(); ++x) n += image.pixel(x, y) == ToQColor(colour).rgb();
    return n;
}

// QImage equality also compares formats, so the picture is brought to RGB32 before it is compared
// with others.
QImage Clipboard() { return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32); }

// A white 400 x 300 chart with a title, a legend and two series.
struct ExportChart : ::testing::Test {
    ExportChart() {
        StartLumoIcons();
        chart.resize(400, 300);
        chart.SetBackColor(White);
        chart.Title = "Counts";
        chart.SetShowLegend(true);
        shown = new TLumoPointSeries(&chart);
        shown->Caption = "shown";
        shown->SetColor(clNavy);
        shown->PointSize = 5;
        shown->AddXY(5, 5);
        shown->AddXY(0, 0);
        shown->AddXY(10, 10);
        hidden = new TLumoLineSeries(&chart);
        hidden->Caption = "hidden";
        hidden->SetColor(Green);
        hidden->AddXY(1, 1);
        chart.Draw();
    }
    ~ExportChart() override { StopLumoIcons(); }
    TLumoChart chart;
    TLumoSeries* shown = nullptr;
    TLumoSeries* hidden = nullptr;
};

TEST_F(ExportChart, ClipboardCopyAtTwiceTheSizeLeavesTheScreenAsItWas) {
    const QImage screen = chart.Buffer.copy();
    const int strip = chart.height() - (chart.PanelRect().top() + chart.PanelRect().height());
    const int fontSize = chart.font().pointSize();
    int exportStrip = 0, exportFont = 0, exportMarks = 0;
    chart.OnZoom = [&](TLumoChart* c) {
        // Lets through the layout at twice 400 pixels only; a layout at the normal size would
        // overwrite the measurements with screen values.
        if (c->Buffer.width() != 800) return;
        exportStrip = c->Buffer.height() - (c->PanelRect().top() + c->PanelRect().height());
        exportFont = c->BufferFont.pointSize();
        exportMarks = c->MarkSize;
    };
    chart.CopyToClipboard(2, false);
    EXPECT_EQ(Clipboard().size(), QSize(800, 600));
    EXPECT_EQ(exportFont, 2 * fontSize);
    EXPECT_EQ(exportMarks, 12);
    // The strip below the panel holds the X axis, whose height comes from font metrics. These do
    // not double exactly, hence the tolerance of 3 pixels.
    EXPECT_NEAR(exportStrip, 2 * strip, 3);
    EXPECT_EQ(chart.MarkSize, 6);
    EXPECT_EQ(chart.BufferPenWidth, 1);
    EXPECT_EQ(chart.BufferFont.pointSize(), fontSize);
    EXPECT_EQ(chart.Buffer, screen);
}

TEST_F(ExportChart, StretchedCopyEnlargesThePlotAsShown) {
    QRect panel;
    // The panel is recorded while the chart is laid out at 800 pixels. Counting inside it keeps
    // the navy of the legend out of both totals.
    chart.OnZoom = [&](TLumoChart* c) {
        if (c->Buffer.width() == 800) panel = c->PanelRect();
    };
    chart.CopyToClipboard(2, false);
    const int drawn = CountColour(Clipboard(), panel, clNavy);
    chart.CopyToClipboard(2, true);
    const int stretched = CountColour(Clipboard(), panel, clNavy);
    // The dots are painted anew at their size, or stretched to twice it.
    EXPECT_GT(stretched, 3 * drawn);
    EXPECT_EQ(chart.Buffer.size(), QSize(400, 300));
}

TEST_F(ExportChart, AsBitmapHasNoIconsAndTheExportLegend) {
    chart.SetSeriesShown(hidden, false);
    // The icon test counts white pixels in the icon's rectangle: fewer than its area means
    // something is drawn there, and exactly its area means nothing is.
    chart.YAxes->Visible = false;  // nothing else near the snapshot icon
    chart.Draw();
    const QRect icon = chart.TopLeftRect();
    ASSERT_LT(CountColour(chart.Buffer, icon, White), icon.width() * icon.height());
    const QImage picture = chart.AsBitmap();
    EXPECT_EQ(picture.size(), QSize(400, 300));
    EXPECT_EQ(CountColour(picture, icon, White), icon.width() * icon.height());
    const QRect legend = chart.LegendRect();
    EXPECT_GT(CountColour(picture, legend, clNavy), 0);
    // Only the visible series is listed; the screen legend lists both
    // captions (the hidden one in grey).
    const QImage screenLegend = chart.Buffer.copy(legend);
    EXPECT_NE(picture.copy(legend), screenLegend);
    EXPECT_FALSE(chart.ForCamera);
    // Fewer white pixels than the area again: the screen buffer still shows its icon after the
    // export left it out.
    EXPECT_LT(CountColour(chart.Buffer, icon, White), icon.width() * icon.height());
}

TEST_F(ExportChart, CopyToBitmapDrawsAtTheBitmapsSize) {
    QImage bmap(200, 150, QImage::Format_RGB32);
    chart.CopyToBitmap(bmap);
    EXPECT_EQ(bmap.size(), QSize(200, 150));
    EXPECT_GT(CountColour(bmap, bmap.rect(), clNavy), 0);
    EXPECT_EQ(chart.Buffer.size(), QSize(400, 300));
}

TEST_F(ExportChart, SaveToFileWritesABitmapQtReadsBackUnchanged) {
    QTemporaryDir dir;
    const QString name = dir.filePath("chart.bmp");
    ASSERT_TRUE(chart.SaveToFile(name));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), QByteArray("BM"));
    const QImage back(name, "BMP");
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), chart.Buffer);
    // Saving into a directory that does not exist reports false and does not create the directory.
    EXPECT_FALSE(chart.SaveToFile(dir.filePath("missing/chart.bmp")));
}

TEST_F(ExportChart, SnapshotIconOpensSnapAtTheChartWithTheClipboardPicture) {
    QWidget form;
    form.resize(500, 400);
    chart.setParent(&form);
    chart.move(30, 20);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Taken before the click, as the click should put this same picture on the clipboard and in
    // the window.
    const QImage expected = chart.AsBitmap();
    const QPoint icon = chart.TopLeftRect().center();
    QTest::mouseClick(&chart, Qt::LeftButton, {}, icon);
    TSnapForm* snap = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Snap" && w->isVisible()) snap = dynamic_cast<TSnapForm*>(w);
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->Box->pixmap().toImage().convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(Clipboard(), expected);
    EXPECT_EQ(snap->geometry().size(), expected.size());
    EXPECT_EQ(snap->pos(), chart.mapToGlobal(QPoint(0, 0)));
    snap->close();
    // A QWidget deletes its children when destroyed. The chart is a member of the fixture, so it
    // must leave the local form before the form goes out of scope.
    chart.setParent(nullptr);
}

}  // namespace
}  // namespace zentrel
