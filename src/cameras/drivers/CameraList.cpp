/*
 * Finds cameras in two passes, the exact serial first and the Serial 0 device second, so a real
 * camera wins wherever it stands in the list.
 */
#include "cameras/drivers/CameraList.h"

#include "cameras/drivers/TestCamera.h"

namespace zentrel {

namespace {
std::unique_ptr<TCameraList> TheCameraList;
}  // namespace

void TCameraList::Add(std::unique_ptr<TVideoDevice> device) { FItems.push_back(std::move(device)); }

TVideoDevice* TCameraList::GetCamera(uint32_t SerNum) {
    for (const auto& device : FItems)
        if (device->Serial == SerNum) return device.get();
    for (const auto& device : FItems)
        if (device->Serial == 0) return device.get();
    // Stored in the list, so the second loop finds it from then on.
    auto camera = std::make_unique<TTestCamera>(0);
    camera->SetRoi({0, 0, 1024, 1024});
    FItems.push_back(std::move(camera));
    return FItems.back().get();
}

void StartVideoDevice() { TheCameraList = std::make_unique<TCameraList>(); }

void StopVideoDevice() { TheCameraList.reset(); }

TCameraList* CameraList() { return TheCameraList.get(); }

}  // namespace zentrel
