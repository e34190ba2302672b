// The PixeLINK library binding and its result texts, against the library's
// stand-in built with the simulated instrument.
#include "cameras/drivers/PixeLINKApi.h"

#include <gtest/gtest.h>

#include "PxlDriverSupport.h"
#include "ScriptedDialogs.h"
#include "cameras/drivers/CameraList.h"
#include "cameras/drivers/PixeLINKCodes.h"
#include "core/services/Syslogger.h"

namespace zentrel {
namespace {

using test::TScriptedDialogs;

class PxlLibraryTest : public test::TPxlDriverTest {
protected:
    // The camera list is started after the base fixture and stopped before it, so that listed
    // cameras are gone before what they rest on is taken down.
    void SetUp() override {
        TPxlDriverTest::SetUp();
        StartVideoDevice();
    }
    void TearDown() override {
        StopVideoDevice();
        TPxlDriverTest::TearDown();
    }
};

TEST_F(PxlLibraryTest, LoadedByNameAndBoundItListsTheWorldsPixelinkCameras) {
    // Version "0.0" stands for no library loaded. The checks after failed loads rely on the same
    // value.
    EXPECT_EQ(PxlApiVersion(), "0.0");
    ASSERT_TRUE(LoadPxlApi());  // any message box fails the test
    EXPECT_EQ(PxlApiVersion(), "4.0");
    EXPECT_NE(PxlApi().PxLGetCameraInfo, nullptr);
    EXPECT_EQ(PxlCameraCount(), 1);
    EXPECT_EQ(PxlCameraSerials(), std::vector<uint32_t>{LaserSerial});
}

TEST_F(PxlLibraryTest, TheDefaultNameIsFoundThroughTheRunPath) {
    // A bare file name has no folder, so the system's loader has to search for it.
    SetPxlLibraryName(QStringLiteral("libPxLAPI40.so"));
    ASSERT_TRUE(LoadPxlApi());
    EXPECT_EQ(PxlCameraSerials(), std::vector<uint32_t>{LaserSerial});
}

TEST_F(PxlLibraryTest, AMissingFileLogsOneLineAndGivesNoCamera) {
    const QString missing = Dir.filePath("libPxLAPI40.so");
    SetPxlLibraryName(missing);
    QTemporaryDir logDir;
    QStringList logged;
    StartSyslogger(logDir.path());
    // The hook refers to the local list of lines, so the logger is stopped before the test ends
    // and the list goes away.
    Syslog().SetOnLog([&](const QString& line) { logged << line; });
    StartPxlCameras();
    StopSyslogger();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("PixeLINK error: " + missing)) << logged[0].toStdString();
    EXPECT_EQ(PxlApiVersion(), "0.0");
    // -1 means that there is no library to ask, as opposed to 0 for a library that finds no
    // camera.
    EXPECT_EQ(PxlCameraCount(), -1);
    EXPECT_EQ(PxlCameraSerials(), std::vector<uint32_t>{});
    EXPECT_EQ(CameraList()->Count(), 0);
}

TEST_F(PxlLibraryTest, ALibraryLackingAnEntryPointIsUnloadedAndNamedInABox) {
    const struct {
        const char* Library;
        const char* Missing;
    } cases[] = {{ZENTREL_PXL_WITHOUT_NEXT_FRAME, "PxLGetNextFrame"}, {ZENTREL_PXL_STANDIN_LACKING, "PxLGetErrorReport"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Missing);
        SetPxlLibraryName(c.Library);
        TScriptedDialogs dialogs({mrOk});
        StartPxlCameras();
        EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Can not find address for \"%1\"").arg(c.Missing)});
        EXPECT_EQ(PxlApiVersion(), "0.0");
        EXPECT_FALSE(PxlApiLoaded());
        // Entry points found before the missing one must be cleared again. Otherwise they would
        // point into a library that is no longer loaded.
        EXPECT_EQ(PxlApi().PxLInitialize, nullptr) << "no entry point stays bound";
        EXPECT_EQ(PxlCameraCount(), -1);
        EXPECT_EQ(CameraList()->Count(), 0);
    }
}

