// The stand-in of the pylon C library (PylonCalls.h): the cameras of the first
// maker in the simulated world, reached over its socket, one connection per
// device. Every entry point of the header is exported; those the program
// never calls (the image format converter) answer PYLONC_E_NOT_SUPPORTED.
// Built without PylonDeviceGrabSingleFrame as well, for the binding's tests
// of a library that lacks an entry point.

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "FeatureFile.h"
#include "PylonDevice.h"

// C linkage keeps the plain function names and default visibility keeps them in the library's
// symbol table, so a program can look the entry points up by name.
#define PYLON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace zentrel::sim;
using namespace zentrel::sim::pylon;

// Reports serial 0 because no camera is known at this point; NoArgument() and NotSupported() do
// the same.
PYLONC_RESULT NoDevice(const char* call) { return Fail(PYLONC_E_NO_DEVICE, call, 0, "not a device handle"); }

PYLONC_RESULT NotOpen(const char* call, const TDevice& device) {
    return Fail(PYLONC_E_ACCESS, call, device.Serial(), "the device is not open");
}

PYLONC_RESULT NoArgument(const char* call) { return Fail(PYLONC_E_INVALID_ARGUMENT, call, 0, "a pointer is null"); }

PYLONC_RESULT NotSupported(const char* call) {
    return Fail(PYLONC_E_NOT_SUPPORTED, call, 0, "not supported by the simulated library");
}

// The open device of a handle, or the failure.
TDevice* OpenDevice(PYLON_DEVICE_HANDLE handle, const char* call, PYLONC_RESULT& result) {
    // An unknown handle and a closed device get different codes, PYLONC_E_NO_DEVICE and
    // PYLONC_E_ACCESS. The caller returns result whenever the pointer is null, so result is set on
    // every path.
    TDevice* device = FindDevice(handle);
    result = device ? (device->IsOpen() ? PYLONC_E_OK : NotOpen(call, *device)) : NoDevice(call);
    return result == PYLONC_E_OK ? device : nullptr;
}

// A node handle is the TNode pointer itself. Unlike a device handle it is not looked up, so the
// callers can catch only null; it must come from the node map of a device that still exists.
TNode* NodeOf(NODE_HANDLE handle) { return static_cast<TNode*>(handle); }

// A node's feature read now; type checked when wanted is not PylonUnknownNode.
PYLONC_RESULT ReadNode(NODE_HANDLE handle, const char* call, EPylonNodeType wanted, TSdkFeature& feature) {
    TNode* node = NodeOf(handle);
    if (!node) return NoArgument(call);
    // Compares the type stored in the node, so a call on the wrong kind of node is refused without
    // asking the camera.
    if (wanted != PylonUnknownNode && node->Type != wanted)
        return Fail(PYLONC_E_INVALID_ARGUMENT, call, node->Device->Serial(), node->Name() + " is of another type");
    // Read afresh on each call, so a value that changed since the node map was built is seen. For
    // an enumeration entry, Feature is the enumeration it belongs to.
    if (const PYLONC_RESULT r = node->Device->Read(call, node->Feature, feature); r != PYLONC_E_OK) return r;
    if (!feature.Readable)
        return Fail(PYLONC_E_ACCESS, call, node->Device->Serial(), node->Feature + " is not readable");
    return PYLONC_E_OK;
}

template <typename T>
PYLONC_RESULT NodeNumber(NODE_HANDLE handle, const char* call, EPylonNodeType type, T* out,
                         double (*pick)(const TSdkFeature&)) {
    // The output pointer is tested before the node, and *out is written only after a successful
    // read. The picked number arrives as a double: an int64_t result drops any fraction, and a
    // bool result is true for anything but 0.
    if (!out) return NoArgument(call);
    TSdkFeature f;
    if (const PYLONC_RESULT r = ReadNode(handle, call, type, f); r != PYLONC_E_OK) return r;
    *out = T(pick(f));
    return PYLONC_E_OK;
}

// These pickers look at the first element and give 0 for an empty list, so NodeNumber() has a
// defined result for a feature without a value or limit.
double ValueOf(const TSdkFeature& f) { return f.Values.empty() ? 0 : f.Values[0]; }
double MinOf(const TSdkFeature& f) { return f.Min.empty() ? 0 : f.Min[0]; }
double MaxOf(const TSdkFeature& f) { return f.Max.empty() ? 0 : f.Max[0]; }
// At least 1, so a caller may divide by the increment: 0 gives 1, and 4 stays 4.
double IncOf(const TSdkFeature& f) { return std::max(1.0, f.Inc); }

