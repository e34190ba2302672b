#include <QCheckBox>
#include <QScrollBar>

#include "AcqFormSupport.h"
#include "TestSupport.h"
#include "devices/instrument/Device.h"
#include "devices/jukebox/JingleBells.h"

namespace zentrel::test {
namespace {

using AcqJukeboxRawModeTest = TAcqFormTest;

// The tune switches the stage's raw mode on its own thread, at its start and
// its end; the window's bars and raw-mode box follow on the main thread.
TEST_F(AcqJukeboxRawModeTest, ATuneThatChangesRawModeUpdatesTheBarsOnTheMainThread) {
    TAcqForm& w = Open(3);
    TGizmo& stage = *w.Instrument->Gear();
    const int plateMinimum = w.ScrollX->minimum();
    ASSERT_LT(plateMinimum, 0);
    JukeboxDevice = w.Instrument.get();
    JukeboxTune = 1;  // opens with a rest, where the sleeper holds it
    TManualResetEvent resting, rest;
    StartJukebox([&](std::chrono::milliseconds) {
        resting.SetEvent();
        rest.WaitFor(std::chrono::seconds(10));
    });
    // The tune has switched raw mode on and rests; the window has not run
    // since, so nothing of it has changed yet.
    ASSERT_TRUE(resting.WaitFor(std::chrono::seconds(10)));
    EXPECT_TRUE(stage.RawMode());
    EXPECT_EQ(w.ScrollX->minimum(), plateMinimum);
    EXPECT_FALSE(w.RawModeCheck->isChecked());
    ASSERT_TRUE(ProcessEventsUntil([&] { return w.RawModeCheck->isChecked(); }));
    EXPECT_EQ(w.ScrollX->minimum(), std::lround(stage.XMin() / stage.XStep()));
    ASSERT_NE(JukeboxThread(), nullptr);
    JukeboxThread()->Terminate();
    rest.SetEvent();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !w.RawModeCheck->isChecked() && JukeboxThread() == nullptr; }));
    EXPECT_EQ(w.ScrollX->minimum(), plateMinimum);
    StopJingleBells();
}

}  // namespace
}  // namespace zentrel::test
