// The database browser's work on the rows selected: opening, new class,
// rename, copy to the destination, delete, purge and the plate sieve.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <optional>

#include "analysis/plates/PlateList.h"
#include "core/windows/ControlHelpers.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/storage/MainDB.h"
#include "database/windows/DeletePlateDialog.h"
#include "database/windows/SortStringGrid.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UOpenPlateDlg.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {


}  // namespace

// Works in one of two modes. With Plate set, the first selected id is loaded into it and FOpened
// tells whether that worked. With Plates set, all selected plates are added to the list, and
// FOpened is set beforehand, so it stays true when loading stops with an exception and the plates
// added until then remain. The dialog closes in either case.
void TOpenPlateDlg::OpenPlateBtnClick() {
    if (Plate) {
        const std::optional<QByteArray> id = SelectedCount > 0 ? CheckedId(SelectedIDs[0]) : std::nullopt;
        FOpened = id && MainDB().LoadPlate(*id, *Plate, true);
    } else if (Plates) {
        FOpened = true;
        try {
            AddSelectedPlates(*Plates, fClassN);
        } catch (const std::exception&) {
            ShowMessage(QStringLiteral("Plate Loading failed"));
        }
    }
    accept();
}

// A double click does what the button does, so it has to respect the button's disabled state too.
void TOpenPlateDlg::PlateGridDblClick() {
    if (OpenPlateBtn->isEnabled()) OpenPlateBtnClick();
}

void TOpenPlateDlg::ClassGridDblClick() {
    if (OpenClassBtn->isEnabled()) OpenClassBtnClick();
}

// Adds the selected plates that List does not hold yet. A ClassN of -1 or more is set on each
// plate added; a lower one, such as the -2 of the plate sieve, leaves the class as loaded.
void TOpenPlateDlg::AddSelectedPlates(TPlateList& List, int ClassN) {
    TTriprogressLevel progress;
    // Iterates over a copy, so a change of the selection during the loop cannot invalidate it.
    const std::vector<QByteArray> ids = SelectedIDs;
    for (int i = 0; i < int(ids.size()); ++i) {
        Triprogress().Progress(2, i, SelectedCount);
        const std::optional<QByteArray> id = CheckedId(ids[i]);
        // The hash is read first, so a plate already in the list is recognised without loading it.
        // An invalid id gives an empty result and is skipped below, which makes the later *id
        // valid.
        const TMysqlResult hash = id ? MainDB().Select("select hash from plate where id=" + *id) : TMysqlResult();
        if (hash.empty() || hash[0].empty()) continue;
        if (!List.IsPlateIn(hash[0][0])) {
            auto aPlate = std::make_unique<TPlate>();
            if (MainDB().LoadPlate(*id, *aPlate, true)) {
                if (ClassN >= -1) aPlate->SetClass(ClassN);
                List.Add(aPlate);
            }
        }
        // The flag is looked at after a plate is handled, so plates added before an abort stay in
        // the list.
        if (Triprogress().Abort) break;
    }
}

void TOpenPlateDlg::OpenClassBtnClick() {
    if (Plates && MainDB().Connect(DBName->text())) {
        FOpened = true;
        TTriprogressLevel progress;
        // Each class is loaded into this list first and moved to Plates on success, so what a
        // failed load leaves behind is cleared and does not reach the caller.
        TPlateList work;
        const std::vector<TRow*> rows = ClassGrid->SelectedRow;
        for (int i = 0; i < int(rows.size()); ++i) {
            Triprogress().Progress(3, i, int(rows.size()));
            const std::optional<QByteArray> id = RowId(*rows[i]);
            if (id && MainDB().LoadClass(*id, work, true)) Plates->MoveList(work);
            work.Clear();
        }
    }
    accept();
}

void TOpenPlateDlg::SaveasclassClick() {
    if (PlateGrid->SelectedCount == 0) return ShowMessage(QStringLiteral("Select one or more plates please"));
    // The name of the first selected plate is the suggestion for the class name; the check above
    // guarantees that this row exists.
    QString name = FromAnsi(PlateGrid->FieldByName(*PlateGrid->SelectedRow[0], QStringLiteral("name")));
    if (!InputQuery(QStringLiteral("Class Name"), QStringLiteral("Enter Class Name"), name)) return;
    TPlateList list;
    list.cname = name;
    for (const TRow* row : PlateGrid->SelectedRow) {
        const std::optional<QByteArray> id = RowId(*row);
        auto aPlate = std::make_unique<TPlate>();
        // A plate that cannot be loaded is left out, and the class is saved with the others.
        if (id && MainDB().LoadPlate(*id, *aPlate, false)) list.Add(aPlate);
    }
    MainDB().SaveClass(list);
    GetClassList();
}

// Asks for a name for each selected row, so with rows 1 and 3 selected two prompts appear.
// Cancelling one skips that row and goes on with the next.
void TOpenPlateDlg::RenameRows(TSortStringGrid& grid, const QByteArray& table, const QString& caption,
                               const QString& prompt) {
    // Walks the enabled rows rather than the selected ones because SetEnabledCells takes the
    // position among the enabled rows. Cell 1 has to be the name column of the grid passed in.
    for (int r = 0; r < grid.EnabledCount; ++r) {
        TRow& row = *grid.EnabledRow[r];
        if (!row.Selected) continue;
        QString name = FromAnsi(RowCell(row, 1));
        if (!InputQuery(caption, prompt, name)) continue;
        const std::optional<QByteArray> id = RowId(row);
        // The cell changes after the database has accepted the name, so the grid keeps the old
        // name when the rename fails.
        if (id && MainDB().Rename(table, *id, ToAnsi(name))) grid.SetEnabledCells(r, 1, ToAnsi(name));
    }
    grid.viewport()->update();
}