PYLONC_RESULT WriteNode(NODE_HANDLE handle, const char* call, EPylonNodeType type, const std::string& value) {
    TNode* node = NodeOf(handle);
    if (!node) return NoArgument(call);
    if (type != PylonUnknownNode && node->Type != type)
        return Fail(PYLONC_E_INVALID_ARGUMENT, call, node->Device->Serial(), node->Name() + " is of another type");
    // Neither Writable nor the range is tested here; whatever Write() answers becomes the call's
    // result.
    return node->Device->Write(call, node->Feature, value);
}

// The value of a feature as text: what GenApiNodeToString and the feature files give.
std::string FeatureText(const TSdkFeature& f) {
    // Strings and enumerations carry their value in Text, the other types in Values. Several
    // numbers are joined by commas with none at the end, and an empty list gives an empty text,
    // which SaveFeatures() leaves out.
    if (f.Type == "string" || f.Type == "enum") return f.Text;
    std::string text;
    for (size_t i = 0; i < f.Values.size(); ++i) text += (i ? "," : "") + SdkNumber(f.Values[i]);
    return text;
}

// The device's feature named in a call by name; checks the feature's type.
PYLONC_RESULT SetFeature(PYLON_DEVICE_HANDLE handle, const char* call, const char* name, const char* type,
                         const std::string& value) {
    PYLONC_RESULT result;
    TDevice* device = OpenDevice(handle, call, result);
    if (!device) return result;
    if (!name) return NoArgument(call);
    TSdkFeature f;
    // This read is there for the type: without it an integer call could write to a float or text
    // feature, because Write() takes plain text for any of them.
    if (const PYLONC_RESULT r = device->Read(call, name, f); r != PYLONC_E_OK) return r;
    if (f.Type != type)
        return Fail(PYLONC_E_INVALID_ARGUMENT, call, device->Serial(), std::string(name) + " is not of type " + type);
    return device->Write(call, name, value);
}

enum class TAccess { Implemented, Available, Readable, Writable };

bool FeatureIs(PYLON_DEVICE_HANDLE handle, const char* name, TAccess access) {
    TDevice* device = FindDevice(handle);
    // There is no error code to return, so a null name, an unknown handle and a closed device all
    // answer false, as does a refused or unreadable reply further down.
    if (!device || !device->IsOpen() || !name) return false;
    // An enumeration entry ("EnumEntry_<feature>_<value>") answers for itself:
    // implemented as its node, available and readable as the entry is, never writable.
    if (TNode* entry = device->Node(name); entry && entry->Type == PylonEnumEntryNode) {
        // Starts as false because the result of the call below is not looked at: if that read
        // fails, the entry counts as implemented but neither available nor readable.
        bool available = false;
        GenApiNodeIsAvailable(entry, &available);
        return access == TAccess::Implemented || (access != TAccess::Writable && available);
    }
    std::string payload;
    TSdkFeature f;
    // The world's answer to GET decides: a feature it describes is implemented, and the flags in
    // the same reply settle the other three questions.
    if (device->Ask("GET", name, payload) != TSdkAnswer::Ok || !ParseFeature(payload, f)) return false;
    switch (access) {
        case TAccess::Implemented: return true;
        case TAccess::Available: return f.Available;
        case TAccess::Readable: return f.Readable;
        case TAccess::Writable: return f.Writable;
    }
    return false;
}

void CopyInfo(char* target, size_t size, const std::string& text) {
    // strncpy writes no terminator when the text fills the room, hence the explicit one. With size
    // 4, "camera" becomes "cam" and a zero byte. Size must be at least 1.
    std::strncpy(target, text.c_str(), size - 1);
    target[size - 1] = 0;
}

