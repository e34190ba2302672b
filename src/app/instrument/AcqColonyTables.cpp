// The two colony tables (row 0 is the header row, as the export writes it):
// "Colony Table" lists the plate's samples, "Find Colonies" the selected
// spots in plate millimetres; a right click exports a table as text. And the
// operations that clear or thin out the plate's samples.

#include <QFileInfo>
#include <QLabel>
#include <QTableWidget>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqWidgets.h"
#include "core/services/Syslogger.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"

namespace zentrel {

using acq::SetCell;

namespace {

QString Fixed(double value) { return acq::Fixed(value, 2); }

// Keeps the header row; rows + 1 rows in all, 2 when there are none, the
// rows below the header empty.
void ResetRows(QTableWidget* grid, int rows) {
    const QStringList header = {QObject::tr("Number"),    QObject::tr("X(mm)"),  QObject::tr("Y(mm)"),
                                QObject::tr("Diameter"),  QObject::tr("Roundness"), QObject::tr("StageX"),
                                QObject::tr("StageY")};
    grid->clearContents();
    grid->setRowCount(std::max(rows, 1) + 1);
    for (int col = 0; col < header.size(); ++col) {
        SetCell(grid, 0, col, header[col]);
        QFont bold = grid->item(0, col)->font();
        bold.setBold(true);
        grid->item(0, col)->setFont(bold);
    }
    for (int row = 1; row < grid->rowCount(); ++row)
        for (int col = 0; col < header.size(); ++col) SetCell(grid, row, col, QString());
}

}  // namespace

void TAcqForm::FillColonyTable() {
    const TPlate& plate = Plate();
    ResetRows(Table, plate.Count());
    for (int i = 0; i < plate.Count(); ++i) {
        const TSample& s = *plate.GetSample(i);
        const QString cells[] = {QString::number(i + 1), Fixed(s.xydr.X), Fixed(s.xydr.Y), Fixed(s.xydr.D),
                                 Fixed(s.xydr.R),        Fixed(s.StageX), Fixed(s.StageY)};
        for (int col = 0; col < 7; ++col) SetCell(Table, i + 1, col, cells[col]);
    }
}

void TAcqForm::FillSpotTable() {
    const TPlate& plate = Plate();
    const TSpotList& spots = *plate.SpotList;
    ResetRows(Table1, spots.SelectedCount());
    int row = 0;
    for (int i = 0; i < spots.Count(); ++i) {
        const TPointList& spot = spots[i];
        if (!spot.Ok) continue;
        ++row;
        const QString cells[] = {QStringLiteral("%1(%2)").arg(row).arg(i + 1),
                                 Fixed(plate.XImagetoPlate(spot.xydr.X)),
                                 Fixed(plate.YImagetoPlate(spot.xydr.Y)),
                                 Fixed(spot.xydr.D),
                                 Fixed(spot.xydr.R),
                                 Fixed(spot.StageX),
                                 Fixed(spot.StageY)};
        for (int col = 0; col < 7; ++col) SetCell(Table1, row, col, cells[col]);
    }
}

// The folder is kept only once the table is written, so that a failed
// export offers the last good folder again.
void TAcqForm::TableMouseUp(QTableWidget* Grid, Qt::MouseButton Button) {
    if (Button != Qt::RightButton) return;
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdSave;
    request.Folder = Settings().Read("Main", "ExportTableDir").toString();
    request.Filter = QStringLiteral("Text Files (*.txt)");
    request.DefaultSuffix = QStringLiteral("txt");
    const QString file = FileDialog(request);
    if (file.isEmpty()) return;
    try {
        SaveGridAsText(file, *Grid->model());
    } catch (const std::exception& error) {
        const QString text = tr("The table was not written to %1: %2").arg(file, QString::fromUtf8(error.what()));
        LogIfStarted(text);
        MessageDlg(text, TMsgDlgType::mtError, mbOK);
        return;
    }
    Settings().Write("Main", "ExportTableDir", QFileInfo(file).absolutePath());
}

void TAcqForm::ClearAll() {
    TPlate& plate = Plate();
    plate.Clear();
    plate.SpotList->DisconnectFromSampleList();
    FillThumbView();
    FindPlateColonies();
    DrawPlate();
    ShowSelectedSample();
}

void TAcqForm::ClearAllbtnClick() {
    if (CalibrationMode || SafetyCheck()) ClearAll();
}

void TAcqForm::ClearSamplesClick() {
    if (ScanRunning()) return;
    TPlate& plate = Plate();
    plate.ClearSampleList();
    plate.SpotList->DisconnectFromSampleList();
    FillThumbView();
}

void TAcqForm::PurgeBtnClick() {
    TPlate& plate = Plate();
    TSpotList& spots = *plate.SpotList;
    for (int j = 0; j < plate.Count(); ++j) plate.GetSample(j)->Tag = -1;
    for (int i = 0; i < spots.Count(); ++i) {
        TPointList& spot = spots[i];
        if (!plate.InRange(spot.SampleIndex)) continue;
        plate.GetSample(spot.SampleIndex)->Tag = i;
        spot.SampleIndex = -1;
    }
    plate.Purge();
    for (int j = 0; j < plate.Count(); ++j) {
        const int spot = plate.GetSample(j)->Tag;
        if (spot >= 0 && spot < spots.Count()) spots[spot].SampleIndex = j;
    }
    FillThumbView();
}

}  // namespace zentrel
