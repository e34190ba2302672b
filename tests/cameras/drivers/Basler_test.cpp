// The Basler driver against the pylon stand-in, found through the library
// search like the real library, with the simulated world in-process.
#include "cameras/drivers/Basler.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>

#include "BaslerTestSupport.h"
#include "ScriptedDialogs.h"
#include "cameras/drivers/BaslerPixelTypes.h"

namespace zentrel {
namespace {

using test::SmallBasler;
using test::TScriptedDialogs;
using BaslerTest = test::TBaslerTest;

// The serials come in list order, so comparing the result with a fixed list checks the order of
// the cameras as well as which ones are there.
QList<uint32_t> Serials() {
    QList<uint32_t> serials;
    for (int i = 0; i < CameraList()->Count(); ++i) serials << CameraList()->Items(i)->Serial;
    return serials;
}

TEST_F(BaslerTest, StartUpListsTheWorldsCamerasAndDropsOneThatFailsToOpen) {
    World();
    Start();
    EXPECT_EQ(Serials(), QList<uint32_t>({40123456, 40123457, 40123458, 40123459}));
    EXPECT_EQ(TBasler::Create()->Count(), 4);
    EXPECT_EQ(TBasler::Create()->GetSerialNumber(1), 40123457u);
    // Indices are zero-based and the world has four cameras, so 1 is the second camera and 9 lies
    // past the end. Such an index is answered with serial 0 and an empty model name.
    EXPECT_EQ(TBasler::Create()->GetSerialNumber(9), 0u);
    EXPECT_STREQ(TBasler::Create()->GetDeviceInfo(9).ModelName, "");
    for (int i = 0; i < CameraList()->Count(); ++i) EXPECT_EQ(CameraList()->Items(i)->CameraType(), "Basler");
}

TEST_F(BaslerTest, ACameraThatFailsToOpenIsDroppedWithTheLibrarysReason) {
    World();
    // The fault has to be set between World(), which makes the simulated camera, and Start(),
    // which opens it. The failed camera leaves no gap: the other three move up in their old order,
    // and one error is reported.
    WorldCamera(40123457)->SetFaults({.FailOpen = true});
    Start();
    EXPECT_EQ(Serials(), QList<uint32_t>({40123456, 40123458, 40123459}));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith("ERROR: Basler error : ")) << Errors()[0].toStdString();
}

TEST_F(BaslerTest, WithoutALibraryNoCameraIsListed) {
    World();
    // The library file must go before Start(), because the driver looks for it during start-up.
    // Both the camera list and the driver's own count then stay at 0.
    QFile::remove(Dir.filePath("libPylonC_v7_4.so"));
    // The script must exist before Start(), since the box appears inside that call. Its single
    // answer matches the single text expected below.
    TScriptedDialogs dialogs({mrOk});  // the install hint
    Start();
    EXPECT_EQ(CameraList()->Count(), 0);
    EXPECT_EQ(TBasler::Create()->Count(), 0);
    EXPECT_EQ(dialogs.Texts().size(), 1);
}

TEST_F(BaslerTest, NoDeviceModeListsNone) {
    World();
    // The mode matters while Start() runs. It is put back before the check, so that it does not
    // stay set when the check fails.
    NoGizmoMode = true;
    Start();
    NoGizmoMode = false;
    EXPECT_EQ(CameraList()->Count(), 0);
}

TEST_F(BaslerTest, OpenReadsTheCameraAndTurnsEveryAvailableTriggerOff) {
    World();
    Start();
    TBaslerCamera* cam = Camera(40123456);
    ASSERT_TRUE(cam);
    EXPECT_FALSE(cam->NoCamera());
    EXPECT_STREQ(cam->DeviceInfo.ModelName, "zA1280-30um");
    // FrameBurstStart is listed but not available: not selected.
    const QStringList writes = WorldCamera(40123456)->Writes();
    // The filter keeps the order of the writes, and that order matters: TriggerMode acts on
    // whichever trigger TriggerSelector chose last, so each Off must directly follow its own
    // selection.
    EXPECT_EQ(writes.filter("Trigger"), QStringList({"TriggerSelector AcquisitionStart", "TriggerMode Off",
                                                     "TriggerSelector FrameStart", "TriggerMode Off"}));
    // Exposure values are held in seconds although the camera counts in microseconds: its lower
    // limit of 20 us reads as 20e-6. The Units text still names the camera's own unit, so it must
    // not be taken as the unit of these numbers.
    EXPECT_FLOAT_EQ(cam->Exposure(), 0.01f);
    EXPECT_FLOAT_EQ(cam->MinExposure(), 20e-6f);
    EXPECT_FLOAT_EQ(cam->MaxExposure(), 10.0f);
    EXPECT_EQ(cam->fExposure.Units, "us");
    EXPECT_EQ(cam->fGain.Units, "dB");
    EXPECT_FLOAT_EQ(cam->fGain.MaxVal, 24.0f);
    // TRoi is left, top, width, height. After opening, the region covers the whole sensor, so its
    // width and height equal MaxWidth and MaxHeight.
    EXPECT_EQ(cam->Roi(), (TRoi{0, 0, 1024, 1280}));
    EXPECT_EQ(cam->MaxWidth(), 1024);
    EXPECT_EQ(cam->MaxHeight(), 1280);
    EXPECT_EQ(cam->fWidth.Incr, 4);
    EXPECT_EQ(cam->Binning(), 1);
    EXPECT_EQ(cam->fBinning.MaxVal, 4);
    EXPECT_FALSE(cam->NoReverseX);
    EXPECT_EQ(cam->fPixelFormat, PylonPixelType_Mono8);
    EXPECT_EQ(cam->Maxpixelbitsize(), 8);
    EXPECT_FALSE(cam->ColorCCD);
    EXPECT_TRUE(Camera(40123457)->ColorCCD);
    EXPECT_TRUE(Camera(40123457)->NoReverseX);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
}

TEST_F(BaslerTest, SetExposureClampsToTheLimitsAndWritesMicroseconds) {
    World();
    Start();
    TBaslerCamera* cam = Camera(40123456);
    ASSERT_TRUE(cam);
    // Each pair is the exposure asked for and the one kept, in seconds. 0.05 lies within the
    // limits and stays, 1e-7 is raised to the minimum of 20e-6, and 100 is lowered to the maximum
    // of 10.
    for (auto [asked, kept] : {std::pair{0.05f, 0.05f}, {1e-7f, 20e-6f}, {100.0f, 10.0f}}) {
        cam->SetExposure(asked);
        // The tolerance is relative, because the kept values span almost six powers of ten. A
        // fixed one that suits 10 s would accept nearly anything at 20e-6 s.
        EXPECT_NEAR(cam->Exposure(), kept, kept * 1e-5) << asked;
        EXPECT_NEAR(cam->ReadExposure(), kept, kept * 1e-5) << asked;
    }
    // The space at the end of the filter keeps out features whose names merely begin with
    // ExposureTime. Three calls must give exactly three writes, also when the value was clamped.
    const QStringList writes = WorldCamera(40123456)->Writes().filter("ExposureTime ");
    ASSERT_EQ(writes.size(), 3);
    // "ExposureTime " is 13 characters long, so mid(13) leaves the number. 0.05 s times 1,000,000
    // gives 50000 us.
    EXPECT_NEAR(writes[0].mid(13).toDouble(), 50000.0, 0.01);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
}

TEST_F(BaslerTest, AnExistingFeatureFileIsLoaded) {
    World();
    const auto settings = sim::DefaultCameras()[0];
    // The file must be in place before Start(), because its settings are applied while the camera
    // is opened. The line "Gain=6" reaches the camera as the write "Gain 6", and the driver then
    // reads 6 back.
    test::WriteFile(FeatureFile(settings), "# Zentrel camera features 1\nGain=6\n");
    Start();
    EXPECT_TRUE(WorldCamera(40123456)->Writes().contains("Gain 6"));
    EXPECT_DOUBLE_EQ(Camera(40123456)->Gain(), 6.0);
}

TEST_F(BaslerTest, ANewCameraAsksAndYesSavesItsFeatureFileNoShowsTheText) {
    // With false as the last argument both cameras come up as new, so Start() asks about each of
    // them in turn.
    World({SmallBasler(1001, {"Mono8"}, true), SmallBasler(1002, {"Mono8"}, true)}, false);
    // The answers are used up in order: Yes for camera 1001, No for camera 1002, and OK to close
    // the notice that follows the No. A changed order of questions would therefore give the wrong
    // camera a feature file.
    TScriptedDialogs dialogs({mrYes, mrNo, mrOk});
    Start();
    ASSERT_EQ(CameraList()->Count(), 2);
    const QString friendly = QString::fromLocal8Bit(Camera(1001)->DeviceInfo.FriendlyName);
    EXPECT_FALSE(friendly.isEmpty());
    EXPECT_EQ(dialogs.Texts(),
              QStringList({"Found new Basler camera: " + friendly + "! Did you set it to default state?",
                           "Found new Basler camera: " + QString::fromLocal8Bit(Camera(1002)->DeviceInfo.FriendlyName) +
                               "! Did you set it to default state?",
                           "Then close the application and just do it!"}));
    EXPECT_TRUE(QFile::exists(FeatureFile(SmallBasler(1001, {"Mono8"}, true))));
    EXPECT_FALSE(QFile::exists(FeatureFile(SmallBasler(1002, {"Mono8"}, true))));
    // Answering No only leaves the feature file unwritten. The camera itself stays open and
    // usable.
    EXPECT_FALSE(Camera(1002)->NoCamera());
}

TEST_F(BaslerTest, PixelFormatEntriesAreListedByTheirTypeNames) {
    // The "!" marks a format that the camera lists but does not have available. Mono12p must
    // therefore be missing both from PixelFormats and from the entries of the parameter, which
    // leaves two.
    World({SmallBasler(1001, {"Mono8", "Mono12", "!Mono12p"}, true)});
    Start();
    TBaslerCamera* cam = Camera(1001);
    ASSERT_TRUE(cam);
    ASSERT_EQ(cam->PixelFormats.Count(), 2);
    EXPECT_EQ(cam->PixelFormats.Items(0), PylonPixelType_Mono8);
    EXPECT_EQ(cam->PixelFormats.Items(1), PylonPixelType_Mono12);
    TParameter p;
    ASSERT_TRUE(cam->ReadParameter("PixelFormat", p));
    EXPECT_EQ(p.Kind, PylonEnumerationNode);
    EXPECT_EQ(p.Entries, QStringList({"EnumEntry_PixelFormat_Mono8", "EnumEntry_PixelFormat_Mono12"}));
    EXPECT_FALSE(cam->ReadParameter("NoSuchFeature", p));
    // p still holds the enumeration from the read before, so 255 shows that a failed read
    // overwrites the kind and does not leave the old one standing.
    EXPECT_EQ(p.Kind, 255);
}

TEST_F(BaslerTest, ACameraOfferingOnlyBayerRG8AskedForMono8GetsItAndIsColour) {
    World({SmallBasler(1001, {"BayerRG8"}, false)});
    Start();
    TBaslerCamera* cam = Camera(1001);
    ASSERT_TRUE(cam);
    // No mono format is on offer, so the request falls back to the Bayer format. The driver then
    // reports what it really delivers, IFcolor8, and not what was asked for.
    cam->SetImageFormat(IFmono8);
    EXPECT_EQ(cam->fPixelFormat, PylonPixelType_BayerRG8);
    EXPECT_TRUE(cam->ColorImage());
    EXPECT_EQ(cam->GetImageFormat(), IFcolor8);
}

// One request and what must follow from it. Offered labels the row, and its first letter picks the
// camera; it is not the camera's full list of formats. PixelSize is in bytes, PixelBitSize and
// MaxBits are in bits.
struct TFormatCase {
    const char* Offered;
    TImageFormat Asked;
    int32_t Chosen;
    int PixelSize, PixelBitSize, MaxBits;
    uint16_t Maxvalue;
    TImageFormat Format;
    bool Colour;
};

TEST_F(BaslerTest, FormatsChosenByPreferenceAndTheirFrames) {
    // A 16-bit request takes the 12-bit format that is stored in two bytes, also where the packed
    // Mono12p is on offer. The largest sample is then 2^12 - 1 = 4095, against 2^8 - 1 = 255 for
    // the 8-bit rows.
    const std::vector<TFormatCase> cases = {
        {"Mono8", IFmono8, PylonPixelType_Mono8, 1, 8, 8, 255, IFmono8, false},
        {"Mono8", IFmono16, PylonPixelType_Mono12, 2, 12, 12, 4095, IFmono16, false},
        {"BayerBG8", IFcolor8, PylonPixelType_BayerBG8, 1, 8, 8, 255, IFcolor8, true},
        {"BayerBG8", IFcolor16, PylonPixelType_BayerBG12, 2, 12, 12, 4095, IFcolor16, true},
    };
    World({SmallBasler(1001, {"Mono8", "Mono12", "Mono12p"}, true),
           SmallBasler(1002, {"BayerBG8", "BayerBG12"}, false)});
    Start();
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(c.Offered + std::string(" asked ") + std::to_string(c.Asked));
        // 'M' leads to the mono camera 1001, 'B' to the Bayer camera 1002. Two rows share each
        // camera, so the second one also tests the change from 8 to 12 bits on a camera that has
        // already delivered a frame.
        TBaslerCamera* cam = Camera(c.Offered[0] == 'M' ? 1001 : 1002);
        ASSERT_TRUE(cam);
        int fired = 0;
        // The hook refers to this row's own counter, so it must be set anew in every row before
        // the format is changed.
        cam->OnSetPixelFormat = [&] { ++fired; };
        cam->SetImageFormat(c.Asked);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(cam->fPixelFormat, c.Chosen);
        EXPECT_EQ(cam->PixelSize(), c.PixelSize);
        EXPECT_EQ(cam->PixelBitSize(), c.PixelBitSize);
        EXPECT_EQ(cam->Maxpixelbitsize(), c.MaxBits);
        EXPECT_EQ(cam->GetImageFormat(), c.Format);
        EXPECT_EQ(cam->ColorImage(), c.Colour);
        cam->SetExposure(0.001f);
        ASSERT_TRUE(cam->GetFrame());
        EXPECT_EQ(cam->Maxvalue, c.Maxvalue);
        const size_t pixels = size_t(cam->Width()) * cam->Height();
        uint16_t largest = 0;
        // Buf holds one 16-bit sample per pixel, also for 8-bit formats, so it is indexed by pixel
        // and not by byte. A largest sample above 0 rules out an empty frame, and one within
        // Maxvalue rules out stray high bits.
        for (size_t i = 0; i < pixels; ++i) largest = std::max(largest, cam->Buf[i]);
        EXPECT_GT(largest, 0);
        EXPECT_LE(largest, c.Maxvalue);
        if (c.Colour) {
            // The grey buffer holds the largest channel of each colour pixel.
            for (size_t i = 0; i < pixels; i += 97) {
                // rgbbuf holds three samples side by side for each pixel, so pixel i starts at 3 *
                // i: pixel 97 has samples 291 to 293. Every 97th pixel is enough to notice a shift
                // between the two buffers.
                const uint16_t* p = cam->rgbbuf + 3 * i;
                EXPECT_EQ(cam->Buf[i], std::max({p[0], p[1], p[2]})) << i;
            }
        }
        EXPECT_TRUE(cam->BuffersIntact());
    }
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
}

