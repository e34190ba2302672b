// The hotel window's bays: the two tower pages, the footer with its column
// selection and copy mode, the scheduler's buttons, copying between bays,
// schedule files, the bays' parameter windows and their database lists.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "database/windows/PlateParsFrame.h"
#include "database/windows/SQLMenu.h"
#include "database/windows/CatalogNumbers.h"
#include "database/windows/UOrganism.h"
#include "database/constants/Constants1.h"
#include "devices/hotelwindows/Cytomat.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

// The order follows the columns of a bay's row, as BayColumnWidths does. There is one text fewer
// than there are columns, because the last label shows the copy mode, which SetDuplicateMode
// writes.
const char* const kFooterTexts[BayColumnCount - 1] = {"##",         "Experiment", "Plate",
                                                      "Plating Date", "Plating Time", "Start Date",
                                                      "Start Time",   "D(h)",       "S(m)"};
const QString kScheduleFilter = QStringLiteral("Schedule files (*.ini)");

}  // namespace

// Needs CytomatIniFile to exist first, because the bays are built on it and write their last run
// to it. The start defaults to six hours from now, with the day and the time of day held apart: at
// 20:00 the start is 02:00 tomorrow, so StartDate is tomorrow's midnight and StartTimeOfDay is
// 2/24, about 0.083.
void TCytomat::CreateBays() {
    const QDateTime now = Now();
    TBaySchedule defaults;
    defaults.PlatingDate = ToDateTime(now.date().startOfDay());
    defaults.PlatingTime = ToDateTime(now) - defaults.PlatingDate;
    const TDateTime start = ToDateTime(now.addSecs(6 * 3600));
    defaults.StartDate = ToDateTime(now.addSecs(6 * 3600).date().startOfDay());
    defaults.StartTimeOfDay = start - defaults.StartDate;
    for (int number = 1; number <= 2 * BaysPerTower; ++number) {
        auto* item = new TCytomatItem(number, *CytomatIniFile);
        defaults.Number = number;
        item->SetSchedule(defaults);
        item->OnDuplicate = [this](int n) { DuplicateBay(n); };
        item->OnPopup = [this] { HideAllPars(); };
        item->OnNumberBoxClick = [this] { UpdateNextRuns(); };
        item->OnGetPlateList = [this](const QString& e, QStringList& list) { GetPlateList(e, list); };
        // Bays are appended in number order, so bay n sits at index n - 1. Bay(), DuplicateBay and
        // the tower pages rely on this.
        Plates.push_back(item);
    }
}

// Bay 1 (and 22) at the bottom of its tower.
QWidget* TCytomat::BuildTower(int tower) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addStretch();
    // CreateBays must have filled Plates by now. The rows go in from the highest number down,
    // below the stretch that pushes them to the bottom of the page: for tower 1, k runs from 41 to
    // 21, which are bays 42 to 22.
    const int first = tower * BaysPerTower;
    for (int k = first + BaysPerTower - 1; k >= first; --k) layout->addWidget(Plates[k]);
    return page;
}

QWidget* TCytomat::BuildFooter() {
    auto* footer = new QWidget;
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);
    for (int c = 0; c < BayColumnCount; ++c) {
        auto* label = new QLabel(c < BayColumnCount - 1 ? QString::fromLatin1(kFooterTexts[c]) : QString());
        label->setFrameShape(QFrame::Panel);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        if (c < BayColumnCount - 1) label->setFixedWidth(BayColumnWidths[c]);
        // A plain QLabel has no clicked signal, so eventFilter picks up the mouse press and turns
        // it into a FooterClick.
        label->installEventFilter(this);
        FooterLabels[c] = label;
        layout->addWidget(label, c == BayColumnCount - 1 ? 1 : 0);
    }
    return footer;
}

