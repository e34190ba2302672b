// The protocol pane's lists: users, a user's experiments, the experiment's
// plates, the barcode look-up, adding and removing placeholder plates.

#include <QComboBox>
#include <QLabel>

#include "analysis/plates/Plate.h"
#include "app/panels/ProtocolGrid.h"
#include "app/panels/ProtocolPane.h"
#include "core/services/DefaultIniFile.h"
#include "database/admin/UManager.h"
#include "database/storage/MainDB.h"
#include "database/windows/SQLMenu.h"
#include "database/windows/USavePlateDlg.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

// Goes by the text shown and not by the current index, because the boxes are editable and typed
// text need not belong to the selected entry. Text that matches no entry gives 0, which the
// callers treat as nothing selected.
int ItemId(const QComboBox& Box) {
    const int index = Box.findText(Box.currentText(), Qt::MatchExactly);
    return index < 0 ? 0 : Box.itemData(index).toInt();
}

// Clearing and adding items change the box's text, which would run UserChange or ExperimentChange
// halfway through the filling; the blocker holds that back. The first item added also becomes
// current, so the earlier text is put back at the end, whether or not the new list contains it.
void FillCombo(QComboBox& Box, const TListItems& Items) {
    const QSignalBlocker block(&Box);
    const QString text = Box.currentText();
    Box.clear();
    for (const TListItem& item : Items) Box.addItem(item.Name, item.Id);
    Box.setEditText(text);
}

}  // namespace

// The database DBLabel names; none named or a failed connect gives False.
// The operator is told once that the database cannot be reached, again only
// after it was reached in between; never before it was first reached.
bool TProtocol::ConnectDB() {
    const QString nick = DBLabel->text();
    if (nick.isEmpty()) return false;
    const bool connected = MainDB().Connect(nick);
    if (!connected && !FConnectionLost)
        MessageDlg("The database " + nick + " cannot be reached.", TMsgDlgType::mtError, mbOK);
    FConnectionLost = !connected;
    return connected;
}

int TProtocol::SelectedUserId() const { return ItemId(*User); }

int TProtocol::SelectedExperimentId() const { return ItemId(*Experiment); }

void TProtocol::FillUsers() {
    if (!ConnectDB()) return;
    const QString user = User->currentText();
    FillCombo(*User, ProtocolUsers(MainDB()));
    // FillCombo restored the text only; this also makes the matching entry the current one.
    if (!user.isEmpty()) SetComboText(User, user);
    const QString experiment = Experiment->currentText();
    {
        // The old entries go while the text stays, so a user who is no longer listed cannot leave
        // experiment ids behind to be picked.
        const QSignalBlocker block(Experiment);
        Experiment->clear();
        Experiment->setEditText(experiment);
    }
    if (SelectedUserId() > 0) FillExperiments(experiment);
}

void TProtocol::FillExperiments(const QString& Keep) {
    if (!ConnectDB()) return;
    FillCombo(*Experiment, UserExperiments(MainDB(), SelectedUserId()));
    if (!Keep.isEmpty()) SetComboText(Experiment, Keep);
}

// Typing fires this for each change of the text. The experiments are read again only once the text
// names a listed user, but the grid is brought up to date each time, and an unlisted user empties
// it. The explicit call is needed because filling the experiment box sends no signal.
void TProtocol::UserChange() {
    if (User->findText(User->currentText(), Qt::MatchExactly) >= 0) FillExperiments(Experiment->currentText());
    ExperimentChange();
}

// Without a connection the grid keeps its rows.
void TProtocol::ExperimentChange() {
    const int user = SelectedUserId();
    const int experiment = SelectedExperimentId();
    const bool listed = user > 0 && experiment > 0;
    if (listed && !ConnectDB()) return;
    // Both lists are indexed by grid row, so they are cleared and filled together, and the row
    // count follows from them.
    names.clear();
    barcodes.clear();
    if (listed) {
        for (const TProtocolPlate& plate : ExperimentPlates(MainDB(), user, experiment)) {
            barcodes << plate.Barcode;
            names << plate.Name;
        }
    }
    plates->setRowCount(static_cast<int>(names.size()));
    // Without this the current row number would carry over to the new list, and "-" would act on a
    // plate that the operator did not pick.
    plates->setCurrentCell(-1, -1);
    plates->clearSelection();
    RepaintGrid();
}

void TProtocol::DBLabelClick() {
    if (SQLMenuForm().Execute(DBLabel, true)) {
        FillUsers();
        ExperimentChange();
    }
}

void TProtocol::DataBasebtnClick() { Manager().Execute(); }

void TProtocol::BarcodeLookup(const QString& Code) {
    // A plate already in the grid needs no look-up, so the selection stays as it is.
    if (barcodes.contains(Code) || !ConnectDB()) return;
    const std::vector<TPlateOwner> owners = PlatesWithBarcode(MainDB(), Code);
    if (owners.empty()) return;
    // The order matters: UserChange loads this user's experiments, among which the experiment's
    // name is then looked up. SetComboText sends no signals, so both handlers are called by hand.
    // If several plates share the barcode, the first owner returned is taken.
    SetComboText(User, FromAnsi(MainDB().GetName("user", QByteArray::number(owners[0].UserId))));
    UserChange();
    SetComboText(Experiment, FromAnsi(MainDB().GetName("experiment", QByteArray::number(owners[0].ExperimentId))));
    ExperimentChange();
}

void TProtocol::Refresh() {
    FillUsers();
    ExperimentChange();
    if (plates->rowCount() > 0) plates->scrollToBottom();
}

void TProtocol::AddbtnClick() {
    TPlate plate;
    TSavePlateDlg& dialog = SavePlateDlg();
    dialog.Experiment->setEditText(Experiment->currentText());
    dialog.UserName->setEditText(User->currentText());
    // The handler set here refreshes this pane, so the dialog's previous one is kept and put back
    // once Execute returns.
    const std::function<void(TSavePlateDlg&)> previous = dialog.OnSaveToDB;
    dialog.OnSaveToDB = [this](TSavePlateDlg&) { Refresh(); };
    dialog.Execute(DBLabel->text(), &plate, &MainIniFile(), TDialogMode::dmProtocol);
    dialog.OnSaveToDB = previous;
}

void TProtocol::MinusBtnClick() {
    const int row = plates->currentRow();
    if (row < 0 || row >= names.size() || !ConnectDB()) return;
    const TProtocolPlate plate{barcodes[row], names[row]};
    const int user = SelectedUserId();
    const int experiment = SelectedExperimentId();
    // There are three outcomes: placeholder rows are deleted and the grid is read again; if only
    // other rows match, the plate is kept and the operator told; if nothing matches, the grid was
    // out of date and is just read again.
    const std::vector<int> placeholders = PlateRowIds(MainDB(), plate, user, experiment, true);
    if (!placeholders.empty()) {
        for (int id : placeholders) DeletePlateRow(MainDB(), id);
        ExperimentChange();
        return;
    }
    if (!PlateRowIds(MainDB(), plate, user, experiment, false).empty())
        MessageDlg("Plate \"" + plate.Name + "\" is not empty.", TMsgDlgType::mtWarning, mbOK);
    else
        ExperimentChange();
}

}  // namespace zentrel
