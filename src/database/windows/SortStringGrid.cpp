/*
 * Shows query rows in a table whose first grid row is a painted header, so enabled row r sits at
 * grid row r + 1. DBRows owns the rows; EnabledRow and SelectedRow hold plain pointers into it and
 * are derived again by SetSize. Sorting reorders DBRows and filtering sets flags on its rows, then
 * Rebuild renews the pointer lists, the grid size and the column widths. The delegate paints
 * straight from those lists, so a change of selection needs a repaint but no rebuild. Fields
 * decides how many columns exist and must be filled before rows are added for them to show.
 */
#include "database/windows/SortStringGrid.h"

#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/streams/Streams.h"
#include "core/windows/ControlHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"

namespace zentrel {
namespace {

// NaN counts as no number because it compares neither less nor greater than anything, which would
// make it tie with each number and break the sort order.
std::optional<double> ReadNumber(const QByteArray& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || std::isnan(value)) return std::nullopt;
    return value;
}

// Reduces a comparison result to -1, 0 or 1, so that CompareBy can negate it without overflow.
int Sign(int value) { return (value > 0) - (value < 0); }

bool NeedsQuotes(const QByteArray& cell) {
    return cell.contains(',') || cell.contains('"') || cell.contains('\n') || cell.contains('\r');
}

// Quotes a cell only when a separator, quote or line break would split it, and doubles inner
// quotes: a"b becomes "a""b".
QByteArray CsvCell(const QByteArray& cell) {
    if (!NeedsQuotes(cell)) return cell;
    QByteArray quoted = cell;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

// Draws the header and data cells: a yellow header with blue names and the
// sort marks, blue selected rows with yellow text, white rows otherwise.
class TSortGridDelegate : public QStyledItemDelegate {
public:
    // The grid is also the Qt parent and deletes the delegate, so FGrid can be a plain reference.
    explicit TSortGridDelegate(TSortStringGrid& grid) : QStyledItemDelegate(&grid), FGrid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view uses one painter for many cells; saving and restoring keeps pen and brush from
        // leaking into the next one.
        painter->save();
        if (index.row() == 0)
            PaintHeader(*painter, option.rect, index.column());
        else
            PaintData(*painter, option.rect, index.row() - 1, index.column());
        painter->restore();
    }

private:
    void PaintHeader(QPainter& p, const QRect& rect, int column) const {
        p.setPen(Qt::black);
        p.setBrush(Qt::yellow);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        // Without fields the grid still has one column, for which Fields has no entry.
        if (column >= FGrid.DBColCount()) return;
        p.setPen(Qt::blue);
        // The three leading spaces leave room for the sort marks at the left edge.
        p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("   ") + FGrid.Fields[column].FieldName);
        // The number of triangles gives the rank of the key: one for SortCol, two for SortCol1,
        // three for SortCol2. An unset key is -1 and matches no column.
        const int keys[3] = {FGrid.SortCol, FGrid.SortCol1, FGrid.SortCol2};
        const bool directions[3] = {FGrid.Descending, FGrid.Descending1, FGrid.Descending2};
        for (int k = 0; k < 3; ++k)
            if (keys[k] == column) PaintMarks(p, rect, k + 1, directions[k]);
    }

    static void PaintMarks(QPainter& p, const QRect& rect, int count, bool descending) {
        static const int descendingY[3] = {3, 6, 9};
        static const int ascendingY[3] = {7, 4, 1};
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        for (int i = 0; i < count; ++i) {
            // The triangles are stacked 3 pixels apart, downwards from y 3 when descending and
            // upwards from y 7 when ascending.
            const QPoint origin(rect.left() + 2,
                                rect.top() + (descending ? descendingY[i] : ascendingY[i]));
            const QPolygon mark = descending
                                      ? QPolygon({QPoint(0, 5), QPoint(5, 5), QPoint(2, 0)})
                                      : QPolygon({QPoint(0, 0), QPoint(5, 0), QPoint(2, 5)});
            p.drawPolygon(mark.translated(origin));
        }
    }

    void PaintData(QPainter& p, const QRect& rect, int row, int column) const {
        const bool selected = FGrid.GetSelected(row);
        p.fillRect(rect, selected ? QColor(Qt::blue) : QColor(Qt::white));
        // An empty grid keeps one blank data row, which gets its background but has no row behind
        // it to read.
        if (row >= FGrid.EnabledCount || column >= FGrid.DBColCount()) return;
        const QByteArray cell = FGrid.GetEnabledCells(row, column);
        const TField& field = FGrid.Fields[column];
        // FormatFunc changes the painted text only; sorting, filtering and export work on the raw
        // bytes.
        const QString text = field.FormatFunc ? field.FormatFunc(cell) : FromAnsi(cell);
        p.setPen(selected ? Qt::yellow : Qt::black);
        p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(" ") + text);
    }

    TSortStringGrid& FGrid;
};

}  // namespace

