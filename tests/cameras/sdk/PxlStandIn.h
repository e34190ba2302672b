/*
 * Gives the library's tests a fixture that brings up a world, loads the library and takes both
 * down in a fixed order. A test reaches a camera in two ways: through the library by a handle from
 * Open, and through Camera() straight in the world, where it sets the faults that the library then
 * meets. The helpers Open, LastError and Values expect success themselves, while Grab and Set hand
 * back the code for the test to judge. Handles from Open are closed in TearDown, so a test that
 * closes one itself must take it off the list.
 */
#pragma once
// The PixeLINK library's stand-in loaded by the path the build gives
// (ZENTREL_PXL_STANDIN), its entry points bound by name as the program binds
// them, and a simulated world in-process whose SDK socket the test names in
// ZENTREL_SIM_SOCKET.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SimHarness.h"
#include "platform/DynamicLibrary.h"
#include "platform/PixeLINKSdk.h"

namespace zentrel::test {

// The pointers are null until BindPxlCalls fills them, and a call through a null one would crash.
// This is why SetUp asserts that no name is missing.
struct TPxlCalls {
    pxl::TPxLGetNumberCameras GetNumberCameras = nullptr;
    pxl::TPxLInitialize Initialize = nullptr;
    pxl::TPxLUninitialize Uninitialize = nullptr;
    pxl::TPxLGetCameraFeatures GetCameraFeatures = nullptr;
    pxl::TPxLGetFeature GetFeature = nullptr;
    pxl::TPxLSetFeature SetFeature = nullptr;
    pxl::TPxLSetStreamState SetStreamState = nullptr;
    pxl::TPxLGetNextFrame GetNextFrame = nullptr;
    pxl::TPxLGetErrorReport GetErrorReport = nullptr;
    pxl::TPxLFormatImage FormatImage = nullptr;
    pxl::TPxLLoadSettings LoadSettings = nullptr;
    pxl::TPxLSaveSettings SaveSettings = nullptr;
    pxl::TPxLGetCameraInfo GetCameraInfo = nullptr;
};

// Binds the entry points in their order; the names of those missing.
inline std::vector<std::string> BindPxlCalls(const TDynamicLibrary& library, TPxlCalls& calls) {
    // Must stand in the order of PxlEntryPoints, as only the index joins a name to its pointer.
    // The casts drop the types, so two swapped entries would still compile and calls would land in
    // the wrong function.
    void** targets[] = {reinterpret_cast<void**>(&calls.GetNumberCameras), reinterpret_cast<void**>(&calls.Initialize),
                      reinterpret_cast<void**>(&calls.Uninitialize), reinterpret_cast<void**>(&calls.GetCameraFeatures),
                      reinterpret_cast<void**>(&calls.GetFeature), reinterpret_cast<void**>(&calls.SetFeature),
                      reinterpret_cast<void**>(&calls.SetStreamState), reinterpret_cast<void**>(&calls.GetNextFrame),
                      reinterpret_cast<void**>(&calls.GetErrorReport), reinterpret_cast<void**>(&calls.FormatImage),
                      reinterpret_cast<void**>(&calls.LoadSettings), reinterpret_cast<void**>(&calls.SaveSettings),
                      reinterpret_cast<void**>(&calls.GetCameraInfo)};
    // Catches an entry added on one side only, but not a wrong order.
    static_assert(std::size(targets) == std::size(pxl::PxlEntryPoints));
    std::vector<std::string> missing;
    for (size_t i = 0; i < std::size(targets); ++i) {
        *targets[i] = library.Symbol(pxl::PxlEntryPoints[i]);
        // The loop goes on after a missing name, so that a failure lists all of them at once.
        if (!*targets[i]) missing.push_back(pxl::PxlEntryPoints[i]);
    }
    return missing;
}

class PxlWorld : public ::testing::Test {
protected:
    static constexpr uint32_t Serial = 714001234;  // the default PixeLINK laser camera

    // The folder of the world's socket. Declared first, it is destroyed last, after everything
    // that uses it.
    QTemporaryDir dir;
    std::unique_ptr<TSimHarness> sim;
    std::unique_ptr<TScopedEnv> socket;
    TDynamicLibrary library;
    TPxlCalls pxl;
    // Handles that TearDown still has to close.
    std::vector<pxl::THandle> opened;

    // The world's options; a suite may slow its time.
    virtual sim::TSimOptions Options() const { return {}; }

