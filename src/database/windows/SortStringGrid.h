#pragma once
// A string grid that shows the rows of a query result: a click on a header
// sorts by up to three keys, rows can be filtered out, selected with Shift and
// Ctrl as in a list, exported as CSV, and one column of the selected rows read
// as a comma-separated list.

#include <QByteArray>
#include <QTableWidget>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "database/connection/DBField.h"

namespace zentrel {

// The cells of one result row in column order (Windows-1252 bytes).
class TRow {
public:
    std::vector<QByteArray> Cells;
    bool Selected = false;
    bool Disabled = false;
};

using TRowArray = std::vector<TRow*>;

// Sender, button, modifiers, position, then the data column and the
// enabled-row index of the cell clicked (-1 for the header).
using TDBMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button,
                                         Qt::KeyboardModifiers Shift, int X, int Y, int aCol,
                                         int aRow)>;

class TSortStringGrid : public QTableWidget {
public:
    explicit TSortStringGrid(QWidget* AOwner = nullptr);
    ~TSortStringGrid() override;

    TFieldList Fields;
    std::vector<std::unique_ptr<TRow>> DBRows;
    TRowArray EnabledRow;
    int32_t EnabledCount = 0;
    TRowArray SelectedRow;
    int32_t SelectedCount = 0;
    int32_t SortCol = -1, SortCol1 = -1, SortCol2 = -1;
    bool Descending = false, Descending1 = false, Descending2 = false;
    int32_t LastSelected = -1;
    TDBMouseEvent OnDBMouseDown;

    void Clear();
    void Add(const std::vector<std::vector<QByteArray>>& m);
    void Add(const std::vector<QByteArray>& v);
    void Sort(int aCol);
    bool RestoreSortOrder();
    void Filter(int acol, const QByteArray& substr);
    void EnableAll();
    void SetRowEnabled(int aRow, bool Value);
    bool GetRowEnabled(int aRow) const;
    void SelectAll(bool Select);
    void SetSelected(int aRow, bool Value);
    bool GetSelected(int aRow) const;
    void ShiftSelect(int aRow);
    void SetEnabledCells(int aRow, int aCol, const QByteArray& Value);
    QByteArray GetEnabledCells(int aRow, int aCol) const;
    QByteArray FieldByName(const TRow& aRow, const QString& fieldname) const;
    QByteArray CSSelectedColList(int aCol) const;
    // Raises EFCreateError or EWriteError when the file cannot be written.
    void ExportAsCSV(const QString& fname, bool SelectedOnly) const;
    void SetSize();
    int DBColCount() const { return Fields.Count(); }

    // Comparison of two rows by the three sort keys: <0, 0 or >0.
    int Comparer(const TRow& a, const TRow& b) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int CompareBy(const TRow& a, const TRow& b, int c, bool d) const;
    void SortRows();
    void Rebuild();
    void RebuildSelected();
    QByteArray HeaderCell(int c) const;
};

// Ordering of two numeric cells: the empty cell first, then numbers by value,
// then texts that are no number by their text.
int CompareNumericCells(const QByteArray& a, const QByteArray& b);

}  // namespace zentrel
