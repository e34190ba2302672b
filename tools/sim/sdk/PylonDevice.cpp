/*
 * Turns camera operations into text requests to a simulated world and its answers into pylon C
 * result codes. Devices sit in one process-wide, mutex-guarded registry that owns them and checks
 * the handles callers pass back. A device's calls go through Request, which hands a refusal to
 * RefusalCode for a code and to Fail for the text, kept per thread. The node map is built from the
 * camera's feature list by BuildNodeMap, must exist before Node can find anything, and is dropped
 * by Close.
 */
#include "PylonDevice.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace zentrel::sim::pylon {

namespace {

struct TLastError {
    std::string Message, Detail;
};

// One record per thread, so a failure on one thread never overwrites the text another is about to
// read.
TLastError& LastError() {
    thread_local TLastError error;
    return error;
}

struct TLibrary {
    std::mutex Lock;
    std::vector<TSdkCameraEntry> Cameras;  // of the last enumeration
    // The same devices as Owned, keyed by raw pointer so a handle can be looked up without
    // touching what it points to. AddDevice and RemoveDevice must change both together.
    std::set<TDevice*> Devices;
    std::vector<std::unique_ptr<TDevice>> Owned;
};

TLibrary& Library() {
    static TLibrary library;
    return library;
}

struct TPixelName {
    const char* Name;
    int32_t Type;
};

// Stringizes the bare name, so PIXEL(Mono8) gives the text "Mono8" paired with
// PylonPixelType_Mono8, and the two cannot drift apart.
#define PIXEL(name) {#name, PylonPixelType_##name}
constexpr TPixelName PixelNames[] = {
    PIXEL(Mono1packed), PIXEL(Mono2packed), PIXEL(Mono4packed), PIXEL(Mono8), PIXEL(Mono8signed), PIXEL(Mono10),
    PIXEL(Mono10packed), PIXEL(Mono10p), PIXEL(Mono12), PIXEL(Mono12packed), PIXEL(Mono12p), PIXEL(Mono16),
    PIXEL(BayerGR8), PIXEL(BayerRG8), PIXEL(BayerGB8), PIXEL(BayerBG8), PIXEL(BayerGR10), PIXEL(BayerRG10),
    PIXEL(BayerGB10), PIXEL(BayerBG10), PIXEL(BayerGR12), PIXEL(BayerRG12), PIXEL(BayerGB12), PIXEL(BayerBG12),
    PIXEL(RGB8packed), PIXEL(BGR8packed), PIXEL(RGBA8packed), PIXEL(BGRA8packed), PIXEL(RGB10packed),
    PIXEL(BGR10packed), PIXEL(RGB12packed), PIXEL(BGR12packed), PIXEL(RGB16packed), PIXEL(BGR10V1packed),
    PIXEL(BGR10V2packed), PIXEL(YUV411packed), PIXEL(YUV422packed), PIXEL(YUV444packed), PIXEL(RGB8planar),
    PIXEL(RGB10planar), PIXEL(RGB12planar), PIXEL(RGB16planar), PIXEL(YUV422_YUYV_Packed), PIXEL(BayerGR12Packed),
    PIXEL(BayerRG12Packed), PIXEL(BayerGB12Packed), PIXEL(BayerBG12Packed), PIXEL(BayerGR12p), PIXEL(BayerRG12p),
    PIXEL(BayerGB12p), PIXEL(BayerBG12p), PIXEL(BayerGR16), PIXEL(BayerRG16), PIXEL(BayerGB16), PIXEL(BayerBG16),
    PIXEL(RGB12V1packed)};
#undef PIXEL

// An unknown type word is no error; it becomes the general PylonValueNode.
EPylonNodeType NodeType(const std::string& type) {
    if (type == "int") return PylonIntegerNode;
    if (type == "float") return PylonFloatNode;
    if (type == "bool") return PylonBooleanNode;
    if (type == "string") return PylonStringNode;
    if (type == "enum") return PylonEnumerationNode;
    return PylonValueNode;
}

}  // namespace

// Returns the code it was given, so callers can record and return in one statement. Serial 0 means
// no camera is involved and leaves that part out: call "X", serial 12 and cause "busy" give "X:
// camera 12: busy". Success does not clear the record, so the text is meaningful only after a
// failed call.
PYLONC_RESULT Fail(PYLONC_RESULT code, const std::string& call, uint32_t serial, const std::string& cause) {
    TLastError& error = LastError();
    error.Message = cause;
    error.Detail = call + (serial ? ": camera " + std::to_string(serial) : std::string()) + ": " + cause;
    return code;
}