// Loads a feature file: every line checked first, then offsets set to their
// minimum so that sizes may grow, then each value written in the file's order.
PYLONC_RESULT LoadFeatures(TDevice& device, const char* call, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return Fail(PYLONC_E_FILE, call, device.Serial(), "cannot read " + path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<TFeatureFileEntry> entries;
    std::string error;
    if (!ReadFeatureFile(text, entries, error)) return Fail(PYLONC_E_FILE, call, device.Serial(), path + ": " + error);
    // Nothing is written during this pass, so a file that names an unknown or unwritable feature
    // leaves the camera as it was, and the message gives the line.
    for (const TFeatureFileEntry& e : entries) {
        TSdkFeature f;
        if (device.Read(call, e.Name, f) != PYLONC_E_OK || !f.Writable)
            return Fail(PYLONC_E_FILE, call, device.Serial(),
                        path + ": line " + std::to_string(e.Line) + ": no writable feature " + e.Name);
    }
    for (const TFeatureFileEntry& e : entries) {
        TSdkFeature f;
        // A prefix test: "OffsetX" matches, "AutoOffset" does not. Only offsets named in the file
        // are moved, and the next loop gives them the file's value, so an OffsetX of 100 is
        // written twice, first as its minimum and then as 100.
        if (e.Name.rfind("Offset", 0) == 0 && device.Read(call, e.Name, f) == PYLONC_E_OK && !f.Min.empty())
            if (const PYLONC_RESULT r = device.Write(call, e.Name, SdkNumber(f.Min[0])); r != PYLONC_E_OK) return r;
    }
    // Values depend on one another, so the first pass cannot foresee every refusal. A refusal here
    // ends the load, with the values written up to that line left in place. LastMessage() is
    // evaluated before Fail() runs, so the report can include the message already standing.
    for (const TFeatureFileEntry& e : entries)
        if (device.Write(call, e.Name, e.Value) != PYLONC_E_OK)
            return Fail(PYLONC_E_FILE, call, device.Serial(), path + ": line " + std::to_string(e.Line) + ": " + LastMessage());
    return PYLONC_E_OK;
}

PYLONC_RESULT SaveFeatures(TDevice& device, const char* call, const std::string& path) {
    std::string payload;
    std::vector<TSdkFeature> features;
    // The list is fetched and parsed before the file is opened, because opening truncates it; a
    // camera that does not answer leaves an earlier file intact.
    if (const PYLONC_RESULT r = device.Request(call, "FEATURES", "", payload); r != PYLONC_E_OK) return r;
    if (!ParseFeatures(payload, features)) return Fail(PYLONC_E_FAIL, call, device.Serial(), "garbled feature list");
    std::vector<std::pair<std::string, std::string>> values;
    // LoadFeatures() rejects a file that holds an unwritable feature, so features that can only be
    // read must stay out for a saved file to load again.
    for (const TSdkFeature& f : features)
        if (f.Readable && f.Writable && !FeatureText(f).empty()) values.emplace_back(f.Name, FeatureText(f));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << WriteFeatureFile("camera " + std::to_string(device.Serial()), values);
    // One test covers both failures: a stream that did not open stays failed through the write,
    // and flushing brings out errors of buffered data.
    if (!file.flush()) return Fail(PYLONC_E_FILE, call, device.Serial(), "cannot write " + path);
    return PYLONC_E_OK;
}

}  // namespace

// Neither call sets up or tears down anything, so their number and order make no difference to the
// devices.
PYLON_EXPORT PYLONC_RESULT PylonInitialize(void) { return PYLONC_E_OK; }
PYLON_EXPORT PYLONC_RESULT PylonTerminate(void) { return PYLONC_E_OK; }

