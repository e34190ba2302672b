/*
 * Drives the grid through its data calls and through simulated mouse clicks, then reads back the
 * rows that are still enabled. Fields are added before rows, and sorting, filtering and selecting
 * all work on those stored rows. A sort remembers its column and direction, which later calls
 * build on, so the order of calls within a test matters. The last group writes CSV files to a
 * temporary directory and compares them byte by byte.
 */
#include "database/windows/SortStringGrid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/streams/Streams.h"

namespace zentrel {
namespace {

using Cells = std::vector<QByteArray>;

void AddField(TSortStringGrid& grid, const char* name, TFieldType type) {
    grid.Fields.Add(std::make_unique<TField>(QString::fromLatin1(name), type));
}

// Columns id (numeric), name, date; ten rows 0 to 9.
void FillTen(TSortStringGrid& grid) {
    AddField(grid, "id", TFieldType::ftNumeric);
    AddField(grid, "name", TFieldType::ftString);
    AddField(grid, "date", TFieldType::ftDate);
    std::vector<Cells> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({QByteArray::number(i), "row" + QByteArray::number(i), "2026-01-0" + QByteArray::number(i)});
    grid.Add(rows);
}

// Reads by position among the enabled rows, so the result shows both the sort order and which rows
// a filter has left.
Cells Column(const TSortStringGrid& grid, int c) {
    Cells cells;
    for (int r = 0; r < grid.EnabledCount; ++r) cells.push_back(grid.GetEnabledCells(r, c));
    return cells;
}

// Grid row 0 is the header, so stored row r is clicked as gridRow r + 1. The grid must be shown
// and scrolled first, or the cell's rectangle could lie outside the viewport and the click would
// miss it.
void ClickCell(TSortStringGrid& grid, int gridRow, int column, Qt::KeyboardModifiers keys = {}) {
    grid.show();
    grid.scrollTo(grid.model()->index(gridRow, column));
    const QRect cell = grid.visualRect(grid.model()->index(gridRow, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, keys, cell.center());
}

TEST(SortStringGrid, HeaderClickedTwiceSortsUpThenDown) {
    TSortStringGrid grid;
    AddField(grid, "a", TFieldType::ftString);
    AddField(grid, "b", TFieldType::ftString);
    AddField(grid, "c", TFieldType::ftString);
    grid.Add(std::vector<Cells>{{"1", "b", "x"}, {"2", "c", "y"}, {"3", "a", "z"}});
    ClickCell(grid, 0, 1);
    EXPECT_EQ(grid.SortCol, 1);
    EXPECT_FALSE(grid.Descending);
    EXPECT_EQ(Column(grid, 1), (Cells{"a", "b", "c"}));
    ClickCell(grid, 0, 1);
    EXPECT_TRUE(grid.Descending);
    EXPECT_EQ(Column(grid, 1), (Cells{"c", "b", "a"}));
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("  b"));
}

TEST(SortStringGrid, HeadersThreeTwoOneGiveThreeKeys) {
    TSortStringGrid grid;
    AddField(grid, "a", TFieldType::ftString);
    AddField(grid, "b", TFieldType::ftString);
    AddField(grid, "c", TFieldType::ftString);
    grid.Add(std::vector<Cells>{{"x", "2", "b"}, {"x", "1", "b"}, {"x", "1", "a"}, {"w", "9", "z"}});
    // The least important key is sorted first, since each Sort pushes the earlier columns down to
    // SortCol1 and SortCol2. With columns 0, 1, 2 as keys, w comes first, the x rows follow as 1,
    // 1, 2, and the two rows with 1 are settled by a before b.
    grid.Sort(2);
    grid.Sort(1);
    grid.Sort(0);
    EXPECT_EQ(grid.SortCol, 0);
    EXPECT_EQ(grid.SortCol1, 1);
    EXPECT_EQ(grid.SortCol2, 2);
    EXPECT_EQ(Column(grid, 0), (Cells{"w", "x", "x", "x"}));
    EXPECT_EQ(Column(grid, 1), (Cells{"9", "1", "1", "2"}));
    EXPECT_EQ(Column(grid, 2), (Cells{"z", "a", "b", "b"}));
    // There is no column 5, so the call must leave the sort keys alone.
    grid.Sort(5);
    EXPECT_EQ(grid.SortCol, 0);
}

TEST(SortStringGrid, NumericColumnOrdersEmptyThenNumbersThenTexts) {
    // Mended: a text that is no number used to compare equal to everything,
    // which left the order of the whole column undefined.
    TSortStringGrid grid;
    AddField(grid, "n", TFieldType::ftNumeric);
    grid.Add(std::vector<Cells>{{"10"}, {"abc"}, {"9"}, {""}, {" 2.5 "}, {"ab"}});
    // Cells fall into three groups: empty, numbers by value, then other texts by spelling. " 2.5 "
    // counts as the number 2.5 despite its spaces, and 9 precedes 10, which a text comparison
    // would reverse. The second Sort turns the whole order round, groups included.
    grid.Sort(0);
    EXPECT_EQ(Column(grid, 0), (Cells{"", " 2.5 ", "9", "10", "ab", "abc"}));
    grid.Sort(0);
    EXPECT_EQ(Column(grid, 0), (Cells{"abc", "ab", "10", "9", " 2.5 ", ""}));
}

TEST(SortStringGrid, CompareNumericCellsIsAStrictOrder) {
    const std::vector<QByteArray> cells = {"", " ", "-1", "0", "1e3", "abc", "nan", "x"};
    for (const QByteArray& a : cells)
        for (const QByteArray& b : cells) {
            // Swapping the arguments must give the exact negative, and a cell compared with itself
            // must give 0. Together with the transitivity check below, this is what a sort needs
            // from its comparison.
            EXPECT_EQ(CompareNumericCells(a, b), -CompareNumericCells(b, a)) << a.data() << " " << b.data();
            for (const QByteArray& c : cells) {
                if (CompareNumericCells(a, b) < 0 && CompareNumericCells(b, c) < 0) {
                    EXPECT_LT(CompareNumericCells(a, c), 0);
                }
            }
        }
}

TEST(SortStringGrid, FiltersNarrowEachOtherUntilEnableAll) {
    TSortStringGrid grid;
    AddField(grid, "name", TFieldType::ftString);
    AddField(grid, "place", TFieldType::ftString);
    grid.Add(std::vector<Cells>{{"E. COLI", "lab"}, {"ecoli", "field"}, {"Staph", "lab"}, {"Coliform", "lab"}});
    // The filter finds the text anywhere in the cell and ignores case, so "E. COLI" stays and only
    // "Staph" goes.
    grid.Filter(0, "coli");
    EXPECT_EQ(Column(grid, 0), (Cells{"E. COLI", "ecoli", "Coliform"}));
    grid.Filter(1, "LAB");
    EXPECT_EQ(Column(grid, 0), (Cells{"E. COLI", "Coliform"}));
    // An empty filter matches every row but looks only at those still enabled, so "ecoli" does not
    // come back.
    grid.Filter(1, "");
    EXPECT_EQ(grid.EnabledCount, 2);
    // The index counts all stored rows, not the enabled ones: row 1 is the filtered "ecoli", while
    // the second enabled row is "Coliform".
    EXPECT_FALSE(grid.GetRowEnabled(1));
    EXPECT_FALSE(grid.GetRowEnabled(99));
    grid.EnableAll();
    EXPECT_EQ(grid.EnabledCount, 4);
    grid.SetRowEnabled(2, false);
    EXPECT_EQ(Column(grid, 0), (Cells{"E. COLI", "ecoli", "Coliform"}));
}

TEST(SortStringGrid, ClicksSelectAsInAList) {
    TSortStringGrid grid;
    FillTen(grid);
    // Starts at -2 because -1 is a real result, the row reported for a click on the header.
    int eventRow = -2, eventCol = -2;
    grid.OnDBMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int, int c, int r) {
        eventRow = r;
        eventCol = c;
    };
    ClickCell(grid, 3, 1);
    EXPECT_EQ(eventRow, 2);
    EXPECT_EQ(eventCol, 1);
    // The plain click on grid row 3 set the anchor at stored row 2, so Shift on grid row 6 selects
    // rows 2 to 5. Ctrl then adds row 7, and the next plain click replaces the whole selection.
    ClickCell(grid, 6, 0, Qt::ShiftModifier);
    EXPECT_EQ(grid.CSSelectedColList(0), "2,3,4,5");
    ClickCell(grid, 8, 0, Qt::ControlModifier);
    EXPECT_EQ(grid.CSSelectedColList(0), "2,3,4,5,7");
    ClickCell(grid, 2, 0);
    EXPECT_EQ(grid.CSSelectedColList(0), "1");
    ClickCell(grid, 0, 0);
    EXPECT_EQ(eventRow, -1);
    EXPECT_EQ(grid.CSSelectedColList(0), "1");
}

TEST(SortStringGrid, ShiftSelectWithoutAnchorToggles) {
    TSortStringGrid grid;
    FillTen(grid);
    // No row has been clicked yet, so there is no anchor to extend from and only row 4 changes.
    grid.ShiftSelect(4);
    EXPECT_TRUE(grid.GetSelected(4));
    grid.SetSelected(4, false);
    EXPECT_EQ(grid.LastSelected, -1);
    // An index outside the rows is ignored when setting and reads as not selected.
    grid.SetSelected(42, true);
    EXPECT_EQ(grid.SelectedCount, 0);
    EXPECT_FALSE(grid.GetSelected(-1));
}

TEST(SortStringGrid, CSSelectedColListJoinsTheSelectedIds) {
    TSortStringGrid grid;
    AddField(grid, "id", TFieldType::ftNumeric);
    grid.Add(std::vector<Cells>{{"4"}, {"7"}, {"9"}, {"12"}});
    EXPECT_EQ(grid.CSSelectedColList(0), "");
    grid.SetSelected(0, true);
    grid.SetSelected(2, true);
    grid.SetSelected(3, true);
    EXPECT_EQ(grid.CSSelectedColList(0), "4,9,12");
}

TEST(SortStringGrid, RestoreSortOrderAfterClearAndAdd) {
    TSortStringGrid grid;
    EXPECT_FALSE(grid.RestoreSortOrder());
    AddField(grid, "n", TFieldType::ftNumeric);
    grid.Add(Cells{"1"});
    grid.Add(Cells{"2"});
    grid.Sort(0);
    // The second Sort makes the order descending. Column and direction both outlive Clear, so the
    // new rows come out by value as 30, 4, 3.
    grid.Sort(0);
    grid.Clear();
    EXPECT_EQ(grid.EnabledCount, 0);
    // The emptied grid still has two rows, so rowCount does not tell how many data rows there are.
    EXPECT_EQ(grid.rowCount(), 2);
    AddField(grid, "n", TFieldType::ftNumeric);
    grid.Add(std::vector<Cells>{{"3"}, {"30"}, {"4"}});
    EXPECT_TRUE(grid.RestoreSortOrder());
    grid.EnableAll();
    EXPECT_EQ(Column(grid, 0), (Cells{"30", "4", "3"}));
}

TEST(SortStringGrid, CellsAndFieldByName) {
    TSortStringGrid grid;
    FillTen(grid);
    grid.SetEnabledCells(1, 1, "changed");
    // FillTen makes columns 0 to 2, so a write to column 3 is dropped and a read from it gives an
    // empty cell.
    grid.SetEnabledCells(1, 3, "ignored");
    EXPECT_EQ(grid.GetEnabledCells(1, 1), "changed");
    EXPECT_EQ(grid.GetEnabledCells(1, 3), "");
    EXPECT_EQ(grid.GetEnabledCells(10, 0), "");
    EXPECT_EQ(grid.FieldByName(*grid.DBRows[1], QStringLiteral("NAME")), "changed");
    EXPECT_EQ(grid.FieldByName(*grid.DBRows[1], QStringLiteral("none")), "");
}

class SortStringGridCsv : public ::testing::Test {
protected:
    QByteArray Export(bool selectedOnly) {
        const QString name = Dir.filePath(QStringLiteral("out.csv"));
        Grid.ExportAsCSV(name, selectedOnly);
        // Opened without the Text flag, so the line ends reach the comparison as the \r\n that was
        // written.
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    void SetUp() override {
        AddField(Grid, "id", TFieldType::ftNumeric);
        AddField(Grid, "name", TFieldType::ftString);
        // The brackets would show up in the file if the export used the display format instead of
        // the stored cell.
        Grid.Fields[1].FormatFunc = [](const QByteArray& cell) { return QStringLiteral("<%1>").arg(cell); };
        Grid.Add(std::vector<Cells>{{"0", "a"}, {"1", "Smith, J."}, {"2", "c"}, {"3", "say \"hi\""}, {"4", "M\xfcller"}});
    }
    QTemporaryDir Dir;
    TSortStringGrid Grid;
};

TEST_F(SortStringGridCsv, SelectedRowsOnly) {
    // Mended: a cell holding a comma or a quote used to shift the columns.
    Grid.SetSelected(1, true);
    Grid.SetSelected(3, true);
    // A cell with a comma is put in quotes, and quotes inside a cell are doubled as well, so say
    // "hi" becomes "say ""hi""". The titles keep the two leading spaces they have in the grid.
    EXPECT_EQ(Export(true), QByteArray("  id,  name\r\n1,\"Smith, J.\"\r\n3,\"say \"\"hi\"\"\"\r\n"));
}

TEST_F(SortStringGridCsv, AllRowsInWindows1252WithoutFormatting) {
    // With selectedOnly false the export still leaves out filtered rows. The single byte FC is ü
    // in Windows-1252; UTF-8 would need two bytes.
    Grid.Filter(0, "4");
    EXPECT_EQ(Export(false), QByteArray("  id,  name\r\n4,M\xfcller\r\n"));
}

TEST_F(SortStringGridCsv, EveryRowFilteredGivesTheHeaderOnly) {
    Grid.Filter(1, "zzz");
    EXPECT_EQ(Export(false), QByteArray("  id,  name\r\n"));
}

TEST_F(SortStringGridCsv, AFileThatCannotBeCreatedRaises) {
    // The directory "missing" does not exist, so the file cannot be created in it.
    EXPECT_THROW(Grid.ExportAsCSV(Dir.filePath(QStringLiteral("missing/out.csv")), false), EFCreateError);
}

}  // namespace
}  // namespace zentrel