// Compares trimmed texts, so a cell of blanks counts as empty. With a empty and b "5" the first
// test gives 0 - 1 = -1, and two empty cells give 0. "10" against "9" gives 1 by value, where a
// text comparison would put "10" first.
int CompareNumericCells(const QByteArray& a, const QByteArray& b) {
    const QByteArray ta = a.trimmed(), tb = b.trimmed();
    if (ta.isEmpty() || tb.isEmpty()) return int(tb.isEmpty()) - int(ta.isEmpty());
    const std::optional<double> na = ReadNumber(ta), nb = ReadNumber(tb);
    if (na && nb) return (*na > *nb) - (*na < *nb);
    if (na) return -1;
    if (nb) return 1;
    return Sign(ta.compare(tb));
}

TSortStringGrid::TSortStringGrid(QWidget* AOwner) : QTableWidget(AOwner) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection is switched off because selection lives in TRow::Selected, where it
    // follows a row through sorting.
    setSelectionMode(QAbstractItemView::NoSelection);
    setItemDelegate(new TSortGridDelegate(*this));
    Rebuild();
}

TSortStringGrid::~TSortStringGrid() = default;

// The pointer lists are emptied before DBRows frees the rows they point to. The sort keys and
// directions are kept, so RestoreSortOrder can apply them to the next result.
void TSortStringGrid::Clear() {
    EnabledRow.clear();
    SelectedRow.clear();
    EnabledCount = 0;
    SelectedCount = 0;
    Fields.Clear();
    DBRows.clear();
    Rebuild();
}

// Appends the rows unsorted at the end. The rebuild measures the columns again, so many rows are
// better added in one call than one by one.
void TSortStringGrid::Add(const std::vector<std::vector<QByteArray>>& m) {
    for (const std::vector<QByteArray>& cells : m) {
        auto row = std::make_unique<TRow>();
        row->Cells = cells;
        DBRows.push_back(std::move(row));
    }
    Rebuild();
}

void TSortStringGrid::Add(const std::vector<QByteArray>& v) { Add(std::vector<std::vector<QByteArray>>{v}); }

// An unset key, or a column missing from either row, counts as a tie and leaves the decision to
// the next key.
int TSortStringGrid::CompareBy(const TRow& a, const TRow& b, int c, bool d) const {
    if (c < 0 || c >= int(a.Cells.size()) || c >= int(b.Cells.size())) return 0;
    const bool numeric = c < Fields.Count() && Fields[c].FieldType == TFieldType::ftNumeric;
    const int result = numeric ? CompareNumericCells(a.Cells[c], b.Cells[c])
                               : Sign(a.Cells[c].compare(b.Cells[c]));
    return d ? -result : result;
}

// A column can hold two ranks: clicks on columns 0, 1, 0 leave the keys 0, 1, 0. The tests skip
// such a repeat, since that column has already tied.
int TSortStringGrid::Comparer(const TRow& a, const TRow& b) const {
    int result = CompareBy(a, b, SortCol, Descending);
    if (result == 0 && SortCol1 != SortCol) result = CompareBy(a, b, SortCol1, Descending1);
    if (result == 0 && SortCol2 != SortCol && SortCol2 != SortCol1)
        result = CompareBy(a, b, SortCol2, Descending2);
    return result;
}

// The sort is not stable, so rows equal in the compared keys may come out in any order. It moves
// the owning pointers, not the rows, so addresses held in EnabledRow stay valid but keep their old
// order until SetSize.
void TSortStringGrid::SortRows() {
    std::sort(DBRows.begin(), DBRows.end(),
              [this](const std::unique_ptr<TRow>& a, const std::unique_ptr<TRow>& b) {
                  return Comparer(*a, *b) < 0;
              });
}

// A second click on the first key flips its direction; another column becomes the first key,
// ascending, and pushes the older keys down.
void TSortStringGrid::Sort(int aCol) {
    if (aCol < 0 || aCol >= DBColCount()) return;
    if (aCol == SortCol) {
        Descending = !Descending;
    } else {
        // The oldest key is overwritten first; in the opposite order the first key would be copied
        // into both lower ranks.
        Descending2 = Descending1;
        Descending1 = Descending;
        Descending = false;
        SortCol2 = SortCol1;
        SortCol1 = SortCol;
        SortCol = aCol;
    }
    SortRows();
    Rebuild();
}

// Reorders DBRows only; the enabled list and the screen follow at the next rebuild. Returns false
// if no column was ever sorted.
bool TSortStringGrid::RestoreSortOrder() {
    if (SortCol == -1) return false;
    SortRows();
    return true;
}