TEST_F(PxlLibraryTest, StartUpAppendsEveryCameraAlsoOneThatFailedToOpen) {
    // The second camera joins the world before start-up, because the list is filled only once, in
    // StartPxlCameras().
    Sim->World().Cameras().Add(sim::PixelinkCamera(714009999, "PL-Z741M", sim::TSimCameraRole::Laser, 1280, 1024));
    SimCamera(714009999).SetFaults(sim::TSimCameraFaults{.FailOpen = true});
    TScriptedDialogs dialogs({mrOk});
    StartPxlCameras();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Camera #714009999 initialization failed!"});
    ASSERT_EQ(CameraList()->Count(), 2);
    EXPECT_EQ(CameraList()->Items(0)->Serial, LaserSerial);
    EXPECT_FALSE(CameraList()->Items(0)->NoCamera());
    EXPECT_EQ(CameraList()->Items(1)->Serial, 714009999u);
    // Unlike the Basler driver, which drops a camera that fails to open, this one keeps it in the
    // list under its serial and marks it as having no camera.
    EXPECT_TRUE(CameraList()->Items(1)->NoCamera());
    EXPECT_EQ(CameraList()->GetCamera(714009999)->CameraType(), "Pixelink");
}

TEST_F(PxlLibraryTest, NoDeviceModeLoadsNothing) {
    NoGizmoMode = true;
    StartPxlCameras();
    EXPECT_FALSE(PxlApiLoaded());
    EXPECT_EQ(CameraList()->Count(), 0);
}

TEST(PxlErrorTexts, CodesAsTheLibraryDocumentsThem) {
    // The whole code decides the text, not just its low digits: 0x9000000C is the time-out, while
    // 0x0000000C has the same ending and gets the general text. So do unlisted codes such as
    // 0x9000000C + 0x10 = 0x9000001C.
    const struct {
        uint32_t Code;
        const char* Text;
    } cases[] = {
        {0x80000007, "The camera is already being used by another application"},
        {0x8000000F, "A camera with that serial number could not be found"},
        {0x80000016, "Indicates that a feature set value is out of range "},
        {0x80000005, "The function cannot be called at this time "},
        {0x9000000C, "Timeout waiting for the camera to respond."},
        {0x90000001, "ApiStreamExistingError"},
        {0x9000000F, "ApiTimeoutError"},
        {0x80000015, "Error of Error"},
        {0x9000000C + 0x10, "Error of Error"},
        {0x0000000C, "Error of Error"},
        {0x10000001, "Error of Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PxlErrorText(static_cast<int32_t>(c.Code)), c.Text) << std::hex << c.Code;
}

TEST(PxlErrorTexts, OnlyFailuresReachTheErrorProcedure) {
    StartErrorMessages();
    EXPECT_TRUE(CheckPxl(0));
    // A result counts as a failure when it is negative, that is when its top bit is set. 5
    // therefore passes like 0, while 0x80000016 becomes negative as a signed number.
    EXPECT_TRUE(CheckPxl(5));
    EXPECT_FALSE(CheckPxl(static_cast<int32_t>(0x80000016)));
    EXPECT_FALSE(CheckPxl(static_cast<int32_t>(0xDEADBEEF)));
    // Only the two failures are queued, in the order of the calls. An unknown code is reported
    // too, with the general text.
    ASSERT_EQ(PendingErrors()->Count(), 2);
    EXPECT_EQ(PendingErrors()->GetString(0), "ERROR: PixeLINK : Indicates that a feature set value is out of range ");
    EXPECT_EQ(PendingErrors()->GetString(1), "ERROR: PixeLINK : Error of Error");
    StopErrorMessages();
}

}  // namespace
}  // namespace zentrel
