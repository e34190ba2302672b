/*
 * Guards the optical state with one lock, so that a snapshot never mixes values from before and
 * after a setter. Scenes are immutable and shared by reference, which keeps snapshots cheap and
 * lets a frame finish on its old scene after a new one is laid.
 */
#include "SimOptics.h"

#include <algorithm>

namespace zentrel::sim {

TSimOptics::TSimOptics(uint8_t model) : FModel(model), FGeometry(TrueGeometry(model)) {
    FScenes[0] = FScenes[1] = std::make_shared<const TSimScene>(EmptyScene());
}

TSimOpticsSnapshot TSimOptics::Snapshot(int side) const {
    std::lock_guard guard(FLock);
    return {FModel, FGeometry, FScenes[std::clamp(side, 0, 1)], FNoiseLevel};
}

TSimGeometry TSimOptics::Geometry() const {
    std::lock_guard guard(FLock);
    return FGeometry;
}

void TSimOptics::SetGeometry(const TSimGeometry& geometry) {
    std::lock_guard guard(FLock);
    FGeometry = geometry;
}

TSimSceneRef TSimOptics::Scene(int side) const {
    std::lock_guard guard(FLock);
    return FScenes[std::clamp(side, 0, 1)];
}

void TSimOptics::SetScene(int side, TSimScene scene) {
    // Made before locking, so that other threads wait for a pointer swap and not for the
    // allocation.
    auto made = std::make_shared<const TSimScene>(std::move(scene));
    std::lock_guard guard(FLock);
    FScenes[std::clamp(side, 0, 1)] = std::move(made);
}

void TSimOptics::SetScene(int side, TSimSceneRef scene) {
    // Replacing null here keeps FScenes free of null, so readers can use the reference unchecked.
    if (!scene) scene = std::make_shared<const TSimScene>(EmptyScene());
    std::lock_guard guard(FLock);
    FScenes[std::clamp(side, 0, 1)] = std::move(scene);
}

void TSimOptics::SetNoiseLevel(double level) {
    std::lock_guard guard(FLock);
    FNoiseLevel = std::max(level, 0.0);
}

}  // namespace zentrel::sim
