/*
 * Turns the samples of a plate into rows of text for a table widget or a text file, and fills a
 * tree and a small data grid. ColonyTableHeader and ColonyTableRow define the columns for both
 * FillGrid and ExportTable, so they must agree in order and in length with ColonyTableColumns.
 * Both outputs take their rows from CreateSortedList. Grid cells and tree nodes hold plain sample
 * pointers, so they must be refilled or cleared before those samples are deleted.
 */
#include "analysis/report/PlateGrids.h"

#include "analysis/plates/Plate.h"
#include "analysis/project/ClassList.h"
#include "analysis/report/PlateReport.h"
#include "core/text/FileHelpers.h"
#include "core/text/TextHelpers.h"
#include "core/windows/ControlHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/DateTime.h"
#include "platform/NumberText.h"

#include <QTableWidget>
#include <QTreeWidget>
#include <cmath>

namespace zentrel {

namespace {

// Rounded to the given decimals, in the general form.
QString Rounded(double value, int decimals) {
    // With two decimals, 3.14159 becomes 314.159, then 314, then 3.14.
    const double scale = std::pow(10.0, decimals);
    return FloatToText(std::round(value * scale) / scale);
}

// Keeps both decimals, so 2.5 is shown as 2.50.
QString Fixed2(double value) { return QString::number(value, 'f', 2); }

// The new item has no owner until setItem hands it to the table.
QTableWidgetItem* Cell(const QString& text) { return new QTableWidgetItem(text); }

// Makes the row the top visible row when it lies above the visible rows and
// the bottom one when it lies below them.
void ScrollRowIntoView(QTableWidget& gr, int row) {
    QTableWidgetItem* item = gr.item(row, 0);
    const int top = gr.rowAt(0);
    // rowAt gives -1 where there is no row. For the lower edge this means that the last row ends
    // above it, so there is nothing to scroll down to.
    const int bottom = gr.rowAt(gr.viewport()->height() - 1);
    if (row < top) gr.scrollToItem(item, QAbstractItemView::PositionAtTop);
    else if (bottom >= 0 && row > bottom) gr.scrollToItem(item, QAbstractItemView::PositionAtBottom);
}

}  // namespace

// These texts also go into the exported file as they are, including the blank after Roundness.
QStringList ColonyTableHeader() {
    return {QStringLiteral("Number"),      QStringLiteral("Class"),        QStringLiteral("Prob"),
            QStringLiteral("X"),           QStringLiteral("Y"),            QStringLiteral("Diameter"),
            QStringLiteral("Roundness "),  QStringLiteral("Center X"),     QStringLiteral("Center Y"),
            QStringLiteral("Exposure(mS)"), QStringLiteral("HDRmin(mS)"),  QStringLiteral("HDRmax(mS)"),
            QStringLiteral("HDRdecades"),  QStringLiteral("Zoom"),         QStringLiteral("Mygoodness")};
}

QStringList ColonyTableRow(const TPlate& plate, const TSample& s, const TClassList* ClassList) {
    // A class name stored in the sample itself takes precedence over the one looked up by ClassN.
    const QString className = s.NNClass.isEmpty() ? ClassNameOf(plate, ClassList, s.ClassN) : s.NNClass;
    // ind counts from 0 and is shown from 1. Exposures are multiplied by 1000 for the mS columns:
    // 0.04 appears as 40.00, padded with blanks to eight characters.
    return {QString::number(s.xydr.ind + 1),
            className,
            Fixed2(s.probability),
            Fixed2(s.xydr.X),
            Fixed2(s.xydr.Y),
            Fixed2(s.xydr.D),
            Fixed2(s.xydr.R),
            QString::number(s.CenterX),
            QString::number(s.CenterY),
            QString::asprintf("%8.2f", s.Exposure * 1000),
            Rounded(s.hdrminexposure() * 1000, 2),
            Rounded(s.hdrmaxexposure() * 1000, 2),
            Rounded(s.decades(), 2),
            QString::number(s.Zoom),
            Rounded(s.mygoodness, 4)};
}

void FillGrid(TPlate& plate, QTableWidget& gr, const TClassList* ClassList, TSortOrder SortOrder, bool Desc,
              const TSample* SelSample) {
    if (gr.columnCount() != ColonyTableColumns) gr.setColumnCount(ColonyTableColumns);
    gr.setHorizontalHeaderLabels(ColonyTableHeader());
    const auto sorted = plate.CreateSortedList(SortOrder, Desc);
    // Adjusts a grid that was filled before: surplus rows go, and setItem below replaces the items
    // in the rest.
    gr.setRowCount(sorted->Count());
    int selected = -1;
    for (int row = 0; row < sorted->Count(); ++row) {
        TSample* s = (*sorted)[row];
        const QStringList cells = ColonyTableRow(plate, *s, ClassList);
        for (int col = 0; col < ColonyTableColumns; ++col) gr.setItem(row, col, Cell(cells[col]));
        // Rows follow the chosen sort order, so this pointer, not the row number, leads back to
        // the sample.
        gr.item(row, 0)->setData(Qt::UserRole, QVariant::fromValue(s));
        if (s == SelSample) selected = row;
    }
    // Reached with -1 when SelSample is null or not in the list; the grid is then filled without
    // selecting or scrolling.
    if (selected < 0) return;
    gr.setSelectionBehavior(QAbstractItemView::SelectRows);
    gr.selectRow(selected);
    ScrollRowIntoView(gr, selected);
}

void ExportTable(TPlate& plate, const QString& fname, const TClassList* ClassList) {
    QStringList lines;
    // Without a project the model name stays empty and the report is left out, but the table is
    // still written.
    lines << QStringLiteral("Model Name : ") + (ClassList ? ClassList->LastName : QString())
          << QStringLiteral("Plate Name : ") + plate.Path() << QString();
    if (ClassList) lines << ClassList->Report();
    lines << QString() << ColonyTableHeader().join(QLatin1Char('\t'));
    const auto sorted = plate.CreateSortedList(plate.LastSortOrder, plate.LastSortDesc);
    for (int row = 0; row < sorted->Count(); ++row)
        lines << ColonyTableRow(plate, *(*sorted)[row], ClassList).join(QLatin1Char('\t'));
    QByteArray bytes;
    // Every line is terminated, the last one included. The whole text is collected first, so the
    // file is written in a single call.
    for (const QString& line : lines) bytes += ToAnsi(line) + "\r\n";
    SaveFileAtomically(fname, bytes, false);
}

// The invisible root makes the new nodes top-level items.
void FillTree(const TPlate& plate, QTreeWidget& tns) { FillTree(plate, tns, *tns.invisibleRootItem()); }

void FillTree(const TPlate& plate, QTreeWidget& tns, QTreeWidgetItem& tn) {
    // Repainting is held back while nodes are added and must be switched on again at the end.
    // Existing children are not removed, so a second call on the same node appends the samples
    // again.
    tns.setUpdatesEnabled(false);
    for (int i = 0; i < plate.Count(); ++i) {
        // The parent given here takes ownership of the node and appends it.
        auto* node = new QTreeWidgetItem(&tn, QStringList{plate.GetSample(i)->sName});
        node->setData(0, Qt::UserRole, QVariant::fromValue(plate.GetSample(i)));
    }
    tns.setUpdatesEnabled(true);
}

void InfoToStringGrid(const TPlate& plate, QTableWidget& Grid) {
    // The row count follows from this array, so a new entry needs no other change in this
    // function. The cast cuts any fraction off the incubation time before it is formatted.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Plate Name"), plate.PlateName},
        {QStringLiteral("Experiment"), plate.Experiment},
        {QStringLiteral("Date Time"), DateTimeToStr(plate.DateTime)},
        {QStringLiteral("Incubation"), FormatMinutes(static_cast<int>(plate.IncubationTime))},
        {QStringLiteral("Device ID"), QString::number(plate.DeviceID)},
        {QStringLiteral("Doer"), plate.UserName},
        {QStringLiteral("Lab"), plate.Lab},
        {QStringLiteral("Media"), plate.Media},
        {QStringLiteral("Source"), plate.Source},
        {QStringLiteral("DPM"), FloatToText(plate.DPM)},
    };
    Grid.setColumnCount(2);
    Grid.setRowCount(static_cast<int>(std::size(rows)));
    for (int i = 0; i < Grid.rowCount(); ++i) {
        Grid.setItem(i, 0, Cell(rows[i].first));
        Grid.setItem(i, 1, Cell(rows[i].second));
    }
    AutoSizeGridColumns(Grid, 0, 0);
}

}  // namespace zentrel
