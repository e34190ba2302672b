/*
 * Plans the runs of a list of bays and keeps their settings in an ini file. NextRun derives a
 * bay's due time from its start, step and last run; GetNextPlate picks the bay to run, and
 * SchedulerTick uses it to tell whether one is due. Times are counted in days, with the time of
 * day as the fraction. Two values mean that there is no run: -1 from NextRun and 0 from
 * MinNextRun. The duplicate functions count positions among the checked bays and translate them
 * back to list indexes.
 */
#include "devices/hotel/BaySchedule.h"

#include <QTime>
#include <algorithm>
#include <cmath>

#include "core/text/DateText.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

constexpr double MinutesPerDay = 24.0 * 60.0;
constexpr double SecondsPerDay = MinutesPerDay * 60.0;

// Minutes between two date-times, rounded to the millisecond so that a last
// run stored at a whole step is not pushed one step on by the double's error.
double MinutesBetween(TDateTime from, TDateTime to) {
    return std::round((to - from) * SecondsPerDay * 1000.0) / 60000.0;
}

QString Section(const TBaySchedule& bay) { return QString::number(bay.Number); }

}  // namespace

// Duration is in hours, so 36 ends the schedule 1.5 days after the start.
TDateTime TBaySchedule::EndTime() const { return StartTime() + Duration / 24.0; }

// Runs lie on a grid of Step minutes from the start, and the result is the first grid point not
// before LastRun. With a start at 08:00, a step of 120 and a last run at 09:30, 90 / 120 is
// rounded up to 1 and gives 10:00. Steps that LastRun has already passed are not made up.
TDateTime TBaySchedule::NextRun() const {
    const TDateTime start = StartTime();
    TDateTime next = start;
    if (start < LastRun) {
        // A step of 0 means a single run at the start; leaving here also avoids the division by
        // zero below.
        if (Step == 0) return -1;
        const double m = MinutesBetween(start, LastRun);
        next = start + std::round(std::ceil(m / Step) * Step) / MinutesPerDay;
    }
    // The end is inclusive: a run due exactly at EndTime still counts.
    if (next > EndTime()) return -1;
    return next;
}

// Changes only the psReady bit, so psRunning survives. Whether the bay is checked is left to Lamp.
void TBaySchedule::UpdateReady(TDateTime now) {
    const TDateTime next = NextRun();
    if (next > 0 && next <= now)
        State |= psReady;
    else
        State &= ~unsigned(psReady);
}

// The order sets the priority: an unchecked bay is silver whatever its state, and running hides
// ready.
TLampColour TBaySchedule::Lamp() const {
    if (!Checked) return TLampColour::Silver;
    if (State & psRunning) return TLampColour::Red;
    if (State & psReady) return TLampColour::Yellow;
    return TLampColour::Lime;
}

// Finds the list index of the checked bay at position i, counted from 0. With bays 2, 5 and 7
// checked, 1 gives 5 and 3 gives -1.
int GetSelected(const TBayList& bays, int i) {
    int seen = 0;
    for (int k = 0; k < int(bays.size()); ++k)
        if (bays[k].Checked && seen++ == i) return k;
    return -1;
}

int GetSelectedCount(const TBayList& bays) {
    int count = 0;
    for (const auto& bay : bays) count += bay.Checked ? 1 : 0;
    return count;
}

// The inverse of GetSelected for a checked bay: with 2, 5 and 7 checked, 5 gives 1. An unchecked
// bay gives the position of the checked one before it, so 6 also gives 1, and 0 gives -1.
int SelectedIndex(const TBayList& bays, int n) {
    int count = 0;
    for (int k = 0; k <= n && k < int(bays.size()); ++k) count += bays[k].Checked ? 1 : 0;
    return count - 1;
}

TDateTime MinNextRun(const TBayList& bays) {
    TDateTime best = 0;
    for (const auto& bay : bays) {
        if (!bay.Checked) continue;
        const TDateTime next = bay.NextRun();
        // Here best == 0 means that nothing has been found yet, and the test for next > 0 drops
        // the -1 of bays without a run.
        if (next > 0 && (best == 0 || next < best)) best = next;
    }
    return best;
}

