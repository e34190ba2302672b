/*
 * Gives each protocol pane test its surroundings and takes them away again: the selected server,
 * the dialogs, the barcode listener and a hook that turns message boxes into entries of Messages.
 * SetUp builds on the base fixture's database and stops there if that failed. Rows are added
 * before the first call of Pane, which makes the pane once and returns that same one afterwards.
 * Pick and Scan then drive it as an operator would.
 */
#include "ProtocolSupport.h"

#include <QComboBox>

#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UOrganism.h"
#include "database/windows/USavePlateDlg.h"
#include "database/windows/USelectColony.h"
#include "devices/io/BarcodeReader.h"

namespace zentrel::test {

void TProtocolTest::SetUp() {
    TWindowsDbTest::SetUp();
    if (HasFatalFailure()) return;
    Servers().SetSelected(DatabaseNick());
    CreateTriprogress();
    CreateSelectColonyDlg();
    CreateOrganismDlg();
    CreateSavePlateDlg();
    StartBarcodeReader();
    // Setting a hook returns the one before it, so this call only fetches it; the copy below
    // changes its MessageBox and keeps the rest.
    FHook = SetDialogHook({});
    TDialogHook hook = FHook;
    hook.MessageBox = [this](const TMessageBoxRequest& r) {
        Messages << r.Text;
        return mrOk;
    };
    SetDialogHook(hook);
}

void TProtocolTest::TearDown() {
    // Exactly the reverse of SetUp: the pane goes first, while the dialogs and the listener still
    // exist.
    FPane.reset();
    SetDialogHook(FHook);
    StopBarcodeReader();
    FreeSavePlateDlg();
    FreeOrganismDlg();
    FreeSelectColonyDlg();
    FreeTriprogress();
    TWindowsDbTest::TearDown();
}

int TProtocolTest::AddPlate(const QString& barcode, const QString& name, int user, int experiment, bool scanned) {
    return Insert("plate", "barcode,name,userid,experimentid,image",
                  SqlLiteral(*Db, barcode) + "," + SqlLiteral(*Db, name) + "," + SqlInteger(user) + "," +
                      SqlInteger(experiment) + "," + (scanned ? "'PNG-bytes'" : "NULL"));
}

TProtocol& TProtocolTest::Pane() {
    if (!FPane) {
        FPane = std::make_unique<TProtocol>();
        FPane->resize(260, 480);
        FPane->show();
    }
    return *FPane;
}

void TProtocolTest::Pick(const QString& user, const QString& experiment) {
    TProtocol& pane = Pane();
    pane.User->setEditText(user);
    pane.Experiment->setEditText(experiment);
}

void TProtocolTest::Scan(const QString& code) {
    TBarcode& listener = *Barcode();
    listener.TakeChar(TBarcode::STX);
    for (QChar c : code) listener.TakeChar(c);
    listener.TakeChar(TBarcode::ETX);
}

}  // namespace zentrel::test
