// The hotel bays' schedule: next runs, the bay picked, copying between
// checked bays and the bay sections of the settings file.
#include "devices/hotel/BaySchedule.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/IniFile.h"

namespace zentrel {
namespace {

// Times are day counts held as doubles, so an hour is 1.0 / 24 and a minute is 1.0 / 1440; the
// tests shift times with such fractions.
TDateTime At(int hour, int minute, int second = 0) {
    return EncodeDateTime(2026, 3, 2, hour, minute, second);
}

// The baseline bay runs from 10:00 on 2 March for 24 hours, with the step in minutes, so its end
// is 10:00 the next day. Number is not set here: a test that assigns this bay over a list entry
// must number it again if the number matters.
TBaySchedule Bay10(int step = 60) {
    TBaySchedule bay;
    bay.Checked = true;
    bay.StartDate = EncodeDate(2026, 3, 2);
    bay.StartTimeOfDay = At(10, 0) - bay.StartDate;
    bay.Duration = 24;
    bay.Step = step;
    return bay;
}

// The numbers start at 1 while the list starts at 0, so index 21 is bay 22. The bays stay
// unchecked until a test checks them.
TBayList Bays(int count) {
    TBayList bays(count);
    for (int k = 0; k < count; ++k) bays[k].Number = k + 1;
    return bays;
}

// Runs lie on a grid of start plus whole steps, and the last run is rounded up to that grid: 11:20
// gives 12:00, but exactly 11:00 gives 11:00 again. The end time itself still counts as a run,
// while 10:01 the next day would round to 11:00, past the end, and gives -1. With step 0 there is
// one run only. The 0.02 in the last row is about 29 minutes.
TEST(BayScheduleTest, NextRunTable) {
    struct Case {
        const char* name;
        int step;
        TDateTime lastRun;
        TDateTime expected;
    } cases[] = {
        {"no last run", 60, 0, At(10, 0)},
        {"last run 11:20", 60, At(11, 20), At(12, 0)},
        {"last run 11:20:30", 60, At(11, 20, 30), At(12, 0)},
        {"last run exactly 11:00", 60, At(11, 0), At(11, 0)},
        {"step 0 after the first run", 0, At(10, 0, 5), -1},
        {"step 0 before any run", 0, 0, At(10, 0)},
        {"last run at the end time", 60, At(10, 0) + 1.0, At(10, 0) + 1.0},
        {"next run past the end", 60, At(10, 1) + 1.0, -1},
        {"last run within the last step", 60, At(10, 0) + 1.0 - 0.02, At(10, 0) + 1.0},
    };
    // The -1 for no further run is compared exactly; real times get a tolerance of 1e-8 day, just
    // under a millisecond, because sums of day fractions are not exact in a double.
    for (const auto& c : cases) {
        TBaySchedule bay = Bay10(c.step);
        bay.LastRun = c.lastRun;
        if (c.expected < 0)
            EXPECT_EQ(bay.NextRun(), -1) << c.name;
        else
            EXPECT_NEAR(bay.NextRun(), c.expected, 1e-8) << c.name;
    }
}

// The lamp colours have a precedence: unchecked hides running, and running hides ready.
// UpdateReady works in both directions, so an earlier time takes the ready state away again.
TEST(BayScheduleTest, ReadyStateAndLampColours) {
    TBaySchedule bay = Bay10();
    bay.UpdateReady(At(9, 59));
    EXPECT_EQ(bay.Lamp(), TLampColour::Lime);
    bay.UpdateReady(At(10, 0));
    EXPECT_EQ(bay.Lamp(), TLampColour::Yellow);
    bay.State |= psRunning;
    EXPECT_EQ(bay.Lamp(), TLampColour::Red);
    bay.Checked = false;
    EXPECT_EQ(bay.Lamp(), TLampColour::Silver);
    bay.Checked = true;
    // Plain assignment drops the running bit set above; with it still there the lamp would not
    // show the ready state at all.
    bay.State = psReady;
    bay.UpdateReady(At(9, 0));
    EXPECT_EQ(bay.Lamp(), TLampColour::Lime);
}

// The two lookups are inverses: GetSelected turns a position among the checked bays into a list
// index, and SelectedIndex turns an index back into a position. With 1, 3 and 4 checked, position
// 2 is index 4 and index 3 is position 1. A position past the end and an unchecked bay both give
// -1.
TEST(BayScheduleTest, SelectionIndexes) {
    TBayList bays = Bays(6);
    for (int k : {1, 3, 4}) bays[k].Checked = true;
    EXPECT_EQ(GetSelectedCount(bays), 3);
    EXPECT_EQ(GetSelected(bays, 0), 1);
    EXPECT_EQ(GetSelected(bays, 2), 4);
    EXPECT_EQ(GetSelected(bays, 3), -1);
    EXPECT_EQ(SelectedIndex(bays, 0), -1);
    EXPECT_EQ(SelectedIndex(bays, 3), 1);
    EXPECT_EQ(SelectedIndex(bays, 5), 2);
}

// The pick compares how long the bays have been due. At 10:30 the second bay, due at 10:00, is 30
// minutes late and beats the first, due at 10:20; with equal start times the lower index wins. The
// result is a list index, or -1 when nothing is due.
TEST(BayScheduleTest, GetNextPlatePicksTheMostOverdueThenTheFirstOnTies) {
    TBayList bays = Bays(3);
    bays[0] = Bay10();
    bays[1] = Bay10();
    bays[0].Number = 1;
    bays[1].Number = 2;
    bays[0].StartTimeOfDay += 20.0 / 1440;  // 10 minutes overdue at 10:30
    EXPECT_EQ(GetNextPlate(bays, At(10, 30)), 1);
    bays[1].StartTimeOfDay = bays[0].StartTimeOfDay;
    EXPECT_EQ(GetNextPlate(bays, At(10, 30)), 0);
    EXPECT_EQ(GetNextPlate(bays, At(9, 0)), -1);
}

// Picking a marked bay clears its mark, and marks come before the schedule even for bays not due
// until 15:00.
TEST(BayScheduleTest, RunNowRunsEveryCheckedBayOnceInNumberOrderThenTheSchedule) {
    TBayList bays = Bays(4);
    for (int k : {0, 2, 3}) {
        bays[k] = Bay10();
        bays[k].Number = k + 1;
        bays[k].StartTimeOfDay += 5.0 / 24;  // not due before 15:00
    }
    bays[3].StartTimeOfDay -= 5.0 / 24;      // bay 4 due since 10:00
    for (auto& bay : bays) bay.RunNow = true;
    std::vector<int> order;
    // The pick comes before the check for remaining marks, so the round that takes index 3 clears
    // the last mark and ends the loop before the push. That is why the order holds only 0 and 2.
    for (int k = GetNextPlate(bays, At(11, 0)); k >= 0 && RightNowRunning(bays) ;
         k = GetNextPlate(bays, At(11, 0)))
        order.push_back(k);
    EXPECT_EQ(order, (std::vector<int>{0, 2}));
    EXPECT_FALSE(RightNowRunning(bays));
    EXPECT_EQ(GetNextPlate(bays, At(11, 0)), 3);  // the last mark, then the schedule
    // The extra 30 seconds matter: a last run at exactly 11:00 would give 11:00 as the next run
    // and leave the bay due, whereas 11:00:30 moves it on to 12:00.
    bays[3].LastRun = At(11, 0, 30);
    EXPECT_EQ(GetNextPlate(bays, At(11, 1)), -1);
    EXPECT_TRUE(bays[1].RunNow) << "an unchecked bay keeps its mark and is never picked";
}

// With no bay checked the minimum is 0, not -1. The bay starting at 9:00 is unchecked and so must
// not pull the minimum below 10:00. Minutes and seconds are written without padding, and a time
// already past becomes asterisks.
TEST(BayScheduleTest, MinNextRunAndTimeLeft) {
    TBayList bays = Bays(3);
    EXPECT_EQ(MinNextRun(bays), 0);
    bays[1] = Bay10();
    bays[2] = Bay10();
    bays[2].StartTimeOfDay -= 1.0 / 24;
    bays[2].Checked = false;
    EXPECT_NEAR(MinNextRun(bays), At(10, 0), 1e-9);
    EXPECT_EQ(TimeLeftText(At(10, 0), At(9, 57, 55)), "2:5");
    EXPECT_EQ(TimeLeftText(At(10, 0), At(10, 0, 1)), "*****");
}

// Up means towards higher bay numbers. A move copies the source to the next checked bay in that
// direction; a shift pushes the whole run of values along by one. Shifting up from position 2
// turns 1 2 3 4 5 into 1 2 3 3 4: the source keeps its 3 and the 5 at the end is lost. A source
// with no checked bay on that side changes nothing.
TEST(BayScheduleTest, DuplicateModesAmongFiveCheckedBays) {
    struct Case {
        TDuplicateMode mode;
        int from;  // position among the checked bays
        std::vector<int> steps;
    } cases[] = {
        {TDuplicateMode::dmMoveUp, 2, {1, 2, 3, 3, 5}},
        {TDuplicateMode::dmMoveUp, 4, {1, 2, 3, 4, 5}},
        {TDuplicateMode::dmMoveDown, 2, {1, 3, 3, 4, 5}},
        {TDuplicateMode::dmMoveDown, 0, {1, 2, 3, 4, 5}},
        {TDuplicateMode::dmShiftUp, 2, {1, 2, 3, 3, 4}},
        {TDuplicateMode::dmShiftDown, 2, {2, 3, 3, 4, 5}},
        {TDuplicateMode::dmShiftDown, 0, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        TBayList bays = Bays(7);
        // Indexes 1 and 4 are left unchecked, so a neighbour has to be found among the checked
        // bays and not by adding one to the index.
        const int checked[] = {0, 2, 3, 5, 6};
        for (int i = 0; i < 5; ++i) {
            bays[checked[i]].Checked = true;
            bays[checked[i]].Step = i + 1;
            bays[checked[i]].Duration = 10;
        }
        // Only the source has a duration of 99, so a copy that reached beyond the step column
        // would show up in another bay.
        bays[checked[c.from]].Duration = 99;
        DuplicateBay(bays, checked[c.from], c.mode, bsStep);
        std::vector<int> steps;
        for (int k : checked) steps.push_back(bays[k].Step);
        EXPECT_EQ(steps, c.steps) << DuplicateModeText(c.mode).toStdString() << " from " << c.from;
        for (int i = 0; i < 5; ++i) {
            if (i != c.from) {
                EXPECT_EQ(bays[checked[i]].Duration, 10) << "only the chosen column";
            }
        }
    }
}

// 120 is the default step; the 7 would appear in the third bay if an unchecked bay could act as a
// source.
TEST(BayScheduleTest, DuplicateOnAnUncheckedBayDoesNothing) {
    TBayList bays = Bays(3);
    bays[0].Checked = bays[2].Checked = true;
    bays[1].Step = 7;
    DuplicateBay(bays, 1, TDuplicateMode::dmMoveUp, AllBaySections);
    EXPECT_EQ(bays[2].Step, 120);
}

TEST(BayScheduleTest, CopyFieldsPerColumn) {
    TBaySchedule src = Bay10(45);
    src.Experiment = "E";
    src.Plate = "O'Brien";
    src.PlatingDate = 10;
    src.PlatingTime = 0.25;
    // Bay10's duration of 24 equals the default, so a copy of it could not be counted; the source
    // must differ from a default bay in all eight columns.
    src.Duration = 12;
    const unsigned columns[] = {bsExperiment, bsPlate, bsPlatingDate, bsPlatingTime,
                                bsStartDate,  bsStartTime, bsDuration, bsStep};
    for (unsigned column : columns) {
        TBaySchedule dst;
        CopyFields(dst, src, column);
        const int changed = (dst.Experiment != TBaySchedule().Experiment) + (dst.Plate != "Plate") +
                            (dst.PlatingDate != 0) + (dst.PlatingTime != 0) + (dst.StartDate != 0) +
                            (dst.StartTimeOfDay != 0) + (dst.Duration != 24) + (dst.Step != 120);
        EXPECT_EQ(changed, 1) << "column bit " << column;
    }
}

// The first flag chooses shift over move and the second chooses down over up. The trailing space
// in the mode text is part of the expected string.
TEST(BayScheduleTest, ModesByKeysAndCaptions) {
    EXPECT_EQ(DuplicateModeForKeys(false, false), TDuplicateMode::dmMoveUp);
    EXPECT_EQ(DuplicateModeForKeys(true, false), TDuplicateMode::dmShiftUp);
    EXPECT_EQ(DuplicateModeForKeys(false, true), TDuplicateMode::dmMoveDown);
    EXPECT_EQ(DuplicateModeForKeys(true, true), TDuplicateMode::dmShiftDown);
    EXPECT_EQ(DuplicateButtonCaption(TDuplicateMode::dmShiftDown), "vv");
    EXPECT_EQ(DuplicateModeText(TDuplicateMode::dmMoveDown), "v Copy Down ");
}

// The date text ignores the time of day, and the time text ignores whole days, hence the added 3.
// When reading, dots mean day first and slashes mean month first, so 02.03.2026 and 3/2/2026 are
// the same day. Impossible dates and hours are refused, not carried over.
TEST(BayScheduleTest, DateAndTimeTextsInTheirForms) {
    EXPECT_EQ(BayDateText(EncodeDate(2026, 3, 2) + 0.7), "2026-03-02");
    EXPECT_EQ(BayTimeText(At(13, 4, 5) + 3), "13:04:05");
    struct Case {
        const char* text;
        bool time;
        std::optional<TDateTime> expected;
    } cases[] = {
        {"2026-03-02", false, EncodeDate(2026, 3, 2)},
        {"02.03.2026", false, EncodeDate(2026, 3, 2)},
        {"3/2/2026", false, EncodeDate(2026, 3, 2)},
        {"02/30/2026", false, std::nullopt},
        {"13:04:05", true, (13 * 3600 + 4 * 60 + 5) / 86400.0},
        {"1:04 PM", true, (13 * 3600 + 4 * 60) / 86400.0},
        {"25:00", true, std::nullopt},
        {"", true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = c.time ? ReadBayTime(c.text) : ReadBayDate(c.text);
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text;
        if (value) {
            EXPECT_NEAR(*value, *c.expected, 1e-9) << c.text;
        }
    }
}

// The next run is worked out once and handed to the tick, which compares it with the clock: at
// 9:58:30 there is 1:30 left. Once that time has passed, repeated ticks go on posting. A plate
// that is out, or a pending run-now mark, makes the tick idle instead.
TEST(BayScheduleTest, SchedulerTickPostsOnlyWhileABayIsDueAndNoPlateIsOut) {
    TBayList bays = Bays(2);
    bays[1] = Bay10();
    bays[1].Number = 2;
    const TDateTime next = MinNextRun(bays);
    TSchedulerTick tick = SchedulerTick(bays, false, next, At(9, 58, 30));
    EXPECT_FALSE(tick.Idle);
    EXPECT_FALSE(tick.Post);
    EXPECT_EQ(tick.TimeLeft, "1:30");
    tick = SchedulerTick(bays, false, next, At(10, 0, 1));
    EXPECT_TRUE(tick.Post);
    EXPECT_EQ(tick.TimeLeft, "*****");
    EXPECT_TRUE(SchedulerTick(bays, false, next, At(10, 0, 2)).Post) << "repeats while due";
    EXPECT_TRUE(SchedulerTick(bays, true, next, At(10, 0, 3)).Idle);
    bays[1].RunNow = true;
    tick = SchedulerTick(bays, false, next, At(10, 0, 4));
    EXPECT_TRUE(tick.Idle);
    EXPECT_FALSE(tick.Post);
    EXPECT_TRUE(bays[1].RunNow) << "the tick leaves the mark to the instrument's pick";
}

// Zero is what MinNextRun gives when no bay is checked, so that case reads as stopped.
TEST(BayScheduleTest, NextRunLabel) {
    EXPECT_EQ(NextRunText(0), "Stopped");
    EXPECT_EQ(NextRunText(At(14, 5)), "03/02/2026 14:05");
}

// Towers are counted from 0 and hold 21 bays, so tower 1 covers indexes 21 to 41.
TEST(BayScheduleTest, CheckAllOnTowerTwoTouchesBays22To42Only) {
    TBayList bays = Bays(42);
    CheckTower(bays, 1, true);
    EXPECT_EQ(GetSelectedCount(bays), 21);
    EXPECT_FALSE(bays[20].Checked);
    EXPECT_TRUE(bays[21].Checked);
    EXPECT_TRUE(bays[41].Checked);
    CheckTower(bays, 0, true);
    CheckTower(bays, 1, false);
    EXPECT_EQ(GetSelected(bays, 20), 20);
    EXPECT_EQ(GetSelectedCount(bays), 21);
}

// Columns 1 to 8 map to section bits, 3 being the plating date and 8 the step. The selection can't
// become empty: clearing the last bit falls back to all sections.
TEST(BayScheduleTest, FooterColumnSelectionRules) {
    unsigned s = AllBaySections;
    s = ToggleSection(s, 3);
    EXPECT_EQ(s, unsigned(bsPlatingDate)) << "a click while all are selected keeps that one";
    s = ToggleSection(s, 8);
    EXPECT_EQ(s, unsigned(bsPlatingDate | bsStep));
    s = ToggleSection(s, 3);
    s = ToggleSection(s, 8);
    EXPECT_EQ(s, AllBaySections) << "deselecting the last selects all";
    EXPECT_EQ(ToggleSection(bsStep, 0), unsigned(bsStep)) << "the number column is not selectable";
    EXPECT_EQ(ToggleSection(bsStep, 9), unsigned(bsStep)) << "nor the mode column";
}

// GoogleTest builds a new fixture for each test, so the tests get separate directories and can't
// see one another's settings; the directory goes away with the fixture.
class BayIniTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString File(const char* name) const { return dir.filePath(name); }
};

TEST_F(BayIniTest, FullRoundTrip) {
    TBaySchedule bay = Bay10(45);
    bay.Number = 7;
    bay.Experiment = "O'Brien run";
    bay.Plate = "P1";
    bay.PlatingDate = EncodeDate(2026, 2, 28);
    bay.PlatingTime = 0.5;
    bay.Duration = 48;
    bay.LastRun = At(11, 20, 30);
    {
        // The writer is destroyed at the end of this block, before a second object opens the same
        // path, so the values must come back through the file.
        TIniFile ini(File("Cytomat.ini"));
        SaveBay(ini, bay);
    }
    TIniFile ini(File("Cytomat.ini"));
    TBaySchedule read;
    // The bay number names the section to read, so it has to be set before loading.
    read.Number = 7;
    EXPECT_TRUE(LoadBay(ini, read).isEmpty());
    EXPECT_TRUE(read.Checked);
    EXPECT_EQ(read.Experiment, bay.Experiment);
    EXPECT_EQ(read.Plate, "P1");
    EXPECT_NEAR(read.PlatingDateTime(), bay.PlatingDateTime(), 1e-8);
    EXPECT_NEAR(read.StartTime(), bay.StartTime(), 1e-8);
    EXPECT_EQ(read.Duration, 48);
    EXPECT_EQ(read.Step, 45);
    EXPECT_NEAR(read.LastRun, bay.LastRun, 1e-8);
}

TEST_F(BayIniTest, NoLastRunRoundTripsAsZero) {
    TBaySchedule bay = Bay10();
    TIniFile ini(File("a.ini"));
    SaveBay(ini, bay);
    // A nonzero value is put in first, so that the load has to overwrite it with zero and can't
    // pass by leaving the field alone.
    bay.LastRun = 5;
    LoadBay(ini, bay);
    EXPECT_NEAR(bay.LastRun, 0, 1e-9);
}

// The file has a section for bay 8 but none for bay 7. That is not a problem to report, and the
// bay keeps its earlier values.
TEST_F(BayIniTest, MissingSectionLeavesTheBay) {
    TIniFile ini(File("b.ini"));
    TBaySchedule other;
    other.Number = 8;
    SaveBay(ini, other);
    TBaySchedule bay = Bay10(33);
    bay.Number = 7;
    const TBaySchedule before = bay;
    EXPECT_TRUE(LoadBay(ini, bay).isEmpty());
    EXPECT_EQ(bay.Step, before.Step);
    EXPECT_TRUE(bay.Checked);
    EXPECT_EQ(bay.StartTime(), before.StartTime());
}

// A bad date yields one message naming the bay and the key, and the old date stays. The negative
// step is corrected without a message, which is why just one problem is expected.
TEST_F(BayIniTest, UnreadableTextIsReportedAndLeavesItsField) {
    TIniFile ini(File("c.ini"));
    ini.WriteString("3", "StartDate", "tomorrow");
    ini.WriteString("3", "StartTime", "10:00");
    ini.WriteInteger("3", "Step", -5);
    TBaySchedule bay = Bay10();
    bay.Number = 3;
    const TDateTime date = bay.StartDate;
    const QStringList problems = LoadBay(ini, bay);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("Bay 3")) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains("StartDate"));
    EXPECT_EQ(bay.StartDate, date);
    EXPECT_EQ(bay.Step, 0) << "a negative step is clamped to the spin box's range";
}

// The section must hold this one key afterwards, so the other settings of the bay are not written
// along with it.
TEST_F(BayIniTest, LastRunWrittenAlone) {
    TIniFile ini(File("d.ini"));
    TBaySchedule bay = Bay10();
    bay.Number = 5;
    bay.LastRun = At(12, 0);
    SaveLastRun(ini, bay);
    EXPECT_EQ(ini.ReadSection("5"), QStringList{"LastRun"});
    EXPECT_EQ(ini.ReadString("5", "LastRun", ""), "2026-03-02 12:00:00");
}

}  // namespace
}  // namespace zentrel
