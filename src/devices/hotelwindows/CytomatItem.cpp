/*
 * Shows one plate bay as a row of controls and converts between that row and a TBaySchedule. The
 * controls themselves hold the user's settings: Schedule reads them into a fresh record and
 * SetSchedule writes a record back, and copying, loading and saving go through these two. The last
 * run, the run-now flag and the state have no control and are kept beside them. Clicks and
 * requests for plate names reach the owner through callbacks, which may be left empty. The list
 * class takes a snapshot of its rows and leaves the selection rules to free functions that work on
 * such records.
 */
#include "devices/hotelwindows/CytomatItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <cmath>

#include "core/services/ErrorMessages.h"
#include "database/windows/PlateParsFrame.h"
#include "platform/FormClass.h"
#include "platform/IniFile.h"

namespace zentrel {

// In pixels, in the order of the columns array in BuildRow. The hotel window's footer takes its
// widths from here too, so that its labels line up with the rows.
const int BayColumnWidths[BayColumnCount] = {58, 150, 150, 104, 92, 104, 92, 52, 64, 34};

namespace {

constexpr double MsecsPerDay = 24.0 * 60 * 60 * 1000;

// A TDateTime counts days, with the time of day as the fraction. The floor drops that fraction, so
// a value such as 100.75 gives the date of day 100.
QDate ToDate(TDateTime value) { return ToQDateTime(std::floor(value)).date(); }
TDateTime FromDate(const QDate& date) { return ToDateTime(QDateTime(date, QTime(0, 0))); }
// Rounds to the nearest millisecond instead of cutting off: noon stored as a hair under 0.5 gives
// 43,200,000 ms and shows as 12:00, where truncation would give 11:59.
QTime ToTime(TDateTime value) {
    return QTime::fromMSecsSinceStartOfDay(int(std::llround((value - std::floor(value)) * MsecsPerDay)));
}
// The inverse of ToTime: 06:00 is 21,600,000 ms, which gives 0.25.
TDateTime FromTime(const QTime& time) { return time.msecsSinceStartOfDay() / MsecsPerDay; }

QDateEdit* DateBox(const QString& hint) {
    auto* box = new QDateEdit;
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    box->setToolTip(hint);
    return box;
}

QTimeEdit* TimeBox(const QString& hint) {
    auto* box = new QTimeEdit;
    box->setDisplayFormat(QStringLiteral("HH:mm"));
    box->setToolTip(hint);
    return box;
}

QComboBox* NameBox(const QString& text) {
    auto* box = new QComboBox;
    box->setEditable(true);
    // Keeps Enter from adding typed text to the drop-down list, which is meant to hold the names
    // from the database.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setEditText(text);
    return box;
}

}  // namespace

QColor LampColor(TLampColour lamp) {
    switch (lamp) {
        case TLampColour::Silver: return QColor(0xC0, 0xC0, 0xC0);
        case TLampColour::Red: return QColor(0xFF, 0x00, 0x00);
        case TLampColour::Yellow: return QColor(0xFF, 0xFF, 0x00);
        case TLampColour::Lime: return QColor(0x00, 0xFF, 0x00);
    }
    return {};
}

TCytomatItem::TCytomatItem(int number, TIniFile& iniFile, QWidget* parent)
    : QFrame(parent), Number(number), FIniFile(iniFile) {
    SetFormClass(*this, "TCytomatItem");
    setObjectName(QStringLiteral("Bay%1").arg(number));
    BuildRow();
    PlatePars = new TPlateParameters(this);
    PlatePars->PlateParFrame->SetUserName(QStringLiteral("Cytomat"));
    // Must follow BuildRow, because it reads NumberBox and colours Shape1.
    ShowLamp();
}

TCytomatItem::~TCytomatItem() = default;

void TCytomatItem::BuildRow() {
    Shape1 = new QLabel;
    Shape1->setFixedSize(14, 14);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAutoFillBackground(true);
    NumberBox = new QCheckBox(QString::number(Number));
    NumberBox->setToolTip(QStringLiteral("Number from the bottom of the tower"));
    Experiment = NameBox(QStringLiteral("Experiment"));
    Plate = NameBox(QStringLiteral("Plate"));
    PlatingDate = DateBox(QStringLiteral("Plating date"));
    PlatingTime = TimeBox(QStringLiteral("Plating time"));
    StartDate = DateBox(QStringLiteral("Start date"));
    StartTimePicker = TimeBox(QStringLiteral("Start time"));
    DurationSpin = new QSpinBox;
    // The spin box clamps what it is given, so a schedule with a duration of 300 hours ends up as
    // 240 once SetSchedule has passed it through. The step is limited in the same way.
    DurationSpin->setRange(0, 240);
    DurationSpin->setValue(24);
    DurationSpin->setToolTip(QStringLiteral("Duration (hours) - counted from Start Time"));
    StepSpin = new QSpinBox;
    StepSpin->setRange(0, 65000);
    StepSpin->setValue(120);
    StepSpin->setToolTip(QStringLiteral("Time Lapse (minutes) between runs "));
    DuplicateBtn = new QPushButton(QStringLiteral("^"));
    DuplicateBtn->setToolTip(QStringLiteral("Copy ALL fields one story up if the next story is checked"));

    auto* number = new QWidget;
    auto* numberLayout = new QHBoxLayout(number);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    numberLayout->addWidget(Shape1);
    numberLayout->addWidget(NumberBox);
    // The order has to agree with BayColumnWidths and with the footer, where a label's position is
    // also its bit in the mask of columns to copy.
    QWidget* columns[BayColumnCount] = {number,     Experiment,      Plate,        PlatingDate, PlatingTime,
                                        StartDate, StartTimePicker, DurationSpin, StepSpin,    DuplicateBtn};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    for (int c = 0; c < BayColumnCount; ++c) {
        columns[c]->setFixedWidth(BayColumnWidths[c]);
        layout->addWidget(columns[c]);
    }
    layout->addStretch();

    // toggled also fires when code changes the box, so the lamp follows loading and copying.
    // clicked fires for the user alone, which keeps the owner from recomputing the next runs
    // during such bulk changes.
    connect(NumberBox, &QCheckBox::toggled, this, [this] { ShowLamp(); });
    connect(NumberBox, &QCheckBox::clicked, this, [this] {
        if (OnNumberBoxClick) OnNumberBoxClick();
    });
    connect(DuplicateBtn, &QPushButton::clicked, this, [this] {
        if (OnDuplicate) OnDuplicate(Number);
    });
    // In an editable combo box the line edit receives the typing and the double click, so both
    // objects are watched.
    Plate->installEventFilter(this);
    Plate->lineEdit()->installEventFilter(this);
}

bool TCytomatItem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == Plate || watched == Plate->lineEdit())) {
        FillPlateList();
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == Plate->lineEdit()) {
        // The owner's handler hides the parameter windows of the bays, this one included, so it
        // has to run before ShowPars.
        if (OnPopup) OnPopup();
        ShowPars();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TCytomatItem::FillPlateList() {
    if (!OnGetPlateList) return;
    QStringList names;
    // The present entries are passed in so that a handler that cannot supply names may leave them
    // as they are.
    for (int i = 0; i < Plate->count(); ++i) names << Plate->itemText(i);
    OnGetPlateList(Experiment->currentText(), names);
    // Clearing the box and adding items both change the edit text, so what the user typed is saved
    // here and put back at the end. The blocker hides these passing states from listeners.
    const QString text = Plate->currentText();
    const QSignalBlocker quiet(Plate);
    Plate->clear();
    Plate->addItems(names);
    Plate->setEditText(text);
}

bool TCytomatItem::Checked() const { return NumberBox->isChecked(); }
void TCytomatItem::SetChecked(bool value) { NumberBox->setChecked(value); }

TDateTime TCytomatItem::PlatingDateTime() const {
    return FromDate(PlatingDate->date()) + FromTime(PlatingTime->time());
}

TDateTime TCytomatItem::StartTime() const { return FromDate(StartDate->date()) + FromTime(StartTimePicker->time()); }
int TCytomatItem::Duration() const { return DurationSpin->value(); }
int TCytomatItem::Step() const { return StepSpin->value(); }
TDateTime TCytomatItem::EndTime() const { return Schedule().EndTime(); }

void TCytomatItem::SetLastRun(TDateTime value) {
    fLastRun = value;
    // Written to the ini file at once, without waiting for Save. SetSchedule sets fLastRun
    // directly and so writes nothing.
    SaveLastRun(FIniFile, Schedule());
}

void TCytomatItem::SetState(TPlateState value) {
    fState = value;
    ShowLamp();
}

TDateTime TCytomatItem::NextRun(TDateTime now) {
    // The readiness check runs on a copy, and just the resulting state goes back to the row.
    // Asking for the next run can therefore change the lamp.
    TBaySchedule bay = Schedule();
    bay.UpdateReady(now);
    SetState(bay.State);
    return bay.NextRun();
}

void TCytomatItem::ShowLamp() {
    // The colour rule lives in TBaySchedule. A record with the two relevant fields is enough and
    // avoids reading the other controls at each repaint of the lamp.
    TBaySchedule bay;
    bay.Checked = Checked();
    bay.State = fState;
    QPalette palette = Shape1->palette();
    palette.setColor(QPalette::Window, LampColor(bay.Lamp()));
    Shape1->setPalette(palette);
}

TBaySchedule TCytomatItem::Schedule() const {
    TBaySchedule bay;
    bay.Number = Number;
    bay.Checked = Checked();
    bay.Experiment = Experiment->currentText();
    bay.Plate = Plate->currentText();
    bay.PlatingDate = FromDate(PlatingDate->date());
    bay.PlatingTime = FromTime(PlatingTime->time());
    bay.StartDate = FromDate(StartDate->date());
    bay.StartTimeOfDay = FromTime(StartTimePicker->time());
    bay.Duration = Duration();
    bay.Step = Step();
    bay.LastRun = fLastRun;
    bay.RunNow = RunNow;
    bay.State = fState;
    return bay;
}

// The record's Number is ignored: a row keeps the number it was built with, so a record from
// another bay can be written here.
void TCytomatItem::SetSchedule(const TBaySchedule& bay) {
    SetChecked(bay.Checked);
    Experiment->setEditText(bay.Experiment);
    Plate->setEditText(bay.Plate);
    PlatingDate->setDate(ToDate(bay.PlatingDate));
    PlatingTime->setTime(ToTime(bay.PlatingTime));
    StartDate->setDate(ToDate(bay.StartDate));
    StartTimePicker->setTime(ToTime(bay.StartTimeOfDay));
    DurationSpin->setValue(bay.Duration);
    StepSpin->setValue(bay.Step);
    fLastRun = bay.LastRun;
    RunNow = bay.RunNow;
    // Comes last because SetChecked above may already have drawn the lamp with the old state.
    SetState(bay.State);
}

void TCytomatItem::CopyFields(const TCytomatItem& src, unsigned Sections) {
    TBaySchedule bay = Schedule();
    // The qualifier is needed, since the member of the same name hides the free function. Fields
    // outside Sections keep this row's values.
    zentrel::CopyFields(bay, src.Schedule(), Sections);
    SetSchedule(bay);
    // The parameter window is not part of the record, so its contents are copied separately,
    // together with the plate column.
    if (Sections & bsPlate) PlatePars->PlateParFrame->CopyFrom(*src.PlatePars->PlateParFrame);
}

void TCytomatItem::SaveToFile(TIniFile& ini) const {
    SaveBay(ini, Schedule());
    PlatePars->PlateParFrame->SaveToINI(ini, QString::number(Number));
}

void TCytomatItem::LoadFromFile(const TIniFile& ini) {
    const QString section = QString::number(Number);
    // The section is named after the bay, "7" for bay 7. A file without it leaves the row and its
    // parameters unchanged.
    if (!ini.SectionExists(section)) return;
    TBaySchedule bay = Schedule();
    // Problems are reported one by one but do not stop the load; the record is applied afterwards.
    for (const QString& problem : LoadBay(ini, bay)) ShowWarning(problem);
    SetSchedule(bay);
    PlatePars->PlateParFrame->LoadFromINI(ini, section);
}

void TCytomatItem::ShowPars() {
    // Screen coordinates: the window's left edge meets the right edge of the number box, and its
    // top lies just below the row.
    const QPoint corner = NumberBox->mapToGlobal(QPoint(NumberBox->width(), 0));
    PlatePars->move(corner.x(), mapToGlobal(QPoint(0, height())).y());
    PlatePars->show();
}

void TCytomatItem::HidePars() { PlatePars->hide(); }

TCytomatItem* TCytomatItemList::GetSelected(int i) const {
    const int k = zentrel::GetSelected(Schedules(), i);
    // Callers must expect a null pointer when no bay matches.
    return k < 0 ? nullptr : at(k);
}

int TCytomatItemList::GetSelectedCount() const { return zentrel::GetSelectedCount(Schedules()); }

int TCytomatItemList::SelectedIndex(int n) const { return zentrel::SelectedIndex(Schedules(), n); }

TBayList TCytomatItemList::Schedules() const {
    TBayList bays;
    bays.reserve(size());
    // Keeps the order of the list, so an index found in the snapshot is valid in the list too.
    for (const TCytomatItem* item : *this) bays.push_back(item->Schedule());
    return bays;
}

}  // namespace zentrel
