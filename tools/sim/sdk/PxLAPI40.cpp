// The stand-in of the PixeLINK camera library: the thirteen entry points the
// program binds by name, answered by the simulated world's cameras over its
// socket (PxlCamera.h). Without a world it lists no camera. No exception
// leaves an entry point: one raised inside becomes PxlUnknownError.
// Built a second time without PxLGetErrorReport (ZENTREL_PXL_LACKING_EXPORT),
// for tests of a library that lacks an entry point.

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "PxlLibrary.h"
#include "PxlWorldReplies.h"
#include "SimSdkClient.h"
#include "platform/PixeLINKSdk.h"

// C linkage keeps the names unmangled so that they can be found by name, and default visibility
// exports them even when the library is built with hidden symbols.
#define PXL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace zentrel::pxl;
using zentrel::sim::PxlLibrary;
using zentrel::sim::TPxlCamera;
using zentrel::sim::TPxlFeature;

// Notes the failure as the library's own last error, which PxLGetErrorReport reads with a null
// handle, and hands the code back so that a caller can fail in one return statement. Once a camera
// has been found, the entry points use camera.Fail instead.
int32_t Failed(int32_t code, const char* function, const std::string& cause) {
    PxlLibrary().NoteError(zentrel::sim::ErrorReport(code, function, cause));
    return code;
}

// Runs an entry point's body; an exception becomes a failure result.
template <typename Body>
int32_t Guarded(const char* function, Body body) {
    // The body's result passes through unchanged. For an exception, its text becomes the cause in
    // the library's error report; the second handler takes whatever does not derive from
    // std::exception.
    try {
        return body();
    } catch (const std::exception& e) {
        return Failed(PxlUnknownError, function, e.what());
    } catch (...) {
        return Failed(PxlUnknownError, function, "unknown exception");
    }
}

// Runs a call on an open camera; PxlInvalidHandle for any other handle.
template <typename Body>
int32_t OnCamera(const char* function, THandle handle, Body body) {
    return Guarded(function, [&]() -> int32_t {
        // The shared pointer is held until the body returns, so the camera object outlives the
        // call even if another thread removes the handle meanwhile.
        const std::shared_ptr<TPxlCamera> camera = PxlLibrary().Find(handle);
        if (!camera) return Failed(PxlInvalidHandle, function, "the handle is not an open camera's");
        return body(*camera);
    });
}

// Answers for entry points that must exist to be bound but do nothing here. The handle is never
// looked at, so even an invalid one gives PxlNotSupported.
int32_t NotOffered(const char* function) {
    return Failed(PxlNotSupported, function, std::string(function) + " is not offered by the simulated library");
}

}  // namespace

// count goes in as the room in serials and comes out as the number of cameras. A caller can
// therefore ask with null serials first, allocate, and call again.
PXL_EXPORT int32_t PxLGetNumberCameras(uint32_t* serials, uint32_t* count) {
    const char* function = "PxLGetNumberCameras";
    return Guarded(function, [&]() -> int32_t {
        if (!count) return Failed(PxlNullPointer, function, "no count");
        std::string payload;
        std::vector<uint32_t> found;
        switch (zentrel::sim::AskWorld("CAM LIST", payload)) {
            // Without a world, found stays empty and the call succeeds with a count of 0.
            case zentrel::sim::TSdkAnswer::NoWorld: break;
            case zentrel::sim::TSdkAnswer::Refused: return Failed(PxlUnknownError, function, payload);
            case zentrel::sim::TSdkAnswer::Ok:
                if (!zentrel::sim::ParsePxlCameraList(payload, found))
                    return Failed(PxlUnknownError, function, "the world's camera list cannot be read");
        }
        // The room must be read before count is overwritten. With room for 1 and 3 cameras found,
        // count becomes 3, the result is PxlBufferTooSmall and no serial is copied.
        const uint32_t room = *count;
        *count = uint32_t(found.size());
        if (!serials) return PxlSuccess;
        if (room < found.size())
            return Failed(PxlBufferTooSmall, function,
                          "room for " + std::to_string(room) + " serials, " + std::to_string(found.size()) + " cameras");
        std::copy(found.begin(), found.end(), serials);
        return PxlSuccess;
    });
}

