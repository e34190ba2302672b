// The database browser's files: plates and classes exported as image
// folders, the plate list as CSV, plates written to and read from plate
// files. Names from the database become file and folder names only with the
// characters a file name may not hold replaced by their codes.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <optional>

#include "analysis/FeatureRegistry.h"
#include "analysis/plates/PlateList.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "core/text/TextHelpers.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/storage/MainDB.h"
#include "database/windows/SortStringGrid.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UOpenPlateDlg.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

const QString ExportSection = QStringLiteral("Main");

QString ChooseFolder(const QString& start) {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdFolder;
    request.Caption = QStringLiteral("Select Directory");
    request.Folder = start;
    return FileDialog(request);
}

// e.what() is read as UTF-8, and the line goes to the system log only, so a long export is not
// stopped by a message box for each failure.
void LogSkipped(const QString& what, const std::exception& e) {
    Syslog().Log(what + " skipped: " + QString::fromUtf8(e.what()));
}

}  // namespace

// The id is pasted into the SQL text, so it first goes through CheckedId, which gives back a plain
// integer or nothing. The row is looked up before the load, so an id whose plate has since been
// deleted gives false and the caller can pass over it.
bool TOpenPlateDlg::LoadPlateWithImages(const QByteArray& id, TPlate& aPlate) {
    const std::optional<QByteArray> plateId = CheckedId(id);
    if (!plateId || MainDB().Select("select hash from plate where id=" + *plateId).empty()) return false;
    return MainDB().LoadPlate(*plateId, aPlate, true);
}

void TOpenPlateDlg::ExportPlate(TPlate& aPlate, const QString& path, bool oneDir) {
    aPlate.ExportToDir(path, ApplyFilters->isChecked(), false, false, ExportSize->currentIndex(), false, oneDir,
                       true);
}

void TOpenPlateDlg::ExportBtnClick() {
    QString dir = MainIniFile().ReadString(ExportSection, QStringLiteral("PlateExportDir"), QString());
    // A remembered folder that no longer exists is dropped, and the dialog then opens without a
    // start folder. Cancelling the dialog leaves the stored folder as it was.
    if (!QDir(dir).exists()) dir.clear();
    dir = ChooseFolder(dir);
    if (dir.isEmpty()) return;
    MainIniFile().WriteString(ExportSection, QStringLiteral("PlateExportDir"), dir);
    // The filter settings are written next to the images whether or not ApplyFilters is ticked.
    if (TFeatureExtractorList* filters = RegisteredFilters()) filters->SaveToIni(dir + "/Filters.INI");
    if (ClassCheck->isChecked())
        ExportClasses(dir);
    else
        ExportPlates(dir);
}

void TOpenPlateDlg::ExportPlates(const QString& dir) {
    TTriprogressLevel progress;
    if (!MainDB().ConnectedToDB() && !MainDB().Reconnect()) return;
    // The loop runs over a copy, because CollectSelection clears and refills SelectedIDs whenever
    // the selection is collected again.
    const std::vector<QByteArray> ids = SelectedIDs;
    for (int i = 0; i < int(ids.size()); ++i) {
        Triprogress().Progress(2, i, SelectedCount);
        TPlate aPlate;
        try {
            if (!LoadPlateWithImages(ids[i], aPlate)) continue;
            if (aPlate.Count() > 0) {
                // With OneDir ticked the plates share the chosen folder. Otherwise each gets a
                // subfolder named after it, which SafeFileName keeps to a single path level even
                // when the name holds a slash.
                if (OneDir->isChecked())
                    ExportPlate(aPlate, dir, true);
                else
                    ExportPlate(aPlate, dir + "/" + SafeFileName(aPlate.ID_PlateName()), false);
            }
        } catch (const std::exception& e) {
            // The try block covers one plate, so a failed load or export costs that plate alone
            // and the loop goes on with the next.
            LogSkipped("Export of plate " + FromAnsi(ids[i]), e);
        }
        if (Triprogress().Abort) break;
    }
}