    void SetUp() override {
        // Options() is virtual and is called here because a call from the constructor would not
        // reach a derived suite's override.
        sim = std::make_unique<TSimHarness>(Options());
        sim->World().Optics().SetNoiseLevel(0);
        sim->World().Stage().SetSwitch(sim::TSimSwitch::Laser, true);
        // The path opened here and the one put in the environment below must be the same, or the
        // library would not find this world. Both are in place before the library is loaded.
        sim->World().OpenSdkSocket(dir.filePath("world"));
        socket = std::make_unique<TScopedEnv>("ZENTREL_SIM_SOCKET", dir.filePath("world").toLocal8Bit());
        // A failed assertion ends SetUp and the test body is skipped, but TearDown still runs. No
        // handle is listed by then, so it makes no call through an unbound pointer.
        ASSERT_TRUE(library.Load(ZENTREL_PXL_STANDIN)) << library.LastError().toStdString();
        ASSERT_EQ(BindPxlCalls(library, pxl), std::vector<std::string>{});
    }

    void TearDown() override {
        // Closed while the world is still there to answer. The result is ignored, as a test may
        // have let the camera vanish.
        for (pxl::THandle handle : opened) pxl.Uninitialize(handle);
        socket.reset();
        sim.reset();
    }

    // The camera opened; closed at the test's end.
    pxl::THandle Open(uint32_t serial = Serial) {
        pxl::THandle handle = nullptr;
        EXPECT_EQ(pxl.Initialize(serial, &handle), pxl::PxlSuccess);
        // A failed open marks the test as failed but does not stop it. Null is returned and not
        // listed.
        if (handle) opened.push_back(handle);
        return handle;
    }

    // Looked up at each call, so it finds the camera most recently added under the number. The
    // result is not checked for null: the world must have a camera with this serial number.
    sim::TSimCamera& Camera(uint32_t serial = Serial) { return *sim->World().Cameras().Camera(serial); }

    // A null handle asks for the library's last error, any other for that camera's. The handle
    // must be one the library knows, or the expectation fails.
    pxl::TPxlErrorReport LastError(pxl::THandle handle = nullptr) {
        pxl::TPxlErrorReport report{};
        EXPECT_EQ(pxl.GetErrorReport(handle, &report), pxl::PxlSuccess);
        return report;
    }

    std::vector<float> Values(pxl::THandle handle, uint32_t feature, uint32_t* flags = nullptr) {
        // The count goes in as room for eight values and comes back as the number the feature has,
        // to which the vector is then cut: four for the region.
        uint32_t f = 0, count = 8;
        std::vector<float> values(count);
        EXPECT_EQ(pxl.GetFeature(handle, feature, &f, &count, values.data()), pxl::PxlSuccess) << feature;
        values.resize(count);
        if (flags) *flags = f;
        return values;
    }

    // A grab into a buffer of bufferSize bytes followed by guard bytes.
    struct TGrab {
        int32_t Code = 0;
        std::vector<unsigned char> Buffer;
        pxl::TPxlFrameDesc Desc{};
        // No byte from bufferSize on was written.
        bool GuardKept(uint32_t bufferSize) const {
            // bufferSize must not be larger than Buffer, or the start of the search would lie
            // beyond its end.
            return std::all_of(Buffer.begin() + bufferSize, Buffer.end(), [](unsigned char b) { return b == GuardByte; });
        }
        // Counting from 0, the whole buffer must still be guard bytes, as after a grab that
        // failed.
        bool Untouched() const { return GuardKept(0); }
    };
    static constexpr unsigned char GuardByte = 0xA5;

    // The default has room for 1280 x 1024 pixels of two bytes, 2621440 bytes, and so for the
    // one-byte format too. The descriptor's size can be given wrong on purpose.
    TGrab Grab(pxl::THandle handle, uint32_t bufferSize = 1280 * 1024 * 2, uint32_t descSize = pxl::PxlFrameDescSize) {
        TGrab grab;
        grab.Buffer.assign(size_t(bufferSize) + 64, GuardByte);
        grab.Desc.Size = descSize;
        grab.Code = pxl.GetNextFrame(handle, bufferSize, grab.Buffer.data(), &grab.Desc);
        return grab;
    }

    // The count passed is the vector's length, so a wrong count is tested by giving a vector of
    // another length.
    int32_t Set(pxl::THandle handle, uint32_t feature, std::vector<float> values, uint32_t flags = pxl::PxlFlagManual) {
        return pxl.SetFeature(handle, feature, flags, uint32_t(values.size()), values.data());
    }
};

}  // namespace zentrel::test
