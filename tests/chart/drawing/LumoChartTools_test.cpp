/*
 * Checks the helpers that write numbers along the axes, and a few for colours, rectangles and
 * polar coordinates. FormatNumber splits a number into mantissa and exponent, NumberExtent
 * measures the text and NumberOut prints it. DrawHorLabel and DrawVertLabel place such a text and
 * answer its rectangle, which the caller hands to the next call as the previous label; a label
 * that is dropped answers the previous rectangle unchanged. Expected positions are built from
 * NumberExtent, so they do not depend on the font's exact size.
 */
#include "chart/drawing/LumoChartTools.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <numbers>

namespace zentrel {
namespace {

// One number with its expected text. A mantissa ending in a star is followed by a power of ten,
// and an empty one with an exponent means the bare power.
struct NumberCase {
    double x;
    int precision;
    const char* mantissa;
    const char* exponent;  // empty: fixed notation
};

TEST(LumoChartTools, NumberTexts) {
    // The precision counts significant digits: 12345 at 3 becomes 1.23 times ten to the 4th, and
    // 123 at 1 is rounded to 100. 9999 at 2 rounds up to 10000, whose mantissa of 1 is left out. A
    // negative power keeps its mantissa, since the sign needs a place.
    const NumberCase cases[] = {
        {1234, 4, "1234", ""},         {12345, 3, "1.23*", "4"},     {1000000, 1, "", "6"},
        {0.00012, 2, "1.2*", "-4"},    {0.0012, 2, "0.0012", ""},    {0, 3, "0", ""},
        {1, 2, "1.0", ""},             {1.5, 3, "1.50", ""},         {-2.5, 2, "-2.5", ""},
        {12345, 6, "12345.0", ""},     {9999, 2, "", "4"},            {99999, 2, "", "5"},
        {123, 1, "100", ""},           {0.5, 1, "0.5", ""},          {-1e6, 2, "-1*", "6"},
        {-0.00012, 2, "-1.2*", "-4"},  {0.01, 3, "0.01", ""},        {25e6, 4, "2.5*", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " p" << c.precision);
        const auto text = FormatNumber(c.x, c.precision);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->Mantissa, QString(c.mantissa));
        EXPECT_EQ(text->Exponent, QString(c.exponent));
        EXPECT_EQ(text->Scientific, c.exponent[0] != 0);
    }
    // Precision 0 is a valid request for an empty text. Only numbers that are not finite give no
    // text at all.
    EXPECT_EQ(FormatNumber(5, 0), TNumberText{});
    EXPECT_FALSE(FormatNumber(std::numeric_limits<double>::infinity(), 3).has_value());
    EXPECT_FALSE(FormatNumber(std::nan(""), 3).has_value());
}

// A white image with a painter open on it, and a way to find what was printed.
class Canvas : public testing::Test {
protected:
    Canvas() : image(300, 100, QImage::Format_RGB32), painter(&image) {
        image.fill(Qt::white);
        QFont font("DejaVu Sans");
        font.setPointSize(12);
        painter.setFont(font);
        painter.setPen(Qt::black);
    }
    // The columns that hold a dark pixel.
    QRect Ink() {
        // Starts empty and grows to the box around the dark pixels, so it stays empty if nothing
        // was printed. Pale pixels at the edges of smoothed letters do not count.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        return ink;
    }
    // The image must be declared before the painter: it is then constructed first and destroyed
    // last, as the painter needs it all its life.
    QImage image;
    QPainter painter;
};

TEST_F(Canvas, NumberExtentOfScientificAddsTheSmallExponent) {
    const QFontMetrics fm(painter.font());
    EXPECT_EQ(NumberExtent(painter, 1234, 4), QSize(fm.horizontalAdvance("1234"), fm.height()));
    const QSize power = NumberExtent(painter, 1e6, 1);
    // One million is drawn as 10 with a small 6, so it is wider than "10" but narrower than "106"
    // in full size. The raised exponent adds nothing to the height.
    EXPECT_GT(power.width(), fm.horizontalAdvance("10"));
    EXPECT_LT(power.width(), fm.horizontalAdvance("106"));
    EXPECT_EQ(power.height(), fm.height());
    EXPECT_EQ(NumberExtent(painter, 1.5, 0), QSize(0, 0));
    EXPECT_THROW(NumberExtent(painter, std::nan(""), 2), EAssertionFailed);
}

TEST_F(Canvas, NumberOutRaisesTheExponent) {
    NumberOut(painter, 1e6, 1, 10, 40);
    // Qt allows one active painter per image, so this one has to end before the block below opens
    // another.
    painter.end();
    const QRect ink = Ink();
    EXPECT_GE(ink.left(), 10);
    EXPECT_LT(ink.top(), 40);  // the raised exponent reaches above the text's top
    // Caught by hand because the message is checked as well as the type.
    try {
        QPainter again(&image);
        NumberOut(again, std::numeric_limits<double>::infinity(), 2, 0, 0);
        FAIL() << "no assertion failure";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "NumberOut failed");
    }
}