void TOpenPlateDlg::ExportClasses(const QString& dir) {
    TTriprogressLevel progress;
    const std::vector<TRow*> rows = ClassGrid->SelectedRow;
    for (int i = 0; i < int(rows.size()); ++i) {
        Triprogress().Progress(3, i, int(rows.size()));
        TPlateList work;
        const std::optional<QByteArray> id = RowId(*rows[i]);
        try {
            if (id && MainDB().LoadClass(*id, work, true)) {
                // Column 1 of the class grid is the class name, as selected in GetClassList. Two
                // classes of the same name therefore export into the same folder.
                const QString folder =
                    OneDir->isChecked() ? dir : dir + "/" + SafeFileName(FromAnsi(RowCell(*rows[i], 1)));
                // The plates of a class always go flat into its folder, hence the fixed true: the
                // class, not the plate, is the unit here. Plates left without a sample are passed
                // over.
                for (int p = 0; p < work.Count(); ++p)
                    if (work.GetList(p)->Count() > 0) ExportPlate(*work.GetList(p), folder, true);
            }
        } catch (const std::exception& e) {
            LogSkipped("Export of class " + FromAnsi(RowCell(*rows[i], 1)), e);
        }
        if (Triprogress().Abort) break;
    }
}

void TOpenPlateDlg::ExportAsCSVClick() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdSave;
    request.Filter = QStringLiteral("Comma Separated Files (*.CSV)");
    QString fileName = FileDialog(request);
    if (fileName.isEmpty()) return;
    // The extension is added only when the name has none: "plates" becomes "plates.CSV", while
    // "plates.txt" and also "run.2" stay as typed, since "2" counts as a suffix.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += ".CSV";
    PlateGrid->ExportAsCSV(fileName, true);
}

void TOpenPlateDlg::SavePltClick() {
    const QString dir = ChooseFolder(QString());
    if (dir.isEmpty()) return;
    TTriprogressLevel progress;
    const std::vector<TRow*> rows = PlateGrid->SelectedRow;
    for (int i = 0; i < int(rows.size()); ++i) {
        Triprogress().Progress(2, i, int(rows.size()));
        const std::optional<QByteArray> id = RowId(*rows[i]);
        TPlate aPlate;
        // The id leads the file name, so two plates both called "A" with ids 17 and 18 become
        // 17_A.plt and 18_A.plt and do not overwrite each other.
        if (id && MainDB().LoadPlate(*id, aPlate, true))
            aPlate.SaveToFile(dir + "/" + SafeFileName(FromAnsi(*id) + "_" + aPlate.PlateName) + ".plt", false);
        // The row is deselected before the abort test, so after an abort the rows still selected
        // are those the loop did not reach.
        rows[i]->Selected = false;
        if (Triprogress().Abort) break;
    }
    PlateGrid->SetSize();
    PlateGrid->viewport()->update();
}

void TOpenPlateDlg::ImportpltBtnClick() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdOpen;
    request.Filter = QStringLiteral("Plate Data Files(*.plt) (*.plt)");
    const QStringList files = OpenFilesDialog(request);
    if (files.isEmpty()) return;
    {
        TTriprogressLevel progress;
        for (int i = 0; i < files.size(); ++i) {
            Triprogress().Progress(2, i, int(files.size()));
            TPlate aPlate;
            try {
                // A file that cannot be read ends the whole import. Plates saved in earlier rounds
                // stay in the database.
                aPlate.LoadFromFile(files[i]);
            } catch (const std::exception& e) {
                ShowError(files[i] + ": " + QString::fromUtf8(e.what()));
                break;
            }
            // A result of 0 from SavePlate is taken to mean that there is no connection, so trying
            // the remaining files would be pointless.
            if (MainDB().SavePlate(aPlate, true) == 0) {
                ShowMessage(QStringLiteral("Not connected to Database"));
                break;
            }
            if (Triprogress().Abort) break;
        }
    }
    // The list is read again even after a break, so that plates imported before the stop show up.
    // The inner block has closed the progress level by then.
    GetPlateList();
}

}  // namespace zentrel
