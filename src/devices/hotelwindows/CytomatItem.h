#pragma once
// One row of the plate hotel window per bay: whether the bay takes part,
// the experiment and plate it holds, plating and start date and time, how
// long and how often its plate is scanned, its lamp and its copy button. The
// row keeps the bay's last run and state; its plate-parameter window holds
// the plate's metadata. The scheduler works on snapshots of the rows
// (TBaySchedule) and writes its decisions back.
//
// Main thread only.

#include <QFrame>
#include <QStringList>
#include <functional>
#include <vector>

#include "devices/hotel/BaySchedule.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace zentrel {

class TIniFile;
class TPlateParameters;

// Widths of the row's columns, shared with the window's footer: lamp and
// number, experiment, plate, plating date and time, start date and time,
// duration, step, copy button.
constexpr int BayColumnCount = 10;
extern const int BayColumnWidths[BayColumnCount];

QColor LampColor(TLampColour lamp);

class TCytomatItem : public QFrame {
public:
    // LastRun is written to iniFile the moment it is set.
    TCytomatItem(int number, TIniFile& iniFile, QWidget* parent = nullptr);
    ~TCytomatItem() override;

    QCheckBox* NumberBox = nullptr;
    QComboBox* Experiment = nullptr;
    QComboBox* Plate = nullptr;
    QDateEdit* PlatingDate = nullptr;
    QTimeEdit* PlatingTime = nullptr;
    QDateEdit* StartDate = nullptr;
    QTimeEdit* StartTimePicker = nullptr;
    QSpinBox* DurationSpin = nullptr;
    QSpinBox* StepSpin = nullptr;
    QPushButton* DuplicateBtn = nullptr;
    QLabel* Shape1 = nullptr;
    TPlateParameters* PlatePars = nullptr;

    const int Number;
    bool RunNow = false;

    std::function<void(int Number)> OnDuplicate;
    std::function<void()> OnPopup;
    std::function<void()> OnNumberBoxClick;
    std::function<void(const QString& Experiment, QStringList& List)> OnGetPlateList;

    bool Checked() const;
    void SetChecked(bool value);
    TDateTime PlatingDateTime() const;
    TDateTime StartTime() const;
    int Duration() const;
    int Step() const;
    TDateTime EndTime() const;
    TDateTime LastRun() const { return fLastRun; }
    void SetLastRun(TDateTime value);
    TPlateState State() const { return fState; }
    void SetState(TPlateState value);
    // The next run (-1 when none); psReady follows it against now.
    TDateTime NextRun(TDateTime now);

    // The row as the scheduler sees it, and back into the controls.
    TBaySchedule Schedule() const;
    void SetSchedule(const TBaySchedule& bay);
    // Copies the chosen footer columns (TBaySection bits) from src; the
    // plate column brings the plate parameters along.
    void CopyFields(const TCytomatItem& src, unsigned Sections);
    void SaveToFile(TIniFile& ini) const;
    // A missing section leaves the row as it is; an unreadable date or
    // time is logged with bay and key and leaves its control.
    void LoadFromFile(const TIniFile& ini);
    void ShowPars();
    void HidePars();
    // Refills the plate box from OnGetPlateList, keeping its text; the
    // list handed to it holds the box's items, which stay when it leaves
    // the list alone.
    void FillPlateList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildRow();
    void ShowLamp();

    TIniFile& FIniFile;
    TPlateState fState = psNone;
    TDateTime fLastRun = 0;
};

// The 42 rows in number order.
class TCytomatItemList : public std::vector<TCytomatItem*> {
public:
    // The i-th checked bay; null when there are fewer.
    TCytomatItem* GetSelected(int i) const;
    int GetSelectedCount() const;
    // The checked bays among the first n+1, minus one.
    int SelectedIndex(int n) const;
    TBayList Schedules() const;
};

}  // namespace zentrel