void TOpenPlateDlg::RenameClassBtnClick() {
    RenameRows(*ClassGrid, "class", QStringLiteral("Rename CLass"), QStringLiteral("Class"));
}

void TOpenPlateDlg::RenameModelBtnClick() {
    RenameRows(*ModelGrid, "model", QStringLiteral("Rename Model"), QStringLiteral("Model"));
}

void TOpenPlateDlg::RenameBtnClick() {
    if (PlateGrid->SelectedCount == 0) return;
    QString name = FromAnsi(RowCell(*PlateGrid->SelectedRow[0], 2));
    const QString prompt = PlateGrid->SelectedCount > 1
                               ? "You are about to rename " + QString::number(PlateGrid->SelectedCount) +
                                     " plates\nEnter New Name"
                               : QStringLiteral("Enter New Name");
    InputQuery(QStringLiteral("Rename Plate(s)"), prompt, name);
}

// Shared by the three copy buttons. Bar is the level shown in the progress window, and 0 means no
// progress and no abort. Nothing happens when the destination cannot be connected.
void TOpenPlateDlg::CopyRows(TSortStringGrid& grid, int bar, const std::function<void(const QByteArray&)>& copy) {
    if (!SaveDB->Connect(DBLabel->text())) return;
    {
        // The optional opens a progress level just for copies that show one; the block closes it
        // before the destination is disconnected.
        std::optional<TTriprogressLevel> progress;
        if (bar) progress.emplace();
        // The vector is copied but its pointers lead to the grid's own rows, so the copy callback
        // must not refill the grid.
        const std::vector<TRow*> rows = grid.SelectedRow;
        for (int i = 0; i < int(rows.size()); ++i) {
            if (bar) Triprogress().Progress(bar, i, int(rows.size()));
            if (const std::optional<QByteArray> id = RowId(*rows[i])) copy(*id);
            // Rows are deselected as they are handled, before the abort check: with five rows and
            // an abort during the second, the last three stay selected and can be copied by
            // another click.
            rows[i]->Selected = false;
            if (bar && Triprogress().Abort) break;
        }
    }
    SaveDB->D_isconnect();
    grid.SetSize();
    grid.viewport()->update();
}

void TOpenPlateDlg::CopyToButtonClick() {
    CopyRows(*PlateGrid, 2, [this](const QByteArray& id) { MainDB().CopyPlate(*SaveDB, id, Triprogress().Abort); });
}

void TOpenPlateDlg::CopyClassBtnClick() {
    CopyRows(*ClassGrid, 3, [this](const QByteArray& id) { MainDB().CopyClass(*SaveDB, id); });
}

void TOpenPlateDlg::CopyModelBtnClick() {
    CopyRows(*ModelGrid, 0, [this](const QByteArray& id) { MainDB().CopyModel(*SaveDB, id); });
}

// One dialog and one answer serve all the selected plates, so a remembered choice made at the
// first plate holds for the rest.
void TOpenPlateDlg::DeleteBtnClick() {
    {
        TDelPlateDlg dialog(this);
        dialog.Shown = DeleteDialogShown;
        int answer = 0;
        const std::vector<TRow*> rows = PlateGrid->SelectedRow;
        for (const TRow* row : rows)
            if (const std::optional<QByteArray> id = RowId(*row)) dialog.Execute(*id, FromAnsi(RowCell(*row, 2)), answer);
    }
    // All three lists are read again, since deleting a plate can also remove classes and models.
    GetModelList();
    GetClassList();
    GetPlateList();
}

// One confirmation covers all the selected classes; rows without a usable id are passed over.
void TOpenPlateDlg::DeleteClassBtnClick() {
    if (!AreYouSure()) return;
    for (const TRow* row : ClassGrid->SelectedRow)
        if (const std::optional<QByteArray> id = RowId(*row)) MainDB().MysqlQuery("DELETE FROM class WHERE id=" + *id);
    GetClassList();
}

void TOpenPlateDlg::DeleteModelBtnClick() {
    if (!AreYouSure()) return;
    for (const TRow* row : ModelGrid->SelectedRow)
        if (const std::optional<QByteArray> id = RowId(*row)) MainDB().DeleteModel(*id);
    // The grid is read again once after the loop, so the row pointers used in it stay valid until
    // then.
    GetModelList();
}

void TOpenPlateDlg::CleanExperimentClick() {
    MainDB().PurgeExperimentTable();
    FillExperiments();
    GetPlateList();
}

// Loads the selected plates into a temporary list and hands it to the PlateSieve callback. An
// exception from loading, from the callback or from the refresh ends in the same message, as does
// a callback that is not set. The list is cleared on both paths.
void TOpenPlateDlg::OpenPlateSieveBtnClick() {
    if (PlateGrid->SelectedCount == 0) return;
    TPlateList list;
    try {
        AddSelectedPlates(list, -2);
        if (!PlateSieve) throw Exception(QStringLiteral("No plate sieve"));
        PlateSieve(list);
        list.Clear();
        GetPlateList();
    } catch (const std::exception&) {
        list.Clear();
        ShowMessage(QStringLiteral("Unknown Error"));
    }
}

}  // namespace zentrel