// Only disables rows and never enables one, so successive filters narrow the result until
// EnableAll. An empty text changes nothing. A column missing from a row reads as an empty cell,
// which cannot contain the text, so that row is disabled.
void TSortStringGrid::Filter(int acol, const QByteArray& substr) {
    if (substr.isEmpty()) return;
    const QByteArray wanted = substr.toUpper();
    for (const std::unique_ptr<TRow>& row : DBRows) {
        const QByteArray cell = acol >= 0 && acol < int(row->Cells.size()) ? row->Cells[acol] : QByteArray();
        if (!cell.toUpper().contains(wanted)) row->Disabled = true;
    }
    Rebuild();
}

void TSortStringGrid::EnableAll() {
    for (const std::unique_ptr<TRow>& row : DBRows) row->Disabled = false;
    Rebuild();
}

// The index counts DBRows, disabled rows included, unlike the selection methods, which count
// enabled rows. An unchanged state returns early and saves the rebuild.
void TSortStringGrid::SetRowEnabled(int aRow, bool Value) {
    if (aRow < 0 || aRow >= int(DBRows.size()) || DBRows[aRow]->Disabled == !Value) return;
    DBRows[aRow]->Disabled = !Value;
    Rebuild();
}

bool TSortStringGrid::GetRowEnabled(int aRow) const {
    return aRow >= 0 && aRow < int(DBRows.size()) && !DBRows[aRow]->Disabled;
}

// Collects the selected rows in display order. A disabled row keeps its Selected flag but is left
// out here, and is counted again once enabled.
void TSortStringGrid::RebuildSelected() {
    SelectedRow.clear();
    for (int r = 0; r < EnabledCount; ++r)
        if (EnabledRow[r]->Selected) SelectedRow.push_back(EnabledRow[r]);
    SelectedCount = int(SelectedRow.size());
}

void TSortStringGrid::SelectAll(bool Select) {
    for (int r = 0; r < EnabledCount; ++r) EnabledRow[r]->Selected = Select;
    RebuildSelected();
    LastSelected = -1;
}

// Selecting makes the row the anchor for the next Shift click; deselecting the anchor row removes
// the anchor.
void TSortStringGrid::SetSelected(int aRow, bool Value) {
    if (aRow < 0 || aRow >= EnabledCount) return;
    EnabledRow[aRow]->Selected = Value;
    if (Value)
        LastSelected = aRow;
    else if (LastSelected == aRow)
        LastSelected = -1;
    RebuildSelected();
}

bool TSortStringGrid::GetSelected(int aRow) const {
    return aRow >= 0 && aRow < EnabledCount && EnabledRow[aRow]->Selected;
}

// Selects from the anchor to aRow and moves the anchor there, without deselecting anything: with
// the anchor at 2, row 5 selects 2 to 5, and row 3 after that leaves all four selected. Without an
// anchor it toggles the one row.
void TSortStringGrid::ShiftSelect(int aRow) {
    if (LastSelected < 0) {
        SetSelected(aRow, !GetSelected(aRow));
        return;
    }
    const int first = std::max(0, std::min(LastSelected, aRow));
    const int last = std::min(EnabledCount - 1, std::max(LastSelected, aRow));
    for (int r = first; r <= last; ++r) EnabledRow[r]->Selected = true;
    LastSelected = aRow;
    RebuildSelected();
}

// Writes into the stored row but neither sorts, measures nor repaints. A row with fewer cells than
// fields is not extended.
void TSortStringGrid::SetEnabledCells(int aRow, int aCol, const QByteArray& Value) {
    if (aRow < 0 || aRow >= EnabledCount || aCol < 0 || aCol >= DBColCount()) return;
    std::vector<QByteArray>& cells = EnabledRow[aRow]->Cells;
    if (aCol < int(cells.size())) cells[aCol] = Value;
}

QByteArray TSortStringGrid::GetEnabledCells(int aRow, int aCol) const {
    if (aRow < 0 || aRow >= EnabledCount || aCol < 0 || aCol >= DBColCount()) return {};
    const std::vector<QByteArray>& cells = EnabledRow[aRow]->Cells;
    return aCol < int(cells.size()) ? cells[aCol] : QByteArray();
}

// Takes the first field whose name matches, ignoring case. An unknown field and a missing cell
// both give an empty result.
QByteArray TSortStringGrid::FieldByName(const TRow& aRow, const QString& fieldname) const {
    for (int c = 0; c < Fields.Count(); ++c)
        if (Fields[c].FieldName.compare(fieldname, Qt::CaseInsensitive) == 0)
            return c < int(aRow.Cells.size()) ? aRow.Cells[c] : QByteArray();
    return {};
}

