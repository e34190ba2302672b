#pragma once
// TJingleBells, the jukebox: a thread that plays one tune on an instrument's
// stage. Each note is a move whose motor step rate is the note's frequency,
// so that the motors sound the note for as long as the move lasts; a rest
// is a pause.
//
// The unit keeps the jukebox's program-wide values. The window picks the
// tune (JukeboxTune) and the instrument (JukeboxDevice), starts a tune with
// StartJukebox and stops it by terminating JukeboxThread(): the tune ends
// after its current note. The thread objects belong to the unit, never to
// themselves: a finished thread is joined when the next one starts, and
// StopJingleBells, the unit's shut-down, ends and joins the last one, so
// nothing refers to a thread after it has ended.
//
// A note whose move fails ends the tune; the stage's speed is restored and
// its raw mode cleared on every way out.
//
// Threads: StartJukebox, JukeboxThread and StopJingleBells on the main
// thread; Execute and PlayNote on the tune's own thread; Terminate and the
// values from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "devices/stages/StagedInstrument.h"

namespace zentrel {

// How a rest passes; the jukebox's default wait ends early on termination.
using TJukeboxSleeper = std::function<void(std::chrono::milliseconds)>;

extern std::atomic<int> JukeboxTune;  // 0 .. 8; others play the last tune
extern std::atomic<bool> JukeboxPlaying;
extern std::atomic<TStagedInstrument*> JukeboxDevice;
// The directions of X and Y, +1 or -1, kept from one tune to the next.
extern std::atomic<int> JukeboxXDirection, JukeboxYDirection;

class TJingleBells {
public:
    explicit TJingleBells(TJukeboxSleeper Sleeper = {});
    ~TJingleBells();  // asks the thread to end and joins it
    TJingleBells(const TJingleBells&) = delete;
    TJingleBells& operator=(const TJingleBells&) = delete;

    // Runs Execute on the thread.
    void Start();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Waits for the end of the thread (at once when it never started).
    void WaitFor();

    // Plays the tune of JukeboxTune on JukeboxDevice's stage.
    void Execute();
    // One note: frequency v (Hz, the tune's factor applied) for d seconds.
    // False when its move failed.
    bool PlayNote(double v, double d);

private:
    void Rest(std::chrono::milliseconds ms);
    void Play(TGizmo& stage);

    TJukeboxSleeper FSleeper;
    std::atomic<bool> FTerminated{false};
    std::mutex FLock;
    std::condition_variable FWake;
    std::thread FThread;
    // The tune's stage and where its notes have taken it (the thread only).
    TGizmo* FStage = nullptr;
    uint8_t FModel = 0;
    double x = 0, y = 0;
    double FXMax = 0, FYMax = 0;
};

// The playing thread, or null.
TJingleBells* JukeboxThread();
// Starts a new tune thread. A previous thread is terminated and joined first.
TJingleBells& StartJukebox(TJukeboxSleeper Sleeper = {});
// The unit's shut-down: terminates and joins the last thread.
void StopJingleBells();

}  // namespace zentrel
