// Plate files of the instrument window: the plate-information dialog on the
// current plate, a plate opened from the database browser, a plate's
// metadata by its scanned barcode, the server administration and the
// analysis program's file; and the wiring of plate files, profiles and
// printing.
//
// Opening a plate replaces the current one only after the safety check let
// it go (Cancel keeps it, and the opened plate is dropped), and an error on
// the way is shown once with its cause while the current plate stays.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <exception>
#include <pwd.h>
#include <unistd.h>
#include <utility>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "core/services/BarcodeSource.h"
#include "core/text/FileHelpers.h"
#include "database/admin/UManager.h"
#include "database/constants/Constants1.h"
#include "database/storage/MainDB.h"
#include "database/windows/UOpenPlateDlg.h"
#include "database/windows/USavePlateDlg.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"
#include "platform/MessageNumbers.h"

namespace zentrel {

namespace {

// The operating system's name of the user running the program.
QString LoginName() {
    if (const passwd* user = getpwuid(geteuid())) return QString::fromLocal8Bit(user->pw_name);
    return qEnvironmentVariable("USER");
}

QString OneDecimal(double value) { return QString::number(value, 'f', 1); }

}  // namespace

void TAcqForm::ConnectPlateFileHandlers() {
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(OpenBtn, &QPushButton::clicked, this, [this] { OpenDBClick(); });
    connect(ConnectDBBtn, &QPushButton::clicked, this, [this] { ConnectDBbtnClick(); });
    connect(SetAnalyst, &QPushButton::clicked, this, [this] { SetAnalystClick(); });
    connect(PrintMap, &QPushButton::clicked, this, [this] { PrintMapClick(); });
    connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
    connect(PlateImage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Pos) { PlateImagePopupMenu->popup(PlateImage->mapToGlobal(Pos)); });
    connect(ProfileName, &QComboBox::editTextChanged, this, [this] { ProfileNameChange(); });
    connect(SaveProfileBtn, &QPushButton::clicked, this, [this] { SaveProfileBtnClick(); });
    connect(DelProfileBtn, &QPushButton::clicked, this, [this] { DelProfileBtnClick(); });
    connect(ReloadBtn, &QPushButton::clicked, this, [this] { ReloadBtnClick(); });
    BindMessage(WM_BARCODE, [this](WPARAM w, LPARAM l) { return WMBarcode(w, l); });
}

void TAcqForm::SaveBtnClick() {
    SavePlateDlg().Execute(DBLabel->text(), &Plate(), ConfigFile, TDialogMode::dmNormal);
    PlateNameLBL->setText(Plate().PlateName);
}

// Refused while a scan or a plate image works on the current plate: their
// threads write into it, so it cannot be freed under them.
void TAcqForm::OpenDBClick() {
    if (ScanRunning() || TakingPlateImage) return;
    auto opened = std::make_unique<TPlate>();
    try {
        MainDB().LoadPlateError.clear();
        if (!OpenPlateDlg().Execute(DBLabel->text(), opened.get(), nullptr, nullptr, -2)) {
            // The browser has told a missing row itself; a plate that did not
            // read is told here.
            if (!MainDB().LoadPlateError.isEmpty()) ShowOpenError(MainDB().LoadPlateError);
            return;
        }
    } catch (const std::exception& error) {
        ShowOpenError(QString::fromUtf8(error.what()));
        return;
    }
    if (!CalibrationMode && !SafetyCheck()) return;
    std::unique_ptr<TPlate> previous = std::exchange(Instrument->Plate, std::move(opened));
    try {
        ShowPlateParameters();
        ShowOpenedPlate();
    } catch (const std::exception& error) {
        Instrument->Plate = std::move(previous);
        ShowOpenError(QString::fromUtf8(error.what()));
        ShowOpenedPlate();
    }
}

void TAcqForm::ShowOpenedPlate() {
    FillThumbView();
    FindPlateColonies();
    DrawPlate();
    LaserImage->clear();
    PlateNameLBL->setText(Plate().PlateName);
}

void TAcqForm::ShowOpenError(const QString& cause) {
    MessageDlg("The plate could not be opened: " + cause, TMsgDlgType::mtError, mbOK);
}

void TAcqForm::ShowPlateParameters() {
    TPlate& plate = Plate();
    // A copy: the threshold's handler finds the colonies with the controls'
    // settings, which it writes into the plate's parameters.
    const TPlateParametersRecord p = plate.Parameters;
    Filter->setChecked(false);
    Threshold->setValue(p.Threshold);
    MinDiameter->setText(OneDecimal(p.MinDiameter));
    Maxdiameter->setText(OneDecimal(p.MaxDiameter));
    Roundness->setText(OneDecimal(p.Roundness));
    if (p.HalfFilterWidth > 0) {
        FilterWidth->setValue(p.HalfFilterWidth);
        Filter->setChecked(true);
    }
    if (plate.PlateName.isEmpty()) plate.PlateName = PlateFileName.isEmpty() ? QString() : GetBaseName(PlateFileName);
    if (plate.DeviceID == 0) plate.DeviceID = StrToGizmoModel(InstrumentID);
    if (plate.UserName.isEmpty()) plate.UserName = LoginName();
}

void TAcqForm::ConnectDBbtnClick() { Manager().Execute(); }

void TAcqForm::SetAnalystClick() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdOpen;
    request.Caption = tr("Analyst");
    request.FileName = Analyst->text();
    request.Filter = QStringLiteral("Ferrux Executable (Ferrux)");
    const QString path = FileDialog(request);
    if (path.isEmpty()) return;
    Analyst->setText(path);
    Settings().Write("Main", "Analyst", path);
}

LRESULT TAcqForm::WMBarcode(WPARAM, LPARAM) {
    if (OnProtocolBarcode) OnProtocolBarcode();
    const TBarcodeSource* scanner = BarcodeSource();
    TPlate& plate = Plate();
    // An unknown code leaves the plate's name and barcode as they were.
    const std::pair<QString, QString> before(plate.Barcode, plate.PlateName);
    if (!MainDB().LoadProjectData(scanner ? scanner->LastCode() : QString(), QString(), plate))
        std::tie(plate.Barcode, plate.PlateName) = before;
    PlateNameLBL->setText(plate.PlateName);
    return 0;
}

}  // namespace zentrel