// Joins the cells as they are, without CSV quoting: selected rows holding 3 and 7 give "3,7". A
// row without the column adds an empty entry, so positions still match SelectedRow.
QByteArray TSortStringGrid::CSSelectedColList(int aCol) const {
    QByteArrayList cells;
    for (const TRow* row : SelectedRow)
        cells << (aCol >= 0 && aCol < int(row->Cells.size()) ? row->Cells[aCol] : QByteArray());
    return cells.join(',');
}

// The two leading spaces also appear in the header line of the CSV export.
QByteArray TSortStringGrid::HeaderCell(int c) const {
    return "  " + ToAnsi(Fields[c].FieldName);
}

// Writes the enabled rows in display order. An existing file is emptied on opening, so an error
// midway leaves a partial file.
void TSortStringGrid::ExportAsCSV(const QString& fname, bool SelectedOnly) const {
    QFile file(fname);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fname, file.errorString()));
    auto writeLine = [&](const QByteArrayList& cells) {
        QByteArrayList quoted;
        for (const QByteArray& cell : cells) quoted << CsvCell(cell);
        if (file.write(quoted.join(',') + "\r\n") < 0)
            throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fname, file.errorString()));
    };
    QByteArrayList header;
    for (int c = 0; c < DBColCount(); ++c) header << HeaderCell(c);
    writeLine(header);
    for (int r = 0; r < EnabledCount; ++r) {
        if (SelectedOnly && !EnabledRow[r]->Selected) continue;
        QByteArrayList cells;
        for (int c = 0; c < DBColCount(); ++c) cells << GetEnabledCells(r, c);
        writeLine(cells);
    }
    // Writes are buffered, so a disk error may first show up here.
    if (!file.flush())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fname, file.errorString()));
}

// Must run after any change to the rows or their Disabled flags, since the pointer lists are valid
// only for the state they were built from.
void TSortStringGrid::SetSize() {
    EnabledRow.clear();
    for (const std::unique_ptr<TRow>& row : DBRows)
        if (!row->Disabled) EnabledRow.push_back(row.get());
    EnabledCount = int(EnabledRow.size());
    RebuildSelected();
    // One row more than the data for the header: 3 enabled rows give 4, and none gives 2, the
    // header and a blank row.
    setRowCount(EnabledCount == 0 ? 2 : EnabledCount + 1);
    setColumnCount(std::max(1, DBColCount()));
}

// The data cells are painted from the rows by the delegate and get no items
// of their own: only the header row holds items. Each column is as wide as
// its widest text, each distinct text measured once.
void TSortStringGrid::Rebuild() {
    SetSize();
    clearContents();
    const QFontMetrics metrics = fontMetrics();
    for (int c = 0; c < DBColCount(); ++c) {
        const QString header = FromAnsi(HeaderCell(c));
        setItem(0, c, new QTableWidgetItem(header));
        int widest = metrics.horizontalAdvance(header);
        QSet<QByteArray> measured;
        for (int r = 0; r < EnabledCount; ++r) {
            const QByteArray cell = GetEnabledCells(r, c);
            if (measured.contains(cell)) continue;
            measured.insert(cell);
            widest = std::max(widest, metrics.horizontalAdvance(FromAnsi(cell)));
        }
        SizeGridColumn(*this, c, widest, 0, 0);
    }
    // Without fields the loop above sized nothing, so the single placeholder column gets its width
    // here.
    if (DBColCount() == 0) AutoSizeGridColumns(*this, 0, 0);
    // The row numbers may have shifted, so the old anchor could point to a different row.
    LastSelected = -1;
    viewport()->update();
}

void TSortStringGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const int ACol = index.isValid() ? index.column() : -1;
    const int ARow = index.isValid() ? index.row() : -1;
    if (ARow == 0) {
        Sort(ACol);
    } else if (ARow > 0 && ARow - 1 < EnabledCount) {
        const int r = ARow - 1;
        const Qt::KeyboardModifiers keys = event->modifiers();
        if (keys & Qt::ShiftModifier) {
            ShiftSelect(r);
        } else if (keys & Qt::ControlModifier) {
            SetSelected(r, !GetSelected(r));
        } else {
            // Clears the other rows first; SelectAll also drops the anchor, which SetSelected then
            // puts on the clicked row.
            SelectAll(false);
            SetSelected(r, true);
        }
    }
    // Called after the sort or selection is done, so the receiver sees the new state. A click
    // outside the cells passes column -1 and row -2, and the blank row of an empty grid passes row
    // 0, so the receiver must check against EnabledCount.
    if (OnDBMouseDown)
        OnDBMouseDown(this, event->button(), event->modifiers(), int(event->position().x()),
                      int(event->position().y()), ACol, ARow - 1);
    viewport()->update();
}

}  // namespace zentrel
