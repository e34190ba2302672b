#pragma once
// The lights of the simulated instrument that the stage controllers switch:
// the plate light under the plate and the laser. Both start off. Any thread
// may read and switch them.

#include <atomic>

namespace zentrel::sim {

class TSimLights {
public:
    bool PlateLight() const { return FPlateLight; }
    bool Laser() const { return FLaser; }
    void SetPlateLight(bool on) { FPlateLight = on; }
    void SetLaser(bool on) { FLaser = on; }

private:
    std::atomic<bool> FPlateLight{false};
    std::atomic<bool> FLaser{false};
};

}  // namespace zentrel::sim