TEST_F(BaslerTest, ASaturatedTwelveBitFrameCountsItsOverflow) {
    World();
    // The beam, the high gain and the long exposure together drive many pixels to the top of the
    // 12-bit range. Without them there would be little or nothing to count.
    Sim->World().Stage().SetSwitch(sim::TSimSwitch::Laser, true);
    Start();
    TBaslerCamera* cam = Camera(40123458);  // the laser camera looking into the beam
    ASSERT_TRUE(cam);
    cam->SetImageFormat(IFmono16);
    cam->SetGain(24.0);
    cam->SetExposure(0.5f);
    ASSERT_TRUE(cam->GetFrame());
    EXPECT_EQ(cam->Maxvalue, 4095);
    const size_t pixels = size_t(cam->Width()) * cam->Height();
    // A pixel counts as overflowed when it holds exactly the largest value, 4095, so counting
    // these in the buffer must give the driver's own number.
    EXPECT_EQ(cam->Overflowcount, uint32_t(std::count(cam->Buf, cam->Buf + pixels, uint16_t(4095))));
    // This keeps the comparison above from passing as 0 against 0. If it fails, the brightest
    // sample is printed, which shows how far the frame was from saturation.
    EXPECT_GT(cam->Overflowcount, 100u) << *std::max_element(cam->Buf, cam->Buf + pixels);
}