// Requests by RunNow come first, in list order, and picking one clears its flag so that it is
// served once. Otherwise the bay that is longest overdue wins.
int GetNextPlate(TBayList& bays, TDateTime now) {
    for (int k = 0; k < int(bays.size()); ++k)
        if (bays[k].Checked && bays[k].RunNow) {
            bays[k].RunNow = false;
            return k;
        }
    int best = -1;
    double bestLate = -1;
    for (int k = 0; k < int(bays.size()); ++k) {
        if (!bays[k].Checked) continue;
        const TDateTime next = bays[k].NextRun();
        if (next < 0 || next > now) continue;
        // Lateness is compared in whole seconds, and only a greater one replaces the best, so bays
        // 300.2 s and 300.4 s late tie and the lower index wins. Starting from -1 lets a bay due
        // this very second qualify.
        const double late = std::round((now - next) * SecondsPerDay);
        if (late > bestLate) {
            bestLate = late;
            best = k;
        }
    }
    return best;
}

// Looks at waiting RunNow requests, not at the psRunning state; GetNextPlate ends the condition by
// clearing the flag.
bool RightNowRunning(const TBayList& bays) {
    for (const auto& bay : bays)
        if (bay.Checked && bay.RunNow) return true;
    return false;
}

// Minutes are not carried into hours and seconds are not padded: 3725 s gives "62:5". A time
// already past gives the stars, as does the 0 that MinNextRun returns for no run.
QString TimeLeftText(TDateTime minNextRun, TDateTime now) {
    const double seconds = (minNextRun - now) * SecondsPerDay;
    if (seconds < 0) return QStringLiteral("*****");
    const long long whole = std::llround(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60);
}

QString NextRunText(TDateTime minNextRun) {
    if (minNextRun == 0) return QStringLiteral("Stopped");
    return ToQDateTime(minNextRun).toString(QStringLiteral("MM/dd/yyyy HH:mm"));
}

TSchedulerTick SchedulerTick(TBayList& bays, bool plateIsOut, TDateTime minNextRun, TDateTime now) {
    TSchedulerTick tick;
    // This test has to come before GetNextPlate, which would clear a RunNow flag while its index
    // is dropped here, and the request would be lost.
    if (plateIsOut || RightNowRunning(bays)) return tick;
    tick.Idle = false;
    tick.Post = GetNextPlate(bays, now) >= 0;
    tick.TimeLeft = TimeLeftText(minNextRun, now);
    return tick;
}

// Towers count from 0, and a tower that reaches past the end of the list is cut short there.
void CheckTower(TBayList& bays, int tower, bool checked) {
    const int first = tower * BaysPerTower;
    for (int k = first; k < first + BaysPerTower && k < int(bays.size()); ++k) bays[k].Checked = checked;
}

// A full selection counts as no choice made, so the first toggle narrows it to one column. From
// all, column 3 gives 8, column 4 then 24, column 3 again 16, and column 4 again returns to all. A
// valid column thus never leaves the selection empty.
unsigned ToggleSection(unsigned selected, int column) {
    const unsigned bit = 1u << column;
    if (column < 1 || column > 8) return selected;
    if (selected == AllBaySections) return bit;
    selected ^= bit;
    return selected == 0 ? AllBaySections : selected;
}

// Number, Checked, RunNow, State and LastRun are not among the sections, so the destination keeps
// its own.
void CopyFields(TBaySchedule& dst, const TBaySchedule& src, unsigned sections) {
    if (sections & bsExperiment) dst.Experiment = src.Experiment;
    if (sections & bsPlate) dst.Plate = src.Plate;
    if (sections & bsPlatingDate) dst.PlatingDate = src.PlatingDate;
    if (sections & bsPlatingTime) dst.PlatingTime = src.PlatingTime;
    if (sections & bsStartDate) dst.StartDate = src.StartDate;
    if (sections & bsStartTime) dst.StartTimeOfDay = src.StartTimeOfDay;
    if (sections & bsDuration) dst.Duration = src.Duration;
    if (sections & bsStep) dst.Step = src.Step;
}

