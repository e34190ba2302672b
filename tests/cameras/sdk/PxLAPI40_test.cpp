/*
 * Drives a PxLAPI40 library through its table of calls against a simulated camera, and checks the
 * codes, records and frames that come back. The PxlWorld fixture supplies the simulation and
 * helpers to open a camera, set and read features and grab frames. A usual test opens a handle,
 * writes features, starts the stream and grabs; grabbing before the start or after the stop is an
 * error. What a refused call leaves in the caller's memory is checked as well as its code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "PxlStandIn.h"
#include "cameras/CameraFrame.h"

namespace zentrel::test {
namespace {

using namespace pxl;

// Joins two bytes to a sample with the high byte first: 0x12, 0x34 gives 0x1234, whatever the byte
// order of the machine. The buffer must hold at least 2 * Width * Height bytes. Width is widened
// before the product, so that it is not taken in 32 bits.
std::vector<uint16_t> WideSamples(const std::vector<unsigned char>& buffer, const TPxlFrameDesc& desc) {
    std::vector<uint16_t> samples(size_t(desc.Width) * desc.Height);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(buffer[2 * i] << 8 | buffer[2 * i + 1]);
    return samples;
}

TEST_F(PxlWorld, TheDefaultLaserCameraIsListedAndNoWorldListsNone) {
    uint32_t count = 0;
    // With no array the call only reports how many cameras there are. With an array, count is read
    // as its room and written with the number, so a room of 0 is refused but still tells the
    // caller that 1 is needed.
    ASSERT_EQ(pxl.GetNumberCameras(nullptr, &count), PxlSuccess);
    ASSERT_EQ(count, 1u) << "the first maker's cameras are not listed";
    uint32_t serial = 0;
    EXPECT_EQ(pxl.GetNumberCameras(&serial, &count), PxlSuccess);
    EXPECT_EQ(serial, Serial);

    count = 0;
    EXPECT_EQ(pxl.GetNumberCameras(&serial, &count), PxlBufferTooSmall);
    EXPECT_EQ(count, 1u);

    TScopedEnv nowhere("ZENTREL_SIM_SOCKET", dir.filePath("no world here").toLocal8Bit());
    // A value that cannot be right, so the 0 below must have been written by the call. Finding no
    // simulation is a success with no cameras, not an error.
    count = 7;
    EXPECT_EQ(pxl.GetNumberCameras(nullptr, &count), PxlSuccess);
    EXPECT_EQ(count, 0u);
}

TEST_F(PxlWorld, AnOpenCameraHasOneHandleAndItsInformation) {
    const THandle handle = Open();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(Camera().IsOpen());
    // Not null beforehand, so the checks show that a failed Initialize clears the handle instead
    // of leaving it alone.
    THandle second = reinterpret_cast<THandle>(1);
    EXPECT_EQ(pxl.Initialize(Serial, &second), PxlCameraInUse);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(pxl.Initialize(12345, &second), PxlSerialNotFound);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(pxl.Initialize(40123456, &second), PxlSerialNotFound) << "not the first maker's cameras";

    TPxlCameraInfo info{};
    ASSERT_EQ(pxl.GetCameraInfo(handle, &info), PxlSuccess);
    EXPECT_STREQ(info.VendorName, "PixeLINK");
    EXPECT_STREQ(info.ModelName, "PL-Z741M");
    EXPECT_STREQ(info.SerialNumber, "714001234");
    EXPECT_STREQ(info.FirmwareVersion, "1.0");

    EXPECT_EQ(pxl.Uninitialize(handle), PxlSuccess);
    opened.clear();
    EXPECT_FALSE(Camera().IsOpen());
    EXPECT_EQ(pxl.Uninitialize(handle), PxlInvalidHandle);
    EXPECT_EQ(pxl.GetCameraInfo(handle, &info), PxlInvalidHandle);
    // As a released handle does not come back, a stale copy of it cannot reach the camera opened
    // later.
    const THandle again = Open();
    EXPECT_NE(again, handle) << "a released handle is not given again";
}

TEST_F(PxlWorld, FeaturesAreReadInTwoCallsWithTheirRanges) {
    const THandle handle = Open();
    uint32_t size = 0;
    ASSERT_EQ(pxl.GetCameraFeatures(handle, PxlAllFeatures, nullptr, &size), PxlSuccess);
    // Words rather than bytes, so that the storage is aligned for the record's 32-bit fields. The
    // division loses nothing only while the size is a multiple of 4.
    std::vector<uint32_t> words(size / 4);
    auto* record = reinterpret_cast<TPxlCameraFeatures*>(words.data());
    // One byte short: the call refuses and writes the full size to room, which the next call then
    // uses as it is.
    uint32_t room = size - 1;
    EXPECT_EQ(pxl.GetCameraFeatures(handle, PxlAllFeatures, record, &room), PxlBufferTooSmall);
    EXPECT_EQ(room, size);
    ASSERT_EQ(pxl.GetCameraFeatures(handle, PxlAllFeatures, record, &room), PxlSuccess);
    EXPECT_EQ(record->Size, size);
    EXPECT_EQ(record->FeatureCount, 9u);
    EXPECT_EQ(PxlFindFeature(record, PxlFeatureColourOnly), nullptr) << "a mono camera";
    const TPxlFeatureEntry* format = PxlFindFeature(record, PxlFeaturePixelFormat);
    ASSERT_NE(format, nullptr);
    // Formats 0 and 1 are the one-byte and two-byte mono ones, so a maximum below 2 leaves no
    // others to choose.
    EXPECT_LT(PxlFeatureValueRange(record, *format, 0).Max, 2.0f) << "a mono camera";
    const TPxlFeatureEntry* roi = PxlFindFeature(record, PxlFeatureRoi);
    ASSERT_NE(roi, nullptr);
    // Values 2 and 3 of the region are its width and height; 0 and 1 are its left and top.
    EXPECT_EQ(PxlFeatureValueRange(record, *roi, 2).Max, 1280.0f);
    EXPECT_EQ(PxlFeatureValueRange(record, *roi, 3).Max, 1024.0f);
    const TPxlFeatureEntry* exposure = PxlFindFeature(record, PxlFeatureExposure);
    ASSERT_NE(exposure, nullptr);
    EXPECT_FLOAT_EQ(PxlFeatureValueRange(record, *exposure, 0).Min, 0.0001f);
    EXPECT_FLOAT_EQ(PxlFeatureValueRange(record, *exposure, 0).Max, 2.0f);
}

TEST_F(PxlWorld, FlagsAreKeptAsWrittenAndTheWritesLoggedInOrder) {
    const THandle handle = Open();
    // As the program writes exposure: the flags read, 4 cleared, 2 added.
    uint32_t flags = 0;
    Values(handle, PxlFeatureExposure, &flags);
    ASSERT_EQ(Set(handle, PxlFeatureExposure, {0.02f}, (flags & ~PxlFlagAuto) | PxlFlagManual), PxlSuccess);
    // Two flags at once are kept without being resolved: automatic is 4 and off is 16, hence the
    // 20 in the log.
    ASSERT_EQ(Set(handle, PxlFeatureGain, {6.0f}, PxlFlagAuto | PxlFlagOff), PxlSuccess);
    const std::vector<float> kept = Values(handle, PxlFeatureKeptAtOpen);
    ASSERT_EQ(Set(handle, PxlFeatureKeptAtOpen, kept, PxlFlagOff), PxlSuccess);

    EXPECT_EQ(Values(handle, PxlFeatureExposure, &flags), std::vector<float>{0.02f});
    EXPECT_EQ(flags, PxlFlagManual);
    EXPECT_EQ(Values(handle, PxlFeatureGain, &flags), std::vector<float>{6.0f});
    EXPECT_EQ(flags, PxlFlagAuto | PxlFlagOff);
    Values(handle, PxlFeatureKeptAtOpen, &flags);
    EXPECT_EQ(flags, PxlFlagOff);
    // Each entry is the feature's number, its values joined by commas, and the flags in decimal.
    // Only writes appear; the reads in between leave no entry.
    EXPECT_EQ(Camera().Writes(), (QStringList{"7 0.02 flags=2", "8 6 flags=20", "18 0,0 flags=16"}));
}

TEST_F(PxlWorld, FramesComeOnlyWhileStreamingAndWithASoundDescriptor) {
    const THandle handle = Open();
    TGrab grab = Grab(handle);
    EXPECT_EQ(grab.Code, ApiNoStreamError);
    EXPECT_TRUE(grab.Untouched());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(LastError(handle).Description).rfind("NOSTREAM", 0), 0u);

    ASSERT_EQ(pxl.SetStreamState(handle, PxlStreamStart), PxlSuccess);
    // The descriptor's size is filled in by the caller and must match exactly: both neighbours of
    // 624 are refused, as are 0 and a size with the top bit set.
    for (uint32_t size : {0u, 623u, 625u, 1u << 31}) {
        grab = Grab(handle, 1280 * 1024, size);
        EXPECT_EQ(grab.Code, PxlInvalidParameter) << size;
        EXPECT_TRUE(grab.Untouched());
    }
    EXPECT_EQ(pxl.GetNextFrame(handle, 16, nullptr, &grab.Desc), PxlNullPointer);
    EXPECT_EQ(pxl.GetNextFrame(handle, 16, grab.Buffer.data(), nullptr), PxlNullPointer);

    // Numbering starts at 1 although several grabs were refused before, so a refused grab uses up
    // no frame number.
    for (uint32_t number : {1u, 2u}) {
        grab = Grab(handle);
        ASSERT_EQ(grab.Code, PxlSuccess);
        EXPECT_EQ(grab.Desc.Size, PxlFrameDescSize);
        EXPECT_EQ(grab.Desc.FrameNumber, number);
        EXPECT_EQ(grab.Desc.Width, 1280u);
        EXPECT_EQ(grab.Desc.Height, 1024u);
        EXPECT_EQ(grab.Desc.PixelFormat, PxlFormatMono8);
        EXPECT_EQ(grab.Desc.ByteCount, 1280u * 1024u);
        EXPECT_FLOAT_EQ(grab.Desc.Exposure, 0.0f) << "the world's frame carries no exposure";
    }
    ASSERT_EQ(pxl.SetStreamState(handle, PxlStreamStop), PxlSuccess);
    EXPECT_EQ(Grab(handle).Code, ApiNoStreamError);
}

TEST_F(PxlWorld, FramesFollowExposureRoiAndBinning) {
    const THandle handle = Open();
    ASSERT_EQ(Set(handle, PxlFeaturePixelFormat, {float(PxlFormatMono16)}), PxlSuccess);
    ASSERT_EQ(pxl.SetStreamState(handle, PxlStreamStart), PxlSuccess);
    std::vector<double> means;
    for (float exposure : {0.0005f, 0.001f}) {
        ASSERT_EQ(Set(handle, PxlFeatureExposure, {exposure}), PxlSuccess);
        const TGrab grab = Grab(handle);
        ASSERT_EQ(grab.Code, PxlSuccess);
        const std::vector<uint16_t> samples = WideSamples(grab.Buffer, grab.Desc);
        // Saturated samples would stop growing with the exposure and pull the ratio of the means
        // below 2.
        ASSERT_LT(*std::max_element(samples.begin(), samples.end()), 0xFFFF) << "no sample saturates";
        means.push_back(std::accumulate(samples.begin(), samples.end(), 0.0) / double(samples.size()));
    }
    // Keeps the ratio below from being taken over a dark or empty picture.
    ASSERT_GT(means[0], 1.0);
    EXPECT_NEAR(means[1] / means[0], 2.0, 0.01);

    ASSERT_EQ(Set(handle, PxlFeatureRoi, {100, 50, 640, 512}), PxlSuccess);
    ASSERT_EQ(Set(handle, PxlFeatureBinning, {2, 2}), PxlSuccess);
    const TGrab grab = Grab(handle);
    ASSERT_EQ(grab.Code, PxlSuccess);
    // Binning divides the region: 640 x 512 by 2 x 2 gives 320 x 256, and at two bytes a sample
    // 163840 bytes.
    EXPECT_EQ(grab.Desc.Width, 320u);
    EXPECT_EQ(grab.Desc.Height, 256u);
    EXPECT_EQ(grab.Desc.ByteCount, 320u * 256u * 2u);
    EXPECT_TRUE(grab.GuardKept(1280 * 1024 * 2));
}

// A camera whose stored settings select the two-byte format, with samples of
// `bits` bits, replacing the default one.
sim::TSimCameraSettings TwoByteCamera(int bits) {
    sim::TSimCameraSettings settings =
        sim::PixelinkCamera(714001234, "PL-Z741M", sim::TSimCameraRole::Laser, 1280, 1024);
    // Centres the 1280 x 1024 picture on a sensor of 2048 x 2048: 384 from the left and 512 from
    // the top.
    settings.SensorLeft = (2048 - 1280) / 2;
    settings.SensorTop = (2048 - 1024) / 2;
    settings.TwoByteBits = bits;
    settings.Stored = {sim::FloatsFeature("22", {1}, {0}, {1})};
    return settings;
}

TEST_F(PxlWorld, StoredSettingsSelectTwoByteSamplesMostSignificantByteFirst) {
    for (int bits : {16, 12}) {
        const sim::TSimCameraSettings settings = TwoByteCamera(bits);
        sim->World().Cameras().Add(settings);
        const THandle handle = Open();
        EXPECT_EQ(Values(handle, PxlFeaturePixelFormat), std::vector<float>{0.0f});
        // Opening alone leaves the one-byte format; the stored value 1 of feature 22 takes effect
        // only when the settings are loaded.
        ASSERT_EQ(pxl.LoadSettings(handle, 0), PxlSuccess);
        EXPECT_EQ(Values(handle, PxlFeaturePixelFormat), std::vector<float>{1.0f});
        ASSERT_EQ(Set(handle, PxlFeatureExposure, {0.05f}), PxlSuccess);
        ASSERT_EQ(pxl.SetStreamState(handle, PxlStreamStart), PxlSuccess);
        const TGrab grab = Grab(handle);
        ASSERT_EQ(grab.Code, PxlSuccess);
        EXPECT_EQ(grab.Desc.BytesPerPixel, 2u);
        EXPECT_EQ(grab.Desc.SignificantBits, uint32_t(bits));

        // Rendered from the features the camera has now, so it must come after the settings are
        // loaded and the exposure is set.
        const sim::TSimFrame expected = sim::RenderCameraFrame(sim->World(), settings, Camera().Features());
        ASSERT_EQ(expected.Width * expected.Height, int(grab.Desc.Width * grab.Desc.Height));
        const uint16_t top = *std::max_element(expected.Pixels.begin(), expected.Pixels.end());
        EXPECT_GT(top, 0x100) << "the high byte carries something";
        const std::vector<uint16_t> samples = WideSamples(grab.Buffer, grab.Desc);
        // Samples of fewer than 16 bits fill the high end of the word: with 12 bits 0xABC is sent
        // as 0xABC0, and with 16 the shift is 0. Differences are counted, so a wrong byte order
        // gives one failure and not one for each of 1310720 samples.
        size_t differing = 0;
        for (size_t i = 0; i < expected.Pixels.size(); ++i)
            differing += samples[i] != uint16_t(expected.Pixels[i] << (16 - bits));
        EXPECT_EQ(differing, 0u) << bits << " bits";
        EXPECT_EQ(pxl.Uninitialize(handle), PxlSuccess);
        opened.clear();
    }
}

TEST_F(PxlWorld, NoGrabWritesPastTheBuffer) {
    const THandle handle = Open();
    ASSERT_EQ(pxl.SetStreamState(handle, PxlStreamStart), PxlSuccess);
    for (float format : {float(PxlFormatMono8), float(PxlFormatMono16)}) {
        ASSERT_EQ(Set(handle, PxlFeaturePixelFormat, {format}), PxlSuccess);
        // The need follows the format now set: 1310720 bytes, then 2621440. In the second round
        // bytes / 2 would have held a whole one-byte frame and must still be refused.
        const uint32_t bytes = 1280 * 1024 * (format == 0 ? 1 : 2);
        TGrab grab = Grab(handle, bytes);
        ASSERT_EQ(grab.Code, PxlSuccess);
        EXPECT_TRUE(grab.GuardKept(bytes));
        for (uint32_t shorter : {bytes - 1, bytes / 2, 1u, 0u}) {
            grab = Grab(handle, shorter);
            EXPECT_EQ(grab.Code, PxlBufferTooSmall) << shorter;
            EXPECT_TRUE(grab.Untouched()) << shorter;
        }
        // The last error is that of the shortest buffer tried, and it names the size needed, not
        // the size given.
        EXPECT_NE(std::string(LastError(handle).Description).find("needs " + std::to_string(bytes) + " bytes"),
                  std::string::npos);
    }
}

// Needs no simulation, so it is a plain TEST, and its suite has a name of its own because gtest
// does not allow TEST and TEST_F in one suite. BindPxlCalls returns the names it could not find; a
// list of exactly one shows that the other entry points were bound.
TEST(PxlLacking, TheBuildLackingAnEntryPointLacksOnlyIt) {
    TDynamicLibrary library;
    ASSERT_TRUE(library.Load(ZENTREL_PXL_STANDIN_LACKING)) << library.LastError().toStdString();
    EXPECT_TRUE(library.FileName().endsWith("/libPxLAPI40.so"));
    TPxlCalls calls;
    EXPECT_EQ(BindPxlCalls(library, calls), std::vector<std::string>{"PxLGetErrorReport"});
}

}  // namespace
}  // namespace zentrel::test