// The caller's handle is null from the start and is set only after the camera has opened, so a
// failed call never leaves a usable looking value in it.
PXL_EXPORT int32_t PxLInitialize(uint32_t serial, THandle* handle) {
    const char* function = "PxLInitialize";
    return Guarded(function, [&]() -> int32_t {
        if (!handle) return Failed(PxlNullPointer, function, "no handle");
        *handle = nullptr;
        auto camera = std::make_shared<TPxlCamera>(serial);
        // The camera is entered in the library before it is opened, so a serial that is in use
        // already is refused without a second Open.
        const THandle opened = PxlLibrary().Add(camera);
        if (!opened) return Failed(PxlCameraInUse, function, "camera " + std::to_string(serial) + " is open already");
        if (const int32_t code = camera->Open(); code != PxlSuccess) {
            // Takes the entry made by Add back out; otherwise the serial would stay taken after a
            // failed open and a retry would be told that the camera is in use.
            PxlLibrary().Remove(opened);
            return code;
        }
        *handle = opened;
        return PxlSuccess;
    });
}

PXL_EXPORT int32_t PxLUninitialize(THandle handle) {
    const char* function = "PxLUninitialize";
    return Guarded(function, [&]() -> int32_t {
        // The handle is given up before the camera closes, so it is gone even when Close returns a
        // failure; the local pointer keeps the object alive for that last call.
        const std::shared_ptr<TPxlCamera> camera = PxlLibrary().Remove(handle);
        if (!camera) return Failed(PxlInvalidHandle, function, "the handle is not an open camera's");
        return camera->Close();
    });
}

// Fetches the camera's features and lets AnswerFeaturesQuery fill the caller's record. Both steps
// can fail, and their codes are returned as they are.
PXL_EXPORT int32_t PxLGetCameraFeatures(THandle handle, uint32_t feature, TPxlCameraFeatures* buffer, uint32_t* size) {
    const char* function = "PxLGetCameraFeatures";
    return OnCamera(function, handle, [&](TPxlCamera& camera) -> int32_t {
        if (!size) return camera.Fail(PxlNullPointer, function, "no size");
        std::vector<TPxlFeature> features;
        if (const int32_t code = camera.Features(features); code != PxlSuccess) return code;
        const int32_t code = zentrel::sim::AnswerFeaturesQuery(features, feature, buffer, size);
        // Too small a buffer is told apart from the other failures because size then holds the
        // bytes needed, which the message passes on. Any other failure is reported as an unknown
        // feature.
        if (code == PxlBufferTooSmall)
            return camera.Fail(code, function, "the record needs " + std::to_string(*size) + " bytes");
        if (code != PxlSuccess) return camera.Fail(code, function, "no feature " + std::to_string(feature));
        return code;
    });
}

PXL_EXPORT int32_t PxLGetFeature(THandle handle, uint32_t feature, uint32_t* flags, uint32_t* count, float* values) {
    const char* function = "PxLGetFeature";
    return OnCamera(function, handle, [&](TPxlCamera& camera) -> int32_t {
        if (!flags || !count || !values) return camera.Fail(PxlNullPointer, function, "no flags, count or values");
        TPxlFeature read;
        if (const int32_t code = camera.Feature(feature, read); code != PxlSuccess) return code;
        // As in PxLGetNumberCameras, count is room on entry and the number of values on return.
        // Room for 1 with 4 values read sets count to 4 and fails, leaving flags and values
        // untouched.
        const uint32_t room = *count;
        *count = uint32_t(read.Values.size());
        if (room < read.Values.size())
            return camera.Fail(PxlBufferTooSmall, function,
                               "feature " + std::to_string(feature) + " has " + std::to_string(*count) + " values");
        *flags = read.Flags;
        std::copy(read.Values.begin(), read.Values.end(), values);
        return PxlSuccess;
    });
}

PXL_EXPORT int32_t PxLSetFeature(THandle handle, uint32_t feature, uint32_t flags, uint32_t count,
                                 const float* values) {
    const char* function = "PxLSetFeature";
    return OnCamera(function, handle, [&](TPxlCamera& camera) -> int32_t {
        if (!values) return camera.Fail(PxlNullPointer, function, "no values");
        // The count is checked before the vector is built, because building it reads that many
        // floats from the caller's array; from 1 to 64 are accepted.
        if (count == 0 || count > 64) return camera.Fail(PxlInvalidParameter, function, "no value count of a feature");
        return camera.SetFeature(feature, flags, std::vector<float>(values, values + count));
    });
}