TEST_F(BaslerTest, BinningsThatDifferAtOpenBecomeEqual) {
    auto settings = SmallBasler(1001, {"Mono8"}, true);
    World({settings});
    // The camera is set up directly, before the driver sees it, and closed again so that Start()
    // can open it. Only the horizontal binning becomes 2; the vertical one is left alone, so the
    // two differ.
    WorldCamera(1001)->Open();
    ASSERT_EQ(WorldCamera(1001)->Write("BinningHorizontal", {"2"}), "");
    WorldCamera(1001)->Close();
    Start();
    TBaslerCamera* cam = Camera(1001);
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->Binning(), 2);
    TParameter v;
    ASSERT_TRUE(cam->ReadParameter("BinningVertical", v));
    EXPECT_EQ(v.Value.toInt(), 2);
    // The largest width is counted in binned pixels: 64 / 2 = 32.
    EXPECT_EQ(cam->MaxWidth(), 32);
}

TEST_F(BaslerTest, ARoiMovedLeftWritesTheOffsetBeforeTheWidth) {
    World({SmallBasler(1001, {"Mono8"}, true)});
    Start();
    TBaslerCamera* cam = Camera(1001);
    ASSERT_TRUE(cam);
    cam->SetRoi({20, 10, 32, 20});
    EXPECT_EQ(cam->Roi(), (TRoi{20, 10, 32, 20}));
    // The length of the log so far marks where the writes of the next call begin, so that mid()
    // leaves out those of earlier calls.
    const int before = WorldCamera(1001)->Writes().size();
    // Left plus width must fit the sensor's 64 columns after every single write. Moving left, the
    // offset goes first: 8 + 32 = 40, then 8 + 40 = 48.
    cam->SetRoi({9, 11, 40, 21});  // rounded down to the increments: 8, 10, 40, 20
    EXPECT_EQ(cam->Roi(), (TRoi{8, 10, 40, 20}));
    const QStringList writes = WorldCamera(1001)->Writes().mid(before);
    EXPECT_EQ(writes.filter(QRegularExpression("^(OffsetX|Width) ")), QStringList({"OffsetX 8", "Width 40"}));
    const int moved = WorldCamera(1001)->Writes().size();
    // Moving right, the width goes first: 8 + 16 = 24, then 16 + 16 = 32. Writing the offset first
    // can overshoot: from the full width of 64, an offset of 20 would end at column 84.
    cam->SetRoi({16, 10, 16, 20});
    EXPECT_EQ(WorldCamera(1001)->Writes().mid(moved).filter(QRegularExpression("^(OffsetX|Width) ")),
              QStringList({"Width 16", "OffsetX 16"}));
    ASSERT_TRUE(cam->GetFrame());
    EXPECT_EQ(cam->Width(), 16);
}

