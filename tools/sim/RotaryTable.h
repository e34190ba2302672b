#pragma once
// The rotary stage of the simulated instrument: the turntable's angle in
// steps (3200 a turn, counted modulo one turn from its index) and the radial
// carriage's travel in steps (0.015875 mm each) between its home switch at 0
// and the end of its travel. Any thread may read and change it.

#include <algorithm>
#include <mutex>

namespace zentrel::sim {

class TSimRotaryTable {
public:
    static constexpr int StepsPerTurn = 3200;
    static constexpr double MMPerRadialStep = 0.015875;
    // 56 mm, the longer of the two models' travels.
    static constexpr int DefaultRadialLimit = 3528;

    int TableSteps() const {
        std::lock_guard guard(FLock);
        return FTable;
    }
    int RadialSteps() const {
        std::lock_guard guard(FLock);
        return FRadial;
    }
    double AngleDegrees() const { return TableSteps() * 360.0 / StepsPerTurn; }
    double RadialMM() const { return RadialSteps() * MMPerRadialStep; }
    int RadialLimit() const {
        std::lock_guard guard(FLock);
        return FRadialLimit;
    }
    void SetRadialLimit(int steps) {
        std::lock_guard guard(FLock);
        FRadialLimit = std::max(0, steps);
        FRadial = std::min(FRadial, FRadialLimit);
    }

    // Relative motions; the carriage stops at either end of its travel.
    void Turn(int steps) {
        std::lock_guard guard(FLock);
        FTable = ((FTable + steps) % StepsPerTurn + StepsPerTurn) % StepsPerTurn;
    }
    void MoveRadial(int steps) {
        std::lock_guard guard(FLock);
        FRadial = std::clamp(FRadial + steps, 0, FRadialLimit);
    }
    // The table's shorter way back to its index, in steps (negative: backwards).
    int StepsToIndex() const {
        std::lock_guard guard(FLock);
        return FTable <= StepsPerTurn / 2 ? -FTable : StepsPerTurn - FTable;
    }
    void Home() {
        std::lock_guard guard(FLock);
        FTable = 0;
        FRadial = 0;
    }

private:
    mutable std::mutex FLock;
    int FTable = 0;
    int FRadial = 0;
    int FRadialLimit = DefaultRadialLimit;
};

}  // namespace zentrel::sim
