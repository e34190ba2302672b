// A scanned barcode on the front panel: the plate-name edit with the focus
// names the side, else the operator does; the side's plate takes the
// project data stored for the code.

#include <QLabel>
#include <QLineEdit>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/panels/RemoteControl.h"
#include "app/shell/StealthForm.h"
#include "core/services/BarcodeSource.h"
#include "database/storage/MainDB.h"
#include "platform/Dialogs.h"

namespace zentrel {

LRESULT TRemote::WMBarcode(WPARAM, LPARAM) {
    TRemoteSide* side = BarcodeSide();
    if (!side || !side->Window) return 0;
    const TBarcodeSource* scanner = BarcodeSource();
    LoadScannedPlate(*side, scanner ? scanner->LastCode() : QString());
    return 0;
}

TRemoteSide* TRemote::BarcodeSide() {
    const QWidget* focused = focusWidget();
    if (focused == A.PlateName) return &A;
    if (focused == B.PlateName) return &B;
    switch (MessageDlg(tr("Is This The Left (Yellow) Side?"), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel,
                       QString(), mbCancel)) {
        case mrYes: return &A;
        case mrNo: return &B;
        default: return nullptr;
    }
}

// By the code alone. A code of no stored plate leaves the plate's name and
// barcode, and the pane's mark of the side's plate, as they were (the
// database layer logs the code).
void TRemote::LoadScannedPlate(TRemoteSide& Side, const QString& Code) {
    TPlate& plate = Side.Window->Plate();
    const std::pair<QString, QString> before(plate.Barcode, plate.PlateName);
    const bool loaded = MainDB().LoadProjectData(Code, QString(), plate);
    if (!loaded) std::tie(plate.Barcode, plate.PlateName) = before;
    Side.PlateName->setText(plate.PlateName);
    Side.Window->PlateNameLBL->setText(plate.PlateName);
    if (loaded) ShowPanePlate(Side, Code, plate.PlateName);
}

void TRemote::ShowPanePlate(const TRemoteSide& Side, const QString& Barcode, const QString& Name) {
    if (FOwner.Protocol) FOwner.Protocol->SetCurrent(SideIndex(Side), Barcode, Name);
}

}  // namespace zentrel
