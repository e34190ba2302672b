#pragma once
// TPlateSieve, the "Purgatory" window: the plates of one series side by
// side as a table of colony images, one row per plate in order of
// incubation time and one column per place where samples lie on the
// plates (column 0 shows the plates). The operator keeps or drops plates,
// places and single samples, purges what was dropped, can replace the
// samples by the colonies found on the plate images, follows a place's
// colony diameter over time in the size chart, and saves the kept plates
// as a class into a database.
//
// Mouse on the table: a click on a plate flips whether it is kept; a
// click on a place flips all its samples; a right click flips one sample.
// With Shift each applies the last click's state to the range from the
// last clicked cell. Unkept plates and unchecked samples are drawn
// inverted (exclusive or with the background).
//
// The plates are borrowed from the caller for the time the window is
// open; purges and removals act on the caller's list. The program-wide
// window is made by CreatePlateSieve and freed by FreePlateSieve; open it
// with PlateSieve().Execute(list). Shown, when set, is called from inside
// the modal loop once the window shows, so that a caller can work it.
// Main thread only.

#include <QDialog>
#include <functional>
#include <memory>

#include "database/schema/MysqlMoltrax.h"
#include "database/windows/SampleLists.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPainter;
class QPushButton;
class QScrollBar;

namespace zentrel {

class TDrawGrid;
class TFindColonies;
class TPlateList;
class TSizeChart;

class TPlateSieve : public QDialog {
public:
    explicit TPlateSieve(QWidget* parent = nullptr);
    ~TPlateSieve() override;

    // False at once for an empty list. Otherwise sorts the plates by
    // incubation time, groups their samples and shows the window modally;
    // true only when it closed with an OK result.
    bool Execute(TPlateList& PlateList);

    // "Apply": reads the tolerance again and regroups.
    void ApplyClick();
    // "Find Colonies on plate images".
    void FindColoniesClick();
    // Removes the plates not kept and the unchecked samples, then regroups.
    void PurgeClick();
    // "Save to ->": the plates as a class into the database of DBLabel.
    void SaveClick();
    // Opens the database chooser for DBLabel and remembers the choice.
    void DBLabelClick();
    void GridMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int c, int r);
    void GridMouseMove(int c, int r);
    void ShowDClick();
    // Cell width and height both become the bar's position.
    void ScrollBar1Change();

    TPlateList* Plates = nullptr;
    std::unique_ptr<TSampleListList> Samples;
    int32_t LastCol = -1;
    int32_t LastRow = -1;
    bool LastSelection = false;
    TMysqlMoltrax SaveDB;
    int32_t fShowCol = -1;
    int32_t fShowRow = -1;

    TDrawGrid* Grid = nullptr;
    QLineEdit* ToleranceEdit = nullptr;
    QPushButton* ApplyButton = nullptr;
    QCheckBox* ShowD = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QLabel* DBLabel = nullptr;
    QPushButton* SaveButton = nullptr;
    QLabel* PlateName = nullptr;
    QLabel* Experiment = nullptr;
    QPushButton* FindColoniesButton = nullptr;
    QCheckBox* ShowColonyImages = nullptr;
    QPushButton* Purge = nullptr;
    TFindColonies* FindColonies = nullptr;
    TSizeChart* SizeChart = nullptr;
    std::function<void(TPlateSieve&)> Shown;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeTopPanel();
    QWidget* MakeBottomPanel();
    void ReadTolerance();
    // Groups by position and sizes the grid to the groups.
    void GroupSamples();
    // One column more than there are groups, one row per plate.
    void SizeGrid(bool FixedFirstColumn);
    void DrawCell(QPainter& Canvas, int c, int r, const QRect& Rect);
    void DrawPlateCell(QPainter& Canvas, int r, const QRect& Rect);
    // The size chart emptied, then one line per group for which wanted
    // answers true.
    void ChartGroups(const std::function<bool(int group)>& wanted);
    void AddGroupLine(const TSampleList& group);
    void ClickGroupColumn(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int c, int r);
    void WheelCells(int delta);

    double Tolerance = 1.0;
};

void CreatePlateSieve();
void FreePlateSieve();
// The program-wide sieve; raises EAssertionFailed before CreatePlateSieve.
TPlateSieve& PlateSieve();

}  // namespace zentrel
