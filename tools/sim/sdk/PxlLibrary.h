#pragma once
// The PixeLINK stand-in's process-wide state: the cameras opened, by handle,
// and the library's last error (of any call, with or without a camera).
// Handles are numbers counted from 1 and never reused, so a handle that was
// released, or never given, is told apart from every open one. Any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "PxlCamera.h"

namespace zentrel::sim {

class TPxlLibrary {
public:
    // Takes a camera and gives its handle; nullptr when a camera of its
    // serial is open already.
    pxl::THandle Add(std::shared_ptr<TPxlCamera> camera);
    // The camera of a handle; nullptr when the handle is not open.
    std::shared_ptr<TPxlCamera> Find(pxl::THandle handle) const;
    // Forgets the handle and gives its camera (nullptr when not open).
    std::shared_ptr<TPxlCamera> Remove(pxl::THandle handle);

    void NoteError(const pxl::TPxlErrorReport& report);
    pxl::TPxlErrorReport LastError() const;

private:
    mutable std::mutex FLock;
    uintptr_t FLastHandle = 0;
    std::map<uintptr_t, std::shared_ptr<TPxlCamera>> FCameras;
    pxl::TPxlErrorReport FLastError{};
};

TPxlLibrary& PxlLibrary();

}  // namespace zentrel::sim
