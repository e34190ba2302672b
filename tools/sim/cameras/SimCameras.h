#pragma once
// The simulated instrument's cameras, by serial; a world starts with
// DefaultCameras(). Any thread; a camera stays alive while a request holds it.

#include <memory>
#include <mutex>
#include <vector>

#include "SimCamera.h"

namespace zentrel::sim {

class TSimCameras {
public:
    explicit TSimCameras(const std::vector<TSimCameraSettings>& cameras);

    // Adds a camera; one with the same serial is replaced.
    void Add(const TSimCameraSettings& settings);
    void Remove(uint32_t serial);
    std::shared_ptr<TSimCamera> Camera(uint32_t serial) const;
    std::vector<std::shared_ptr<TSimCamera>> All() const;
    // Ends every waiting grab (the world is going).
    void Shutdown();

private:
    mutable std::mutex FLock;
    std::vector<std::shared_ptr<TSimCamera>> FCameras;
};

// The default cameras: of the first maker a mono and a colour plate camera,
// a 12-bit 2048 x 2048 laser camera and a microscope camera; a PixeLINK laser
// camera.
std::vector<TSimCameraSettings> DefaultCameras();
// One Basler camera: features of its node map from the sensor, the pixel
// formats (the first is in effect; a name after "!" is listed but not
// available) and whether it has ReverseX and ReverseY.
TSimCameraSettings BaslerCamera(uint32_t serial, const std::string& model, TSimCameraRole role, int width,
                                int height, const std::vector<std::string>& formats, bool reverse);
// One PixeLINK camera, mono, its features by number.
TSimCameraSettings PixelinkCamera(uint32_t serial, const std::string& model, TSimCameraRole role, int width,
                                  int height);

}  // namespace zentrel::sim
