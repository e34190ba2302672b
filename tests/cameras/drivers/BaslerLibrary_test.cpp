// The binding against the pylon C library's stand-in (built with the
// simulated instrument), found through a search path the test sets itself.
#include "cameras/drivers/BaslerAPI.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

#include "PylonTestSupport.h"
#include "ScriptedDialogs.h"

namespace zentrel {
namespace {

using test::TScopedEnv;
using test::TScriptedDialogs;

// The names of the entry points the binding left null.
QStringList Unbound() {
    QStringList names;
#define ZENTREL_PYLON_UNBOUND(name) \
    if (!Pylon().name) names << #name;
    // The list macro applies its argument to each entry point, so a name added to the list is
    // checked here without any change to this test.
    ZENTREL_PYLON_ENTRY_POINTS(ZENTREL_PYLON_UNBOUND)
#undef ZENTREL_PYLON_UNBOUND
    return names;
}

using PylonLibraryTest = test::TPylonBindingTest;

TEST_F(PylonLibraryTest, OfTwoVersionsTheNewerIsLoadedAndBound) {
    Place(ZENTREL_PYLON_STANDIN, "libPylonC_v6_2.so");
    const QString newer = Place(ZENTREL_PYLON_STANDIN, "libPylonC_v7_4.so");
    LoadPylon();  // any message box fails the test
    EXPECT_EQ(PylonLibraryPath(), newer);
    EXPECT_EQ(Unbound(), QStringList());
}

TEST_F(PylonLibraryTest, TheOlderIsLoadedWhenTheNewerIsDamaged) {
    // The literal is split because a hex escape takes as many hex digits as follow, and the E of
    // "ELF" would be read as one. As version 8.0 this file is tried first, and its failure must
    // stay silent once 7.4 loads.
    test::WriteFile(Dir.path() + "/libPylonC_v8_0.so", "\x7f" "ELF but cut short");
    const QString older = Place(ZENTREL_PYLON_STANDIN, "libPylonC_v7_4.so");
    LoadPylon();
    EXPECT_EQ(PylonLibraryPath(), older);
    EXPECT_NE(Pylon().PylonInitialize, nullptr);
}

TEST_F(PylonLibraryTest, AnEntryPointTheLibraryLacksStaysNull) {
    Place(ZENTREL_PYLON_PARTIAL, "libPylonC_v7_4.so");
    LoadPylon();
    // Unlike a missing PylonInitialize, which rejects the whole library, any other gap leaves just
    // that pointer null, so callers have to check it before use.
    EXPECT_EQ(Unbound(), QStringList({"PylonDeviceGrabSingleFrame"}));
}

TEST_F(PylonLibraryTest, ALibraryWithoutInitializeIsUnloadedAndShown) {
    // The maths library loads but has none of the pylon calls.
    Dl_info info{};
    // The cast picks the double overload of nextafter, whose address alone would be ambiguous.
    // dladdr then names the file that contains it and returns 0 on failure.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double, double)>(&::nextafter)), &info), 0);
    const QString path = Place(info.dli_fname, "libPylonC_v7_4.so");
    TScriptedDialogs dialogs({mrOk});
    LoadPylon();
    // The file did load, so the dialog holds only this line, without the install hint.
    EXPECT_EQ(dialogs.Texts(), QStringList({path + ": PylonInitialize not found"}));
    EXPECT_EQ(PylonLibraryPath(), "");
    EXPECT_EQ(Pylon().PylonInitialize, nullptr);
}

TEST_F(PylonLibraryTest, AFailingCallIsReportedWithTheLibrarysTexts) {
    Place(ZENTREL_PYLON_STANDIN, "libPylonC_v7_4.so");
    LoadPylon();
    ASSERT_NE(Pylon().PylonCreateDeviceByIndex, nullptr);
    PYLON_DEVICE_HANDLE device = nullptr;
    EXPECT_FALSE(CheckPylon(Pylon().PylonCreateDeviceByIndex(99, &device)));
    EXPECT_FALSE(CheckPylon(Pylon().PylonDeviceOpen(nullptr, 3)));
    ASSERT_EQ(PendingErrors()->Count(), 2);
    // The message carries two texts from the library, a short one and one naming the call. Both
    // entries keep their own, so the texts are fetched at each failure and not when the list is
    // read.
    EXPECT_EQ(PendingErrors()->GetString(0),
              "ERROR: Basler error : no device 99 enumerated : PylonCreateDeviceByIndex: no device 99 enumerated");
    EXPECT_EQ(PendingErrors()->GetString(1),
              "ERROR: Basler error : not a device handle : PylonDeviceOpen: not a device handle");
}

TEST_F(PylonLibraryTest, ACallOnACameraOfTheWorldIsReportedWithItsSerial) {
    test::TSimHarness sim;
    // The socket is opened and named in the environment before the library is loaded, so that the
    // cameras come from this test's own world.
    sim.World().OpenSdkSocket(Dir.filePath("world"));
    TScopedEnv socket("ZENTREL_SIM_SOCKET", Dir.filePath("world").toLocal8Bit());
    Place(ZENTREL_PYLON_STANDIN, "libPylonC_v7_4.so");
    LoadPylon();
    size_t count = 0;
    // Device indices are only valid after an enumeration, so this call has to come before those
    // that take index 0.
    ASSERT_TRUE(CheckPylon(Pylon().PylonEnumerateDevices(&count)));
    ASSERT_GT(count, 0u);
    PylonDeviceInfo_t info;
    ASSERT_TRUE(CheckPylon(Pylon().PylonGetDeviceInfo(0, &info)));
    PYLON_DEVICE_HANDLE device = nullptr;
    ASSERT_TRUE(CheckPylon(Pylon().PylonCreateDeviceByIndex(0, &device)));
    // The handle is valid, but mode 0 asks for no kind of access and is refused. With a real
    // camera behind the handle the detail text can name its serial number.
    EXPECT_FALSE(CheckPylon(Pylon().PylonDeviceOpen(device, 0)));
    ASSERT_EQ(PendingErrors()->Count(), 1);
    EXPECT_EQ(PendingErrors()->GetString(0), QStringLiteral("ERROR: Basler error : access mode 0 : "
                                                            "PylonDeviceOpen: camera %1: access mode 0")
                                                 .arg(info.SerialNumber));
    // The failed open does not release the handle, so it still has to be destroyed.
    EXPECT_TRUE(CheckPylon(Pylon().PylonDestroyDevice(device)));
}

TEST_F(PylonLibraryTest, NoDeviceModeLeavesTheLibraryAlone) {
    Place(ZENTREL_PYLON_STANDIN, "libPylonC_v7_4.so");
    NoGizmoMode = true;
    LoadPylon();
    // Reset before the checks, so that a failing one cannot leave the mode on for later cases.
    NoGizmoMode = false;
    EXPECT_EQ(PylonLibraryPath(), "");
    EXPECT_EQ(Pylon().PylonInitialize, nullptr);
}

}  // namespace
}  // namespace zentrel
