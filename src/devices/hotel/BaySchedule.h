#pragma once
// The schedule of one plate hotel bay and the scheduler's decisions over the
// 42 bays: next runs, the bay to run, copying fields between checked bays and
// the bay sections of "Cytomat.ini" and schedule files. No widgets here: the
// hotel window's rows hold one TBaySchedule each, and every decision takes
// "now" from its caller so that tests set the clock.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/DateTime.h"

namespace zentrel {

class TIniFile;

enum TPlateStateFlag : unsigned { psNone = 0, psReady = 1, psRunning = 2 };
using TPlateState = unsigned;

enum class TDuplicateMode { dmMoveDown, dmShiftDown, dmMoveUp, dmShiftUp };

// The footer columns a copy takes (1..8), as bits 1 << column.
enum TBaySection : unsigned {
    bsExperiment = 1u << 1,
    bsPlate = 1u << 2,
    bsPlatingDate = 1u << 3,
    bsPlatingTime = 1u << 4,
    bsStartDate = 1u << 5,
    bsStartTime = 1u << 6,
    bsDuration = 1u << 7,
    bsStep = 1u << 8,
};
constexpr unsigned AllBaySections = 0x1FEu;

enum class TLampColour { Silver, Red, Yellow, Lime };

struct TBaySchedule {
    int Number = 1;
    bool Checked = false;
    QString Experiment = QStringLiteral("Experiment");
    QString Plate = QStringLiteral("Plate");
    TDateTime PlatingDate = 0;  // whole days
    TDateTime PlatingTime = 0;  // fraction of a day
    TDateTime StartDate = 0;
    TDateTime StartTimeOfDay = 0;
    int Duration = 24;  // hours
    int Step = 120;     // minutes
    TDateTime LastRun = 0;
    bool RunNow = false;
    TPlateState State = psNone;

    TDateTime PlatingDateTime() const { return PlatingDate + PlatingTime; }
    TDateTime StartTime() const { return StartDate + StartTimeOfDay; }
    TDateTime EndTime() const;
    // The next run, -1 when there is none.
    TDateTime NextRun() const;
    // Sets or clears psReady by the next run against now.
    void UpdateReady(TDateTime now);
    TLampColour Lamp() const;
};

using TBayList = std::vector<TBaySchedule>;

// The i-th checked bay (index into the list), -1 when there are fewer.
int GetSelected(const TBayList& bays, int i);
int GetSelectedCount(const TBayList& bays);
// The checked bays among the first n+1, minus one.
int SelectedIndex(const TBayList& bays, int n);

// The earliest next run above 0 of the checked bays; 0 when none.
TDateTime MinNextRun(const TBayList& bays);
// The bay to run: the first checked one marked RunNow (its mark cleared),
// else the most overdue due bay (the first on ties); -1 when none.
int GetNextPlate(TBayList& bays, TDateTime now);
bool RightNowRunning(const TBayList& bays);
// "m:s" until minNextRun, "*****" once it has passed.
QString TimeLeftText(TDateTime minNextRun, TDateTime now);

// The "Next Run" label: "Stopped" when no bay has a next run, else the
// earliest one as "mm/dd/yyyy HH:mm".
QString NextRunText(TDateTime minNextRun);

// One scheduler tick: nothing while a plate is out or a RunNow mark is
// pending; else whether a bay is due (WM_CYTOMATGO to post) and the
// time-left text.
struct TSchedulerTick {
    bool Idle = true;
    bool Post = false;
    QString TimeLeft;
};
TSchedulerTick SchedulerTick(TBayList& bays, bool plateIsOut, TDateTime minNextRun, TDateTime now);

// The bays of a tower page (0: bays 1-21, 1: bays 22-42) as list indexes.
constexpr int BaysPerTower = 21;
void CheckTower(TBayList& bays, int tower, bool checked);

// The footer's column selection after a click on column 1..8: a click while
// all are selected keeps only that one; deselecting the last selects all.
unsigned ToggleSection(unsigned selected, int column);

void CopyFields(TBaySchedule& dst, const TBaySchedule& src, unsigned sections);
// The copies (destination, source; list indexes, in the order to make them)
// that the copy button of the bay at index `bay` makes in the given mode.
struct TBayCopy {
    int Dst;
    int Src;
};
std::vector<TBayCopy> DuplicateCopies(const TBayList& bays, int bay, TDuplicateMode mode);
// Makes those copies between the bays.
void DuplicateBay(TBayList& bays, int bay, TDuplicateMode mode, unsigned sections);
QString DuplicateModeText(TDuplicateMode mode);
QString DuplicateButtonCaption(TDuplicateMode mode);
// Shift gives dmShiftUp, Ctrl dmMoveDown, both dmShiftDown, none dmMoveUp.
TDuplicateMode DuplicateModeForKeys(bool shift, bool ctrl);

// The date, time and date-time texts of the bay sections: written ISO,
// read also in the common Windows short forms.
QString BayDateText(TDateTime date);
QString BayTimeText(TDateTime time);
std::optional<TDateTime> ReadBayDate(const QString& text);
std::optional<TDateTime> ReadBayTime(const QString& text);
std::optional<TDateTime> ReadBayDateTime(const QString& text);

void SaveBay(TIniFile& ini, const TBaySchedule& bay);
// Reads the bay's section; a missing section leaves the bay as it was, and a
// date or time text that cannot be read leaves its field. Returns one
// message per unreadable text, naming bay and key.
QStringList LoadBay(const TIniFile& ini, TBaySchedule& bay);
// LastRun alone, written the moment it is set.
void SaveLastRun(TIniFile& ini, const TBaySchedule& bay);

}  // namespace zentrel