TEST_F(BaslerTest, TheLightSourcePresetIsWrittenOnlyWhereItIsWritable) {
    World({SmallBasler(1001, {"BayerRG8"}, false), SmallBasler(1002, {"Mono8"}, true)});
    Start();
    Camera(1001)->SetLightSourcePreset("Daylight5000K");
    Camera(1002)->SetLightSourcePreset("Daylight5000K");
    EXPECT_TRUE(WorldCamera(1001)->Writes().contains("LightSourcePreset Daylight5000K"));
    // A camera where the preset cannot be written is passed over silently: there is neither a
    // write nor an error, so callers need not ask first.
    EXPECT_TRUE(WorldCamera(1002)->Writes().filter("LightSourcePreset").isEmpty());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join("\n").toStdString();
}

TEST_F(BaslerTest, FlipsGoToTheCameraWhenItHasReverseXElseToTheFrame) {
    World({SmallBasler(1001, {"Mono8"}, true), SmallBasler(1002, {"BayerRG8"}, false)});
    Start();
    TBaslerCamera* withFeature = Camera(1001);
    TBaslerCamera* without = Camera(1002);
    ASSERT_TRUE(withFeature && without);
    withFeature->SetFlipHor(true);
    EXPECT_TRUE(WorldCamera(1001)->Writes().contains("ReverseX 1"));
    EXPECT_TRUE(withFeature->FlipHor());
    // The camera already mirrors the image itself. Were fReverseX set as well, the driver would
    // mirror the frame a second time and undo the flip.
    EXPECT_FALSE(withFeature->fReverseX);
    without->SetFlipHor(true);
    without->SetFlipVert(true);
    // Without the camera feature these flags carry the flips, and FlipHor() and FlipVert() answer
    // from them. Callers see the same result for both kinds of camera.
    EXPECT_TRUE(without->fReverseX && without->fReverseY);
    EXPECT_TRUE(without->FlipHor() && without->FlipVert());
    EXPECT_TRUE(WorldCamera(1002)->Writes().filter("Reverse").isEmpty());
}

