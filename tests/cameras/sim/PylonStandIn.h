/*
 * Loads a shared library with dlopen and fills one function pointer per listed name, so tests call
 * it through an object instead of linking to it. One macro list drives both the declaration and
 * the lookup of the pointers, which keeps them in step. The camera helper finds a device by serial
 * through that table, opens it and fetches its node map. It keeps a reference to the table, so the
 * library object must outlive its cameras.
 */
#pragma once
// The pylon stand-in loaded by its path for a test, its entry points bound by
// name as the program binds them, and small helpers over them.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PylonCalls.h"

namespace zentrel::test {

// The entry points the tests call, each bound by name.
#define PYLON_TEST_CALLS(X) \
    X(PylonInitialize) \
    X(PylonTerminate) \
    X(PylonEnumerateDevices) \
    X(PylonGetDeviceInfo) \
    X(PylonCreateDeviceByIndex) \
    X(PylonDeviceOpen) \
    X(PylonDeviceClose) \
    X(PylonDestroyDevice) \
    X(PylonDeviceGetNodeMap) \
    X(PylonDeviceFeatureIsReadable) \
    X(PylonDeviceFeatureIsWritable) \
    X(PylonDeviceFeatureIsAvailable) \
    X(PylonDeviceFeatureFromString) \
    X(PylonDeviceSetIntegerFeature) \
    X(PylonDeviceSetFloatFeature) \
    X(PylonDeviceSetBooleanFeature) \
    X(PylonDeviceGetIntegerFeatureInt32) \
    X(PylonDeviceGrabSingleFrame) \
    X(PylonFeaturePersistenceLoad) \
    X(PylonFeaturePersistenceSave) \
    X(PylonImageFormatConverterCreate) \
    X(GenApiGetLastErrorMessage) \
    X(GenApiGetLastErrorDetail) \
    X(GenApiNodeMapGetNode) \
    X(GenApiNodeGetName) \
    X(GenApiNodeGetType) \
    X(GenApiNodeToString) \
    X(GenApiNodeIsAvailable) \
    X(GenApiIntegerGetValue) \
    X(GenApiIntegerGetMin) \
    X(GenApiIntegerGetMax) \
    X(GenApiIntegerGetInc) \
    X(GenApiFloatGetValue) \
    X(GenApiFloatGetMin) \
    X(GenApiFloatGetMax) \
    X(GenApiFloatGetUnit) \
    X(GenApiBooleanGetValue) \
    X(GenApiEnumerationGetNumEntries) \
    X(GenApiEnumerationGetEntryByIndex)

struct TPylonLibrary {
    void* Handle = nullptr;
// The leading :: reaches the function declared in the header; without it the name would mean the
// member being declared here.
#define PYLON_CALL(name) decltype(&::name) name = nullptr;
    PYLON_TEST_CALLS(PYLON_CALL)
#undef PYLON_CALL

    explicit TPylonLibrary(const char* path) {
        // RTLD_LOCAL keeps the symbols out of global lookup, so two libraries with the same entry
        // points can be loaded side by side.
        Handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        // A failed load leaves the pointers null; callers check Handle before any call.
        if (!Handle) return;
// dlsym gives null for a name the library lacks, and nothing is reported here.
#define PYLON_CALL(name) name = reinterpret_cast<decltype(name)>(dlsym(Handle, #name));
        PYLON_TEST_CALLS(PYLON_CALL)
#undef PYLON_CALL
    }
    ~TPylonLibrary() {
        if (Handle) dlclose(Handle);
    }
    // A copy would close the same handle twice.
    TPylonLibrary(const TPylonLibrary&) = delete;
    TPylonLibrary& operator=(const TPylonLibrary&) = delete;

    // The last error as the program reports it: message " : " detail, each
    // fetched by asking for the length first.
    std::string LastError() const {
        auto fetch = [](auto call) {
            size_t length = 0;
            call(nullptr, &length);
            std::string text(length, '\0');
            call(text.data(), &length);
            // Rebuilding from c_str() cuts at the first zero byte, so a terminator counted in the
            // length doesn't end up in the string and spoil comparisons.
            return std::string(text.c_str());
        };
        return fetch(GenApiGetLastErrorMessage) + " : " + fetch(GenApiGetLastErrorDetail);
    }

    std::string NodeText(NODE_HANDLE node) const {
        char buffer[1024];
        size_t length = sizeof buffer;
        if (GenApiNodeToString(node, buffer, &length) != PYLONC_E_OK) return "?";
        return buffer;
    }
};

// The library's open camera of the given serial with its node map; closed and
// destroyed at the end.
class TPylonCamera {
public:
    TPylonCamera(TPylonLibrary& pylon, uint32_t serial) : FPylon(pylon) {
        size_t count = 0;
        // EXPECT, since ASSERT can't return from a constructor. An unknown serial leaves Device
        // and Map null.
        EXPECT_EQ(pylon.PylonEnumerateDevices(&count), PYLONC_E_OK);
        for (size_t i = 0; i < count; ++i) {
            PylonDeviceInfo_t info;
            if (pylon.PylonGetDeviceInfo(i, &info) == PYLONC_E_OK && std::to_string(serial) == info.SerialNumber)
                pylon.PylonCreateDeviceByIndex(i, &Device);
        }
        if (!Device) return;
        EXPECT_EQ(pylon.PylonDeviceOpen(Device, 3), PYLONC_E_OK) << pylon.LastError();
        EXPECT_EQ(pylon.PylonDeviceGetNodeMap(Device, &Map), PYLONC_E_OK) << pylon.LastError();
    }
    ~TPylonCamera() {
        if (!Device) return;
        // Close comes before destroy, which ends the handle.
        FPylon.PylonDeviceClose(Device);
        FPylon.PylonDestroyDevice(Device);
    }
    TPylonCamera(const TPylonCamera&) = delete;
    TPylonCamera& operator=(const TPylonCamera&) = delete;

    NODE_HANDLE Node(const char* name) const {
        NODE_HANDLE node = nullptr;
        FPylon.GenApiNodeMapGetNode(Map, name, &node);
        return node;
    }
    int64_t Integer(const char* name) const {
        // The call's result is ignored; -1 remains if nothing is written.
        int64_t v = -1;
        FPylon.GenApiIntegerGetValue(Node(name), &v);
        return v;
    }

    PYLON_DEVICE_HANDLE Device = nullptr;
    NODEMAP_HANDLE Map = nullptr;

private:
    TPylonLibrary& FPylon;
};

}  // namespace zentrel::test
