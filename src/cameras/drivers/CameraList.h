#pragma once
// TCameraList: the program's cameras, in the order the vendor drivers found
// them; it owns its devices. GetCamera never fails: a serial that no camera
// has gets the one test camera (Serial 0), made on the first such request.
//
// StartVideoDevice makes the process-wide CameraList (empty) before the
// vendor drivers enumerate into it; StopVideoDevice frees it and every
// device. Both run on the main thread in module order; so does GetCamera.

#include <memory>
#include <vector>

#include "cameras/drivers/VideoDevice.h"

namespace zentrel {

class TCameraList {
public:
    void Add(std::unique_ptr<TVideoDevice> device);
    int Count() const { return static_cast<int>(FItems.size()); }
    TVideoDevice* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    TVideoDevice* GetCamera(uint32_t SerNum);

private:
    std::vector<std::unique_ptr<TVideoDevice>> FItems;
};

void StartVideoDevice();
void StopVideoDevice();
// Null before StartVideoDevice and after StopVideoDevice.
TCameraList* CameraList();

}  // namespace zentrel
