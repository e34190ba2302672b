#pragma once
// The optical state of the simulated instrument: the instrument model, what
// lies on the stage (one scene per side), the true geometry and the noise
// level. It has a lock of its own; the renderers take a snapshot of it per
// frame. Any thread.

#include <cstdint>
#include <mutex>

#include "SimGeometry.h"
#include "SimScene.h"

namespace zentrel::sim {

struct TSimOpticsSnapshot {
    uint8_t Model = 2;
    TSimGeometry Geometry;
    TSimSceneRef Scene;
    double NoiseLevel = 1.0;
};

class TSimOptics {
public:
    explicit TSimOptics(uint8_t model);

    uint8_t Model() const { return FModel; }
    TSimOpticsSnapshot Snapshot(int side) const;
    TSimGeometry Geometry() const;
    void SetGeometry(const TSimGeometry& geometry);
    TSimSceneRef Scene(int side) const;
    void SetScene(int side, TSimScene scene);
    // Lays a scene made before (a plate the hotel brings); null is the empty
    // diffuser.
    void SetScene(int side, TSimSceneRef scene);
    // 1 is the cameras' own noise, 0 none.
    void SetNoiseLevel(double level);

private:
    const uint8_t FModel;
    mutable std::mutex FLock;
    TSimGeometry FGeometry;
    TSimSceneRef FScenes[2];
    double FNoiseLevel = 1.0;
};

}  // namespace zentrel::sim
