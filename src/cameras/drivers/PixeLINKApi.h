#pragma once
// The binding to the PixeLINK camera library ("libPxLAPI40.so"), loaded by
// file name at start-up so the normal library search and the program's run
// path find it, and bound entry point by entry point in the library's order.
// A missing file is logged ("PixeLINK error: " + the loader's error); a
// missing entry point unloads the library and is shown in a message box. The
// library then stays loaded for the run.
//
// LoadPxlApi and UnloadPxlApi run on the main thread (tests: around each
// case); the entry points are then read from any thread.

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/PixeLINKSdk.h"

namespace zentrel {

struct TPxlEntryPoints {
    pxl::TPxLGetNumberCameras PxLGetNumberCameras = nullptr;
    pxl::TPxLInitialize PxLInitialize = nullptr;
    pxl::TPxLUninitialize PxLUninitialize = nullptr;
    pxl::TPxLGetCameraFeatures PxLGetCameraFeatures = nullptr;
    pxl::TPxLGetFeature PxLGetFeature = nullptr;
    pxl::TPxLSetFeature PxLSetFeature = nullptr;
    pxl::TPxLSetStreamState PxLSetStreamState = nullptr;
    pxl::TPxLGetNextFrame PxLGetNextFrame = nullptr;
    pxl::TPxLGetErrorReport PxLGetErrorReport = nullptr;
    pxl::TPxLFormatImage PxLFormatImage = nullptr;
    pxl::TPxLLoadSettings PxLLoadSettings = nullptr;
    pxl::TPxLSaveSettings PxLSaveSettings = nullptr;
    pxl::TPxLGetCameraInfo PxLGetCameraInfo = nullptr;
};

// The file name the library is loaded by; tests name another file.
QString PxlLibraryName();
void SetPxlLibraryName(const QString& fileName);

// Loads and binds the library; true when every entry point was found.
bool LoadPxlApi();
void UnloadPxlApi();
bool PxlApiLoaded();
// "4.0" while the library is loaded and bound, else "0.0".
QString PxlApiVersion();
// The bound entry points; all null while the library is not loaded.
const TPxlEntryPoints& PxlApi();

// The number of cameras; -1 when the library is not loaded or the call fails.
int PxlCameraCount();
// The cameras' serial numbers; none when the library is not loaded or fails.
std::vector<uint32_t> PxlCameraSerials();

}  // namespace zentrel
