#pragma once
// What the stage's devices share in the simulated instrument: the XY axes in
// motor steps (the stepper controller's motor 3 drives X, motor 1 Y) and the
// switches the relay boards drive (plate light, laser, heater fan and coil).
// Any thread may read and change it.

#include <cstdint>
#include <mutex>

namespace zentrel::sim {

enum class TSimSwitch { PlateLight, Laser, HeaterFan, HeaterCoil };

class TSimStageState {
public:
    int64_t X() const {
        std::lock_guard guard(FLock);
        return FX;
    }
    int64_t Y() const {
        std::lock_guard guard(FLock);
        return FY;
    }
    void SetXY(int64_t x, int64_t y) {
        std::lock_guard guard(FLock);
        FX = x;
        FY = y;
    }
    bool Switch(TSimSwitch s) const {
        std::lock_guard guard(FLock);
        return FSwitches[int(s)];
    }
    void SetSwitch(TSimSwitch s, bool on) {
        std::lock_guard guard(FLock);
        FSwitches[int(s)] = on;
    }

private:
    mutable std::mutex FLock;
    int64_t FX = 0, FY = 0;
    bool FSwitches[4] = {};
};

}  // namespace zentrel::sim
