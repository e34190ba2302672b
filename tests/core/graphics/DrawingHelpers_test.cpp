/*
 * Checks the drawing and control helpers by their visible results. The drawing tests paint on a
 * white image, end the painter and then look for the pixels that changed, so they depend on
 * positions and colours but not on the exact shape of the glyphs. The control tests use real Qt
 * widgets that are never shown and read their state back. The confirmation question is answered
 * through a dialog hook, so no test waits for a user.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <functional>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>

#include "core/windows/ControlHelpers.h"
#include "core/graphics/DrawingHelpers.h"
#include "platform/Dialogs.h"

using namespace zentrel;

namespace {

// The bounding box of the pixels that differ from the background colour.
QRect PaintedBox(const QImage& image, QRgb background) {
    // Uniting with the null rectangle gives the other rectangle, so the first differing pixel
    // starts the box. If no pixel differs the box stays null, which callers test with isEmpty or
    // compare with QRect().
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Stops at the first pixel that passes. Text edges are smoothed, so callers give a tolerant test
// instead of one exact colour.
bool HasPixel(const QImage& image, const std::function<bool(QColor)>& test) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y))) return true;
    return false;
}

QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace

TEST(DrawingHelpers, TextAlignmentInTheRectangle) {
    const QRect rect(10, 10, 180, 60);
    const QRgb white = qRgb(255, 255, 255);
    // Indexed by position, horizontal first: 0 is left or top, 1 the centre, 2 right or bottom.
    QRect boxes[3][3];
    for (int h = 0; h < 3; ++h)
        for (int v = 0; v < 3; ++v) {
            // Each of the nine combinations gets a fresh image, so a box never includes the text
            // of an earlier one.
            QImage image = WhiteImage(200, 80);
            QPainter painter(&image);
            painter.setBrush(Qt::NoBrush);
            // The alignment codes are not in order of position: 0 centres, 1 is left or top, 2 is
            // right or bottom. The nested conditions turn the loop index into that code.
            CanvasTextAligned(painter, rect, "Wg", TTextAlign(h == 1 ? 0 : h == 0 ? 1 : 2),
                              TTextAlign(v == 1 ? 0 : v == 0 ? 1 : 2), MakeColor(0, 0, 255));
            painter.end();
            boxes[h][v] = PaintedBox(image, white);
            ASSERT_FALSE(boxes[h][v].isEmpty());
            EXPECT_TRUE(rect.contains(boxes[h][v])) << h << v;
            EXPECT_TRUE(HasPixel(image, [](QColor c) { return c.blue() > 200 && c.red() < 100; }))
                << "drawn in the colour given";
        }
    // h index: 0 = left, 1 = centre, 2 = right (after the mapping above).
    EXPECT_LT(boxes[0][0].left() - rect.left(), 4);
    // The limits of a few pixels leave room for the side bearings and line spacing of whatever
    // font is in use.
    EXPECT_LT(rect.right() - boxes[2][0].right(), 4) << "trailing: right edge on the right edge";
    EXPECT_NEAR(boxes[1][0].center().x(), rect.center().x(), 3);
    EXPECT_LT(boxes[0][0].top(), boxes[0][1].top());
    EXPECT_LT(boxes[0][1].top(), boxes[0][2].top());
    EXPECT_LT(rect.bottom() - boxes[0][2].bottom(), 8);
}

TEST(DrawingHelpers, TextIsClippedAndDrawnOnTheBrush) {
    QImage image = WhiteImage(100, 40);
    QPainter painter(&image);
    painter.setBrush(QColor(Qt::green));
    painter.setPen(QColor(Qt::black));
    const QRect rect(20, 10, 30, 20);
    DrawTextAligned(painter, rect, "A long text that does not fit", 0, 0);
    painter.end();
    // The brush fills the whole rectangle, so a painted box equal to it proves two things at once:
    // the background is complete and the text that is too long does not run out of it.
    EXPECT_EQ(PaintedBox(image, qRgb(255, 255, 255)), rect);
    EXPECT_EQ(image.pixel(rect.topLeft()), qRgb(0, 255, 0));
}

TEST(DrawingHelpers, PointLabelPlacement) {
    const QRect bounds(0, 0, 400, 300);
    const struct {
        int x, y;
        bool right, above;
    } cases[] = {
        {10, 150, true, true},   // near the left edge, room above
        {390, 150, false, true}, // near the right edge
        {10, 5, true, false},    // no room above, nearer the top
        {200, 295, false, true}, // nearer the bottom: above even when it would fit below
    };
    // The box covers the label together with its line to the point. Its centre therefore tells on
    // which side of the point the label lies, whatever the size of the text.
    for (const auto& c : cases) {
        QImage image = WhiteImage(bounds.width(), bounds.height());
        QPainter painter(&image);
        DrawPointLabel(painter, "Colony 7", c.x, c.y, bounds);
        painter.end();
        const QRect box = PaintedBox(image, qRgb(255, 255, 255));
        ASSERT_FALSE(box.isEmpty());
        EXPECT_EQ(box.center().x() > c.x, c.right) << c.x << "," << c.y;
        EXPECT_EQ(box.center().y() < c.y, c.above) << c.x << "," << c.y;
        EXPECT_NE(image.pixel(c.x, c.y), qRgb(255, 255, 255)) << "the line ends at the point";
    }
}

TEST(DrawingHelpers, LinesAndFills) {
    QImage image = WhiteImage(10, 10);
    QPainter painter(&image);
    painter.setPen(QColor(Qt::red));
    CanvasLine(painter, QPoint(1, 1), QPoint(8, 1));
    CanvasLineXY(painter, 2, 3, 2, 8);
    painter.end();
    // Samples lie in the middle of each line, so the test does not fix whether the end points are
    // painted.
    EXPECT_EQ(image.pixel(5, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 6), qRgb(255, 0, 0));
    FillBitmapColor(image, MakeColor(1, 2, 3));
    // No pixel differs from the fill colour, so the box is the null rectangle.
    EXPECT_EQ(PaintedBox(image, qRgb(1, 2, 3)), QRect());
    FillWholeBitmap(image, MakeColor(9, 8, 7));
    EXPECT_EQ(image.pixel(0, 0), qRgb(9, 8, 7));
    EXPECT_EQ(image.pixel(9, 9), qRgb(9, 8, 7));
}

TEST(ControlHelpers, ImageControl) {
    QLabel label;
    QImage bitmap = WhiteImage(30, 20);
    bitmap.setPixel(3, 4, qRgb(1, 2, 3));
    SetImageBitmap(label, bitmap);
    // The label takes the size of the image, 30 x 20, without a separate resize.
    EXPECT_EQ(label.size(), QSize(30, 20));
    const QImage back = GetImageBitmap(label);
    EXPECT_EQ(back.size(), bitmap.size());
    EXPECT_EQ(back.pixel(3, 4), qRgb(1, 2, 3));
    // A null image clears the label, and reading it back gives a null image again.
    SetImageBitmap(label, QImage());
    EXPECT_TRUE(GetImageBitmap(label).isNull());
}

TEST(ControlHelpers, ListBoxAndGrid) {
    QListWidget list;
    // Without a selected row the result is an invalid QVariant, both for an empty list and, below,
    // for a filled one.
    EXPECT_FALSE(ListBoxSelectedObject(list).isValid());
    for (int i = 0; i < 3; ++i) {
        // Giving the list as parent appends the item and hands over its ownership.
        auto* item = new QListWidgetItem(QString::number(i), &list);
        item->setData(Qt::UserRole, i * 10);
    }
    EXPECT_FALSE(ListBoxSelectedObject(list).isValid());
    list.setCurrentRow(2);
    EXPECT_EQ(ListBoxSelectedObject(list).toInt(), 20);

    QTableWidget grid(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(QStringLiteral("%1%2").arg(r).arg(c));
            item->setData(Qt::UserRole, r * 3 + c);
            grid.setItem(r, c, item);
        }
    // Clears from row 1, column 1 to the last cell. Row 0 and column 0 keep their contents, as
    // fixed headings would.
    ClearGridCells(grid, 1, 1);
    EXPECT_EQ(grid.item(0, 2)->text(), "02");
    EXPECT_EQ(grid.item(1, 0)->text(), "10");
    EXPECT_EQ(grid.item(1, 1)->text(), "");
    EXPECT_EQ(grid.item(2, 2)->text(), "");
    // The attached data goes as well as the text, so no stale value stays behind an empty cell.
    EXPECT_FALSE(grid.item(2, 2)->data(Qt::UserRole).isValid());
    // Painting must be on after the call, or later changes to the grid would not show.
    EXPECT_TRUE(grid.updatesEnabled());
}

TEST(ControlHelpers, AutoSizeGridColumns) {
    QTableWidget grid(2, 3);
    grid.setItem(0, 0, new QTableWidgetItem("a"));
    grid.setItem(1, 0, new QTableWidgetItem("a much longer cell text"));
    grid.setItem(0, 1, new QTableWidgetItem("b"));
    const QMargins m = grid.contentsMargins();
    const QFontMetrics metrics = grid.fontMetrics();
    const int zero = metrics.horizontalAdvance("0");
    // Zero for both limits means no limit: the width is the longest text plus the margins plus the
    // width of one "0".
    AutoSizeGridColumns(grid, 0, 0);
    EXPECT_EQ(grid.columnWidth(0),
              metrics.horizontalAdvance("a much longer cell text") + m.left() + m.right() + zero);
    AutoSizeGridColumns(grid, 60, 80);
    // The upper limit cuts the text width to 80 first, and the extra "0" is added after that, so
    // the column ends wider than the limit.
    EXPECT_EQ(grid.columnWidth(0), 80 + zero);
    EXPECT_EQ(grid.columnWidth(1), std::max(60, metrics.horizontalAdvance("b") + m.left() + m.right()) + zero);
    // Column 2 has no cells and an empty heading. Without margins or a lower limit the measured
    // width is 0, and the column then gets the default section size instead of vanishing.
    grid.setHorizontalHeaderItem(2, new QTableWidgetItem(""));
    grid.setContentsMargins(0, 0, 0, 0);
    AutoSizeGridColumns(grid, 0, 0);
    EXPECT_EQ(grid.columnWidth(2), grid.horizontalHeader()->defaultSectionSize());
}

TEST(ControlHelpers, AreYouSureAsksYesOrNo) {
    TMessageBoxRequest asked;
    TModalResult answer = mrYes;
    // The hook holds references to asked and answer, so changing answer later changes the reply of
    // the same hook.
    TDialogHook previous = SetDialogHook(TDialogHook{
        [&](const TMessageBoxRequest& r) { asked = r; return answer; }, nullptr});
    EXPECT_TRUE(AreYouSure());
    EXPECT_EQ(asked.Text, "Are you sure!?");
    EXPECT_EQ(asked.Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(asked.Buttons, TMsgDlgButtons(mbYes | mbNo));
    answer = mrNo;
    EXPECT_FALSE(AreYouSure());
    // The earlier hook must go back before the locals that this one refers to are destroyed.
    SetDialogHook(previous);
}
