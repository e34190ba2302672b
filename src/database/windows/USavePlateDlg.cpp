/*
 * Edits the descriptive data of one plate and stores the plate in a file, an export folder or the
 * database. Execute sets the buttons for the mode, connects, fills the lists and then the form,
 * and runs it modally; PlateToForm and FormToPlate carry values between plate and boxes, and each
 * storing button goes through FormToPlate first. The plate and the ini file are borrowed from the
 * caller. High dynamic range images are stored as a second plate by swapping them in for a moment.
 * SaveToPLT and SavePlateToDB store a plate without showing the form.
 */
#include "database/windows/USavePlateDlg.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "analysis/plates/Plate.h"
#include "core/services/BarcodeSource.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "core/text/DateText.h"
#include "core/text/FileHelpers.h"
#include "core/text/TextHelpers.h"
#include "database/connection/SafeSql.h"
#include "database/storage/MainDB.h"
#include "database/windows/CatalogNumbers.h"
#include "database/windows/USelectColony.h"
#include "database/constants/Constants1.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/FormClass.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

// The dialog has no parent here, so FreeSavePlateDlg has to run before the QApplication goes away.
std::unique_ptr<TSavePlateDlg> TheSavePlateDlg;
// Both the remembered folders and the form defaults live in this section of the ini file handed to
// Execute.
const QString PlateInfoSection = QStringLiteral("PlateInfo");

QLineEdit* Edit(QWidget* parent, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setMinimumWidth(160);
    return edit;
}

QComboBox* Combo(QWidget* parent, const QString& text, bool editable = true) {
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    if (editable) {
        // Without this policy, pressing Enter would add the typed text to the list, which is meant
        // to hold what the database returned.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setEditText(text);
    }
    box->setMinimumWidth(160);
    return box;
}

bool HasForbidden(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 256 && ForbiddenFileChars().test(c.unicode())) return true;
    return false;
}

std::optional<int> DigitsValue(const QString& text) {
    // A sign or a blank is turned away here, so a result is never negative. Digits too many for an
    // int, such as 99999999999, fail in toInt and also give no value.
    if (!IsDigits(text)) return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The first name from FileName on that names no file: "(1)" is inserted
// before the extension again and again.
QString FreeFileName(const QString& FileName) {
    // If a.plt and a(1).plt both exist, the result is a(1)(1).plt, because each round extends the
    // name tried last.
    QString name = FileName;
    while (QFileInfo::exists(name)) name = AddFileNameSuffix(name, QStringLiteral("(1)"));
    return name;
}

// Swaps the HDR images in for the scope's life.
class THdrSwap {
public:
    // The swap undoes itself when called a second time, so constructor and destructor make the
    // same call. The destructor also runs when saving throws, which gives the plate its normal
    // images back.
    explicit THdrSwap(TPlate& plate) : FPlate(plate) { FPlate.SwapHDR(); }
    ~THdrSwap() { FPlate.SwapHDR(); }
    // A copy would swap once more in its own destructor and leave the plate with the wrong set of
    // images.
    THdrSwap(const THdrSwap&) = delete;
    THdrSwap& operator=(const THdrSwap&) = delete;

private:
    TPlate& FPlate;
};

}  // namespace