// The reference is to the calling thread's record, and its text changes with that thread's next
// Fail.
const std::string& LastMessage() { return LastError().Message; }
const std::string& LastDetail() { return LastError().Detail; }

// ClassifyRefusal is consulted first; reasons it does not class as gone or timed out are matched
// by wording. These phrases must stay in step with the world's refusal texts, since a reworded one
// falls through to PYLONC_E_FAIL.
PYLONC_RESULT RefusalCode(TSdkAnswer answer, const std::string& reason) {
    if (answer == TSdkAnswer::NoWorld) return PYLONC_E_NO_DEVICE;
    uint32_t code = 0;
    switch (ClassifyRefusal(reason, code)) {
        case TSdkRefusal::Gone: return PYLONC_E_NO_DEVICE;
        case TSdkRefusal::TimeOut: return PYLONC_E_TIMEOUT;
        default: break;
    }
    // Range phrases are tried before access phrases, so a reason holding both gives
    // PYLONC_E_RANGE. For example, "20 exceeds 10" matches "exceeds".
    for (const char* range : {"out of range", "exceeds", "not a step", "no available entry", "not a number",
                              "not an integer", "not a Boolean", "wrong value count"})
        if (reason.find(range) != std::string::npos) return PYLONC_E_RANGE;
    for (const char* access : {"not writable", "not available"})
        if (reason.find(access) != std::string::npos) return PYLONC_E_ACCESS;
    return PYLONC_E_FAIL;
}

