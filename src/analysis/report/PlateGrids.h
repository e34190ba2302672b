#pragma once
// The colony table of a plate in a grid and as a tab-separated text file,
// tree nodes for its samples and a grid of the plate's own data.
//
// The table's header is the grid's horizontal header (the fixed row); each
// further row holds one sample, kept under Qt::UserRole of its first cell.

#include "analysis/plates/SortSampleList.h"

#include <QString>
#include <QStringList>

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zentrel {

class TPlate;
class TSample;
class TClassList;

constexpr int ColonyTableColumns = 15;
// The header of the colony table.
QStringList ColonyTableHeader();
// The cells of one sample's row.
QStringList ColonyTableRow(const TPlate& plate, const TSample& sample, const TClassList* ClassList);

// The colony table in the order of CreateSortedList; the row of SelSample is
// selected and scrolled into view.
void FillGrid(TPlate& plate, QTableWidget& gr, const TClassList* ClassList, TSortOrder SortOrder, bool Desc,
              const TSample* SelSample);
// "Model Name : ", "Plate Name : ", the project's report and the colony table
// in the plate's last sort order, tab-separated, ANSI with CR LF; written
// through a temporary file. Raises EFCreateError when it cannot be written.
void ExportTable(TPlate& plate, const QString& fname, const TClassList* ClassList);

// One node per sample, text sName, the sample under Qt::UserRole.
void FillTree(const TPlate& plate, QTreeWidget& tns);
void FillTree(const TPlate& plate, QTreeWidget& tns, QTreeWidgetItem& tn);

// The plate's data as 10 rows of name and value.
void InfoToStringGrid(const TPlate& plate, QTableWidget& Grid);

}  // namespace zentrel
