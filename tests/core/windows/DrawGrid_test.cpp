/*
 * Drives a grid with mouse events and scroll positions and checks its cell geometry, column
 * resizing and painting. The fixture shows ten columns 50 wide and three rows 30 high, with the
 * first column fixed. A line of one pixel follows each cell, so columns repeat every 51 pixels and
 * rows every 31, and the expected numbers below come from those steps.
 */
#include "core/windows/DrawGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace zentrel {
namespace {

class DrawGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        Grid.resize(200, 120);
        Grid.SetDefaultColWidth(50);
        Grid.SetDefaultRowHeight(30);
        Grid.SetColCount(10);
        Grid.SetRowCount(3);
        Grid.SetFixedCols(1);
        Grid.show();
    }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), Grid.viewport()->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(Grid.viewport(), &event);
    }
    QPoint Cell(QPoint at) const {
        int col, row;
        Grid.MouseToCell(at, col, row);
        return {col, row};
    }
    TDrawGrid Grid;
};

TEST_F(DrawGridTest, TheFixedColumnStaysWhileTheOthersScroll) {
    // Column 2 starts at 2 * 51 and row 1 at 31; the size leaves out the line.
    EXPECT_EQ(Grid.CellRect(2, 1), QRect(102, 31, 50, 30));
    EXPECT_EQ(Cell({10, 40}), QPoint(0, 1));
    EXPECT_EQ(Cell({60, 10}), QPoint(1, 0));
    // One column and its line: column 1 is now fully behind the fixed column and column 2 takes
    // its place at 51.
    Grid.horizontalScrollBar()->setValue(51);
    EXPECT_EQ(Cell({10, 40}), QPoint(0, 1));
    EXPECT_EQ(Cell({60, 10}), QPoint(2, 0));
    EXPECT_EQ(Grid.CellRect(2, 0).left(), 51);
    // The three rows end at 3 * 31 = 93, so y = 100 hits no cell.
    EXPECT_EQ(Cell({10, 100}), QPoint(-1, -1));
    EXPECT_TRUE(Grid.CellRect(10, 0).isNull());
}

TEST_F(DrawGridTest, DraggingALineResizesInsteadOfClicking) {
    int presses = 0;
    Grid.OnMouseDown = [&](QMouseEvent&, int, int) { ++presses; };
    // Column 0 covers x 0 to 49, so x = 50 is on its line. Dragging to 80 widens it by 30.
    Send(QEvent::MouseButtonPress, {50, 10}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, {80, 10}, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {80, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Grid.ColWidths(0), 80);
    EXPECT_EQ(presses, 0);
    Send(QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    Grid.SetDefaultColWidth(40);
    // Setting the default width also replaces the width set by dragging.
    EXPECT_EQ(Grid.ColWidths(0), 40);
    Grid.SetColCount(12);
    EXPECT_EQ(Grid.ColWidths(11), 40);
}

TEST_F(DrawGridTest, OnlyCellsInSightArePainted) {
    std::set<std::pair<int, int>> painted;
    Grid.OnDrawCell = [&](QPainter&, int col, int row, const QRect&) { painted.insert({col, row}); };
    Grid.horizontalScrollBar()->setValue(51);
    // Renders the viewport before returning, so painted is complete for the checks below.
    Grid.viewport()->grab();
    for (int row = 0; row < Grid.RowCount(); ++row) {
        EXPECT_TRUE(painted.count({0, row})) << row;
        EXPECT_FALSE(painted.count({1, row})) << "hidden behind the fixed column";
        EXPECT_TRUE(painted.count({2, row})) << row;
        // Column 9 starts at 9 * 51 - 51 = 408, past the width of 200.
        EXPECT_FALSE(painted.count({9, row})) << "beyond the right edge";
    }
}

}  // namespace
}  // namespace zentrel