QWidget* TCytomat::BuildSchedulerBar() {
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    StartBtn = new QPushButton(QStringLiteral("Start"));
    RunRightNOWBtn = new QPushButton(QStringLiteral("Run Right NOW"));
    CheckAllBtn = new QPushButton(QStringLiteral("CheckAll"));
    CheckNoneBtn = new QPushButton(QStringLiteral("CheckNone"));
    SaveBtn = new QPushButton(QStringLiteral("Save"));
    LoadBtn = new QPushButton(QStringLiteral("Load"));
    ModeBox = new QComboBox;
    // The order must match the values of TDuplicateMode: the box's index is cast straight to the
    // enum below, and SetDuplicateMode casts the enum back to an index.
    for (TDuplicateMode mode : {TDuplicateMode::dmMoveDown, TDuplicateMode::dmShiftDown, TDuplicateMode::dmMoveUp,
                                TDuplicateMode::dmShiftUp})
        ModeBox->addItem(DuplicateModeText(mode));
    NextRunLabel = new QLabel;
    TimeLeftLabel = new QLabel;
    TimeLeftLabel->setMinimumWidth(60);
    DatabaseLabel = new QLabel;
    DatabaseLabel->setCursor(Qt::PointingHandCursor);
    DatabaseLabel->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    DatabaseLabel->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(StartBtn), static_cast<QWidget*>(RunRightNOWBtn),
                       static_cast<QWidget*>(CheckAllBtn), static_cast<QWidget*>(CheckNoneBtn),
                       static_cast<QWidget*>(SaveBtn), static_cast<QWidget*>(LoadBtn),
                       static_cast<QWidget*>(ModeBox)})
        layout->addWidget(w);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("Next Run:")));
    layout->addWidget(NextRunLabel);
    layout->addWidget(TimeLeftLabel);
    layout->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("Database where barcodes are")));
    layout->addWidget(DatabaseLabel);

    connect(StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
    connect(RunRightNOWBtn, &QPushButton::clicked, this, [this] { RunRightNOWBtnClick(); });
    connect(CheckAllBtn, &QPushButton::clicked, this, [this] { CheckAllClick(); });
    connect(CheckNoneBtn, &QPushButton::clicked, this, [this] { CheckNoneClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
    // Connected after the box is filled, since adding the first item already changes the current
    // index. FromClick tells SetDuplicateMode that the choice came from the box, so it does not
    // set the box again.
    connect(ModeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        FromClick = true;
        SetDuplicateMode(TDuplicateMode(index));
        FromClick = false;
    });
    // The footer belongs to the tower pages.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 0 and 1 are the towers. fVisibleTower keeps its value while another page is shown,
        // so CheckAll and CheckNone then still act on the tower seen last. The footer must be
        // built before the first page change, because FooterLabels[0] is dereferenced here.
        const bool tower = index == 0 || index == 1;
        if (tower) fVisibleTower = index;
        FooterLabels[0]->parentWidget()->setVisible(tower);
    });
    return bar;
}

void TCytomat::ShowFooter() {
    // Column c is selected when bit c of the mask is set, so column 2 tests the value 4. The first
    // and last columns stay out of the loop, as they cannot be chosen for copying.
    for (int c = 1; c < BayColumnCount - 1; ++c) {
        QPalette palette = FooterLabels[c]->palette();
        palette.setColor(QPalette::Window,
                         fCheckedSections & (1u << c) ? LampColor(TLampColour::Lime) : QColor(Qt::white));
        FooterLabels[c]->setPalette(palette);
    }
}

void TCytomat::FooterClick(int column) {
    // The new mask takes effect at the next DuplicateBay; nothing is copied by the click itself.
    fCheckedSections = ToggleSection(fCheckedSections, column);
    ShowFooter();
}

