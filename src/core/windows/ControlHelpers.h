#pragma once
// Shortcuts for image controls, list boxes, grids and a yes/no confirmation.
// Objects attached to list lines and grid cells are kept under Qt::UserRole.

#include <QImage>
#include <QVariant>

class QLabel;
class QListWidget;
class QTableWidget;

namespace zentrel {

// The picture of an image control (a QLabel) as a bitmap; null when it has none.
QImage GetImageBitmap(const QLabel& image);
// With a bitmap the control takes its width and height and shows a copy of it;
// with none (a null image) its picture is cleared.
void SetImageBitmap(QLabel& image, const QImage& bitmap);
// The object attached to the selected line; an invalid QVariant when no line
// is selected.
QVariant ListBoxSelectedObject(const QListWidget& listBox);
// Empties text and object of every cell from column and row to the last ones,
// in one update of the grid.
void ClearGridCells(QTableWidget& grid, int column, int row);
// Each column as wide as its widest text (header included) plus the grid's left
// and right margins, raised to minimum (when > 0) and lowered to maximum (when
// > 0), plus the width of "0"; the default width when that is 0 or less.
void AutoSizeGridColumns(QTableWidget& grid, int minimum, int maximum);
// The same for one column whose widest text, measured by the caller, is widestText pixels.
void SizeGridColumn(QTableWidget& grid, int column, int widestText, int minimum, int maximum);
// "Are you sure!?" with Yes and No; true for Yes.
bool AreYouSure();

}  // namespace zentrel
