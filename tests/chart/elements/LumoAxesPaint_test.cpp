// What the axes paint into the chart's buffer: numbers left out where they
// would crowd, their ticks kept, and the grid thinned to 11 pixels.

#include "../ChartTestSupport.h"

namespace zentrel {
namespace {

using namespace test;

TLumoLabel Shown(double v, int precision = 1) {
    TLumoLabel l;
    l.value = l.linvalue = v;
    l.ShowText = true;
    l.Precision = precision;
    return l;
}

struct AxisPaint : PanelledChart {
    // The buffer after painting the Y axis with these labels on a white background.
    QImage PaintY(std::vector<TLumoLabel> labels) {
        chart.Buffer.fill(Qt::white);
        chart.YAxes->labels.assign(labels.begin(), labels.end());
        chart.YAxes->Paint();
        return chart.Buffer.copy();
    }
    QImage PaintX(std::vector<TLumoLabel> labels) {
        chart.Buffer.fill(Qt::white);
        chart.XAxes->labels.assign(labels.begin(), labels.end());
        chart.XAxes->Paint();
        return chart.Buffer.copy();
    }
    static int Dark(const QImage& image, QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qRed(image.pixel(x, y)) < 128;
        return n;
    }
    // Left of the ticks, and below them.
    QRect NumbersLeft() const { return QRect(0, 0, 40 - chart.MarkSize - 1, 100); }
    QRect NumbersBelow() const { return QRect(0, 71 + chart.MarkSize + 1, 200, 100 - 72 - chart.MarkSize); }
};

TEST_F(AxisPaint, CrowdedYNumbersLeftOutTheirTicksKept) {
    // One Y unit is five rows: 4 and 4.2 are one row apart.
    const QImage one = PaintY({Shown(4)});
    const QImage two = PaintY({Shown(4), Shown(4.2, 2)});
    EXPECT_GT(Dark(one, NumbersLeft()), 0);
    EXPECT_EQ(Dark(two, NumbersLeft()), Dark(one, NumbersLeft()));
    const int tickRow = chart.YValueToScreen(4.2);
    EXPECT_EQ(qRed(one.pixel(40 - 3, tickRow)), 255);
    EXPECT_EQ(qRed(two.pixel(40 - 3, tickRow)), 0);
    // Far enough apart both are printed.
    EXPECT_GT(Dark(PaintY({Shown(2), Shown(8)}), NumbersLeft()), Dark(one, NumbersLeft()) + 1);
}

TEST_F(AxisPaint, CrowdedXNumbersLeftOutTheirTicksKept) {
    // One X unit is ten columns.
    const QImage one = PaintX({Shown(3)});
    const QImage two = PaintX({Shown(3), Shown(3.5, 2)});
    EXPECT_GT(Dark(one, NumbersBelow()), 0);
    EXPECT_EQ(Dark(two, NumbersBelow()), Dark(one, NumbersBelow()));
    const int tickColumn = chart.XValueToScreen(3.5);
    EXPECT_EQ(qRed(two.pixel(tickColumn, 71 + 2)), 0);
    EXPECT_GT(Dark(PaintX({Shown(1), Shown(9)}), NumbersBelow()), Dark(one, NumbersBelow()) + 1);
}

TEST_F(AxisPaint, MinorTicksAreHalfLengthWithoutNumbers) {
    TLumoLabel minor = Shown(5);
    minor.ShowText = false;
    const QImage image = PaintY({minor});
    const int row = chart.YValueToScreen(5);
    EXPECT_EQ(qRed(image.pixel(40 - chart.MarkSize / 2, row)), 0);
    EXPECT_EQ(qRed(image.pixel(40 - chart.MarkSize / 2 - 1, row)), 255);
    EXPECT_EQ(Dark(image, NumbersLeft()), 0);
}

TEST_F(AxisPaint, GridLinesCloserThanElevenPixelsLeftOut) {
    // Rows 20, 30 (10 below the last label: left out) and 41 (11: drawn).
    chart.YAxes->labels.assign({Shown(10), Shown(8), Shown(5.8)});
    chart.Buffer.fill(Qt::white);
    chart.YAxes->PaintGrid();
    const auto grey = [&](int row) { return qRed(chart.Buffer.pixel(90, row)); };
    EXPECT_EQ(grey(20), 255 - 64);  // black blended at 64 of 255
    EXPECT_EQ(grey(30), 255);
    EXPECT_EQ(grey(41), 255 - 64);
    EXPECT_EQ(qRed(chart.Buffer.pixel(39, 20)), 255);  // only across the panel
    EXPECT_EQ(qRed(chart.Buffer.pixel(140, 20)), 255 - 64);
    EXPECT_EQ(qRed(chart.Buffer.pixel(141, 20)), 255);
    chart.SetShowGrid(false);
    chart.SetPanelRect(QRect(40, 20, 101, 51));
    chart.Buffer.fill(Qt::white);
    chart.YAxes->PaintGrid();
    EXPECT_EQ(grey(20), 255);
}

TEST_F(AxisPaint, HiddenAxesPaintNothingAndTakeNoRoom) {
    chart.YAxes->Visible = false;
    chart.XAxes->Visible = false;
    EXPECT_EQ(chart.YAxes->GetWidth(), 0);
    EXPECT_EQ(chart.XAxes->GetHeight(), 0);
    const QImage image = PaintY({Shown(4)});
    EXPECT_EQ(Dark(image, image.rect()), 0);
}

TEST_F(AxisPaint, AxesAnswerClicksInTheirStrips) {
    EXPECT_TRUE(chart.YAxes->MouseIn(10, 30));
    EXPECT_FALSE(chart.YAxes->MouseIn(40, 30));
    EXPECT_TRUE(chart.XAxes->MouseIn(40, 71));
    EXPECT_TRUE(chart.XAxes->MouseIn(140, 99));
    EXPECT_FALSE(chart.XAxes->MouseIn(39, 80));
    EXPECT_EQ(chart.XAxes->ClientRect(), QRect(40, 71, 101, 29));
}

}  // namespace
}  // namespace zentrel