// Lengths count the terminating null: "Mono8" needs 6. A null buffer is a size query that
// succeeds. A short buffer is left untouched, but length still receives the needed size so the
// caller can retry.
PYLONC_RESULT CopyText(const std::string& text, char* buffer, size_t* length, const char* call) {
    if (!length) return Fail(PYLONC_E_INVALID_ARGUMENT, call, 0, "no length given");
    if (!buffer) {
        *length = text.size() + 1;
        return PYLONC_E_OK;
    }
    if (*length < text.size() + 1) {
        const size_t given = *length;
        *length = text.size() + 1;
        return Fail(PYLONC_E_BUFFER_TOO_SMALL, call, 0,
                    "buffer of " + std::to_string(given) + " characters for " + std::to_string(text.size() + 1));
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = text.size() + 1;
    return PYLONC_E_OK;
}

int32_t PixelTypeOf(const std::string& name) {
    for (const TPixelName& p : PixelNames)
        if (name == p.Name) return p.Type;
    return PylonPixelType_Undefined;
}

// The world is asked before the lock is taken, so a slow answer does not hold up handle lookups.
// If the request or the parsing fails, the list is empty and still replaces the previous
// enumeration.
std::vector<TSdkCameraEntry> Enumerate() {
    std::string payload;
    std::vector<TSdkCameraEntry> all, basler;
    if (AskWorld("CAM LIST", payload) == TSdkAnswer::Ok && ParseCameraList(payload, all))
        std::copy_if(all.begin(), all.end(), std::back_inserter(basler),
                     [](const TSdkCameraEntry& c) { return c.Maker == "Basler"; });
    TLibrary& library = Library();
    std::lock_guard guard(library.Lock);
    library.Cameras = basler;
    return basler;
}

std::vector<TSdkCameraEntry> LastEnumeration() {
    TLibrary& library = Library();
    std::lock_guard guard(library.Lock);
    return library.Cameras;
}

// The handle is only compared, never dereferenced, so null, foreign or already removed handles
// give null. The lock covers just the lookup; the pointer stays valid until RemoveDevice is called
// for it.
TDevice* FindDevice(PYLON_DEVICE_HANDLE handle) {
    TLibrary& library = Library();
    std::lock_guard guard(library.Lock);
    auto* device = static_cast<TDevice*>(handle);
    return library.Devices.count(device) ? device : nullptr;
}

PYLON_DEVICE_HANDLE AddDevice(std::unique_ptr<TDevice> device) {
    TLibrary& library = Library();
    std::lock_guard guard(library.Lock);
    // Taken before the move below, which leaves the unique_ptr empty.
    TDevice* d = device.get();
    library.Devices.insert(d);
    library.Owned.push_back(std::move(device));
    return d;
}

void RemoveDevice(TDevice* device) {
    TLibrary& library = Library();
    std::lock_guard guard(library.Lock);
    library.Devices.erase(device);
    // Destroys the device, and its nodes with it, while Lock is held. The mutex is not recursive,
    // so the destructor must not call back into the registry functions.
    std::erase_if(library.Owned, [device](const auto& d) { return d.get() == device; });
}

// Serial 77 with word "GET" and rest "Gain" sends "CAM GET 77 Gain"; an empty rest adds no
// trailing space.
TSdkAnswer TDevice::Ask(const std::string& word, const std::string& rest, std::string& payload) {
    return FConnection.Ask("CAM " + word + ' ' + std::to_string(FSerial) + (rest.empty() ? "" : " " + rest), payload);
}

PYLONC_RESULT TDevice::Request(const char* call, const std::string& word, const std::string& rest,
                               std::string& payload) {
    const TSdkAnswer answer = Ask(word, rest, payload);
    if (answer == TSdkAnswer::Ok) return PYLONC_E_OK;
    // On a refusal the payload carries the world's reason; without a world there is none, so a
    // fixed text stands in.
    const std::string cause = answer == TSdkAnswer::NoWorld ? "no simulated world answers" : payload;
    return Fail(RefusalCode(answer, payload), call, FSerial, cause);
}

PYLONC_RESULT TDevice::Open(const char* call) {
    std::string payload;
    const PYLONC_RESULT result = Request(call, "OPEN", "", payload);
    FOpen = result == PYLONC_E_OK;
    return result;
}

// The local state is cleared before the world is asked, so the device counts as closed even if the
// request fails. Clearing FNodes destroys the nodes, and pointers obtained from Node must not be
// used afterwards.
PYLONC_RESULT TDevice::Close(const char* call) {
    std::string payload;
    FOpen = false;
    FNodes.clear();
    return Request(call, "CLOSE", "", payload);
}

PYLONC_RESULT TDevice::Read(const char* call, const std::string& name, TSdkFeature& feature) {
    std::string payload;
    if (const PYLONC_RESULT r = Request(call, "GET", name, payload); r != PYLONC_E_OK) return r;
    if (!ParseFeature(payload, feature)) return Fail(PYLONC_E_FAIL, call, FSerial, "garbled feature " + name);
    return PYLONC_E_OK;
}

PYLONC_RESULT TDevice::Write(const char* call, const std::string& name, const std::string& value) {
    // Checked before anything is sent, so a rejected value leaves the camera unchanged.
    if (value.empty() || value.find_first_of("\n\r") != std::string::npos)
        return Fail(PYLONC_E_INVALID_ARGUMENT, call, FSerial, "no value or a line break in the value of " + name);
    std::string payload;
    return Request(call, "SET", name + ' ' + value, payload);
}

PYLONC_RESULT TDevice::BuildNodeMap(const char* call) {
    // A filled map is kept as it is until Close, so repeated calls cost no request and node
    // pointers stay valid.
    if (!FNodes.empty()) return PYLONC_E_OK;
    std::string payload;
    std::vector<TSdkFeature> features;
    if (const PYLONC_RESULT r = Request(call, "FEATURES", "", payload); r != PYLONC_E_OK) return r;
    // The whole list is parsed before the first node is added, so a failure leaves the map empty
    // and the next call tries again.
    if (!ParseFeatures(payload, features)) return Fail(PYLONC_E_FAIL, call, FSerial, "garbled feature list");
    for (const TSdkFeature& f : features) {
        auto node = std::make_unique<TNode>();
        node->Device = this;
        node->Feature = f.Name;
        node->Type = NodeType(f.Type);
        // The raw pointer stays good after the move because the node itself lives on the heap;
        // growth of FNodes moves only the unique_ptrs.
        TNode* parent = node.get();
        FNodes.push_back(std::move(node));
        // Each entry gets its own node, whether available or not, owned by FNodes and merely
        // referenced by the parent. A feature with two entries thus adds three nodes.
        for (const auto& [entry, available] : f.Entries) {
            auto e = std::make_unique<TNode>();
            e->Device = this;
            e->Feature = f.Name;
            e->Entry = entry;
            e->Type = PylonEnumEntryNode;
            parent->Entries.push_back(e.get());
            FNodes.push_back(std::move(e));
        }
    }
    return PYLONC_E_OK;
}

// Linear search that returns the first match, or null for an unknown name or before BuildNodeMap
// has filled the map. FNodes keeps ownership of the result.
TNode* TDevice::Node(const std::string& name) const {
    for (const auto& node : FNodes)
        if (node->Name() == name) return node.get();
    return nullptr;
}

}  // namespace zentrel::sim::pylon