// Lists the copies as pairs of list indexes in the order they must be made. Unchecked bays between
// two checked ones are skipped, and an unchecked or out-of-range bay gives an empty list, as does
// a move past either end.
std::vector<TBayCopy> DuplicateCopies(const TBayList& bays, int bay, TDuplicateMode mode) {
    std::vector<TBayCopy> copies;
    if (bay < 0 || bay >= int(bays.size()) || !bays[bay].Checked) return copies;
    const int n = SelectedIndex(bays, bay);
    const int count = GetSelectedCount(bays);
    auto copy = [&](int dst, int src) { copies.push_back({GetSelected(bays, dst), GetSelected(bays, src)}); };
    switch (mode) {
        case TDuplicateMode::dmMoveDown:
            if (n > 0) copy(n - 1, n);
            break;
        case TDuplicateMode::dmShiftDown:
            // Ascending order reads a bay before it is overwritten. With n = 2, position 0 takes 1
            // and then 1 takes 2; the old content of 0 is lost.
            for (int i = 0; i < n; ++i) copy(i, i + 1);
            break;
        case TDuplicateMode::dmMoveUp:
            if (n < count - 1) copy(n + 1, n);
            break;
        case TDuplicateMode::dmShiftUp:
            // Descending for the same reason. With 4 checked bays and n = 1, position 3 takes 2
            // and then 2 takes 1; ascending order would spread the content of 1 over all above it.
            for (int i = count - 2; i >= n; --i) copy(i + 1, i);
            break;
    }
    return copies;
}

void DuplicateBay(TBayList& bays, int bay, TDuplicateMode mode, unsigned sections) {
    for (const TBayCopy& c : DuplicateCopies(bays, bay, mode)) CopyFields(bays[c.Dst], bays[c.Src], sections);
}

QString DuplicateModeText(TDuplicateMode mode) {
    switch (mode) {
        case TDuplicateMode::dmMoveDown: return QStringLiteral("v Copy Down ");
        case TDuplicateMode::dmShiftDown: return QStringLiteral("vv Shift Down");
        case TDuplicateMode::dmMoveUp: return QStringLiteral("^ Copy Up");
        case TDuplicateMode::dmShiftUp: return QStringLiteral("^^ Shift Up");
    }
    return {};
}

QString DuplicateButtonCaption(TDuplicateMode mode) {
    switch (mode) {
        case TDuplicateMode::dmMoveDown: return QStringLiteral("v");
        case TDuplicateMode::dmShiftDown: return QStringLiteral("vv");
        case TDuplicateMode::dmMoveUp: return QStringLiteral("^");
        case TDuplicateMode::dmShiftUp: return QStringLiteral("^^");
    }
    return {};
}

TDuplicateMode DuplicateModeForKeys(bool shift, bool ctrl) {
    if (shift && ctrl) return TDuplicateMode::dmShiftDown;
    if (shift) return TDuplicateMode::dmShiftUp;
    if (ctrl) return TDuplicateMode::dmMoveDown;
    return TDuplicateMode::dmMoveUp;
}

// Relies on DateTimeToStr putting the date in the first 10 characters; BayTimeText takes what
// follows the separator after them.
QString BayDateText(TDateTime date) { return DateTimeToStr(std::floor(date)).left(10); }

QString BayTimeText(TDateTime time) {
    const double fraction = time - std::floor(time);
    // The fraction is put on a fixed day so that the text has a full date part to cut off; which
    // day it is does not affect the result.
    return DateTimeToStr(EncodeDate(2000, 1, 1) + fraction).mid(11);
}

std::optional<TDateTime> ReadBayDate(const QString& text) {
    const auto value = TextToDateTime(text);
    if (!value) return std::nullopt;
    return std::floor(*value);
}

