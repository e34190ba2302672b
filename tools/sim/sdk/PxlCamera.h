#pragma once
// One camera opened through the PixeLINK stand-in: its serial, its own
// connection to the world (so a grab that lasts its exposure holds up no other
// camera) and its last error. Each call asks the world with the camera words
// of ../SdkRequests.h and turns the answer into the library's result code;
// a failure is kept as the camera's last error with the world's reason.
// Any thread; the connection takes one request at a time.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "PxlFrames.h"
#include "PxlRecords.h"
#include "SimSdkClient.h"

namespace zentrel::sim {

class TPxlCamera {
public:
    explicit TPxlCamera(uint32_t serial) : FSerial(serial) {}

    uint32_t Serial() const { return FSerial; }

    int32_t Open();
    int32_t Close();
    int32_t LoadSettings(uint32_t channel);
    int32_t SetStream(bool on);
    int32_t Features(std::vector<TPxlFeature>& features);
    int32_t Feature(uint32_t id, TPxlFeature& feature);
    int32_t SetFeature(uint32_t id, uint32_t flags, const std::vector<float>& values);
    int32_t Info(TPxlCameraTexts& texts);
    // Checks the request, grabs and copies the frame (PxlFrames.h).
    int32_t NextFrame(uint32_t bufferSize, void* buffer, pxl::TPxlFrameDesc* desc);

    // Records a failure of a call on this camera; gives the code back.
    int32_t Fail(int32_t code, const char* function, const std::string& cause);
    pxl::TPxlErrorReport LastError() const;

private:
    // Sends the request; a refusal gives PxlRefusalCode(reason, refused), no
    // world PxlNoCameraResponse.
    int32_t Ask(const char* function, const std::string& request, std::string& payload, int32_t refused);
    std::string Words(const char* word) const;

    const uint32_t FSerial;
    TSdkConnection FConnection;
    std::atomic<uint32_t> FFrames{0};
    mutable std::mutex FErrorLock;
    pxl::TPxlErrorReport FLastError{};
};

}  // namespace zentrel::sim