TEST_F(Canvas, HorizontalLabelsSkipCrowdedNumbers) {
    const QRect bounds(0, 0, 300, 100);
    // An empty rectangle far to the left stands for "no label yet", so the spacing rule cannot
    // drop the first number.
    QRect prev(-100, 0, 0, 0);
    const QRect first = DrawHorLabel(painter, 20, 10, 1, 0, 1, 1, bounds, prev, QRect());
    EXPECT_NE(first, prev);
    // A number starting within 8 pixels of the previous one is dropped.
    EXPECT_EQ(DrawHorLabel(painter, first.right() + 5, 10, 0, 0, 2, 1, bounds, first, QRect()), first);
    const QRect third = DrawHorLabel(painter, first.x() + first.width() + 9, 10, 0, 0, 3, 1, bounds, first, QRect());
    EXPECT_EQ(third.left(), first.x() + first.width() + 9);
    // Kept inside the bounds at the right edge.
    const QRect last = DrawHorLabel(painter, 299, 10, 0, 0, 9, 1, bounds, third, QRect());
    EXPECT_EQ(last.x() + last.width(), 300);
    // A failing number keeps the previous rectangle.
    EXPECT_EQ(DrawHorLabel(painter, 200, 10, 0, 0, std::nan(""), 2, bounds, third, QRect()), third);
}

TEST_F(Canvas, VerticalLabelsStackUpwards) {
    QRect prev;
    const QRect low = DrawVertLabel(painter, 10, 80, 0, 2, 1, 1, QRect(), prev, QRect());
    // QRect's bottom() is the last row inside, so the edge is one further: the label ends exactly
    // at the given Y.
    EXPECT_EQ(low.bottom() + 1, 80);
    // Ending at row 75 would overlap the label that ends at 80, so it is dropped.
    EXPECT_EQ(DrawVertLabel(painter, 10, 75, 0, 2, 2, 1, QRect(), low, QRect()), low);
    const QRect high = DrawVertLabel(painter, 10, low.top() - 1, 0, 2, 3, 1, QRect(), low, QRect());
    EXPECT_EQ(high.bottom() + 1, low.top() - 1);
}

