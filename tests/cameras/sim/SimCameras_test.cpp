// The world's cameras over the SDK socket, as a camera stand-in asks them:
// requests of both makers, PixeLINK's flags, stored settings and stream, and
// refusals that change nothing.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>

#include "CameraReplies.h"
#include "SimHarness.h"
#include "SimSdkClient.h"

namespace zentrel {
namespace {

using sim::TSdkAnswer;

// Starts a simulated world for each test and talks to its cameras in plain text requests, judging
// both the kind of answer and its payload. State lives in the world, so requests build on one
// another: a camera is opened before it grabs, and the PixeLINK one must stream as well. Some
// tests reach past the socket into the world itself, to read a camera's write log, to add a camera
// with stored settings or to end the world.
constexpr uint32_t Pixelink = 714001234;

class SimCameras : public ::testing::Test {
protected:
    // Declared before sim, so it is destroyed after it and the folder outlives the world whose
    // socket lies in it.
    QTemporaryDir dir;
    std::unique_ptr<test::TSimHarness> sim;
    std::unique_ptr<test::TScopedEnv> socket;
    sim::TSdkConnection connection;

    // SetUp calls this with default options, and a test that needs others calls it again, so it
    // must first clear away an earlier world.
    void Start(sim::TSimOptions options = {}) {
        // The old world removes its socket file and the old variable as they go.
        socket.reset();
        sim.reset();
        sim = std::make_unique<test::TSimHarness>(options);
        sim->World().OpenSdkSocket(dir.filePath("world"));
        // Without noise two grabs of the same scene are equal byte for byte, which the byte order
        // test relies on.
        sim->World().Optics().SetNoiseLevel(0);
        // The laser lights the spot that the byte order test looks for; a dark picture would be
        // equal in either order.
        sim->World().Stage().SetSwitch(sim::TSimSwitch::Laser, true);
        // Assigning over a live variable would construct the new one first and then run the old
        // one's destructor on top of it, hence the reset at the start.
        socket = std::make_unique<test::TScopedEnv>("ZENTREL_SIM_SOCKET", dir.filePath("world").toLocal8Bit());
    }
    void SetUp() override { Start(); }

