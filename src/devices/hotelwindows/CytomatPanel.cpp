// The hotel window's controls: status lamps and texts, the heater's set
// point, and the "Advanced" page of manual commands.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "devices/hotelwindows/Cytomat.h"
#include "devices/hotel/CytomatProtocol.h"

namespace zentrel {

namespace {

const QString kRed = QStringLiteral("#ff0000");
const QString kMoneyGreen = QStringLiteral("#c0dcc0");

// Direct entries go out through SendNow, Queued ones through SendCommand; ButtonCommand makes that
// choice. In the table below only the two gate commands are queued.
enum class TWay { Direct, Queued };

// One button of the "Advanced" page. Caption is both the label and the key by which ButtonCommand
// finds the row again, so it has to be unique: with two equal captions one click would send both
// commands.
struct TButtonCommand {
    const char* Caption;
    const char* Command;  // "mv:st " and "mv:ts " take the chosen bay
    TWay Way;
    bool Manual;  // disabled while the scheduler runs
};

// The buttons appear on the page in this order. A trailing space in Command is significant:
// ButtonCommand takes it as the sign that a bay has to be filled in, so a fixed command must not
// end in one. The four entries with Manual false stay usable while the scheduler runs.
const TButtonCommand kButtons[] = {
    {"Reset Error", "rs:be", TWay::Direct, true},
    {"Get Status", "ch:bs", TWay::Direct, true},
    {"Check Error \"ch:be\"", "ch:be", TWay::Direct, false},
    {"Check Warning \"ch:bw\"", "ch:bw", TWay::Direct, false},
    {"Initialization", "ll:in", TWay::Direct, true},
    {"Init all motor controllers", "sb:im", TWay::Direct, true},
    {"Init Height Motor", "sb:ih", TWay::Direct, true},
    {"Init Shovel Motor", "sb:is", TWay::Direct, true},
    {"Init Turn Motor", "sb:id", TWay::Direct, true},
    {"Move To Wait Position", "ll:wp", TWay::Direct, true},
    {"Move to Table Position", "mv:wh", TWay::Direct, false},
    {"Move Back from Table", "mv:hw", TWay::Direct, false},
    {"MoveST", "mv:st ", TWay::Direct, true},
    {"MoveTS", "mv:ts ", TWay::Direct, true},
    {"Open Gate", "ll:gp 002", TWay::Queued, true},
    {"Close Gate", "ll:gp 001", TWay::Queued, true},
};

// The label has no parent yet; the layout it is added to hands it to the group box, which then
// frees it.
QLabel* Lamp(const QString& caption) {
    auto* lamp = new QLabel(caption);
    lamp->setAlignment(Qt::AlignCenter);
    lamp->setMinimumWidth(110);
    lamp->setFrameShape(QFrame::Panel);
    lamp->setFrameShadow(QFrame::Sunken);
    return lamp;
}

}  // namespace

// Creates the whole window content and is meant to run once, because the ManualControls list is
// only appended to. The pages come first, since the steps after them use the widgets they create.
void TCytomat::BuildPanel() {
    auto* tabs = new QTabWidget;
    Pages = tabs;
    tabs->addTab(BuildTower(0), QStringLiteral("Tower 1"));
    tabs->addTab(BuildTower(1), QStringLiteral("Tower 2"));
    auto* status = new QWidget;
    auto* statusLayout = new QVBoxLayout(status);
    statusLayout->addWidget(BuildStatusPane());
    statusLayout->addWidget(BuildTemperaturePane());
    statusLayout->addStretch();
    tabs->addTab(status, QStringLiteral("Status"));
    tabs->addTab(BuildAdvancedPage(), QStringLiteral("Advanced"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(BuildFooter());
    layout->addWidget(BuildSchedulerBar());
    // Colours the lamps from the current Status, so it has to follow BuildStatusPane, which fills
    // the Lamps array it walks through.
    ShowLamps();
    // Joins the manual command buttons that BuildAdvancedPage has already put in the list.
    // SetRunning disables every entry when the scheduler starts and enables them when it stops.
    ManualControls << PortBox << OpenButton << CommandEdit << SendButton;
    resize(1000, 700);
}

QWidget* TCytomat::BuildStatusPane() {
    auto* box = new QGroupBox(QStringLiteral("Status"));
    auto* grid = new QGridLayout(box);
    // The index is the bit number in Status as well as the position in CytomatLampNames, so the
    // order of the names must follow the bits. Four lamps go in a row: bit 5 lands in row 1,
    // column 1. The texts and the button below therefore start at grid row 2.
    for (int bit = 0; bit < 8; ++bit) {
        Lamps[bit] = Lamp(CytomatLampNames()[bit]);
        grid->addWidget(Lamps[bit], bit / 4, bit % 4);
    }
    ErrorLabel = new QLabel(QStringLiteral("- OK -"));
    WarningLabel = new QLabel(QStringLiteral("- OK -"));
    RunErrorLabel = new QLabel;
    auto* texts = new QFormLayout;
    texts->addRow(QStringLiteral("Error:"), ErrorLabel);
    texts->addRow(QStringLiteral("Warning:"), WarningLabel);
    texts->addRow(QStringLiteral("Run Error:"), RunErrorLabel);
    grid->addLayout(texts, 2, 0, 1, 4);
    PlateOutButton = new QPushButton(QStringLiteral("Plate Out"));
    PlateOutButton->setToolTip(QStringLiteral("Plate Out Button. Click to reset."));
    connect(PlateOutButton, &QPushButton::clicked, this, [this] { PlateOutButtonClick(); });
    grid->addWidget(PlateOutButton, 3, 0);
    return box;
}

QWidget* TCytomat::BuildTemperaturePane() {
    auto* box = new QGroupBox(QStringLiteral("Temperature"));
    auto* form = new QFormLayout(box);
    TemperatureLabel = new QLabel(QStringLiteral("Temperature: -"));
    form->addRow(TemperatureLabel);
    // These texts double as defaults: LoadSettings passes the current text of each edit as the
    // fallback for a missing key, so without an entry in the settings the values stay 37, 60 and
    // 50.
    SetPointEdit = new QLineEdit(QStringLiteral("37"));
    CycleEdit = new QLineEdit(QStringLiteral("60"));
    DutyEdit = new QLineEdit(QStringLiteral("50"));
    form->addRow(QStringLiteral("Temperature SetPoint, °C"), SetPointEdit);
    form->addRow(QStringLiteral("Heater cycle, s"), CycleEdit);
    form->addRow(QStringLiteral("Heater duty, %"), DutyEdit);
    RemoteSetPointBox = new QCheckBox(QStringLiteral("Remote SetPoint"));
    NoTableSensorBox = new QCheckBox(QStringLiteral("No Table Sensor"));
    form->addRow(RemoteSetPointBox);
    form->addRow(NoTableSensorBox);
    // Connected after the initial texts are in place, so building the pane triggers none of the
    // change handlers. Later setText calls do trigger them, including those in LoadSettings, which
    // runs under a TProgrammaticScope.
    connect(SetPointEdit, &QLineEdit::textChanged, this, [this] { SetPointChange(); });
    connect(CycleEdit, &QLineEdit::textChanged, this, [this] { CycleChange(); });
    connect(DutyEdit, &QLineEdit::textChanged, this, [this] { DutyChange(); });
    // The clicked signal comes only from the user's action and not from setChecked, so restoring
    // the box in LoadSettings does not write the value back to the settings. The same holds for
    // the box below.
    connect(RemoteSetPointBox, &QCheckBox::clicked, this, [this](bool on) {
        CytomatIniFile->WriteBool(CytomatSettings, QStringLiteral("RemoteSetPoint"), on);
    });
    connect(NoTableSensorBox, &QCheckBox::clicked, this, [this](bool on) {
        CytomatIniFile->WriteBool(CytomatSettings, QStringLiteral("NoTableSensor"), on);
    });
    return box;
}

QWidget* TCytomat::BuildAdvancedPage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    auto* portRow = new QHBoxLayout;
    PortBox = new QComboBox;
    PortBox->setMinimumWidth(220);
    OpenButton = new QPushButton(QStringLiteral("Open"));
    portRow->addWidget(new QLabel(QStringLiteral("Port")));
    portRow->addWidget(PortBox, 1);
    portRow->addWidget(OpenButton);
    layout->addLayout(portRow, 0, 0, 1, 2);
    // The box is still empty here. Qt makes the first item added to an empty combo box the current
    // one, so filling it later already calls PortBoxChange unless its signals are blocked.
    connect(PortBox, &QComboBox::currentIndexChanged, this, [this] { PortBoxChange(); });
    connect(OpenButton, &QPushButton::clicked, this, [this] { OpenButtonClick(); });

    auto* commandRow = new QHBoxLayout;
    CommandEdit = new QLineEdit;
    SendButton = new QPushButton(QStringLiteral("Send"));
    commandRow->addWidget(new QLabel(QStringLiteral("Command")));
    commandRow->addWidget(CommandEdit, 1);
    commandRow->addWidget(SendButton);
    layout->addLayout(commandRow, 1, 0, 1, 2);
    connect(SendButton, &QPushButton::clicked, this, [this] { SendButtonClick(); });
    // Return in the edit does the same as "Send". Both widgets are in ManualControls, so neither
    // way is open while the scheduler runs.
    connect(CommandEdit, &QLineEdit::returnPressed, this, [this] { SendButtonClick(); });

    Terminal = new QListWidget;
    QueueList = new QListWidget;
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Terminal")), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Queue")), 0, 1);
    lists->addWidget(Terminal, 1, 0);
    lists->addWidget(QueueList, 1, 1);
    lists->setColumnStretch(0, 2);
    lists->setColumnStretch(1, 1);
    layout->addLayout(lists, 2, 0);

    auto* buttons = new QVBoxLayout;
    auto* bayRow = new QHBoxLayout;
    BaySpin = new QSpinBox;
    // Bays run from 1 to 42. The minimum, 0, is shown as "none" and means that no bay is chosen;
    // ButtonCommand sends nothing for a bay command then.
    BaySpin->setRange(0, 42);
    BaySpin->setSpecialValueText(QStringLiteral("none"));
    bayRow->addWidget(new QLabel(QStringLiteral("Bay")));
    bayRow->addWidget(BaySpin);
    buttons->addLayout(bayRow);
    for (const TButtonCommand& b : kButtons) {
        const QString caption = QString::fromUtf8(b.Caption);
        auto* button = new QPushButton(caption);
        // The caption is captured by value, because the slot runs long after this loop and its
        // local string are gone.
        connect(button, &QPushButton::clicked, this, [this, caption] { ButtonCommand(caption); });
        buttons->addWidget(button);
        if (b.Manual) ManualControls << button;
    }
    buttons->addStretch();
    layout->addLayout(buttons, 2, 1);
    layout->setColumnStretch(0, 1);
    return page;
}