TEST_F(BaslerTest, RotationOf90SwapsTheSizesAnd180IsRefused) {
    World({SmallBasler(1001, {"Mono8"}, true)});
    Start();
    TBaslerCamera* cam = Camera(1001);
    ASSERT_TRUE(cam);
    cam->SetRoi({0, 0, 24, 16});
    cam->SetRotate(90);
    EXPECT_EQ(cam->Width(), 16);
    EXPECT_EQ(cam->Height(), 24);
    // The table has one entry per pixel, 24 * 16 = 384, and gives for each output position the
    // input pixel that belongs there.
    EXPECT_EQ(cam->rotationind.size(), 24u * 16u);
    // Output rows are 16 wide after the turn, so index 15 is the end of the first row. The top
    // left input pixel lands at the top right, which is a clockwise quarter turn.
    EXPECT_EQ(cam->rotationind[0 * 16 + 15], 0u);  // input row 0, column 0
    ASSERT_TRUE(cam->GetFrame());
    TScriptedDialogs dialogs({mrOk});
    cam->SetRotate(180);
    EXPECT_EQ(dialogs.Texts(), QStringList({"Basler cameras do not support rotaion of 180 degrees"}));
    EXPECT_EQ(cam->Rotate(), 90);
}

// One table of faults and bad frames: what is reported, the result, and that
// the next call works again (or fails at once for a vanished camera).
struct TFaultCase {
    const char* Name;
    sim::TSimCameraFaults Faults;
    bool Vanish;
    // Tries that failed and were reported as warnings. Three is the highest number, because the
    // failure of the fourth and last try is reported as an error.
    int Warnings;
    bool Result;
    bool NextWorks;
};

