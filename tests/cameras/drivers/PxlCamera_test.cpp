// The PixeLINK camera driver against the library's stand-in and the
// simulated world in-process: opening, features and their flags as the
// camera saw them, and the behaviours a caller relies on.
#include "cameras/drivers/PxL.h"

#include <gtest/gtest.h>

#include "PxlDriverSupport.h"
#include "ScriptedDialogs.h"
#include "cameras/SimCameras.h"

namespace zentrel {
namespace {

using test::TScriptedDialogs;

// Must differ from LaserSerial, as the fixture finds a simulated camera, and counts the writes
// already seen, by serial.
constexpr uint32_t ColourSerial = 714005678;

// A colour camera: a pixel-format range up to 5 and the colour-only feature 3.
sim::TSimCameraSettings ColourCamera() {
    sim::TSimCameraSettings settings =
        sim::PixelinkCamera(ColourSerial, "PL-Z742C", sim::TSimCameraRole::Plate, 1280, 1024);
    // Features are looked up by their number as text; a list without a "22" would pass through
    // unchanged and leave the camera's format range as it was.
    for (sim::TSimFeature& feature : settings.Features)
        if (feature.Name == "22") feature.Max = {5};
    // The three lists are value, minimum and maximum. The opening is expected to write 0.25, the
    // minimum, and not the 1.5 held here, so the two must stay different for the test to tell them
    // apart.
    settings.Features.push_back(sim::FloatsFeature("3", {1.5}, {0.25}, {3.0}));
    return settings;
}

using PxlCameraTest = test::TPxlDriverTest;

// Opens both cameras through the same checks, so whatever differs between them has to stand in the
// table: the colour flag and the extra write of feature 3.
TEST_F(PxlCameraTest, OpenOnAMonoAndAColourCamera) {
    Sim->World().Cameras().Add(ColourCamera());
    const struct {
        uint32_t Serial;
        bool Colour;
        // The first writes of the opening, in order. The colour camera's list is the mono one with
        // "3 0.25 flags=16" put in after the load.
        QStringList Writes;
    } cases[] = {
        {LaserSerial, false, {"LOAD 0", "8 0 flags=2", "18 0,0 flags=16"}},
        {ColourSerial, true, {"LOAD 0", "3 0.25 flags=16", "8 0 flags=2", "18 0,0 flags=16"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Serial);
        TPxlCamera& camera = Open(c.Serial);
        EXPECT_FALSE(camera.NoCamera());
        EXPECT_EQ(camera.Serial, c.Serial);
        EXPECT_EQ(camera.ColorCCD, c.Colour);
        // Only as many writes as the case lists are compared, so the opening may write more after
        // them. NewWrites keeps a count for each serial, so the second camera's list starts at its
        // own first write.
        EXPECT_EQ(NewWrites(c.Serial).mid(0, c.Writes.size()), c.Writes);
        EXPECT_EQ(camera.MinWidth(), 8);
        EXPECT_EQ(camera.MaxWidth(), 1280);
        EXPECT_EQ(camera.MinHeight(), 8);
        EXPECT_EQ(camera.MaxHeight(), 1024);
        EXPECT_FLOAT_EQ(camera.MinExposure(), 0.0001f);
        EXPECT_FLOAT_EQ(camera.MaxExposure(), 2.0f);
        EXPECT_FLOAT_EQ(camera.Exposure(), 0.01f);
        EXPECT_EQ(camera.Gain(), 0.0);
        EXPECT_EQ(camera.Roi(), (TRoi{0, 0, 1280, 1024}));
        EXPECT_EQ(camera.Binning(), 1);
        EXPECT_EQ(camera.Width(), 1280);
        EXPECT_EQ(camera.ImageFormat(), IFmono8);
        EXPECT_EQ(camera.PixelSize(), 1);
        EXPECT_EQ(camera.PixelBitSize(), 8);
        EXPECT_EQ(camera.CameraType(), "Pixelink");
        EXPECT_STREQ(camera.CameraInfo.VendorName, "PixeLINK");
        EXPECT_TRUE(camera.Features.has_value());
    }
    EXPECT_EQ(Errors(), QStringList{});
}

// The first camera is made before LoadPxlApi, as the fixture's SetUp only sets the library's name.
// The second is made with the library loaded, so there the serial 0 alone keeps it closed.
TEST_F(PxlCameraTest, SerialZeroOrNoLibraryLeavesNoCamera) {
    TPxlCamera unloaded(LaserSerial);
    EXPECT_TRUE(unloaded.NoCamera());
    EXPECT_EQ(unloaded.Serial, LaserSerial);
    ASSERT_TRUE(LoadPxlApi());
    TPxlCamera none(0);
    EXPECT_TRUE(none.NoCamera());
    EXPECT_FALSE(none.Open(0));
    EXPECT_FALSE(none.GetFrame());
    // Without a camera the pixel size is 0, where an open mono camera gives 1; a caller that
    // divides by it has to check first.
    EXPECT_EQ(none.PixelSize(), 0);
    EXPECT_EQ(SimCamera().Writes(), QStringList{}) << "nothing reached the camera";
}

TEST_F(PxlCameraTest, AFailedInitialisationShowsItsBoxAndKeepsTheSettingsGiven) {
    // The fault has to be set before Open, because the opening happens while the TPxlCamera is
    // being constructed.
    SimCamera().SetFaults(sim::TSimCameraFaults{.FailOpen = true});
    // The scripted answer must be in place before the camera is made, since the box comes up
    // during the opening.
    TScriptedDialogs dialogs({mrOk});
    TPxlCamera& camera = Open();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Camera #714001234 initialization failed!"});
    EXPECT_TRUE(camera.NoCamera());
    // With no camera behind it, a setter keeps the value it is given and the getter returns it.
    // The error list stays empty, so the box is the one report of the failed opening.
    camera.SetRoi({2, 4, 64, 32});
    EXPECT_EQ(camera.Roi(), (TRoi{2, 4, 64, 32}));
    camera.SetExposure(0.5f);
    EXPECT_FLOAT_EQ(camera.Exposure(), 0.5f);
    EXPECT_FALSE(camera.GetFrame());
    EXPECT_FALSE(camera.FlipHor());
    EXPECT_EQ(Errors(), QStringList{});
}

// The request ends in a write of format 0, the eight-bit one, so the getters give IFmono8 and not
// what was asked for. The format event still fires once.
TEST_F(PxlCameraTest, AMono16RequestStaysAtTheEightBitFormatWithoutABox) {
    TPxlCamera& camera = Open();
    int formatEvents = 0;
    camera.OnSetPixelFormat = [&] { ++formatEvents; };
    // Drops the writes of the opening, so that the next call returns those of the format change
    // alone.
    NewWrites();
    camera.SetImageFormat(IFmono16);  // a box would fail the test
    EXPECT_EQ(NewWrites(), QStringList{"22 0 flags=2"});
    EXPECT_EQ(camera.fPixelFormat, 0u);
    EXPECT_EQ(camera.ImageFormat(), IFmono8);
    EXPECT_EQ(formatEvents, 1);
}

// The light gathered by a binned pixel grows with its area, so the exposure is divided by the
// square of the binning: 0.01 / (2 * 2) = 0.0025.
TEST_F(PxlCameraTest, BinningScalesTheExposureBeforeTheChangeAndAlwaysFiresItsEvent) {
    TPxlCamera& camera = Open();
    std::vector<int> events;
    camera.OnSetBinning = [&](int bin) { events.push_back(bin); };
    NewWrites();
    camera.SetBinning(2);
    const QStringList writes = NewWrites();
    ASSERT_EQ(writes.size(), 5);
    // The exposure is written four times, as in every change of it here, and the binning comes
    // fifth. Comparing the first four apart from the last pins that order.
    EXPECT_EQ(writes.mid(0, 4), QStringList(4, "7 0.0025 flags=2"));
    EXPECT_EQ(writes[4], "21 2,2 flags=2");
    EXPECT_FLOAT_EQ(camera.Exposure(), 0.0025f);
    EXPECT_EQ(camera.Binning(), 2);
    EXPECT_EQ(camera.Width(), 640);
    // Asking for the binning already set reaches the camera with no write, yet calls the event
    // again, hence the two entries in events.
    camera.SetBinning(2);
    EXPECT_EQ(NewWrites(), QStringList{}) << "the same binning changes nothing";
    EXPECT_EQ(events, (std::vector<int>{2, 2}));
}

TEST_F(PxlCameraTest, FlagsAsTheCameraSawThem) {
    sim::TSimCameraSettings settings = sim::DefaultCameras().back();
    // Changes the flags of two features before the camera is opened. Feature 7 is then expected
    // with flags=10, which is 8 + 2, so the 8 given here survives in the write; feature 20 is
    // expected with its 8 alone.
    for (sim::TSimFeature& feature : settings.Features) {
        if (feature.Name == "7") feature.Flags = pxl::PxlFlagAuto | 8;
        if (feature.Name == "20") feature.Flags = 8;
    }
    // Has to come before Open, so that the driver meets the changed flags when it opens the
    // camera.
    Sim->World().Cameras().Add(settings);
    TPxlCamera& camera = Open();
    // Starts from a known unflipped state; a write it may cause is dropped by the NewWrites that
    // follows.
    camera.SetFlipHor(false);
    NewWrites();
    camera.SetExposure(0.02f);
    camera.SetRoi({16, 8, 640, 512});
    camera.SetFlipHor(true);
    camera.SetFlipVert(true);
    camera.SetRotate(90);
    camera.SetGamma(2.0);
    // Both flips share feature 20 and each setter sends the pair: "20 1,0" after the horizontal
    // one, then "20 1,1", which keeps the first flip while adding the second.
    EXPECT_EQ(NewWrites(), (QStringList{"7 0.02 flags=10", "7 0.02 flags=10", "7 0.02 flags=10", "7 0.02 flags=10",
                                        "19 16,8,640,512 flags=2", "20 1,0 flags=8", "20 1,1 flags=8",
                                        "28 90 flags=2", "6 2 flags=2"}));
    EXPECT_EQ(camera.Roi(), (TRoi{16, 8, 640, 512}));
    EXPECT_TRUE(camera.FlipHor());
    EXPECT_TRUE(camera.FlipVert());
    EXPECT_EQ(camera.Rotate(), 90);
    EXPECT_DOUBLE_EQ(camera.Gamma(), 2.0);
    EXPECT_EQ(Errors(), QStringList{});
}

// 4096 x 4096 exceeds the 1280 x 1024 sensor. The getter must then give the camera's own region,
// since a caller that sized its frame by the refused one would expect too many pixels.
TEST_F(PxlCameraTest, ARefusedWriteIsReportedAndTheRoiReadBack) {
    TPxlCamera& camera = Open();
    camera.SetRoi({0, 0, 4096, 4096});
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_EQ(Errors()[0], "ERROR: PixeLINK : Indicates that a feature set value is out of range ");
    EXPECT_EQ(camera.Roi(), (TRoi{0, 0, 1280, 1024}));
}

TEST_F(PxlCameraTest, ARunningStreamIsNotStartedAgain) {
    TPxlCamera& camera = Open();
    camera.SetStreaming(true);
    ASSERT_TRUE(camera.fStreaming);
    SimCamera().Vanish();  // a start asked now would fail
    // The flag staying true is the proof that no start was sent, as the camera has already
    // vanished.
    camera.SetStreaming(true);
    EXPECT_TRUE(camera.fStreaming);
    // Stopping clears the flag even though the camera can no longer answer.
    camera.SetStreaming(false);
    EXPECT_FALSE(camera.fStreaming);
}

}  // namespace
}  // namespace zentrel