// Keeps the footer's last label, the bays' copy buttons and the mode box in step with the mode.
// The bays, the footer and the scheduler bar must therefore exist before the first call.
void TCytomat::SetDuplicateMode(TDuplicateMode value) {
    fDuplicateMode = value;
    FooterLabels[BayColumnCount - 1]->setText(DuplicateModeText(value));
    for (TCytomatItem* item : Plates) item->DuplicateBtn->setText(DuplicateButtonCaption(value));
    if (!FromClick) {
        // Without the blocker the index change would call this method again through the box's
        // signal.
        const QSignalBlocker quiet(ModeBox);
        ModeBox->setCurrentIndex(int(value));
    }
}

void TCytomat::DuplicateBay(int Number) {
    // Number counts from 1, the list from 0. The copies are planned from one snapshot of the bays
    // but carried out on the live rows, so their order matters: if a row is the target of one copy
    // and the source of a later one, the later copy passes on the new contents.
    for (const TBayCopy& c : DuplicateCopies(Plates.Schedules(), Number - 1, fDuplicateMode))
        Plates[c.Dst]->CopyFields(*Plates[c.Src], fCheckedSections);
}

int TCytomat::VisibleTower() const { return fVisibleTower; }

void TCytomat::CheckVisibleTower(bool checked) {
    {
        const TProgrammaticScope quiet;
        // For tower 1 this covers indexes 21 to 41. Setting a box from code emits toggled, which
        // recolours the lamp, but not clicked, so OnNumberBoxClick does not run for each bay.
        const int first = VisibleTower() * BaysPerTower;
        for (int k = first; k < first + BaysPerTower; ++k) Plates[k]->SetChecked(checked);
    }
    // One update after the whole tower has changed replaces the one per bay that a user's clicks
    // would cause.
    UpdateNextRuns();
}

void TCytomat::CheckAllClick() { CheckVisibleTower(true); }

void TCytomat::CheckNoneClick() { CheckVisibleTower(false); }

void TCytomat::SaveBtnClick() {
    // The hotel's own ini file is written first, so the schedule is kept there even when the
    // dialog is cancelled.
    SaveSchedule(*CytomatIniFile);
    QString name = FileDialog({TFileDialogKind::fdSave, QStringLiteral("Save schedule"), QString(), QString(),
                               kScheduleFilter});
    if (name.isEmpty()) return;
    // Only a name without a suffix is extended: "week1" becomes "week1.ini", while "week.1"
    // already has the suffix "1" and stays as it is.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".ini");
    TIniFile file(name);
    SaveSchedule(file);
}

void TCytomat::LoadBtnClick() {
    const QString name = FileDialog({TFileDialogKind::fdOpen, QStringLiteral("Load schedule"), QString(),
                                     QString(), kScheduleFilter});
    if (name.isEmpty()) return;
    TIniFile file(name);
    LoadSchedule(file);
    // Copies the loaded schedule into the hotel's own ini file as well, so that the file agrees
    // with what the bays now show.
    SaveSchedule(*CytomatIniFile);
}

// --- keys: Shift and Ctrl choose the copy mode ------------------------------

bool TCytomat::KeyEvent(QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool modifier = key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control;
    if (event->type() == QEvent::KeyRelease) {
        if (!modifier) return false;
        const Qt::KeyboardModifiers released = key->key() == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
        // The release event may still list the key that is going up, so its bit is removed before
        // the mode is chosen. With Shift and Ctrl both down, releasing Shift leaves Ctrl alone.
        const Qt::KeyboardModifiers held = key->modifiers() & ~released;
        SetDuplicateMode(DuplicateModeForKeys(held & Qt::ShiftModifier, held & Qt::ControlModifier));
        return false;
    }
    // The pressed modifier counts as held whether or not the event lists it.
    if (modifier)
        SetDuplicateMode(DuplicateModeForKeys((key->modifiers() & Qt::ShiftModifier) || key->key() == Qt::Key_Shift,
                                              (key->modifiers() & Qt::ControlModifier) ||
                                                  key->key() == Qt::Key_Control));
    // A key press while a button or check box of this window has the focus takes the focus away
    // and is swallowed, so that Space, for example, does not click it. Other presses travel on to
    // their widget.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == this && qobject_cast<QAbstractButton*>(focus)) {
        focus->clearFocus();
        return true;
    }
    return false;
}

