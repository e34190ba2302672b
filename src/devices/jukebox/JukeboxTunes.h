#pragma once
// The jukebox's nine tunes. A note is a frequency in Hz (0 is a rest) and a
// duration in seconds; each tune carries the factors the jukebox applies to
// every frequency and every duration. Any index outside 0 .. 8 plays the
// last tune.

#include <vector>

namespace zentrel {

struct TJukeboxNote {
    double Frequency = 0;  // Hz; 0 is a rest
    double Duration = 0;   // s
};

struct TJukeboxTune {
    std::vector<TJukeboxNote> Notes;
    double FrequencyFactor = 1;
    double DurationFactor = 1;
};

inline constexpr int JukeboxTuneCount = 9;

// The tune of an index (built once, on first use; any thread).
const TJukeboxTune& JukeboxTuneTable(int index);

}  // namespace zentrel
