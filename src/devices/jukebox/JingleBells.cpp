/*
 * Plays a tune as a chain of stage moves on a worker thread. StartJukebox replaces the kept thread
 * object and starts it; Execute finds the device's stage, Play walks through the notes, and
 * PlayNote turns each into a speed and a move that it waits for. The playing thread is published
 * under the unit's lock and withdrawn by Finished, while the object stays in Last until the next
 * start or the shut-down joins it.
 */
#include "devices/jukebox/JingleBells.h"

#include <memory>

#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"
#include "devices/jukebox/JukeboxTunes.h"
#include "platform/Rounding.h"

namespace zentrel {

std::atomic<int> JukeboxTune{0};
std::atomic<bool> JukeboxPlaying{false};
std::atomic<TStagedInstrument*> JukeboxDevice{nullptr};
std::atomic<int> JukeboxXDirection{1}, JukeboxYDirection{1};

namespace {

struct TJukeboxUnit {
    std::mutex Lock;
    TJingleBells* Playing = nullptr;  // guarded by Lock
    std::unique_ptr<TJingleBells> Last;  // main thread
};

TJukeboxUnit& JukeboxUnit() {
    static TJukeboxUnit unit;
    return unit;
}

void Finished(TJingleBells* thread) {
    TJukeboxUnit& unit = JukeboxUnit();
    std::lock_guard guard(unit.Lock);
    if (unit.Playing == thread) unit.Playing = nullptr;
    JukeboxPlaying = false;
}

// The direction that keeps pos + a within 0 .. limit, as far as it can.
int Direction(double pos, double a, double limit, int direction) {
    // With a limit of 100 and a step of 30, position 80 turns to -1, position 10 turns to 1, and
    // position 50 keeps its direction. When neither way fits, the upper limit wins and the result
    // is -1.
    if (pos + a > limit) return -1;
    if (pos - a < 0) return 1;
    return direction;
}

}  // namespace

TJingleBells::TJingleBells(TJukeboxSleeper Sleeper) : FSleeper(std::move(Sleeper)) {
    if (!FSleeper) FSleeper = [this](std::chrono::milliseconds ms) { Rest(ms); };
}

TJingleBells::~TJingleBells() {
    Terminate();
    // A std::thread destroyed while still joinable ends the program, and the thread uses this
    // object's members until it returns.
    WaitFor();
}

void TJingleBells::Start() {
    FThread = std::thread([this] { Execute(); });
}

void TJingleBells::Terminate() {
    {
        // Set under the lock that Rest waits with. Otherwise the change could fall between Rest's
        // test and its sleep, and the wake-up would be lost until the pause ran out.
        std::lock_guard guard(FLock);
        FTerminated = true;
    }
    FWake.notify_all();
}

void TJingleBells::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void TJingleBells::Rest(std::chrono::milliseconds ms) {
    std::unique_lock lock(FLock);
    FWake.wait_for(lock, ms, [this] { return FTerminated.load(); });
}

void TJingleBells::Execute() {
    {
        std::lock_guard guard(JukeboxUnit().Lock);
        JukeboxUnit().Playing = this;
        JukeboxPlaying = true;
    }
    // Read once, so the null test and the stage refer to the same device even when another is
    // picked meanwhile.
    TStagedInstrument* device = JukeboxDevice;
    TGizmo* stage = device ? device->Gear() : nullptr;
    if (stage) {
        FModel = device->Info().GetGizmoType();
        Play(*stage);
    }
    Finished(this);
}

void TJingleBells::Play(TGizmo& stage) {
    const TJukeboxTune& tune = JukeboxTuneTable(JukeboxTune);
    FStage = &stage;
    stage.SetRawMode(true);
    const int speed = stage.Speed();
    x = stage.Xpos();
    y = stage.Ypos();
    FXMax = stage.XMax();
    FYMax = stage.YMax();
    // A std::exception is caught here because it would otherwise skip the restoring below and,
    // leaving the thread's function, end the program.
    try {
        for (const TJukeboxNote& note : tune.Notes) {
            if (Terminated()) break;
            const double d = note.Duration * tune.DurationFactor;
            if (note.Frequency == 0)
                FSleeper(std::chrono::milliseconds(Round(d * 1000)));
            else if (!PlayNote(note.Frequency * tune.FrequencyFactor, d))
                break;
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Jukebox: ") + QString::fromUtf8(e.what()));
    }
    // The rotary stage plays on its table's speed alone; so it gets it back.
    if (IsRotaryModel(FModel))
        stage.SetXSpeed(speed);
    else
        stage.SetSpeed(speed);
    stage.SetRawMode(false);
}

bool TJingleBells::PlayNote(double v, double d) {
    // Doubled before both the speed and the distance are derived from it, so the pitch rises an
    // octave while the note still lasts d seconds.
    if (FModel == 2 || IsRotaryModel(FModel)) v *= 2;
    if (IsRotaryModel(FModel)) {
        FStage->SetXSpeed(int(Round(v)));
        x += v * d * FStage->XStep() * JukeboxXDirection;
    } else {
        FStage->SetSpeed(int(Round(v)));
        // Steps per second times seconds times the length of a step: 440 Hz for 0.2 s is 88 steps,
        // or 0.88 with a step of 0.01.
        const double a = v * d * FStage->YStep();
        JukeboxXDirection = Direction(x, a, FXMax, JukeboxXDirection);
        x += a * JukeboxXDirection;
        JukeboxYDirection = Direction(y, a, FYMax, JukeboxYDirection);
        y += a * JukeboxYDirection;
    }
    return FStage->MoveWait(float(x), float(y));
}

TJingleBells* JukeboxThread() {
    std::lock_guard guard(JukeboxUnit().Lock);
    return JukeboxUnit().Playing;
}

TJingleBells& StartJukebox(TJukeboxSleeper Sleeper) {
    TJukeboxUnit& unit = JukeboxUnit();
    // Done without the unit's lock: the ending thread takes it in Finished, so joining while
    // holding it would never return. Done before the new thread is published, because Finished
    // also clears JukeboxPlaying.
    unit.Last.reset();  // terminates and joins the previous thread
    unit.Last = std::make_unique<TJingleBells>(std::move(Sleeper));
    {
        // Published before the start, so the caller sees the tune as playing at once and need not
        // wait for Execute to run.
        std::lock_guard guard(unit.Lock);
        unit.Playing = unit.Last.get();
        JukeboxPlaying = true;
    }
    unit.Last->Start();
    return *unit.Last;
}

void StopJingleBells() { JukeboxUnit().Last.reset(); }

}  // namespace zentrel
