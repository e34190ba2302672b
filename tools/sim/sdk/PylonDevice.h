#pragma once
// The inside of the pylon stand-in (PylonC.cpp): the calling thread's last
// error, the cameras of the first maker that the world lists, an open device
// with its own connection to the world, and its node map of features and
// enumeration entries. A node's value is read from the world at each call,
// so values that follow others (WidthMax after binning) are always current.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CameraReplies.h"
#include "PylonCalls.h"
#include "SimSdkClient.h"

namespace zentrel::sim::pylon {

// Sets the calling thread's last error: message = cause, detail = call,
// camera and cause. Returns code.
PYLONC_RESULT Fail(PYLONC_RESULT code, const std::string& call, uint32_t serial, const std::string& cause);
const std::string& LastMessage();
const std::string& LastDetail();
// The result code of a world's refusal (or NoWorld).
PYLONC_RESULT RefusalCode(TSdkAnswer answer, const std::string& reason);
// Copies text into a caller's buffer of *length characters (the zero
// included); without a buffer gives the length. Too small a buffer fails.
PYLONC_RESULT CopyText(const std::string& text, char* buffer, size_t* length, const char* call);

// The pixel type of a pixel-format name, PylonPixelType_Undefined when none.
int32_t PixelTypeOf(const std::string& name);

// The serials of the world's Basler cameras, as the last enumeration found them.
std::vector<TSdkCameraEntry> Enumerate();
std::vector<TSdkCameraEntry> LastEnumeration();

class TDevice;

struct TNode {
    TDevice* Device = nullptr;
    std::string Feature;  // the feature's name (an entry's enumeration)
    std::string Entry;    // an entry's value name, empty for a feature
    EPylonNodeType Type = PylonUnknownNode;
    std::vector<TNode*> Entries;  // an enumeration's
    std::string Name() const { return Entry.empty() ? Feature : "EnumEntry_" + Feature + "_" + Entry; }
};

class TDevice {
public:
    explicit TDevice(uint32_t serial) : FSerial(serial) {}
    uint32_t Serial() const { return FSerial; }
    bool IsOpen() const { return FOpen; }

    // One request to the world for this camera ("CAM <word> <serial> <rest>").
    TSdkAnswer Ask(const std::string& word, const std::string& rest, std::string& payload);
    // A request whose refusal becomes the call's failure.
    PYLONC_RESULT Request(const char* call, const std::string& word, const std::string& rest, std::string& payload);

    PYLONC_RESULT Open(const char* call);
    PYLONC_RESULT Close(const char* call);
    // The feature as the world has it now.
    PYLONC_RESULT Read(const char* call, const std::string& name, TSdkFeature& feature);
    PYLONC_RESULT Write(const char* call, const std::string& name, const std::string& value);
    // Builds the node map from the world's features (once per open).
    PYLONC_RESULT BuildNodeMap(const char* call);
    const std::vector<std::unique_ptr<TNode>>& Nodes() const { return FNodes; }
    TNode* Node(const std::string& name) const;
    // The device's frame reply, kept from grab to grab so its room stays.
    std::string& FrameReply() { return FFrameReply; }

private:
    const uint32_t FSerial;
    TSdkConnection FConnection;
    bool FOpen = false;
    std::vector<std::unique_ptr<TNode>> FNodes;
    std::string FFrameReply;
};

// Whether a handle is a device of this library (still alive).
TDevice* FindDevice(PYLON_DEVICE_HANDLE handle);
PYLON_DEVICE_HANDLE AddDevice(std::unique_ptr<TDevice> device);
void RemoveDevice(TDevice* device);

}  // namespace zentrel::sim::pylon