TEST_F(BaslerTest, FaultsAndBadFramesAreFailedTries) {
    // GetFrame() makes up to four tries. With two bad statuses, tries 1 and 2 warn and try 3
    // delivers. With four, tries 1 to 3 warn, try 4 gives the error and the call fails, but the
    // faults are then used up and the next call works.
    const std::vector<TFaultCase> cases = {
        {"two bad statuses", {.BadStatus = 2}, false, 2, true, true},
        {"four bad statuses", {.BadStatus = 4}, false, 3, false, true},
        {"a time-out", {.TimeOuts = 1}, false, 1, true, true},
        {"a short frame", {.ShortFrames = 1}, false, 1, true, true},
        {"a corrupt payload", {.Corrupt = 1}, false, 1, true, true},
        {"vanished", {}, true, 3, false, false},
    };
    for (const TFaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        World({SmallBasler(1001, {"Mono8"}, true)});
        Start();
        TBaslerCamera* cam = Camera(1001);
        ASSERT_TRUE(cam);
        // Messages from opening the camera are dropped here, so the counts below concern the grab
        // alone.
        ClearMessages();
        WorldCamera(1001)->SetFaults(c.Faults);
        if (c.Vanish) WorldCamera(1001)->Vanish();
        EXPECT_EQ(cam->GetFrame(), c.Result);
        // The message has the serial and "Try" next to each other without a space, and the filter
        // must match that exactly.
        EXPECT_EQ(Warnings.filter("Frame was not grabbed. Camera: 1001Try ").size(), c.Warnings)
            << Warnings.join("\n").toStdString();
        EXPECT_EQ(Errors().filter("Frame was not grabbed. Camera: 1001Try 4").size(), c.Result ? 0 : 1);
        EXPECT_TRUE(cam->BuffersIntact());
        if (!c.Result) {
            EXPECT_EQ(cam->Overflowcount, 0u);
        }
        EXPECT_EQ(cam->GetFrame(), c.NextWorks);
        // Each row builds its own world, so the last one is taken down here. The devices go first,
        // then the driver, and the library last, since the others use it.
        StopVideoDevice();
        StopBasler();
        UnloadPylon();
    }
}