    // Returns the payload whatever the answer, so a refused request yields its reason. A wrong
    // kind of answer fails the test but does not stop it.
    std::string Ask(const std::string& request, TSdkAnswer expected = TSdkAnswer::Ok) {
        std::string payload;
        EXPECT_EQ(connection.Ask(request, payload), expected) << request << ": " << payload;
        return payload;
    }
    sim::TSdkFeature Feature(uint32_t serial, const std::string& name) {
        sim::TSdkFeature f;
        EXPECT_TRUE(sim::ParseFeature(Ask("CAM GET " + std::to_string(serial) + " " + name), f));
        return f;
    }
};

TEST_F(SimCameras, ListsTheDefaultCamerasAndNoneWithoutAWorld) {
    std::vector<sim::TSdkCameraEntry> cameras;
    ASSERT_TRUE(sim::ParseCameraList(Ask("CAM LIST"), cameras));
    std::vector<std::string> listed;
    for (const auto& c : cameras) listed.push_back(std::to_string(c.Serial) + " " + c.Maker + " " + c.Model);
    EXPECT_EQ(listed, (std::vector<std::string>{"40123456 Basler zA1280-30um", "40123457 Basler zA1280-30uc",
                                                "40123458 Basler zA2048-90um", "40123459 Basler zA1280-40um",
                                                "714001234 PixeLINK PL-Z741M"}));
    EXPECT_EQ(sim::ParseInfo(Ask("CAM INFO 714001234"))["SensorWidth"], "1280");
    // The variable still names the socket path but no world listens there, which must be told
    // apart from a refusal.
    sim.reset();
    std::string payload;
    EXPECT_EQ(connection.Ask("CAM LIST", payload), TSdkAnswer::NoWorld);
}

TEST_F(SimCameras, PixelinkFeaturesKeepTheirFlagsAsWrittenAndLogTheWritesInOrder) {
    Ask("CAM OPEN 714001234");
    // SETF takes the feature, its flags and then its values: feature 7 gets flags 6 and the value
    // 0.02.
    Ask("CAM SETF 714001234 7 6 0.02");
    Ask("CAM SETF 714001234 19 2 0 0 640 480");
    // A plain SET carries no flags: the value becomes 0.03 while the 6 written before stays.
    Ask("CAM SET 714001234 7 0.03");
    EXPECT_EQ(Feature(Pixelink, "7").Flags, 6u);
    EXPECT_EQ(Feature(Pixelink, "7").Values, std::vector<double>{0.03});
    EXPECT_EQ(Feature(Pixelink, "19").Values, (std::vector<double>{0, 0, 640, 480}));
    std::vector<sim::TSdkFeature> all;
    ASSERT_TRUE(sim::ParseFeatures(Ask("CAM FEATURES 714001234"), all));
    EXPECT_EQ(all.size(), 9u);
    // The log keeps each write as it was asked, so the last entry has no flags although the
    // feature still holds them.
    EXPECT_EQ(sim->World().Cameras().Camera(Pixelink)->Writes(),
              (QStringList{"7 0.02 flags=6", "19 0,0,640,480 flags=2", "7 0.03"}));
}

TEST_F(SimCameras, PixelinkFramesOnlyWhileStreamingAndTwoByteSamplesMostSignificantFirst) {
    Ask("CAM OPEN 714001234");
    // Finding the word at position 0 means that the reason begins with it.
    EXPECT_EQ(Ask("CAM GRAB 714001234", TSdkAnswer::Refused).rfind("NOSTREAM ", 0), 0u);
    Ask("CAM STREAM 714001234 on");
    // The last two of the four values are the size: the frame becomes 256 x 128, at one byte per
    // sample 32768 bytes.
    Ask("CAM SETF 714001234 19 2 256 256 256 128");
    sim::TSdkFrame frame;
    const std::string eight = Ask("CAM GRAB 714001234");
    ASSERT_TRUE(sim::ParseFrame(eight, frame));
    EXPECT_EQ(std::make_tuple(frame.Width, frame.Height, frame.BytesPerSample), std::make_tuple(256, 128, 1));
    EXPECT_EQ(frame.Arrived, frame.Expected);

    // Stored settings selecting the two-byte format.
    sim::TSimCameraSettings settings = sim::PixelinkCamera(Pixelink, "PL-Z741M", sim::TSimCameraRole::Laser, 1280, 1024);
    settings.Stored = {sim::FloatsFeature("22", {1}, {0}, {1})};
    // This camera takes a serial already in use, so it is opened and set streaming anew below.
    sim->World().Cameras().Add(settings);
    Ask("CAM OPEN 714001234");
    EXPECT_EQ(Ask("CAM LOAD 714001234 1", TSdkAnswer::Refused), "no stored settings in channel 1");
    Ask("CAM LOAD 714001234 0");
    Ask("CAM STREAM 714001234 on");
    // These are two separate grabs, the first asked for with the high byte in front.
    const std::string big = Ask("CAM GRAB 714001234 be"), little = Ask("CAM GRAB 714001234");
    ASSERT_TRUE(sim::ParseFrame(big, frame));
    EXPECT_EQ(std::make_tuple(frame.Width, frame.Height, frame.BytesPerSample, frame.Bits),
              std::make_tuple(1280, 1024, 2, 16));
    size_t bright = 0;
    // Each step covers one sample: 0x1234 would lie as 12 34 in big and as 34 12 in little.
    for (size_t i = frame.Offset; i < big.size(); i += 2) {
        ASSERT_EQ(big[i], little[i + 1]);
        ASSERT_EQ(big[i + 1], little[i]);
        // Counts samples with a high byte other than zero, that is values of 256 and above.
        bright += big[i] != 0;
    }
    EXPECT_GT(bright, 0u);  // the beam's spot
}

TEST_F(SimCameras, AGrabLastsItsExposureOverTheTimeFactor) {
    sim::TSimOptions options;
    options.TimeFactor = 0.5;
    // Replaces the world made by SetUp; the same connection then asks the new one.
    Start(options);
    Ask("CAM OPEN 40123458");
    Ask("CAM SET 40123458 ExposureTime 400000");
    const auto start = std::chrono::steady_clock::now();
    Ask("CAM GRAB 40123458");
    // 400000 us are 400 ms, and times 0.5 that gives 200 ms. Only a lower bound is checked,
    // because a busy machine can stretch the wait.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

// Refusals: the reason, and the camera's features and log unchanged.
TEST_F(SimCameras, RefusalsSayWhyAndChangeNothing) {
    Ask("CAM OPEN 40123456");
    Ask("CAM OPEN 714001234");
    const std::string before = Ask("CAM FEATURES 40123456") + Ask("CAM FEATURES 714001234");
    // Some reasons carry the sum that failed: OffsetY 10 plus the Height of 1280 gives 1290, above
    // HeightMax. Camera 40123459 was not opened, so its grab is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"CAM FLY 40123456", "unknown camera request FLY or wrong word count"},
        {"CAM GET 99 Width", "no camera 99"},
        {"CAM GET 40123456 Nope", "camera 40123456 has no feature Nope"},
        {"CAM SET 40123456 Width 2000", "OffsetX + Width = 2000 exceeds WidthMax 1024"},
        {"CAM SET 40123456 Width x", "not a number: x"},
        {"CAM SET 40123456 ReverseX 2", "not a Boolean: 2"},
        {"CAM SET 40123456 PixelFormat Mono99", "no available entry Mono99 of PixelFormat"},
        {"CAM SET 40123456 WidthMax 10", "WidthMax is not writable"},
        {"CAM SET 40123456 TriggerSelector FrameBurstStart", "no available entry FrameBurstStart of TriggerSelector"},
        {"CAM SET 40123456 OffsetY 10", "OffsetY + Height = 1290 exceeds HeightMax 1280"},
        {"CAM SETF 714001234 19 2 0 0 640", "wrong value count for 19: 3 instead of 4"},
        {"CAM SETF 714001234 7 x 0.1", "flags not a number: x"},
        {"CAM SET 714001234 7 3", "value 3 of 7 out of range 1e-04 .. 2"},
        {"CAM STREAM 714001234 maybe", "unknown camera request STREAM or wrong word count"},
        {"CAM FAULT 40123456 melt", "unknown fault melt"},
        {"CAM GRAB 40123459", "camera 40123459 is not open"},
        {"VIDEO LIST", "unknown device"},
    };
    for (const auto& [request, reason] : cases) EXPECT_EQ(Ask(request, TSdkAnswer::Refused), reason) << request;
    EXPECT_EQ(Ask("CAM FEATURES 40123456") + Ask("CAM FEATURES 714001234"), before);
    EXPECT_TRUE(sim->World().Cameras().Camera(40123456)->Writes().isEmpty());
}

TEST_F(SimCameras, FaultKnobsByRequestHitTheirGrabs) {
    Ask("CAM OPEN 40123456");
    // Both faults are armed before the first grab: the timeout takes that one and the code the
    // next.
    Ask("CAM FAULT 40123456 timeout 1");
    Ask("CAM FAULT 40123456 code 80000012");
    EXPECT_EQ(Ask("CAM GRAB 40123456", TSdkAnswer::Refused), "TIMEOUT camera 40123456: no frame in time");
    uint32_t code = 0;
    EXPECT_EQ(sim::ClassifyRefusal(Ask("CAM GRAB 40123456", TSdkAnswer::Refused), code), sim::TSdkRefusal::Code);
    // The request gives the code as hexadecimal digits without a prefix.
    EXPECT_EQ(code, 0x80000012u);
    Ask("CAM FAULT 40123456 status 1");
    sim::TSdkFrame frame;
    ASSERT_TRUE(sim::ParseFrame(Ask("CAM GRAB 40123456"), frame));
    // With a status fault the request succeeds and the header is readable; only the frame's own
    // flag tells of the failure.
    EXPECT_FALSE(frame.Grabbed);
    Ask("CAM FAULT 40123456 corrupt 1");
    EXPECT_FALSE(sim::ParseFrame(Ask("CAM GRAB 40123456"), frame));
    // The count of 1 is used up, so this grab comes whole again.
    ASSERT_TRUE(sim::ParseFrame(Ask("CAM GRAB 40123456"), frame));
    EXPECT_TRUE(frame.Grabbed);
    Ask("CAM FAULT 40123456 vanish");
    // Vanishing is not tied to a grab: reading a feature is refused as well.
    EXPECT_EQ(Ask("CAM GET 40123456 Width", TSdkAnswer::Refused), "GONE camera 40123456 vanished");
    EXPECT_EQ(Ask("CAM GRAB 40123456", TSdkAnswer::Refused), "GONE camera 40123456 vanished");
    Ask("CAM FAULT 40123457 open");
    EXPECT_EQ(Ask("CAM OPEN 40123457", TSdkAnswer::Refused), "camera 40123457 fails to open");
}

}  // namespace
}  // namespace zentrel
