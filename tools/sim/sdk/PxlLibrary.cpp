/*
 * Keeps the open cameras by handle, with one lock guarding the map, the handle counter and the
 * last error.
 */
#include "PxlLibrary.h"

namespace zentrel::sim {

using namespace pxl;

THandle TPxlLibrary::Add(std::shared_ptr<TPxlCamera> camera) {
    std::lock_guard guard(FLock);
    for (const auto& [handle, open] : FCameras)
        if (open->Serial() == camera->Serial()) return nullptr;
    // The counter moves only when a camera is accepted, so a duplicate serial uses up no handle.
    FCameras[++FLastHandle] = std::move(camera);
    return reinterpret_cast<THandle>(FLastHandle);
}

std::shared_ptr<TPxlCamera> TPxlLibrary::Find(THandle handle) const {
    std::lock_guard guard(FLock);
    const auto it = FCameras.find(reinterpret_cast<uintptr_t>(handle));
    // The shared pointer keeps the camera alive for a caller still using it while another thread
    // removes the handle.
    return it == FCameras.end() ? nullptr : it->second;
}

std::shared_ptr<TPxlCamera> TPxlLibrary::Remove(THandle handle) {
    std::lock_guard guard(FLock);
    const auto it = FCameras.find(reinterpret_cast<uintptr_t>(handle));
    if (it == FCameras.end()) return nullptr;
    std::shared_ptr<TPxlCamera> camera = std::move(it->second);
    FCameras.erase(it);
    return camera;
}

void TPxlLibrary::NoteError(const TPxlErrorReport& report) {
    std::lock_guard guard(FLock);
    FLastError = report;
}

TPxlErrorReport TPxlLibrary::LastError() const {
    std::lock_guard guard(FLock);
    return FLastError;
}

TPxlLibrary& PxlLibrary() {
    static TPxlLibrary library;
    return library;
}

}  // namespace zentrel::sim
