#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PxlStandIn.h"

namespace zentrel::test {
namespace {

using namespace pxl;

// A fault knob of the world's camera, the call it hits, what that call
// returns with its last error, and the next grab's result.
struct TFaultCase {
    const char* Name;
    // Counted knobs run out by themselves: TimeOuts = 1 spoils one grab and TimeOuts = 2 spoils
    // two, a difference that shows in Next.
    sim::TSimCameraFaults Faults;
    // Vanishing is a call on the camera and not one of the knobs, so it has a flag of its own. It
    // also changes what closing the handle returns.
    bool Vanish;
    // Expected from the grab and again in the last error, both the handle's and the library's.
    int32_t Code;
    const char* Cause;  // the start of the last error's description
    // Success here means the fault was used up by the first grab. Only the cases of two time-outs
    // and of the vanished camera fail again.
    int32_t Next;
};

TEST_F(PxlWorld, EveryGrabFaultGivesItsResultAndTheNextGrabItsOwn) {
    // The camera's own codes are translated: 0x9000000C comes out as PxlCameraTimeout, as a plain
    // time-out does, and its number survives only in the description.
    const TFaultCase cases[] = {
        {"time-out", {.TimeOuts = 1}, false, PxlCameraTimeout, "TIMEOUT", PxlSuccess},
        {"stream ended", {.NextCode = 0x80000012}, false, PxlStreamTerminated, "CODE 0x80000012", PxlSuccess},
        {"time-out code", {.NextCode = 0x9000000C}, false, PxlCameraTimeout, "CODE 0x9000000C", PxlSuccess},
        {"not grabbed", {.BadStatus = 1}, false, PxlInvalidFrame, "the camera did not grab", PxlSuccess},
        {"short frame", {.ShortFrames = 1}, false, ApiBadFrameSizeError, "the world's frame does not match",
         PxlSuccess},
        {"corrupt", {.Corrupt = 1}, false, PxlInvalidFrame, "the world's frame cannot be read", PxlSuccess},
        {"two time-outs", {.TimeOuts = 2}, false, PxlCameraTimeout, "TIMEOUT", PxlCameraTimeout},
        {"vanished", {}, true, PxlNoCameraResponse, "GONE camera 714001234", PxlNoCameraResponse},
    };
    for (const TFaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // It takes the settings of the camera already there, so the serial number stays the same
        // and Open() and Camera() go on working. No fault can carry over from one case to the
        // next.
        sim->World().Cameras().Add(Camera().Settings());  // a fresh camera
        const THandle handle = Open();
        ASSERT_EQ(pxl.SetStreamState(handle, PxlStreamStart), PxlSuccess);
        // Set after opening and starting the stream, so that those steps succeed and the grab is
        // the first call to meet the fault.
        Camera().SetFaults(c.Faults);
        if (c.Vanish) Camera().Vanish();
        const TGrab grab = Grab(handle);
        EXPECT_EQ(grab.Code, c.Code);
        // Grab fills the buffer with guard bytes beforehand. A failed grab must leave every one of
        // them, for a short or corrupt frame as well.
        EXPECT_TRUE(grab.Untouched());
        const TPxlErrorReport report = LastError(handle);
        EXPECT_EQ(report.Code, c.Code);
        EXPECT_STREQ(report.Function, "PxLGetNextFrame");
        // With position 0, rfind tries the start of the text only: it returns 0 if the description
        // begins with the cause and npos otherwise.
        EXPECT_EQ(std::string(report.Description).rfind(c.Cause, 0), 0u) << report.Description;
        EXPECT_EQ(LastError().Code, c.Code) << "the library's last error too";
        EXPECT_EQ(Grab(handle).Code, c.Next);
        EXPECT_EQ(pxl.Uninitialize(handle), c.Vanish ? PxlNoCameraResponse : PxlSuccess);
        // The handle is closed by now. Left in the list, it would be closed a second time by
        // TearDown.
        opened.clear();
    }
}

// Two failures to open are told apart: a camera that is there but refuses gives PxlCameraError,
// one that has gone gives PxlSerialNotFound.
TEST_F(PxlWorld, ACameraThatFailsToOpenGivesNoHandleUntilItWorks) {
    Camera().SetFaults({.FailOpen = true});
    // Not null at the start, so the check below proves that the failed call itself wrote null and
    // did not just leave the variable alone.
    THandle handle = reinterpret_cast<THandle>(1);
    EXPECT_EQ(pxl.Initialize(Serial, &handle), PxlCameraError);
    EXPECT_EQ(handle, nullptr);
    EXPECT_STREQ(LastError().Description, "camera 714001234 fails to open");
    // An empty set of faults switches FailOpen off, and the same camera can then be opened.
    Camera().SetFaults({});
    EXPECT_NE(Open(), nullptr) << "a failed open leaves no handle behind";

    // The camera is open when it vanishes, so closing it reports no response. The test counts the
    // handle as closed all the same and takes it off the list.
    Camera().Vanish();
    EXPECT_EQ(pxl.Uninitialize(opened.front()), PxlNoCameraResponse);
    opened.clear();
    EXPECT_EQ(pxl.Initialize(Serial, &handle), PxlSerialNotFound);
    EXPECT_EQ(std::string(LastError().Description).rfind("GONE", 0), 0u);
}

// A bad input, the code it gets and the start of its last error.
struct TBadInput {
    const char* Name;
    // Gets the fixture's calls and the open camera's handle. Cases that need no handle, or use a
    // foreign one, ignore the second argument.
    std::function<int32_t(TPxlCalls&, THandle)> Call;
    int32_t Code;
    const char* Cause;
};

// The cases run in a row on one open camera, which works only because a refused call leaves no
// trace. The settings read before and after, and the camera's list of writes, check just that.
TEST_F(PxlWorld, BadInputsFailWithTheirCodeAndChangeNothing) {
    const THandle handle = Open();
    // An address made up here and not given by Initialize. The library has to refuse it as a value
    // and must not read through it.
    const THandle stranger = reinterpret_cast<THandle>(0x12345);
    // Each is wrong in one way: 5 lies outside the range of feature 7, and three values are one
    // short of the four that feature 19 has.
    const float nan = std::nanf(""), outside = 5.0f, three[] = {0, 0, 640};
    // Static, so that lambdas without a capture can use them; ordinary locals would have to be
    // captured.
    static float values[8];
    // GetFeature takes from count how much room there is, so the lambdas set it just before the
    // call: 0 is too little for four values, 8 is enough.
    static uint32_t flags, count, size;
    const TBadInput cases[] = {
        {"no such feature", [](auto& p, THandle h) { return p.SetFeature(h, 99, 2, 1, values); }, PxlInvalidParameter,
         "camera 714001234 has no feature 99"},
        {"out of range", [&](auto& p, THandle h) { return p.SetFeature(h, 7, 2, 1, &outside); }, PxlOutOfRange,
         "value 5 of 7 out of range"},
        {"too few values", [&](auto& p, THandle h) { return p.SetFeature(h, 19, 2, 3, three); }, PxlInvalidParameter,
         "wrong value count for 19"},
        {"not a number", [&](auto& p, THandle h) { return p.SetFeature(h, 7, 2, 1, &nan); }, PxlInvalidParameter,
         "a value is not a number"},
        {"no values", [](auto& p, THandle h) { return p.SetFeature(h, 7, 2, 0, values); }, PxlInvalidParameter,
         "no value count"},
        {"values missing", [](auto& p, THandle h) { return p.SetFeature(h, 7, 2, 1, nullptr); }, PxlNullPointer,
         "no values"},
        {"no room for the values",
         [](auto& p, THandle h) { return count = 0, p.GetFeature(h, 19, &flags, &count, values); }, PxlBufferTooSmall,
         "feature 19 has 4 values"},
        {"reading no such feature",
         [](auto& p, THandle h) { return count = 8, p.GetFeature(h, 3, &flags, &count, values); },
         PxlInvalidParameter, "camera 714001234 has no feature 3"},
        {"no flags", [](auto& p, THandle h) { return p.GetFeature(h, 7, nullptr, &count, values); }, PxlNullPointer,
         "no flags"},
        {"no stream state 1", [](auto& p, THandle h) { return p.SetStreamState(h, 1); }, PxlInvalidParameter,
         "no stream state 1"},
        {"stored channel 1", [](auto& p, THandle h) { return p.LoadSettings(h, 1); }, PxlInvalidParameter,
         "no stored settings in channel 1"},
        {"record of no such feature",
         [](auto& p, THandle h) { return p.GetCameraFeatures(h, 99, nullptr, &size); }, PxlInvalidParameter,
         "no feature 99"},
        {"record without size", [](auto& p, THandle h) { return p.GetCameraFeatures(h, PxlAllFeatures, nullptr, nullptr); },
         PxlNullPointer, "no size"},
        {"information without record", [](auto& p, THandle h) { return p.GetCameraInfo(h, nullptr); }, PxlNullPointer,
         "no record"},
        {"saving settings", [](auto& p, THandle h) { return p.SaveSettings(h, 0); }, PxlNotSupported,
         "PxLSaveSettings is not offered"},
        {"formatting an image", [](auto& p, THandle) { return p.FormatImage(nullptr, nullptr, 0, nullptr, nullptr); },
         PxlNotSupported, "PxLFormatImage is not offered"},
        {"a handle never given", [&](auto& p, THandle) { return p.SetStreamState(stranger, PxlStreamStart); },
         PxlInvalidHandle, "the handle is not an open camera's"},
        {"a frame for a handle never given",
         [&](auto& p, THandle) {
             // The descriptor has its proper size and the buffer is real, which leaves the handle
             // as the reason for the refusal.
             TPxlFrameDesc desc{};
             desc.Size = PxlFrameDescSize;
             return p.GetNextFrame(stranger, 4, values, &desc);
         },
         PxlInvalidHandle, "the handle is not an open camera's"},
        {"no handle to fill", [](auto& p, THandle) { return p.Initialize(714001234, nullptr); }, PxlNullPointer,
         "no handle"},
        {"no count", [](auto& p, THandle) { return p.GetNumberCameras(nullptr, nullptr); }, PxlNullPointer, "no count"},
    };
    const std::vector<float> exposure = Values(handle, PxlFeatureExposure), roi = Values(handle, PxlFeatureRoi);
    for (const TBadInput& c : cases) {
        EXPECT_EQ(c.Call(pxl, handle), c.Code) << c.Name;
        // Asked without a handle, because some cases fail on a handle that is not open or on none
        // at all, and those have no camera's last error to read.
        EXPECT_EQ(LastError().Code, c.Code) << c.Name;
        EXPECT_EQ(std::string(LastError().Description).rfind(c.Cause, 0), 0u) << c.Name << ": " << LastError().Description;
    }
    // A missing record is noticed before an unknown handle: the same stranger gives PxlNullPointer
    // without a record and PxlInvalidHandle with one.
    EXPECT_EQ(pxl.GetErrorReport(stranger, nullptr), PxlNullPointer);
    TPxlErrorReport report{};
    EXPECT_EQ(pxl.GetErrorReport(stranger, &report), PxlInvalidHandle);
    EXPECT_EQ(Values(handle, PxlFeatureExposure), exposure);
    EXPECT_EQ(Values(handle, PxlFeatureRoi), roi);
    // Equal values alone would not show a write that put the same value back, so the list of
    // writes is checked too.
    EXPECT_EQ(Camera().Writes(), QStringList{}) << "no bad input reached the camera's settings";
}

}  // namespace
}  // namespace zentrel::test