TEST_F(BaslerTest, AFrameLargerThanTheBuffersAfterABinningChangeIsAFailedTry) {
    World({SmallBasler(1001, {"Mono8"}, true)});
    // Binning is set to 2 in both directions before the driver opens the camera, so that the
    // driver makes its buffers for the small frame.
    WorldCamera(1001)->Open();
    ASSERT_EQ(WorldCamera(1001)->Write("BinningHorizontal", {"2"}), "");
    ASSERT_EQ(WorldCamera(1001)->Write("BinningVertical", {"2"}), "");
    WorldCamera(1001)->Close();
    Start();
    TBaslerCamera* cam = Camera(1001);
    ASSERT_TRUE(cam);
    // 32 * 24 samples of two bytes each make 1536 bytes. The unbinned frame of 64 * 48 samples
    // would need 6144.
    ASSERT_EQ(cam->BufSize, 32 * 24 * 2);
    ASSERT_TRUE(cam->GetFrame());
    cam->SetBinning(1);
    EXPECT_EQ(cam->Binning(), 1);
    EXPECT_EQ(cam->Roi(), (TRoi{0, 0, 64, 48}));
    ClearMessages();
    // The binning change enlarged the region but not the buffers, so every try is refused before
    // it can write past their end.
    EXPECT_FALSE(cam->GetFrame());
    EXPECT_EQ(Warnings.size(), 3) << Warnings.join("\n").toStdString();
    EXPECT_TRUE(cam->BuffersIntact());
    cam->SetBinning(2);
    // Back at binning 2 the frame fits the buffers again, so the refusal leaves no lasting state
    // behind.
    EXPECT_TRUE(cam->GetFrame());
}

TEST_F(BaslerTest, AFrameOfAnotherSizeThanTheRoiIsAFailedTryNamingBoth) {
    World({SmallBasler(1001, {"Mono8"}, true)});
    Start();
    TBaslerCamera* cam = Camera(1001);
    ASSERT_TRUE(cam);
    // The write goes straight to the simulated camera, so the driver still expects 64 columns
    // while frames arrive with 32.
    ASSERT_EQ(WorldCamera(1001)->Write("Width", {"32"}), "");  // changed behind the driver's back
    ClearMessages();
    EXPECT_FALSE(cam->GetFrame());
    ASSERT_EQ(Warnings.size(), 3);
    EXPECT_EQ(Warnings[0], "Frame was not grabbed. Camera: 1001Try 1: a frame of 32 x 48 for a region of 64 x 48");
    EXPECT_TRUE(cam->BuffersIntact());
    // The ranges are read from the camera again and the region is then written once more, which
    // brings camera and driver back to the same size.
    cam->ReadRoiRanges();
    cam->SetRoi(cam->Roi());
    EXPECT_TRUE(cam->GetFrame());
}

TEST_F(BaslerTest, APixelFormatWithoutEntriesKeepsThePresentType) {
    World({SmallBasler(1001, {"!Mono8", "!Mono12"}, true)});
    Start();
    TBaslerCamera* cam = Camera(1001);
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->PixelFormats.Count(), 0);
    int fired = 0;
    cam->OnSetPixelFormat = [&] { ++fired; };
    // The count is taken after opening, so an equal count later proves that the refused request
    // sent nothing to the camera.
    const int writes = WorldCamera(1001)->Writes().size();
    cam->SetImageFormat(IFmono16);
    EXPECT_EQ(cam->fPixelFormat, PylonPixelType_Mono8);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(WorldCamera(1001)->Writes().size(), writes);
    EXPECT_EQ(Warnings, QStringList({"Camera 1001 offers no pixel format: Mono8 kept"}));
}

// A refused binning write leaves the camera's binning, and so the driver's.
TEST_F(BaslerTest, RegressionARefusedBinningKeepsTheCamerasBinning) {
    World({SmallBasler(1001, {"Mono8"}, true)});
    Start();
    TBaslerCamera* cam = Camera(1001);
    ASSERT_TRUE(cam);
    cam->SetBinning(2);
    EXPECT_EQ(cam->Binning(), 2);
    // The refused value must not be remembered, or the driver would work out sizes and pitch for a
    // binning the camera does not have.
    cam->SetBinning(9);  // beyond the camera's range
    EXPECT_EQ(cam->Binning(), 2);
    // The pitch follows the binning that was kept: 2 * 0.0055 = 0.011.
    EXPECT_DOUBLE_EQ(cam->PixelPitch(), 0.011);
    EXPECT_FALSE(Errors().isEmpty());
}

}  // namespace
}  // namespace zentrel