PYLON_EXPORT PYLONC_RESULT PylonEnumerateDevices(size_t* count) {
    if (!count) return NoArgument(__func__);
    *count = Enumerate().size();
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT PylonGetDeviceInfo(size_t index, PylonDeviceInfo_t* info) {
    if (!info) return NoArgument(__func__);
    // Cleared before the first check that can fail, so apart from a null info the caller gets
    // either a filled record or zeros.
    std::memset(info, 0, sizeof *info);
    // The index refers to the list LastEnumeration() gives; no new enumeration is made here.
    // Callers therefore run PylonEnumerateDevices() first and use indexes below its count.
    const std::vector<TSdkCameraEntry> cameras = LastEnumeration();
    if (index >= cameras.size())
        return Fail(PYLONC_E_NO_DEVICE, __func__, 0, "no device " + std::to_string(index) + " enumerated");
    std::string payload;
    // Asked by serial and without a device object, so a camera can be described before a handle
    // for it exists.
    const TSdkAnswer answer = AskWorld("CAM INFO " + std::to_string(cameras[index].Serial), payload);
    if (answer != TSdkAnswer::Ok) return Fail(RefusalCode(answer, payload), __func__, cameras[index].Serial, payload);
    const auto values = ParseInfo(payload);
    // A key the world did not send gives an empty text; calling at() alone would throw out of a C
    // function.
    auto value = [&](const char* key) { return values.count(key) ? values.at(key) : std::string(); };
    // Maker "M", model "X1" and serial "123" give "SimM#X1#123".
    CopyInfo(info->FullName, sizeof info->FullName, "Sim" + value("Maker") + "#" + value("Model") + "#" + value("Serial"));
    CopyInfo(info->FriendlyName, sizeof info->FriendlyName, value("FriendlyName"));
    CopyInfo(info->VendorName, sizeof info->VendorName, value("Maker"));
    CopyInfo(info->ModelName, sizeof info->ModelName, value("Model"));
    CopyInfo(info->SerialNumber, sizeof info->SerialNumber, value("Serial"));
    CopyInfo(info->DeviceClass, sizeof info->DeviceClass, value("DeviceClass"));
    CopyInfo(info->DeviceVersion, sizeof info->DeviceVersion, value("DeviceVersion"));
    CopyInfo(info->UserDefinedName, sizeof info->UserDefinedName, value("UserDefinedName"));
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT PylonCreateDeviceByIndex(size_t index, PYLON_DEVICE_HANDLE* device) {
    if (!device) return NoArgument(__func__);
    *device = nullptr;
    // Uses the same list as PylonGetDeviceInfo(), so an index means the same camera in both calls
    // as long as no enumeration comes between them.
    const std::vector<TSdkCameraEntry> cameras = LastEnumeration();
    if (index >= cameras.size())
        return Fail(PYLONC_E_NO_DEVICE, __func__, 0, "no device " + std::to_string(index) + " enumerated");
    *device = AddDevice(std::make_unique<TDevice>(cameras[index].Serial));
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT PylonDeviceOpen(PYLON_DEVICE_HANDLE handle, int accessMode) {
    TDevice* device = FindDevice(handle);
    if (!device) return NoDevice(__func__);
    // Modes 1 to 7 are accepted, 0 and 8 are not. The mode is only checked for range and not
    // handed on to Open().
    if (accessMode <= 0 || accessMode > 7)
        return Fail(PYLONC_E_INVALID_ARGUMENT, __func__, device->Serial(), "access mode " + std::to_string(accessMode));
    return device->Open(__func__);
}

PYLON_EXPORT PYLONC_RESULT PylonDeviceClose(PYLON_DEVICE_HANDLE handle) {
    PYLONC_RESULT result;
    // Going through OpenDevice() makes closing a device that is not open an access failure and not
    // a silent success.
    TDevice* device = OpenDevice(handle, __func__, result);
    return device ? device->Close(__func__) : result;
}

PYLON_EXPORT PYLONC_RESULT PylonDestroyDevice(PYLON_DEVICE_HANDLE handle) {
    TDevice* device = FindDevice(handle);
    if (!device) return NoDevice(__func__);
    // An open device is closed first so that the camera is released. The result of Close() is not
    // passed on: the device is removed either way, and its handle and node handles must not be
    // used afterwards.
    if (device->IsOpen()) device->Close(__func__);
    RemoveDevice(device);
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT PylonDeviceIsOpen(PYLON_DEVICE_HANDLE handle, bool* open) {
    // Uses FindDevice() and not OpenDevice(), since a closed device is a valid answer here and not
    // a failure.
    TDevice* device = FindDevice(handle);
    if (!device) return NoDevice(__func__);
    if (!open) return NoArgument(__func__);
    *open = device->IsOpen();
    return PYLONC_E_OK;
}

PYLON_EXPORT bool PylonDeviceFeatureIsImplemented(PYLON_DEVICE_HANDLE device, const char* name) {
    return FeatureIs(device, name, TAccess::Implemented);
}
PYLON_EXPORT bool PylonDeviceFeatureIsAvailable(PYLON_DEVICE_HANDLE device, const char* name) {
    return FeatureIs(device, name, TAccess::Available);
}
PYLON_EXPORT bool PylonDeviceFeatureIsReadable(PYLON_DEVICE_HANDLE device, const char* name) {
    return FeatureIs(device, name, TAccess::Readable);
}
PYLON_EXPORT bool PylonDeviceFeatureIsWritable(PYLON_DEVICE_HANDLE device, const char* name) {
    return FeatureIs(device, name, TAccess::Writable);
}

PYLON_EXPORT PYLONC_RESULT PylonDeviceGetNodeMap(PYLON_DEVICE_HANDLE handle, NODEMAP_HANDLE* map) {
    if (!map) return NoArgument(__func__);
    *map = nullptr;
    PYLONC_RESULT result;
    TDevice* device = OpenDevice(handle, __func__, result);
    if (!device) return result;
    // Must come before the handle is given out, because the GenApi calls work on the device's
    // nodes. Since the map handle is the device handle, OpenDevice() accepts it in those calls,
    // and they fail once the device is closed.
    if (const PYLONC_RESULT r = device->BuildNodeMap(__func__); r != PYLONC_E_OK) return r;
    *map = device;  // a device's node map is the device itself
    return PYLONC_E_OK;
}

#ifndef ZENTREL_PYLON_WITHOUT_GRAB
namespace {

PYLONC_RESULT CheckFrame(const TDevice& device, const TSdkFrame& frame, size_t size,
                         const char* call) {
    // Completeness is tested before size, so a frame with 90 of 100 bytes is a bad frame whatever
    // the buffer. A complete one of 100 bytes for a buffer of 80 is PYLONC_E_BUFFER_TOO_SMALL. The
    // copy in the grab relies on both tests.
    if (frame.Arrived != frame.Expected)
        return Fail(PYLONC_E_BAD_FRAME, call, device.Serial(),
                    "short frame: " + std::to_string(frame.Arrived) + " of " + std::to_string(frame.Expected) + " bytes");
    if (frame.Expected > size)
        return Fail(PYLONC_E_BUFFER_TOO_SMALL, call, device.Serial(),
                    "frame of " + std::to_string(frame.Expected) + " bytes for a buffer of " + std::to_string(size));
    return PYLONC_E_OK;
}

}  // namespace

PYLON_EXPORT PYLONC_RESULT PylonDeviceGrabSingleFrame(PYLON_DEVICE_HANDLE handle, size_t channel, void* buffer,
                                                      size_t bufferSize, PylonGrabResult_t* result, bool* bufferReady,
                                                      uint32_t timeoutMs) {
    (void)timeoutMs;  // the world answers a time-out at once
    const char* call = __func__;
    // Pointers are tested before the device because the result and the ready flag are reset next;
    // every later failure then returns with the flag false.
    if (!result || !bufferReady || !buffer) return NoArgument(call);
    *result = PylonGrabResult_t{};
    *bufferReady = false;
    PYLONC_RESULT r;
    TDevice* device = OpenDevice(handle, call, r);
    if (!device) return r;
    if (channel != 0) return Fail(PYLONC_E_INVALID_ARGUMENT, call, device->Serial(), "no stream channel " + std::to_string(channel));
    TSdkFeature format;
    // The result's pixel type comes from this feature's text and not from the frame, so it is read
    // first; if that fails, no frame is grabbed.
    if ((r = device->Read(call, "PixelFormat", format)) != PYLONC_E_OK) return r;
    // A reference to the device's own reply string and not a copy. The samples are copied out of
    // it below.
    std::string& payload = device->FrameReply();
    if ((r = device->Request(call, "GRAB", "", payload)) != PYLONC_E_OK) return r;
    TSdkFrame frame;
    if (!ParseFrame(payload, frame)) return Fail(PYLONC_E_BAD_FRAME, call, device->Serial(), "garbled frame");
    result->PixelType = PixelTypeOf(format.Text);
    result->SizeX = frame.Width;
    result->SizeY = frame.Height;
    *bufferReady = true;
    // A failed grab is still a successful call: it returns PYLONC_E_OK with the ready flag true
    // and leaves the buffer untouched. Callers have to look at Status before they use the image.
    if (!frame.Grabbed) {
        result->Status = PylonGrabStatus_Failed;
        result->ErrorCode = PYLONC_E_FAIL;
        return PYLONC_E_OK;
    }
    // The flag was raised above for both outcomes and must be taken back here. Pixel type and
    // dimensions stay filled in, so a caller whose buffer was too small can still see the frame's
    // size.
    if ((r = CheckFrame(*device, frame, bufferSize, call)) != PYLONC_E_OK) {
        *bufferReady = false;
        return r;
    }
    // Offset skips the header in front of the samples. CheckFrame() has made sure that Expected
    // bytes arrived and that they fit the buffer.
    std::memcpy(buffer, payload.data() + frame.Offset, frame.Expected);
    result->Status = PylonGrabStatus_Grabbed;
    result->PayloadSize = frame.Expected;
    return PYLONC_E_OK;
}
#endif

PYLON_EXPORT PYLONC_RESULT PylonDeviceFeatureFromString(PYLON_DEVICE_HANDLE handle, const char* name,
                                                        const char* value) {
    PYLONC_RESULT result;
    TDevice* device = OpenDevice(handle, __func__, result);
    if (!device) return result;
    if (!name || !value) return NoArgument(__func__);
    // No type check, unlike the typed setters: the text goes to the camera as given, so this call
    // serves enumerations and strings as well as numbers.
    return device->Write(__func__, name, value);
}

PYLON_EXPORT PYLONC_RESULT PylonDeviceGetIntegerFeatureInt32(PYLON_DEVICE_HANDLE handle, const char* name,
                                                             int32_t* value) {
    PYLONC_RESULT result;
    TDevice* device = OpenDevice(handle, __func__, result);
    if (!device) return result;
    if (!name || !value) return NoArgument(__func__);
    TSdkFeature f;
    if (const PYLONC_RESULT r = device->Read(__func__, name, f); r != PYLONC_E_OK) return r;
    // A wrong type and an unreadable feature share PYLONC_E_ACCESS here, whereas SetFeature()
    // reports a wrong type as PYLONC_E_INVALID_ARGUMENT. *value is left untouched in both cases.
    if (f.Type != "int" || !f.Readable)
        return Fail(PYLONC_E_ACCESS, __func__, device->Serial(), std::string(name) + " is no readable integer");
    *value = int32_t(ValueOf(f));
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT PylonDeviceSetIntegerFeature(PYLON_DEVICE_HANDLE device, const char* name, int64_t value) {
    // The three typed setters differ only in the type they demand and in how the value becomes
    // text: 640 is sent as "640", and true as "1".
    return SetFeature(device, __func__, name, "int", std::to_string(value));
}

PYLON_EXPORT PYLONC_RESULT PylonDeviceSetFloatFeature(PYLON_DEVICE_HANDLE device, const char* name, double value) {
    return SetFeature(device, __func__, name, "float", SdkNumber(value));
}

PYLON_EXPORT PYLONC_RESULT PylonDeviceSetBooleanFeature(PYLON_DEVICE_HANDLE device, const char* name, bool value) {
    return SetFeature(device, __func__, name, "bool", value ? "1" : "0");
}

PYLON_EXPORT PYLONC_RESULT PylonFeaturePersistenceLoad(NODEMAP_HANDLE map, const char* fileName, bool verify) {
    (void)verify;  // every value is checked by the camera as it is written
    PYLONC_RESULT result;
    // The map is the device handle, so the usual lookup works and a closed device is refused
    // before the file is touched.
    TDevice* device = OpenDevice(map, __func__, result);
    if (!device) return result;
    if (!fileName) return NoArgument(__func__);
    return LoadFeatures(*device, __func__, fileName);
}

PYLON_EXPORT PYLONC_RESULT PylonFeaturePersistenceSave(NODEMAP_HANDLE map, const char* fileName) {
    PYLONC_RESULT result;
    TDevice* device = OpenDevice(map, __func__, result);
    if (!device) return result;
    if (!fileName) return NoArgument(__func__);
    return SaveFeatures(*device, __func__, fileName);
}

// The converter calls ignore their arguments, so output pointers are not written and no converter
// handle ever comes into being.
PYLON_EXPORT PYLONC_RESULT PylonImageFormatConverterCreate(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE*) {
    return NotSupported(__func__);
}
PYLON_EXPORT PYLONC_RESULT PylonImageFormatConverterGetNodeMap(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE, NODEMAP_HANDLE*) {
    return NotSupported(__func__);
}
PYLON_EXPORT PYLONC_RESULT PylonImageFormatConverterSetOutputPixelFormat(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE, int32_t) {
    return NotSupported(__func__);
}
PYLON_EXPORT PYLONC_RESULT PylonImageFormatConverterGetOutputPixelFormat(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE, int32_t*) {
    return NotSupported(__func__);
}
PYLON_EXPORT PYLONC_RESULT PylonImageFormatConverterSetOutputPaddingX(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE, size_t) {
    return NotSupported(__func__);
}
PYLON_EXPORT PYLONC_RESULT PylonImageFormatConverterGetOutputPaddingX(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE, size_t*) {
    return NotSupported(__func__);
}
PYLON_EXPORT PYLONC_RESULT PylonImageFormatConverterConvert(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE, void*, size_t,
                                                            const void*, size_t, int32_t, uint32_t, uint32_t, size_t,
                                                            int32_t) {
    return NotSupported(__func__);
}
PYLON_EXPORT PYLONC_RESULT PylonImageFormatConverterGetBufferSizeForConversion(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE,
                                                                               int32_t, uint32_t, uint32_t, size_t*) {
    return NotSupported(__func__);
}
PYLON_EXPORT PYLONC_RESULT PylonImageFormatConverterDestroy(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE) {
    return NotSupported(__func__);
}

PYLON_EXPORT PYLONC_RESULT GenApiGetLastErrorMessage(char* buffer, size_t* length) {
    // Goes through the same CopyText() as the node texts, so buffer and length follow the same
    // convention in all these calls.
    return CopyText(LastMessage(), buffer, length, __func__);
}

PYLON_EXPORT PYLONC_RESULT GenApiGetLastErrorDetail(char* buffer, size_t* length) {
    return CopyText(LastDetail(), buffer, length, __func__);
}

PYLON_EXPORT PYLONC_RESULT GenApiNodeMapGetNumNodes(NODEMAP_HANDLE map, size_t* count) {
    PYLONC_RESULT result;
    TDevice* device = OpenDevice(map, __func__, result);
    if (!device) return result;
    if (!count) return NoArgument(__func__);
    *count = device->Nodes().size();
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT GenApiNodeMapGetNodeByIndex(NODEMAP_HANDLE map, size_t index, NODE_HANDLE* node) {
    PYLONC_RESULT result;
    TDevice* device = OpenDevice(map, __func__, result);
    if (!device) return result;
    if (!node) return NoArgument(__func__);
    // Valid indexes run from 0 to the count less 1. The handle given out is a borrowed pointer:
    // the device keeps the node, and the caller must not free it.
    if (index >= device->Nodes().size())
        return Fail(PYLONC_E_INVALID_ARGUMENT, __func__, device->Serial(), "no node " + std::to_string(index));
    *node = device->Nodes()[index].get();
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT GenApiNodeMapGetNode(NODEMAP_HANDLE map, const char* name, NODE_HANDLE* node) {
    PYLONC_RESULT result;
    TDevice* device = OpenDevice(map, __func__, result);
    if (!device) return result;
    // A name the device does not know is not reported as an error: the call returns PYLONC_E_OK
    // with whatever Node() gave, so callers have to test the handle for null.
    if (!node || !name) return NoArgument(__func__);
    *node = device->Node(name);
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT GenApiNodeGetName(NODE_HANDLE node, char* buffer, size_t* length) {
    if (!NodeOf(node)) return NoArgument(__func__);
    return CopyText(NodeOf(node)->Name(), buffer, length, __func__);
}

PYLON_EXPORT PYLONC_RESULT GenApiNodeGetDisplayName(NODE_HANDLE node, char* buffer, size_t* length) {
    if (!NodeOf(node)) return NoArgument(__func__);
    const TNode& n = *NodeOf(node);
    // An entry is shown by its bare value, a feature by its own name. Entry "Mono8" of PixelFormat
    // displays as "Mono8", while GenApiNodeGetName() gives the node's full name.
    return CopyText(n.Entry.empty() ? n.Feature : n.Entry, buffer, length, __func__);
}

PYLON_EXPORT PYLONC_RESULT GenApiNodeGetDescription(NODE_HANDLE node, char* buffer, size_t* length) {
    if (!NodeOf(node)) return NoArgument(__func__);
    return CopyText("Simulated camera feature " + NodeOf(node)->Name(), buffer, length, __func__);
}

PYLON_EXPORT PYLONC_RESULT GenApiNodeGetType(NODE_HANDLE node, EPylonNodeType* type) {
    // The type is stored with the node, so no request goes to the camera.
    if (!NodeOf(node) || !type) return NoArgument(__func__);
    *type = NodeOf(node)->Type;
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT GenApiNodeFromString(NODE_HANDLE node, const char* value) {
    if (!value) return NoArgument(__func__);
    // PylonUnknownNode switches off the type check, so text can be written to a node of any type.
    // The null test above matters because value becomes a std::string in this call.
    return WriteNode(node, __func__, PylonUnknownNode, value);
}

PYLON_EXPORT PYLONC_RESULT GenApiNodeToString(NODE_HANDLE node, char* buffer, size_t* length) {
    TNode* n = NodeOf(node);
    // An entry's text is its own name, not the value its enumeration has now, so it is answered
    // without a read. A null node skips this line and is reported by ReadNode().
    if (n && n->Type == PylonEnumEntryNode) return CopyText(n->Entry, buffer, length, __func__);
    TSdkFeature f;
    if (const PYLONC_RESULT r = ReadNode(node, __func__, PylonUnknownNode, f); r != PYLONC_E_OK) return r;
    return CopyText(FeatureText(f), buffer, length, __func__);
}

PYLON_EXPORT PYLONC_RESULT GenApiNodeIsAvailable(NODE_HANDLE node, bool* available) {
    TNode* n = NodeOf(node);
    if (!n || !available) return NoArgument(__func__);
    TSdkFeature f;
    // Calls Read() directly and not ReadNode(), which would turn an unreadable feature into a
    // failure although it may well be available.
    if (const PYLONC_RESULT r = n->Device->Read(__func__, n->Feature, f); r != PYLONC_E_OK) return r;
    *available = f.Available;
    // A listed entry needs both flags: if the feature is available but the entry is switched off,
    // the answer is false, and a feature that is unavailable makes its entries unavailable too.
    if (n->Type == PylonEnumEntryNode)
        for (const auto& [name, on] : f.Entries)
            if (name == n->Entry) *available = f.Available && on;
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT GenApiIntegerGetValue(NODE_HANDLE node, int64_t* value) {
    // The integer, float and boolean getters share NodeNumber(); the node type they pass is what
    // keeps a float node from being read through an integer call.
    return NodeNumber(node, __func__, PylonIntegerNode, value, ValueOf);
}
PYLON_EXPORT PYLONC_RESULT GenApiIntegerGetMin(NODE_HANDLE node, int64_t* value) {
    return NodeNumber(node, __func__, PylonIntegerNode, value, MinOf);
}
PYLON_EXPORT PYLONC_RESULT GenApiIntegerGetMax(NODE_HANDLE node, int64_t* value) {
    return NodeNumber(node, __func__, PylonIntegerNode, value, MaxOf);
}
PYLON_EXPORT PYLONC_RESULT GenApiIntegerGetInc(NODE_HANDLE node, int64_t* value) {
    return NodeNumber(node, __func__, PylonIntegerNode, value, IncOf);
}
PYLON_EXPORT PYLONC_RESULT GenApiIntegerSetValue(NODE_HANDLE node, int64_t value) {
    return WriteNode(node, __func__, PylonIntegerNode, std::to_string(value));
}
PYLON_EXPORT PYLONC_RESULT GenApiFloatGetValue(NODE_HANDLE node, double* value) {
    return NodeNumber(node, __func__, PylonFloatNode, value, ValueOf);
}
PYLON_EXPORT PYLONC_RESULT GenApiFloatGetMin(NODE_HANDLE node, double* value) {
    return NodeNumber(node, __func__, PylonFloatNode, value, MinOf);
}
PYLON_EXPORT PYLONC_RESULT GenApiFloatGetMax(NODE_HANDLE node, double* value) {
    return NodeNumber(node, __func__, PylonFloatNode, value, MaxOf);
}
PYLON_EXPORT PYLONC_RESULT GenApiFloatGetUnit(NODE_HANDLE node, char* buffer, size_t* length) {
    TSdkFeature f;
    // Needs a readable feature, as the value does: the unit comes with the same reply and is not
    // kept in the node.
    if (const PYLONC_RESULT r = ReadNode(node, __func__, PylonFloatNode, f); r != PYLONC_E_OK) return r;
    return CopyText(f.Unit, buffer, length, __func__);
}
PYLON_EXPORT PYLONC_RESULT GenApiFloatSetValue(NODE_HANDLE node, double value) {
    // Sent as text by SdkNumber(), the same conversion the feature files use, so a value set here
    // and one loaded from a file take the same form.
    return WriteNode(node, __func__, PylonFloatNode, SdkNumber(value));
}
PYLON_EXPORT PYLONC_RESULT GenApiBooleanGetValue(NODE_HANDLE node, bool* value) {
    // The value arrives as a number: 0 or an empty list reads as false, anything else as true.
    return NodeNumber(node, __func__, PylonBooleanNode, value, ValueOf);
}
PYLON_EXPORT PYLONC_RESULT GenApiBooleanSetValue(NODE_HANDLE node, bool value) {
    return WriteNode(node, __func__, PylonBooleanNode, value ? "1" : "0");
}

PYLON_EXPORT PYLONC_RESULT GenApiEnumerationGetNumEntries(NODE_HANDLE node, size_t* count) {
    TNode* n = NodeOf(node);
    if (!n || !count) return NoArgument(__func__);
    // Entries exist for enumeration nodes only, so another type is an error and does not count as
    // zero entries.
    if (n->Type != PylonEnumerationNode)
        return Fail(PYLONC_E_INVALID_ARGUMENT, __func__, n->Device->Serial(), n->Name() + " is no enumeration");
    *count = n->Entries.size();
    return PYLONC_E_OK;
}

PYLON_EXPORT PYLONC_RESULT GenApiEnumerationGetEntryByIndex(NODE_HANDLE node, size_t index, NODE_HANDLE* entry) {
    TNode* n = NodeOf(node);
    if (!n || !entry) return NoArgument(__func__);
    // A wrong node type and an index past the end give the same failure. The entry handle returned
    // is itself a node, which the name, text and availability calls accept.
    if (n->Type != PylonEnumerationNode || index >= n->Entries.size())
        return Fail(PYLONC_E_INVALID_ARGUMENT, __func__, n->Device->Serial(),
                    n->Name() + " has no entry " + std::to_string(index));
    *entry = n->Entries[index];
    return PYLONC_E_OK;
}
