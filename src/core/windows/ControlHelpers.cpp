/*
 * Small helpers for image labels, lists and tables, plus a yes/no question. Column sizing runs in
 * two steps: WidestText measures the header and cells, then SizeGridColumn turns that width into a
 * column width within the limits.
 */
#include "core/windows/ControlHelpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTableWidget>
#include <algorithm>

#include "platform/Dialogs.h"

namespace zentrel {

namespace {

int WidestText(const QTableWidget& grid, int column) {
    const QFontMetrics metrics = grid.fontMetrics();
    int widest = 0;
    if (const QTableWidgetItem* header = grid.horizontalHeaderItem(column))
        widest = metrics.horizontalAdvance(header->text());
    for (int row = 0; row < grid.rowCount(); ++row)
        if (const QTableWidgetItem* item = grid.item(row, column))
            widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    return widest;
}

}  // namespace

QImage GetImageBitmap(const QLabel& image) { return image.pixmap().toImage(); }

void SetImageBitmap(QLabel& image, const QImage& bitmap) {
    // A null image empties the label but leaves its size as it was.
    if (bitmap.isNull()) {
        image.clear();
        return;
    }
    image.resize(bitmap.size());
    image.setPixmap(QPixmap::fromImage(bitmap));
}

QVariant ListBoxSelectedObject(const QListWidget& listBox) {
    const int row = listBox.currentRow();
    // Without a current row the result is an invalid QVariant.
    if (row < 0 || row >= listBox.count()) return QVariant();
    return listBox.item(row)->data(Qt::UserRole);
}

void ClearGridCells(QTableWidget& grid, int column, int row) {
    // The earlier state is restored at the end, so a caller that has already switched updates off
    // keeps them off.
    const bool updates = grid.updatesEnabled();
    grid.setUpdatesEnabled(false);
    for (int r = std::max(row, 0); r < grid.rowCount(); ++r)
        for (int c = std::max(column, 0); c < grid.columnCount(); ++c)
            if (QTableWidgetItem* item = grid.item(r, c)) {
                // The items stay in the grid; only their text and attached data go. Cells without
                // an item are skipped.
                item->setText(QString());
                item->setData(Qt::UserRole, QVariant());
            }
    grid.setUpdatesEnabled(updates);
}

void AutoSizeGridColumns(QTableWidget& grid, int minimum, int maximum) {
    for (int column = 0; column < grid.columnCount(); ++column)
        SizeGridColumn(grid, column, WidestText(grid, column), minimum, maximum);
}

void SizeGridColumn(QTableWidget& grid, int column, int widestText, int minimum, int maximum) {
    const QMargins margins = grid.contentsMargins();
    const int zeroWidth = grid.fontMetrics().horizontalAdvance(QStringLiteral("0"));
    int width = widestText + margins.left() + margins.right();
    if (minimum > 0) width = std::max(width, minimum);
    // Applied last, so maximum wins over a larger minimum; 0 or less switches a limit off.
    if (maximum > 0) width = std::min(width, maximum);
    // The width of one "0" is added after the limits, so a column can exceed maximum by that much:
    // text 50, margins 1 and 1, minimum 60 and a digit of 7 give 67. A width of 0 takes the
    // header's default.
    grid.setColumnWidth(column, width <= 0 ? grid.horizontalHeader()->defaultSectionSize() : width + zeroWidth);
}

bool AreYouSure() {
    return MessageDlg(QStringLiteral("Are you sure!?"), TMsgDlgType::mtConfirmation,
                      mbYes | mbNo) == mrYes;
}

}  // namespace zentrel