// The whole text must match one of the forms, so "2:30 PM" fails the first three and the last
// reads it as 14:30, about 0.6042 of a day.
std::optional<TDateTime> ReadBayTime(const QString& text) {
    static const char* const forms[] = {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP"};
    const QString trimmed = text.trimmed();
    for (const char* form : forms) {
        const QTime time = QTime::fromString(trimmed, QLatin1String(form));
        if (time.isValid()) return time.msecsSinceStartOfDay() / (SecondsPerDay * 1000.0);
    }
    return std::nullopt;
}

std::optional<TDateTime> ReadBayDateTime(const QString& text) { return TextToDateTime(text); }

// RunNow and State are not written, so a pending request or a running state does not come back
// through LoadBay.
void SaveBay(TIniFile& ini, const TBaySchedule& bay) {
    const QString s = Section(bay);
    ini.WriteBool(s, QStringLiteral("Checked"), bay.Checked);
    ini.WriteString(s, QStringLiteral("Experiment"), bay.Experiment);
    ini.WriteString(s, QStringLiteral("Plate"), bay.Plate);
    ini.WriteString(s, QStringLiteral("PlatingDate"), BayDateText(bay.PlatingDate));
    ini.WriteString(s, QStringLiteral("PlatingTime"), BayTimeText(bay.PlatingTime));
    ini.WriteString(s, QStringLiteral("StartDate"), BayDateText(bay.StartDate));
    ini.WriteString(s, QStringLiteral("StartTime"), BayTimeText(bay.StartTimeOfDay));
    ini.WriteInteger(s, QStringLiteral("Duration"), bay.Duration);
    ini.WriteInteger(s, QStringLiteral("Step"), bay.Step);
    SaveLastRun(ini, bay);
}

void SaveLastRun(TIniFile& ini, const TBaySchedule& bay) {
    ini.WriteString(Section(bay), QStringLiteral("LastRun"), DateTimeToStr(bay.LastRun));
}

namespace {

using TReader = std::optional<TDateTime> (*)(const QString&);

// Reads one date or time key into field when it is there and readable.
void ReadStamp(const TIniFile& ini, const TBaySchedule& bay, const char* key, TReader reader,
               TDateTime& field, QStringList& problems) {
    const QString s = Section(bay);
    const QString ident = QLatin1String(key);
    if (!ini.ValueExists(s, ident)) return;
    const QString text = ini.ReadString(s, ident, QString());
    // An unreadable text leaves the field as it was and is reported, so one bad entry does not
    // stop the rest of the bay from loading.
    if (const auto value = reader(text))
        field = *value;
    else
        problems << QStringLiteral("Bay %1: cannot read %2 \"%3\"").arg(bay.Number).arg(ident, text);
}

}  // namespace

// A missing section leaves the bay untouched. In an existing one, missing keys reset the check
// mark, names, duration and step to defaults, while missing dates and times keep the values the
// bay already had.
QStringList LoadBay(const TIniFile& ini, TBaySchedule& bay) {
    QStringList problems;
    const QString s = Section(bay);
    if (!ini.SectionExists(s)) return problems;
    bay.Checked = ini.ReadBool(s, QStringLiteral("Checked"), false);
    bay.Experiment = ini.ReadString(s, QStringLiteral("Experiment"), QStringLiteral("Experiment"));
    bay.Plate = ini.ReadString(s, QStringLiteral("Plate"), QStringLiteral("Plate"));
    ReadStamp(ini, bay, "PlatingDate", ReadBayDate, bay.PlatingDate, problems);
    ReadStamp(ini, bay, "PlatingTime", ReadBayTime, bay.PlatingTime, problems);
    ReadStamp(ini, bay, "StartDate", ReadBayDate, bay.StartDate, problems);
    ReadStamp(ini, bay, "StartTime", ReadBayTime, bay.StartTimeOfDay, problems);
    // The spin boxes' ranges: a negative step would schedule runs before the start.
    bay.Duration = std::clamp(ini.ReadInteger(s, QStringLiteral("Duration"), 24), 0, 240);
    // A stored -5 becomes 0, which NextRun treats as a single run.
    bay.Step = std::clamp(ini.ReadInteger(s, QStringLiteral("Step"), 120), 0, 65000);
    ReadStamp(ini, bay, "LastRun", ReadBayDateTime, bay.LastRun, problems);
    return problems;
}

}  // namespace zentrel