TSavePlateDlg::TSavePlateDlg(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TSavePlateDlg");
    setWindowTitle(QStringLiteral("Plate Info"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The widgets have to exist before their signals are connected.
    BuildForm();
    ConnectButtons();
    // The first message window child is the dialog's handle.
    FWindow = new TMessageWindow(
        [this](unsigned msg, WPARAM, LPARAM) -> LRESULT {
            // The barcode reader's message carries no code; BarcodeLookUp fetches it from the
            // barcode source.
            if (msg == WM_BARCODE) BarcodeLookUp();
            return 0;
        },
        this);
}

// This is the handle of the message window and not of the dialog's own window; WM_BARCODE has to
// be sent here to be noticed.
HWND TSavePlateDlg::Handle() const { return FWindow->Handle(); }

void TSavePlateDlg::BuildForm() {
    Barcode = Edit(this, {});
    DishName = Edit(this, QStringLiteral("Noname"));
    UserName = Combo(this, QStringLiteral("Incognito"));
    DeviceID = Edit(this, QStringLiteral("1"));
    RobotID = Edit(this, {});
    PlatingDateTime = Edit(this, QStringLiteral("2010-06-22 14:45"));
    DateAndTime = Edit(this, {});
    // The user cannot edit this box, but FormToPlate reads the plate's time back from it, so the
    // program has to fill it with a date that can be parsed.
    DateAndTime->setEnabled(false);
    incubationhours = Edit(this, QStringLiteral("24"));
    incubationmins = Edit(this, QStringLiteral("00"));
    Temperature = Edit(this, {});
    Experiment = Combo(this, QStringLiteral("NA"));
    // The one combo box without free text: a catalog number can only be picked, and new ones come
    // from the New button.
    CatalogNumber = Combo(this, {}, false);
    Lab = Combo(this, QStringLiteral("Incognito"));
    Media = Combo(this, QStringLiteral("Incognito"));
    Source = Combo(this, QStringLiteral("Incognito"));
    // The label is written as a link so that it emits linkActivated, which opens the colony
    // choice.
    originated1 = new QLabel(QStringLiteral("<a href=\"#\">Originated from</a>"), this);
    originated2 = new QLabel(this);
    Helper = new QLabel(this);
    Helper->setWordWrap(true);
    HoursLbl = new QLabel(QStringLiteral("Hours"), this);
    MinutesLbl = new QLabel(QStringLiteral("Minutes"), this);
    ProgressBar = new QProgressBar(this);
    SetPlateInfoBtn = new QPushButton(QStringLiteral("Set Plate Info"), this);
    SetPlateInfoBtn->setVisible(false);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    SaveBtn = new QPushButton(QStringLiteral("Save"), this);
    ExportBtn = new QPushButton(QStringLiteral("Export"), this);
    SaveToDBBtn = new QPushButton(QStringLiteral("Save To Database"), this);
    NewButton = new QPushButton(QStringLiteral("New"), this);
    EditButton = new QPushButton(QStringLiteral("Edit"), this);
    PlusBtn = new QPushButton(QStringLiteral("+"), this);

    auto* grid = new QGridLayout(this);
    int row = 0;
    // Puts one labelled box on the current row and moves on to the next, so code after a call
    // finds row already advanced.
    auto add = [&](const QString& label, QWidget* box, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(box, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    add(QStringLiteral("Barcode"), Barcode);
    add(QStringLiteral("Plate Name"), DishName);
    add(QStringLiteral("User"), UserName);
    add(QStringLiteral("Device ID"), DeviceID);
    add(QStringLiteral("Robot ID"), RobotID);
    add(QStringLiteral("Incubation date&time"), PlatingDateTime);
    add(QStringLiteral("Date and Time"), DateAndTime);
    add(QStringLiteral("Duration of Incubation"), incubationhours, HoursLbl);
    add(QString(), incubationmins, MinutesLbl);
    add(QStringLiteral("Temperature"), Temperature, new QLabel(QStringLiteral("C°"), this));
    add(QStringLiteral("Experiment"), Experiment);
    add(QStringLiteral("Catalog Number"), CatalogNumber);
    auto* catalogButtons = new QHBoxLayout;
    catalogButtons->addWidget(NewButton);
    catalogButtons->addWidget(EditButton);
    // The buttons belong beside the catalog number, whose row add has already left, hence row - 1.
    grid->addLayout(catalogButtons, row - 1, 2);
    grid->addWidget(Helper, row++, 1, 1, 2);
    add(QStringLiteral("Lab"), Lab);
    add(QStringLiteral("Media"), Media);
    add(QStringLiteral("Source"), Source);
    grid->addWidget(originated1, row, 0);
    grid->addWidget(originated2, row++, 1, 1, 2);
    grid->addWidget(ProgressBar, row++, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {SetPlateInfoBtn, PlusBtn, SaveBtn, ExportBtn, SaveToDBBtn, CloseBtn})
        buttons->addWidget(button);
    grid->addLayout(buttons, row, 0, 1, 3);
    // The window keeps to the size its layout asks for, so it shrinks and grows as Execute hides
    // and shows buttons.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TSavePlateDlg::ConnectButtons() {
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(ExportBtn, &QPushButton::clicked, this, [this] { ExportBtnClick(); });
    connect(SaveToDBBtn, &QPushButton::clicked, this, [this] { SaveToDBBtnClick(); });
    connect(PlusBtn, &QPushButton::clicked, this, [this] { PlusBtnClick(); });
    connect(SetPlateInfoBtn, &QPushButton::clicked, this, [this] { SetPlateInfoBtnClick(); });
    connect(NewButton, &QPushButton::clicked, this, [this] { CatalogNumberEdit(-1); });
    // Editing needs a connection and a chosen entry, since the entry's id is what gets opened; New
    // passes -1 instead.
    connect(EditButton, &QPushButton::clicked, this, [this] {
        if (MainDB().ConnectedToDB() && CatalogNumber->currentIndex() >= 0)
            CatalogNumberEdit(SelectedComboId(*CatalogNumber));
    });
    // This fires for changes made by the program too, except while UpdateCatalogNumbers blocks the
    // signals.
    connect(CatalogNumber, &QComboBox::currentIndexChanged, this, [this] { CatalogNumberChange(); });
    connect(originated1, &QLabel::linkActivated, this, [this] { originated1Click(); });
    // QLineEdit has no signal for gaining focus, so eventFilter watches for it.
    incubationhours->installEventFilter(this);
}

void TSavePlateDlg::Execute(const QString& ConnectionNick, TPlate* Plate, TIniFile* IniFile, TDialogMode DialogMode) {
    protocolmode = DialogMode == TDialogMode::dmProtocol;
    fIniFile = IniFile;
    ProgressBar->setValue(0);
    aPlate = Plate;
    const bool normal = DialogMode == TDialogMode::dmNormal;
    if (DialogMode == TDialogMode::dmProtocol) SetPlateInfoBtn->setVisible(false);
    if (DialogMode == TDialogMode::dmTest) SetPlateInfoBtn->setVisible(true);
    ExportBtn->setVisible(normal);
    SaveBtn->setVisible(normal);
    SaveToDBBtn->setVisible(normal);
    PlusBtn->setVisible(protocolmode);
    Experiment->setEnabled(!protocolmode);
    UserName->setEnabled(!protocolmode);
    // In protocol mode this button is hidden, yet the connection made here is the one the + button
    // saves through. New and Edit take over its state, as they need the database too.
    if (DialogMode != TDialogMode::dmTest) SaveToDBBtn->setEnabled(MainDB().Connect(ConnectionNick));
    NewButton->setEnabled(SaveToDBBtn->isEnabled());
    EditButton->setEnabled(SaveToDBBtn->isEnabled());
    // The lists are loaded first, so that the plate's catalog number is found
    // in them on the first use too.
    UpdateLists();
    // Protocol mode starts from the stored defaults, the other modes from the plate. Without a
    // plate the form keeps its present texts.
    if (protocolmode)
        LoadDefaults();
    else if (aPlate)
        PlateToForm(*aPlate);
    exec();
    // The defaults are stored however the dialog was closed, including with Close.
    SaveDefaults();
}

bool TSavePlateDlg::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed and then passed on, so the box takes the focus as usual.
    if (watched == incubationhours && event->type() == QEvent::FocusIn) incubationhoursEnter();
    return QDialog::eventFilter(watched, event);
}

void TSavePlateDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // This runs after Execute has filled the form, so in protocol mode the fresh barcode replaces
    // whatever the box held.
    MakeBarcode();
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

void TSavePlateDlg::MakeBarcode() {
    // The code is the current time down to milliseconds: 22 June 2010, 14:45:07.123 becomes
    // 100622144507123. In the other modes the barcode is left alone.
    if (protocolmode) Barcode->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmsszzz")));
}

void TSavePlateDlg::UpdateLists() {
    if (!MainDB().ConnectedToDB()) return;
    const std::pair<QComboBox*, QByteArray> lists[] = {
        {UserName, "user"}, {Media, "media"}, {Source, "source"}, {Lab, "lab"}, {Experiment, "experiment"}};
    for (const auto& [box, table] : lists) {
        TListItems items;
        MainDB().GetList(table, items);
        // Refilling keeps the text in the box, so an entry typed by the user is not lost when the
        // lists are loaded again.
        FillComboKeepText(*box, items);
    }
    UpdateCatalogNumbers();
}

void TSavePlateDlg::UpdateCatalogNumbers() {
    // Refilling would otherwise call CatalogNumberChange for intermediate entries. As the signal
    // is held back, a caller that wants the helper line renewed has to call CatalogNumberChange
    // itself.
    const QSignalBlocker block(CatalogNumber);
    zentrel::UpdateCatalogNumbers(*CatalogNumber, OrganismHelper);
}

void TSavePlateDlg::CatalogNumberChange() {
    // If no organism is found for the entry, the helper line keeps its previous text.
    if (const std::optional<QString> line = OrganismOf(*CatalogNumber, OrganismHelper)) Helper->setText(*line);
}

void TSavePlateDlg::PlateToForm(const TPlate& Plate) {
    // An empty value normally leaves the box as it is, so earlier or default texts remain; with
    // always set, the emptiness itself is shown. The box type decides at compile time between
    // setText and setEditText.
    const auto setIf = [](auto* box, const QString& value, bool always) {
        const QString text = value.trimmed();
        if (text.isEmpty() && !always) return;
        if constexpr (std::is_same_v<decltype(box), QLineEdit*>)
            box->setText(text);
        else
            box->setEditText(text);
    };
    setIf(Barcode, Plate.Barcode, false);
    setIf(DishName, Plate.PlateName, false);
    setIf(Lab, Plate.Lab, false);
    setIf(Media, Plate.Media, false);
    setIf(Source, Plate.Source, false);
    // A negative id means not set, and the ids of the current instrument are shown instead.
    // BarcodeLookUp uses this by setting both ids to -1.
    const int device = Plate.DeviceID < 0 ? static_cast<int8_t>(StrToGizmoModel(InstrumentID)) : Plate.DeviceID;
    DeviceID->setText(QString::number(device));
    RobotID->setText(QString::number(Plate.RobotID < 0 ? InstrumentRobotID : Plate.RobotID));
    // User and experiment are locked in protocol mode, so a plate must not overwrite them. For a
    // saved plate an empty value is shown as empty.
    if (!protocolmode) {
        setIf(UserName, Plate.UserName, Plate.Saved);
        setIf(Experiment, Plate.Experiment, Plate.Saved);
    }
    if (!Plate.CatalogNumber.trimmed().isEmpty()) SelectComboText(*CatalogNumber, Plate.CatalogNumber);
    // A time of 0 means not set and becomes the present moment. A missing plating time becomes one
    // day earlier, as the unit is days: 22 June 14:45 gives 21 June 14:45.
    const TDateTime shown = Plate.DateTime == 0 ? Now() : Plate.DateTime;
    DateAndTime->setText(DateTimeToStr(shown));
    PlatingDateTime->setText(DateTimeToStr(Plate.PlatingDateTime == 0 ? shown - 1 : Plate.PlatingDateTime));
    // The plate holds minutes: 1510 is shown as 25 hours and 10 minutes. A zero leaves the boxes
    // at their present values.
    if (Plate.IncubationTime != 0) {
        incubationhours->setText(QString::number(Plate.IncubationTime / 60));
        incubationmins->setText(QString::number(Plate.IncubationTime % 60));
    }
    // The form shows only the colony's name, so its id is kept here until FormToPlate writes it
    // back.
    colonyid = Plate.Colonyid;
    originated2->setText(SelectColonyDlg().GetName(colonyid));
}

bool TSavePlateDlg::FormToPlate(TPlate& Plate) {
    const QString barcode = Barcode->text().trimmed();
    // The comma expression shows the message and then returns false. Fields are written as their
    // checks pass, so after a failure the plate already holds the fields that came before the
    // failing one.
    if (HasForbidden(barcode))
        return ShowFailure(QStringLiteral("Barcodecontains forbidden characters or is empty.\rChange Barcode please")), false;
    Plate.Barcode = barcode;
    const QString name = DishName->text().trimmed();
    if (name.isEmpty() || HasForbidden(name))
        return ShowFailure(QStringLiteral("Plate Name contains forbidden characters or is empty.\rRename the Plate please")),
               false;
    Plate.PlateName = name;
    const std::optional<int> device = DigitsValue(DeviceID->text().trimmed());
    if (!device) return ShowFailure(QStringLiteral("Device ID must be valid positive integer number")), false;
    Plate.DeviceID = *device;
    const QString robotText = RobotID->text().trimmed();
    // An empty robot id counts as 0, while an empty device id is refused above.
    const std::optional<int> robot = DigitsValue(robotText.isEmpty() ? QStringLiteral("0") : robotText);
    if (!robot) return ShowFailure(QStringLiteral("Robot ID must be valid positive integer number")), false;
    Plate.RobotID = *robot;
    const QString user = UserName->currentText().trimmed();
    if (user.isEmpty()) return ShowFailure(QStringLiteral("Enter User Name please")), false;
    Plate.UserName = user;
    Plate.Media = Media->currentText();
    Plate.Source = Source->currentText();
    Plate.Experiment = Experiment->currentText();
    Plate.Lab = Lab->currentText();
    Plate.CatalogNumber = CatalogNumber->currentText();
    Plate.Colonyid = colonyid;
    // The zero is put into the box itself, so the user sees it and SaveDefaults stores it.
    for (QLineEdit* box : {incubationhours, incubationmins, Temperature})
        if (box->text().trimmed().isEmpty()) box->setText(QStringLiteral("0"));
    bool hoursOk = false, minutesOk = false;
    const int hours = incubationhours->text().trimmed().toInt(&hoursOk);
    const int minutes = incubationmins->text().trimmed().toInt(&minutesOk);
    if (!hoursOk || !minutesOk) return ShowFailure(QStringLiteral("Duration of Incubation Format is wrong")), false;
    // The reverse of PlateToForm: 25 hours and 10 minutes give 1510. Minutes may exceed 59, so 1
    // hour and 90 minutes give 150.
    Plate.IncubationTime = static_cast<uint32_t>(hours * 60 + minutes);
    try {
        Plate.Temperature = static_cast<float>(ValFloat(Temperature->text().trimmed()));
    } catch (const EConvertError&) {
        return ShowFailure(QStringLiteral("Temperature Format is wrong")), false;
    }
    const std::optional<TDateTime> dateTime = TextToDateTime(DateAndTime->text());
    const std::optional<TDateTime> plating = TextToDateTime(PlatingDateTime->text());
    // Both dates are parsed before either is written, so a wrong one leaves both times of the
    // plate unchanged.
    if (!dateTime || !plating) return ShowFailure(QStringLiteral("Wrong time format")), false;
    Plate.DateTime = *dateTime;
    Plate.PlatingDateTime = *plating;
    return true;
}

void TSavePlateDlg::ShowFailure(const QString& text) { MessageDlg(text, TMsgDlgType::mtWarning, mbOK); }

void TSavePlateDlg::incubationhoursEnter() {
    const std::optional<TDateTime> dateTime = TextToDateTime(DateAndTime->text());
    const std::optional<TDateTime> plating = TextToDateTime(PlatingDateTime->text());
    if (!dateTime || !plating) return;
    // The difference is in days, and a day has 1440 minutes. The small addend keeps a rounding
    // error from costing a minute, as when 1440 arrives as 1439.9999999. A difference of 1510
    // minutes shows as Hours(25) and Minutes(10); the labels are just a hint and the boxes are not
    // filled.
    const auto minutes = static_cast<int64_t>(std::floor(std::abs(*dateTime - *plating) * 1440.0 + 1e-6));
    HoursLbl->setText(QStringLiteral("Hours(%1)").arg(minutes / 60));
    MinutesLbl->setText(QStringLiteral("Minutes(%1)").arg(minutes % 60));
}

QString TSavePlateDlg::IniDir(const QString& key) const {
    return fIniFile ? fIniFile->ReadString(PlateInfoSection, key, AppDataPath()) : AppDataPath();
}

void TSavePlateDlg::SaveBtnClick() {
    if (!aPlate || !FormToPlate(*aPlate)) return;
    // The folder is joined directly to the plate name below, so it needs its closing separator;
    // the slash is added when the folder is stored.
    const QString dir = IniDir(QStringLiteral("SavePlateDir"));
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdSave;
    request.Folder = dir;
    request.FileName = dir + aPlate->PlateName + QStringLiteral(".plt");
    request.Filter = QStringLiteral("Plate Files(*.plt)");
    const QString chosen = FileDialog(request);
    // Cancelling leaves the form open and brings it to the front again. The form's values are
    // already in the plate by then.
    if (chosen.isEmpty()) return raise();
    if (fIniFile) fIniFile->WriteString(PlateInfoSection, QStringLiteral("SavePlateDir"), QFileInfo(chosen).absolutePath() + '/');
    try {
        aPlate->SaveToFile(chosen, false);
        aPlate->Saved = true;
        if (aPlate->HasHDR()) {
            // P1.plt gets a companion P1_HDR.plt. If writing it throws, the swap is undone before
            // the handler runs, and the handler marks the plate as not saved although the first
            // file was written.
            THdrSwap swap(*aPlate);
            aPlate->SaveToFile(AddFileNameSuffix(chosen, QStringLiteral("_HDR")), false);
        }
    } catch (const std::exception& e) {
        LogIfStarted(QStringLiteral("Error Saving Plate ") + chosen + ": " + QString::fromLocal8Bit(e.what()));
        MessageDlg(QStringLiteral("Error Saving Plate"), TMsgDlgType::mtError, mbOK);
        aPlate->Saved = false;
        return raise();
    }
    accept();
}

void TSavePlateDlg::ExportBtnClick() {
    if (!aPlate || !FormToPlate(*aPlate)) return;
    const QString name = SafeFileName(aPlate->PlateName).trimmed();
    if (name.isEmpty()) {
        MessageDlg(QStringLiteral("Plate Name is empty.\rName It please"), TMsgDlgType::mtWarning, mbOK);
        return;
    }
    QString dir = IniDir(QStringLiteral("PlateExportDir"));
    // A remembered folder that no longer exists is not offered to the folder dialog.
    if (!QDir(dir).exists()) dir.clear();
    // While the dialog stays on top it could cover the folder chooser, so the flag is lifted for
    // that time. Qt hides a widget whose window flags change, which is why show is called
    // afterwards.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdFolder;
    request.Folder = dir;
    const QString chosen = FileDialog(request);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    if (chosen.isEmpty()) return raise();
    aPlate->ExportToDir(chosen + '/' + name, false, false, false, 0, false, false, false);
    // The folder chosen is remembered, not the subfolder named after the plate, so the next export
    // starts beside this one.
    if (fIniFile) fIniFile->WriteString(PlateInfoSection, QStringLiteral("PlateExportDir"), chosen);
    accept();
}

void TSavePlateDlg::SaveToDBBtnClick() {
    if (!aPlate || !MainDB().ConnectedToDB() || !FormToPlate(*aPlate)) return;
    // A positive result is the new plate's id, 0 is reported as a missing connection, and a
    // negative one ends here without a message and leaves the form open.
    const int id = MainDB().SavePlate(*aPlate, false);
    if (id == 0) {
        MessageDlg(QStringLiteral("Not connected to Database"), TMsgDlgType::mtError, mbOK);
        return;
    }
    if (id < 0) return;
    aPlate->Saved = true;
    SaveHDRToDB(*aPlate);
    if (OnSaveToDB) OnSaveToDB(*this);
    // In protocol mode the form stays open for the next plate.
    if (!protocolmode) accept();
}

void TSavePlateDlg::PlusBtnClick() {
    // Saving comes first because it reads the barcode and the time from the form; only then are
    // both renewed for the next plate.
    SaveToDBBtnClick();
    MakeBarcode();
    DateAndTime->setText(DateTimeToStr(Now()));
}

void TSavePlateDlg::SetPlateInfoBtnClick() {
    // Nothing is stored besides the defaults: the values go into the caller's plate, and storing
    // that is left to the caller.
    if (!aPlate || !FormToPlate(*aPlate)) return;
    SaveDefaults();
    accept();
}

void TSavePlateDlg::CatalogNumberEdit(int id) {
    const std::optional<QString> name = EditCatalogNumber(id);
    if (!name) return;
    // The list is loaded again before the selection, since a new or renamed number is not in it
    // yet. The explicit change call covers the case where the index stays the same and no signal
    // comes.
    UpdateCatalogNumbers();
    SelectComboText(*CatalogNumber, *name);
    CatalogNumberChange();
}

void TSavePlateDlg::originated1Click() {
    if (!SelectColonyDlg().Execute()) return;
    colonyid = SelectColonyDlg().colonyid;
    // The colony name is held as ANSI bytes and has to be converted for the label.
    originated2->setText(FromAnsi(SelectColonyDlg().colonyname));
}

void TSavePlateDlg::BarcodeLookUp() {
    const QString code = BarcodeSource() ? BarcodeSource()->LastCode() : QString();
    // The scanned code is shown even when there is no connection or no matching plate; the other
    // boxes then stay as they are.
    Barcode->setText(code);
    if (!MainDB().ConnectedToDB()) return;
    const TMysqlResult rows = MainDB().Select("SELECT id FROM plate WHERE barcode=" + SqlLiteral(MainDB(), code));
    if (rows.empty() || rows[0].empty()) return;
    // The stored plate is loaded into a local object and only fills the form, so the plate being
    // edited changes no earlier than the next FormToPlate.
    TPlate found;
    if (!MainDB().LoadPlate(rows[0][0], found, false)) return;
    // Marked as saved, the plate shows an empty user or experiment as empty. The ids of -1 make
    // the form show the present instrument instead of the one that took the stored plate.
    found.Saved = true;
    found.DeviceID = -1;
    found.RobotID = -1;
    PlateToForm(found);
}

void TSavePlateDlg::SaveDefaults() {
    if (!fIniFile) return;
    // These key names have to match those in LoadDefaults, or a value would be written and not
    // found again.
    const std::pair<const char*, QString> keys[] = {
        {"Barcode", Barcode->text()},
        {"DishName", DishName->text()},
        {"UserName", UserName->currentText()},
        {"platingdatetime", PlatingDateTime->text()},
        {"incubationhours", incubationhours->text()},
        {"incubationmins", incubationmins->text()},
        {"Temperature", Temperature->text()},
        {"Media", Media->currentText()},
        {"Source", Source->currentText()},
        {"CatalogNumber", CatalogNumber->currentText()},
        {"Lab", Lab->currentText()},
        {"Experiment", Experiment->currentText()}};
    for (const auto& [key, value] : keys) fIniFile->WriteString(PlateInfoSection, QString::fromLatin1(key), value);
}

void TSavePlateDlg::LoadDefaults() {
    if (!fIniFile) return;
    // The present text serves as the fallback, so a key missing from the file leaves its box
    // unchanged.
    const auto read = [this](const char* key, const QString& current) {
        return fIniFile->ReadString(PlateInfoSection, QString::fromLatin1(key), current);
    };
    // Barcode, user and experiment are stored but not read here: MakeBarcode supplies a new code,
    // and the other two boxes are locked in protocol mode.
    DishName->setText(read("DishName", DishName->text()));
    PlatingDateTime->setText(read("platingdatetime", DateTimeToStr(Now())));
    incubationhours->setText(read("incubationhours", incubationhours->text()));
    incubationmins->setText(read("incubationmins", incubationmins->text()));
    Temperature->setText(read("Temperature", Temperature->text()));
    Media->setEditText(read("Media", Media->currentText()));
    Source->setEditText(read("Source", Source->currentText()));
    SelectComboText(*CatalogNumber, read("CatalogNumber", CatalogNumber->currentText()));
    Lab->setEditText(read("Lab", Lab->currentText()));
    DateAndTime->setText(DateTimeToStr(Now()));
}

bool TSavePlateDlg::SaveToPLT(TPlate& Plate, const QString& FileName) {
    // An existing file is kept and a free name is used, unlike SaveBtnClick, which writes to the
    // name the user chose. Exceptions are not caught here and reach the caller.
    Plate.SaveToFile(FreeFileName(FileName), false);
    Plate.Saved = true;
    if (Plate.HasHDR()) {
        const QString name = FreeFileName(AddFileNameSuffix(FileName, QStringLiteral("_HDR")));
        THdrSwap swap(Plate);
        Plate.SaveToFile(name, false);
    }
    return true;
}

bool TSavePlateDlg::SavePlateToDB(TPlate& Plate, const QString& ConnectionNick) {
    if (!MainDB().Connect(ConnectionNick)) {
        LogIfStarted(QStringLiteral("Cannon connect to ") + ConnectionNick);
        return false;
    }
    // Both the Saved mark and the result speak for the main plate; trouble with the second one is
    // just logged by SaveHDRToDB.
    const bool ok = MainDB().SavePlate(Plate, false) > 0;
    Plate.Saved = ok;
    SaveHDRToDB(Plate);
    return ok;
}

bool TSavePlateDlg::SaveHDRToDB(TPlate& Plate) {
    if (!Plate.HasHDR()) return true;
    THdrSwap swap(Plate);
    const QString name = Plate.PlateName;
    const TDateTime dateTime = Plate.DateTime;
    // The second record differs from the first by one second, a day having 86400, and by its name:
    // P1 at 14:45:00 is stored as P1_HDR at 14:45:01.
    Plate.DateTime += 1.0 / 86400.0;
    Plate.PlateName += QStringLiteral("_HDR");
    const bool ok = MainDB().SavePlate(Plate, false) > 0;
    if (!ok) LogIfStarted(QStringLiteral("Saving Plate ") + Plate.PlateName + QStringLiteral(" failed"));
    // The kept copies are put back instead of subtracting the second, which could leave a rounding
    // difference in the time. The log line above still needs the longer name.
    Plate.PlateName = name;
    Plate.DateTime = dateTime;
    return ok;
}

void CreateSavePlateDlg() {
    // Calling this again keeps the dialog that exists, together with its texts.
    if (!TheSavePlateDlg) TheSavePlateDlg = std::make_unique<TSavePlateDlg>();
}

void FreeSavePlateDlg() { TheSavePlateDlg.reset(); }

TSavePlateDlg& SavePlateDlg() {
    // Asking too early raises an exception instead of creating the dialog on demand, so its
    // lifetime stays between the create and free calls.
    if (!TheSavePlateDlg) throw EAssertionFailed(QStringLiteral("The plate information dialog is not created"));
    return *TheSavePlateDlg;
}

}  // namespace zentrel
