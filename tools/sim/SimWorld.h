#pragma once
// The simulated instrument: one world that every simulated device shares (its
// clock, its seeded random numbers, the folder where the lines are published)
// and the device lines it owns. Devices never share state through globals;
// what one device changes and another sees lives here.
//
// Threads: lines run on threads of their own and may call Clock and Random at
// any time; AddLine and Line belong to the thread that made the world.

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "SimClock.h"
#include "StageState.h"

namespace zentrel::sim {

class TSimLine;

struct TSimOptions {
    QString LinkFolder;  // where lines publish their links; empty: not published
    uint32_t Seed = 1;
    double TimeFactor = 1.0;
};

class TSimWorld {
public:
    explicit TSimWorld(TSimOptions options = {});
    ~TSimWorld();  // stops every line and removes its link
    TSimWorld(const TSimWorld&) = delete;
    TSimWorld& operator=(const TSimWorld&) = delete;

    const TSimOptions& Options() const { return FOptions; }
    const TSimClock& Clock() const { return FClock; }
    // The next number of the world's seeded generator.
    uint32_t Random();
    // The XY stage and the switches its relay boards drive.
    TSimStageState& Stage() { return FStage; }

    // Takes the line over and starts it.
    TSimLine& AddLine(std::unique_ptr<TSimLine> line);
    TSimLine* Line(const QString& name) const;
    const std::vector<std::unique_ptr<TSimLine>>& Lines() const { return FLines; }

private:
    TSimOptions FOptions;
    TSimClock FClock;
    std::mutex FRandomLock;
    std::mt19937 FRandom;
    TSimStageState FStage;
    std::vector<std::unique_ptr<TSimLine>> FLines;
};

}  // namespace zentrel::sim
