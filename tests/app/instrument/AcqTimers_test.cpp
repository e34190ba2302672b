/*
 * Calls the instrument window's timer slots directly against a clock the test sets, so hours pass
 * without waiting, and reads the outcome from the device or the lamp widget. The saver cases share
 * one window and device, so each pass ends with everything switched off and the clock moved on.
 * The lid lamp is checked on stages with and without it.
 */
#include <QCheckBox>
#include <QSpinBox>

#include "AcqFormSupport.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/instrument/Device.h"

namespace zentrel::test {
namespace {

using AcqTimersTest = TAcqFormTest;

constexpr double Minute = 1.0 / (24 * 60);

// One switch of the saver timer: the state is switched on at the clock's
// time, then the timer ticks at each of the minutes; Off is the first
// minute whose tick finds the switch off (0: never).
struct TSaverCase {
    const char* Name;
    int LaserTimeOut;
    bool Coil, Fan, Laser, RemoteHeating;
    std::vector<double> Ticks;
    double Off;
};

// A row switches on exactly one of the three; with two set, only the first one tested here would
// be watched.
bool IsOn(const TDevice& d, const TSaverCase& c) {
    if (c.Laser) return d.LaserIsOn;
    if (c.Coil) return d.HeaterCoilIsOn;
    return d.HeaterFanIsOn;
}

TEST_F(AcqTimersTest, TheSaverTimerSwitchesOffAfterItsMinutes) {
    const TSaverCase cases[] = {
        {"laser, no time-out", 0, false, false, true, false, {1, 10, 60, 600}, 0},
        {"laser after 5", 5, false, false, true, false, {4.9, 4.99, 5.0, 6}, 5.0},
        {"laser, late tick", 5, false, false, true, false, {4.5, 5.5}, 5.5},
        {"coil after 5", 5, true, false, false, false, {4.99, 5.0}, 5.0},
        {"coil under remote heating", 5, true, false, false, true, {5, 30}, 0},
        {"fan after more than 4", 5, false, true, false, false, {4.0, 4.99, 5.0}, 5.0},
        {"fan under remote heating", 5, false, true, false, true, {10}, 0},
    };
    TAcqForm& w = Open();
    TDevice& d = *w.Instrument;
    // Remote heating counts while the hotel's set point is active: a hotel
    // window whose reading never ages.
    TCytomat hotel(TCytomatOptions{Dir.filePath("Cytomat.ini"), [] { return QDateTime(QDate(2026, 1, 1), QTime(12, 0)); },
                                   false, Owner.Handle()});
    hotel.RemoteSetPointBox->setChecked(true);
    hotel.PortReply("it 37.0 36.0");
    for (const TSaverCase& c : cases) {
        w.LaserTimeOut->setValue(c.LaserTimeOut);
        w.BindCytomat(c.RemoteHeating ? &hotel : nullptr);
        w.RemoteHeating = c.RemoteHeating;
        if (c.Laser) d.Laser(1);
        if (c.Coil) d.HeaterCoil(1);
        if (c.Fan) d.HeaterFan(1);
        ASSERT_TRUE(IsOn(d, c)) << c.Name;
        const TDateTime start = Clock;
        d.LastEventTime = start;
        double off = 0;
        // The loop ends at the first tick that finds the switch off, so a late tick reports its
        // own minute: 5 minutes with ticks at 4.5 and 5.5 gives 5.5.
        for (double minute : c.Ticks) {
            Clock = start + minute * Minute;
            w.TimerTimer();
            if (!IsOn(d, c)) {
                off = minute;
                break;
            }
        }
        EXPECT_EQ(off, c.Off) << c.Name;
        // Switching the coil off counts as an event itself: the time moves from the start to the
        // tick that did it.
        if (c.Coil && off > 0) {
            EXPECT_EQ(d.LastEventTime.load(), Clock) << c.Name;
        }
        d.Laser(0);
        d.HeaterCoil(0);
        d.HeaterFan(0);
        // A day is longer than the last tick of any row, 600 minutes, so the clock never runs
        // backwards between rows.
        Clock = start + 1;
    }
    // The hotel is a local of this test, so the window must let go of it before it is destroyed.
    w.BindCytomat(nullptr);
}

TEST_F(AcqTimersTest, TheLidLampShowsTheDeckOfTheTwoSidedStagesLaterVersions) {
    TAcqForm& w = Open(5);
    EXPECT_TRUE(w.LidSensor->isVisibleTo(&w));
    Sim.World().GpioChip().SetDeckBusy(true);
    w.Timer1Timer();
    EXPECT_EQ(w.LidSensor->property("colour").toString(), "red");
    Sim.World().GpioChip().SetDeckBusy(false);
    w.Timer1Timer();
    EXPECT_EQ(w.LidSensor->property("colour").toString(), "lime");
}

TEST_F(AcqTimersTest, NoLidLampOnOtherStages) {
    // The version is set before Open and the window closed after each pass, so each pair gets its
    // own window.
    const std::pair<uint8_t, int> stages[] = {{2, 2}, {5, 1}};
    for (const auto& [model, version] : stages) {
        PelsoraVersion = version;
        TAcqForm& w = Open(model);
        EXPECT_FALSE(w.LidSensor->isVisibleTo(&w)) << int(model) << " v" << version;
        CloseWindow();
    }
}

}  // namespace
}  // namespace zentrel::test