// The placement rules at exact positions: the answered rectangle is the
// aligned extent, and the ink lies inside it.
TEST_F(Canvas, HorizontalLabelsAtTheirExactPositions) {
    const QSize five = NumberExtent(painter, 5, 1);
    const QRect bounds(0, 0, 300, 100);
    const QRect none(-100, 0, 0, 0);
    struct Case { int X, Y, halign, valign; QPoint topLeft; };
    // Alignment 0 puts the given point at the label's left or top, 1 at its middle and 2 at its
    // right or bottom.
    const Case cases[] = {
        {100, 10, 0, 0, {100, 10}},
        {100, 40, 1, 1, {100 - five.width() / 2, 40 - five.height() / 2}},
        {100, 60, 2, 2, {100 - five.width(), 60 - five.height()}},
        {1, 10, 1, 0, {0, 10}},                     // kept inside on the left
        {299, 10, 0, 0, {300 - five.width(), 10}},  // and on the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        // Wiped each time so that Ink sees this label alone.
        image.fill(Qt::white);
        const QRect label = DrawHorLabel(painter, c.X, c.Y, c.halign, c.valign, 5, 1, bounds, none, QRect());
        EXPECT_EQ(label, QRect(c.topLeft, five));
        const QRect ink = Ink();
        EXPECT_FALSE(ink.isEmpty());
        EXPECT_TRUE(label.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    }
    // Placed only right of the previous label's right edge plus 8.
    const QRect prev(50, 10, 20, 10);
    // The previous label's edge is at 50 + 20 = 70. Column 78 is exactly 8 away and still too
    // close; 79 is accepted.
    EXPECT_EQ(DrawHorLabel(painter, 78, 10, 0, 0, 5, 1, bounds, prev, QRect()), prev);
    EXPECT_EQ(DrawHorLabel(painter, 79, 10, 0, 0, 5, 1, bounds, prev, QRect()), QRect(QPoint(79, 10), five));
}

TEST_F(Canvas, HorizontalLabelNearTheZeroLabelIsPlacedButNotPrinted) {
    const QSize five = NumberExtent(painter, 5, 1);
    const QRect none(-100, 0, 0, 0);
    const QRect zero(150, 10, 10, five.height());
    struct Case { int X; bool printed; };
    // The zero label covers columns 150 to 160, so 168 is 8 pixels from its right edge. On the
    // left the number's own width is taken off too, so that its right edge ends 8 or 9 pixels
    // before 150.
    const Case cases[] = {
        {168, false},                      // 8 pixels right of the zero label
        {169, true},                       // 9 pixels
        {150 - 8 - five.width(), false},   // 8 pixels left of it
        {150 - 9 - five.width(), true},    // 9 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        image.fill(Qt::white);
        const QRect label = DrawHorLabel(painter, c.X, 10, 0, 0, 5, 1, QRect(), none, zero);
        // The rectangle is answered even when nothing is printed, so the spacing of later labels
        // is the same in both cases.
        EXPECT_EQ(label, QRect(QPoint(c.X, 10), five));  // the answer either way
        EXPECT_EQ(!Ink().isEmpty(), c.printed);
    }
    // A zero label of no width never hides a number.
    image.fill(Qt::white);
    // Only 3 pixels away, which a zero label with a width would not allow.
    DrawHorLabel(painter, 168, 10, 0, 0, 5, 1, QRect(), none, QRect(165, 10, 0, 10));
    EXPECT_FALSE(Ink().isEmpty());
}

TEST_F(Canvas, VerticalLabelsAtTheirExactPositionsAndTheZeroLabel) {
    const QSize five = NumberExtent(painter, 5, 1);
    image.fill(Qt::white);
    const QRect label = DrawVertLabel(painter, 40, 50, 2, 1, 5, 1, QRect(), QRect(), QRect());
    EXPECT_EQ(label, QRect(QPoint(40 - five.width(), 50 - five.height() / 2), five));
    // QRect::contains is false for a null rectangle, so this also fails if nothing was printed.
    EXPECT_TRUE(label.contains(Ink()));
    // Placed only when its bottom is above the previous label's top.
    const QRect prev(0, 60, 30, 10);
    // The label would end exactly where the previous one starts, at 60, and is dropped. One row
    // higher it is placed.
    EXPECT_EQ(DrawVertLabel(painter, 10, 60 - five.height(), 0, 0, 5, 1, QRect(), prev, QRect()), prev);
    EXPECT_EQ(DrawVertLabel(painter, 10, 59 - five.height(), 0, 0, 5, 1, QRect(), prev, QRect()),
              QRect(QPoint(10, 59 - five.height()), five));

    const QRect zero(100, 40, 20, 10);
    struct Case { int Y; double x; bool printed; };
    // Here only an overlap hides a number. The second case touches the zero label's top edge at 40
    // and is printed, with no gap of 8 pixels as in the horizontal case.
    const Case cases[] = {
        {45, 5, false},                    // overlaps the zero label
        {40 - five.height(), 5, true},     // ends just above it
        {45, 0, true},                     // the zero itself is always printed
        {45, 1e-13, true},                 // zero within the default tolerance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Y << " " << c.x);
        image.fill(Qt::white);
        const QRect answer = DrawVertLabel(painter, 100, c.Y, 0, 0, c.x, 1, QRect(), QRect(), zero);
        EXPECT_EQ(answer.topLeft(), QPoint(100, c.Y));
        EXPECT_EQ(!Ink().isEmpty(), c.printed);
    }
}

TEST(LumoChartTools, AlignedOrigin) {
    const QSize size(10, 6);
    EXPECT_EQ(AlignedOrigin(50, 50, 0, 0, size), QPoint(50, 50));
    EXPECT_EQ(AlignedOrigin(50, 50, 1, 1, size), QPoint(45, 47));
    EXPECT_EQ(AlignedOrigin(50, 50, 2, 2, size), QPoint(40, 44));
    // Alignments other than 1 and 2 act like 0.
    EXPECT_EQ(AlignedOrigin(50, 50, 7, -1, size), QPoint(50, 50));
}

TEST(LumoChartTools, ContrastColor) {
    struct Case { TColor colour; TColor contrast; };
    // Green gets black while red and blue get white, although each has one full channel, so the
    // channels are weighted and not just averaged. Among the greys the change lies between 127 and
    // 128.
    const Case cases[] = {{0xFFFFFF, 0}, {0x000000, 0xFFFFFF}, {MakeColor(0, 255, 0), 0},
                          {MakeColor(255, 0, 0), 0xFFFFFF}, {MakeColor(0, 0, 255), 0xFFFFFF},
                          {MakeColor(128, 128, 128), 0}, {MakeColor(127, 127, 127), 0xFFFFFF}};
    for (const auto& c : cases) EXPECT_EQ(ContrastColor(c.colour), c.contrast) << std::hex << c.colour;
}

TEST(LumoChartTools, KeepInside) {
    const QRectF bounds(0, 0, 100, 50);
    struct Case { QRectF r, expected; };
    const Case cases[] = {
        {{95, 10, 10, 10}, {90, 10, 10, 10}},    // 5 out on the right
        {{-3, 10, 10, 10}, {0, 10, 10, 10}},     // out on the left
        {{10, 45, 10, 10}, {10, 40, 10, 10}},    // out at the bottom
        {{-20, -5, 150, 10}, {0, 0, 130, 10}},   // wider: left edge set, right kept
        {{20, 20, 10, 10}, {20, 20, 10, 10}},    // inside
    };
    // Copied, because KeepInside changes the rectangle it is given and the table is constant.
    for (auto c : cases) {
        KeepInside(bounds, c.r);
        EXPECT_EQ(c.r, c.expected);
    }
}

TEST(LumoChartTools, PolarAndPowers) {
    double r, theta, x, y;
    CartesianToPolar(0, -2, r, theta);
    EXPECT_DOUBLE_EQ(r, 2);
    // The angle is answered from 0 upwards, so straight down is 1.5 pi and not the -pi / 2 of
    // atan2.
    EXPECT_DOUBLE_EQ(theta, 1.5 * std::numbers::pi);
    CartesianToPolar(1, 0, r, theta);
    EXPECT_EQ(theta, 0);
    PolarToCartesian(2, std::numbers::pi / 2, x, y);
    // Pi / 2 has no exact double, so its cosine is a tiny number instead of 0.
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_DOUBLE_EQ(y, 2);
    EXPECT_NEAR(Power10(3), 1000, 1e-9);
    EXPECT_NEAR(Power10(-2), 0.01, 1e-15);
}

}  // namespace
}  // namespace zentrel