PXL_EXPORT int32_t PxLSetStreamState(THandle handle, uint32_t state) {
    const char* function = "PxLSetStreamState";
    return OnCamera(function, handle, [&](TPxlCamera& camera) -> int32_t {
        // Any state other than start and stop is refused here, since the comparison below would
        // take it for a stop.
        if (state != PxlStreamStart && state != PxlStreamStop)
            return camera.Fail(PxlInvalidParameter, function, "no stream state " + std::to_string(state));
        return camera.SetStream(state == PxlStreamStart);
    });
}

PXL_EXPORT int32_t PxLGetNextFrame(THandle handle, uint32_t bufferSize, void* buffer, TPxlFrameDesc* desc) {
    // Only the handle is resolved here; NextFrame gets the arguments as they came, and its code is
    // the result.
    return OnCamera("PxLGetNextFrame", handle,
                    [&](TPxlCamera& camera) { return camera.NextFrame(bufferSize, buffer, desc); });
}

#ifndef ZENTREL_PXL_LACKING_EXPORT
// handle nullptr: the library's last error; else the camera's.
PXL_EXPORT int32_t PxLGetErrorReport(THandle handle, TPxlErrorReport* report) {
    // Runs under Guarded and not OnCamera, because a null handle is valid here and would otherwise
    // be refused as not open.
    const char* function = "PxLGetErrorReport";
    return Guarded(function, [&]() -> int32_t {
        if (!report) return Failed(PxlNullPointer, function, "no report");
        if (!handle) {
            *report = PxlLibrary().LastError();
            return PxlSuccess;
        }
        const std::shared_ptr<TPxlCamera> camera = PxlLibrary().Find(handle);
        // This failure replaces the library's last error, so a following call with a null handle
        // reports the bad handle and not what went wrong before it.
        if (!camera) return Failed(PxlInvalidHandle, function, "the handle is not an open camera's");
        *report = camera->LastError();
        return PxlSuccess;
    });
}
#endif

// Has no handle to look up, so its refusal can only go to the library's error report.
PXL_EXPORT int32_t PxLFormatImage(const void*, const TPxlFrameDesc*, uint32_t, void*, uint32_t*) {
    return NotOffered("PxLFormatImage");
}

PXL_EXPORT int32_t PxLLoadSettings(THandle handle, uint32_t channel) {
    // The channel is passed on unchecked by this layer, and LoadSettings decides the result.
    return OnCamera("PxLLoadSettings", handle, [&](TPxlCamera& camera) { return camera.LoadSettings(channel); });
}

PXL_EXPORT int32_t PxLSaveSettings(THandle, uint32_t) { return NotOffered("PxLSaveSettings"); }

PXL_EXPORT int32_t PxLGetCameraInfo(THandle handle, TPxlCameraInfo* info) {
    const char* function = "PxLGetCameraInfo";
    return OnCamera(function, handle, [&](TPxlCamera& camera) -> int32_t {
        if (!info) return camera.Fail(PxlNullPointer, function, "no record");
        zentrel::sim::TPxlCameraTexts texts;
        // The texts are fetched first and the caller's record is written only on success, so after
        // a failure it keeps its old contents.
        if (const int32_t code = camera.Info(texts); code != PxlSuccess) return code;
        *info = zentrel::sim::CameraInfoRecord(texts);
        return PxlSuccess;
    });
}

// Each entry point has the type the program binds it by.
static_assert(std::is_same_v<decltype(&PxLGetNumberCameras), TPxLGetNumberCameras>);
// Looking a function up by name checks no types, so a changed parameter would only show as a
// broken call at run time. These assertions make it a build error.
static_assert(std::is_same_v<decltype(&PxLInitialize), TPxLInitialize>);
static_assert(std::is_same_v<decltype(&PxLUninitialize), TPxLUninitialize>);
static_assert(std::is_same_v<decltype(&PxLGetCameraFeatures), TPxLGetCameraFeatures>);
static_assert(std::is_same_v<decltype(&PxLGetFeature), TPxLGetFeature>);
static_assert(std::is_same_v<decltype(&PxLSetFeature), TPxLSetFeature>);
static_assert(std::is_same_v<decltype(&PxLSetStreamState), TPxLSetStreamState>);
static_assert(std::is_same_v<decltype(&PxLGetNextFrame), TPxLGetNextFrame>);
static_assert(std::is_same_v<decltype(&PxLFormatImage), TPxLFormatImage>);
static_assert(std::is_same_v<decltype(&PxLLoadSettings), TPxLLoadSettings>);
static_assert(std::is_same_v<decltype(&PxLSaveSettings), TPxLSaveSettings>);
static_assert(std::is_same_v<decltype(&PxLGetCameraInfo), TPxLGetCameraInfo>);