bool TCytomat::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The widget test has to come before the cast, as a watched object need not be a widget. Keys
    // for widgets in other windows are left alone and do not change the copy mode.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return KeyEvent(event);
    if (type == QEvent::MouseButtonPress && watched == DatabaseLabel) {
        DatabaseLabelClick();
        return true;
    }
    if (type == QEvent::MouseButtonPress)
        for (int c = 1; c < BayColumnCount - 1; ++c)
            if (watched == FooterLabels[c]) {
                FooterClick(c);
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

// --- parameter windows -------------------------------------------------------

void TCytomat::HideAllPars() {
    for (TCytomatItem* item : Plates) item->HidePars();
}

void TCytomat::WindowActivated(QWidget* active) {
    // A null widget means that no window of the application is active; the parameter windows then
    // stay as they are.
    if (!active || dynamic_cast<TOrganismDlg*>(active) || dynamic_cast<TPlateParameters*>(active)) return;
    HideAllPars();
}

void TCytomat::moveEvent(QMoveEvent* event) {
    // ShowPars places a parameter window at fixed screen coordinates, so it would be left behind
    // when the bays move. Resizing hides the windows for the same reason.
    HideAllPars();
    QWidget::moveEvent(event);
}

void TCytomat::resizeEvent(QResizeEvent* event) {
    HideAllPars();
    QWidget::resizeEvent(event);
}

void TCytomat::changeEvent(QEvent* event) {
    // The label's nick is compared again whenever this window becomes active. CheckBarcodeDB
    // returns at once when it is unchanged, so this costs little.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) CheckBarcodeDB();
    QWidget::changeEvent(event);
}

void TCytomat::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FillParameterLists();
}

// --- database lists ------------------------------------------------------------

void TCytomat::DatabaseLabelClick() {
    if (SQLMenuForm().Execute(DatabaseLabel, true)) CheckBarcodeDB();
}

void TCytomat::CheckBarcodeDB() {
    const QString nick = DatabaseLabel->text();
    if (nick == BarcodeDB || Servers().Selected().isEmpty()) return;
    // Stored before connecting, so a nick whose connection fails is not tried again at each
    // activation, but only after the label has shown another one.
    BarcodeDB = nick;
    if (MainDB().Connect(BarcodeDB)) FillExperimentLists();
}

void TCytomat::FillExperimentLists() {
    if (!MainDB().ConnectedToDB()) return;
    TListItems items;
    // The list is read once and shared by the bays, which saves a query per row.
    MainDB().GetList("experiment", items);
    for (TCytomatItem* item : Plates) FillComboKeepText(*item->Experiment, items);
}

void TCytomat::FillParameterLists() {
    if (!MainDB().ConnectedToDB()) return;
    const TPlateParLists lists = ReadPlateParLists();
    for (TCytomatItem* item : Plates) item->PlatePars->PlateParFrame->UpdateLists(lists);
}

void TCytomat::GetPlateList(const QString& Experiment, QStringList& List) {
    // Returning before List is touched leaves the caller's entries in place. FillPlateList passes
    // in the names its box already holds, so the box keeps them while there is no connection.
    if (!MainDB().ConnectedToDB()) return;
    // A result that is not a number becomes 0, which keeps the SQL text below well formed.
    const int id = MainDB().GetId("experiment", Experiment).toInt();
    const TMysqlResult rows =
        MainDB().Select("SELECT name FROM plate WHERE experimentid=" + QByteArray::number(id) +
                        " GROUP BY name ORDER BY name");
    List.clear();
    for (const TMysqlRow& row : rows) List << FromAnsi(row[0]);
}

}  // namespace zentrel