// Looks the caption up in kButtons, completes the command with the bay where needed and sends it
// the way the row asks. A caption that is not in the table does nothing.
void TCytomat::ButtonCommand(const QString& caption) {
    for (const TButtonCommand& b : kButtons) {
        if (caption != QString::fromUtf8(b.Caption)) continue;
        QString command = QString::fromUtf8(b.Command);
        // Only "mv:st " and "mv:ts " end in a space. With bay 0 the click is dropped without a
        // message; otherwise BayCommand builds the full command from the prefix and the bay
        // number.
        if (command.endsWith(u' ')) {
            if (BaySpin->value() == 0) return;
            command = BayCommand(command, BaySpin->value());
        }
        // Resetting the error also empties the "Run Error" text. This happens before the command
        // is sent and does not depend on its outcome.
        if (command == u"rs:be") RunErrorLabel->clear();
        // False only for the status query "ch:bs"; every other button passes true.
        const bool show = command != u"ch:bs";
        if (b.Way == TWay::Queued)
            SendCommand(command, show, 0, 0, 0);
        else
            SendNow(command, show);
    }
}

// Repaints all eight lamps from Status: a set bit gives red, a clear one green. With Status 5
// (binary 101) lamps 0 and 2 are red and the other six green. The lamps must exist before the
// first call.
void TCytomat::ShowLamps() {
    for (int bit = 0; bit < 8; ++bit)
        Lamps[bit]->setStyleSheet(QStringLiteral("background-color: %1; padding: 4px; border: 1px solid gray;")
                                      .arg(Status & (1u << bit) ? kRed : kMoneyGreen));
}

// An empty style sheet removes the yellow and brings back the normal look, so a box that has
// become valid needs no stored colour.
void TCytomat::MarkBox(QLineEdit* box, bool valid) {
    box->setStyleSheet(valid ? QString() : QStringLiteral("background-color: yellow;"));
}

}  // namespace zentrel
