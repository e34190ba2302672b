// The pylon stand-in loaded by its path, reaching an in-process world through
// the socket named by ZENTREL_SIM_SOCKET.
#include "PylonStandIn.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>

#include "SimHarness.h"

namespace zentrel {
namespace {

using sim::TSimCameraFaults;
using test::TPylonCamera;
using test::TPylonLibrary;

// Serials of the world's first three cameras, in the order they are enumerated: zA1280-30um,
// zA1280-30uc and zA2048-90um.
constexpr uint32_t MonoPlate = 40123456, ColourPlate = 40123457, Laser = 40123458;

// Runs a simulated world and the library in one process, joined by a socket in a temporary
// directory. Members are destroyed in reverse order: the library is unloaded first, then the
// environment setting goes, then the world, and the directory last. Cameras are locals of the test
// bodies, so they are closed while library and world still exist.
class PylonStandIn : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<test::TSimHarness> sim = std::make_unique<test::TSimHarness>();
    std::unique_ptr<test::TScopedEnv> socket;
    TPylonLibrary pylon{ZENTREL_PYLON_STANDIN};

    void SetUp() override {
        ASSERT_TRUE(pylon.Handle) << dlerror();
        // The socket is opened before the variable names it, and both come before PylonInitialize,
        // so the library has a world to reach from its first call.
        sim->World().OpenSdkSocket(dir.filePath("world"));
        socket = std::make_unique<test::TScopedEnv>("ZENTREL_SIM_SOCKET", dir.filePath("world").toLocal8Bit());
        // Without noise two separate grabs can be compared: the mirrored frame sample for sample,
        // and the ratio of two means to within 0.02.
        sim->World().Optics().SetNoiseLevel(0);
        sim->World().Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
        ASSERT_EQ(pylon.PylonInitialize(), PYLONC_E_OK);
    }

    // Looked up anew on each call, because the fault test adds the camera again for each case and
    // a kept reference could go stale. The pointer is dereferenced unchecked, so the serial must
    // be one the world has.
    sim::TSimCamera& World(uint32_t serial) { return *sim->World().Cameras().Camera(serial); }

    // One grab into a buffer of the frame's size and 64 guard bytes after it.
    struct TGrab {
        // Starts as a failure, so a result that was never set can't pass for a good grab.
        PYLONC_RESULT Result = PYLONC_E_FAIL;
        PylonGrabResult_t Info{};
        bool Ready = false;
        std::vector<uint8_t> Buffer;
    };
    TGrab Grab(const TPylonCamera& camera, size_t size) {
        TGrab g;
        // The library is told only of size bytes, while the buffer really has 64 more. An overrun
        // therefore lands in memory the test owns and shows up as a changed 0xA5.
        g.Buffer.assign(size + 64, 0xA5);
        g.Result = pylon.PylonDeviceGrabSingleFrame(camera.Device, 0, g.Buffer.data(), size, &g.Info, &g.Ready, 5000);
        return g;
    }
    static bool GuardKept(const TGrab& g, size_t size) {
        return std::all_of(g.Buffer.begin() + qsizetype(size), g.Buffer.end(), [](uint8_t b) { return b == 0xA5; });
    }
    // Mean of 16-bit samples stored low byte first: bytes 0x34, 0x02 give 0x34 | 0x02 << 8 = 0x234
    // = 564, the shift binding before the or. PayloadSize must not be zero, or the division yields
    // NaN.
    static double Mean16(const TGrab& g) {
        double sum = 0;
        for (size_t i = 0; i < g.Info.PayloadSize / 2; ++i) sum += g.Buffer[2 * i] | g.Buffer[2 * i + 1] << 8;
        return sum / double(g.Info.PayloadSize / 2);
    }
};

TEST_F(PylonStandIn, ListsTheWorldsCamerasOfItsMakerAndNoneWithoutAWorld) {
    size_t count = 0;
    ASSERT_EQ(pylon.PylonEnumerateDevices(&count), PYLONC_E_OK);
    ASSERT_EQ(count, 4u);  // the PixeLINK camera belongs to the other library
    // The order matters as well as the content: devices are created by index, and the failed-open
    // test below relies on index 2 being 40123458.
    const std::pair<const char*, const char*> expected[] = {{"40123456", "zA1280-30um"}, {"40123457", "zA1280-30uc"},
                                                            {"40123458", "zA2048-90um"}, {"40123459", "zA1280-40um"}};
    for (size_t i = 0; i < count; ++i) {
        PylonDeviceInfo_t info;
        ASSERT_EQ(pylon.PylonGetDeviceInfo(i, &info), PYLONC_E_OK);
        EXPECT_STREQ(info.SerialNumber, expected[i].first);
        EXPECT_STREQ(info.ModelName, expected[i].second);
        EXPECT_STREQ(info.VendorName, "Basler");
        EXPECT_EQ(std::string(info.FriendlyName), std::string("Basler ") + expected[i].second + " (" + expected[i].first + ")");
    }
    PylonDeviceInfo_t info;
    // Valid indexes run from 0 to count - 1, so count itself is the first bad one. The record is
    // left uninitialised here, so the empty serial checked next has to be written by the failing
    // call.
    EXPECT_EQ(pylon.PylonGetDeviceInfo(count, &info), PYLONC_E_NO_DEVICE);
    EXPECT_EQ(info.SerialNumber[0], 0);

    // Dropping the variable takes the world out of reach. Enumeration then still succeeds and
    // reports zero cameras: having no world is an empty list, not an error.
    socket.reset();
    EXPECT_EQ(pylon.PylonEnumerateDevices(&count), PYLONC_E_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(PylonStandIn, FeaturesReadAsTypedTables) {
    TPylonCamera camera(pylon, MonoPlate);
    struct TRow {
        const char* Name;
        EPylonNodeType Type;
        double Min, Max, Inc;
        const char* Unit;
        bool Writable;
    };
    // Min, Max and Inc are compared for integer nodes, and Min, Max and Unit for float nodes; in
    // other columns and rows the zeros and empty units are fillers that nothing checks. OffsetY
    // ends at 0 because the region starts at full height, which leaves no room to move it.
    const TRow rows[] = {{"ExposureTime", PylonFloatNode, 20, 1e7, 0, "us", true},
                         {"Gain", PylonFloatNode, 0, 24, 0, "dB", true},
                         {"Width", PylonIntegerNode, 16, 1024, 4, "", true},
                         {"OffsetY", PylonIntegerNode, 0, 0, 2, "", true},
                         {"WidthMax", PylonIntegerNode, 1024, 1024, 1, "", false},
                         {"BinningVertical", PylonIntegerNode, 1, 4, 1, "", true},
                         {"ReverseX", PylonBooleanNode, 0, 0, 0, "", true},
                         {"PixelFormat", PylonEnumerationNode, 0, 0, 0, "", true},
                         {"DeviceModelName", PylonStringNode, 0, 0, 0, "", false}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        NODE_HANDLE node = camera.Node(row.Name);
        ASSERT_TRUE(node);
        EPylonNodeType type = PylonUnknownNode;
        ASSERT_EQ(pylon.GenApiNodeGetType(node, &type), PYLONC_E_OK);
        EXPECT_EQ(type, row.Type);
        EXPECT_TRUE(pylon.PylonDeviceFeatureIsReadable(camera.Device, row.Name));
        EXPECT_EQ(pylon.PylonDeviceFeatureIsWritable(camera.Device, row.Name), row.Writable);
        if (type == PylonIntegerNode) {
            int64_t min = 0, max = 0, inc = 0;
            pylon.GenApiIntegerGetMin(node, &min);
            pylon.GenApiIntegerGetMax(node, &max);
            pylon.GenApiIntegerGetInc(node, &inc);
            // Comparing the three numbers as one vector makes a failure print the whole range at
            // once.
            EXPECT_EQ(std::vector<double>({double(min), double(max), double(inc)}), std::vector<double>({row.Min, row.Max, row.Inc}));
        }
        if (type == PylonFloatNode) {
            double min = 0, max = 0;
            char unit[1024];
            size_t length = sizeof unit;
            pylon.GenApiFloatGetMin(node, &min);
            pylon.GenApiFloatGetMax(node, &max);
            ASSERT_EQ(pylon.GenApiFloatGetUnit(node, unit, &length), PYLONC_E_OK);
            EXPECT_EQ(std::vector<double>({min, max}), std::vector<double>({row.Min, row.Max}));
            EXPECT_STREQ(unit, row.Unit);
        }
    }
    EXPECT_EQ(pylon.NodeText(camera.Node("DeviceModelName")), "zA1280-30um");
    // An unknown name gives a null node, and the readable query answers false for it instead of
    // failing.
    EXPECT_FALSE(camera.Node("NoSuchFeature"));
    EXPECT_FALSE(pylon.PylonDeviceFeatureIsReadable(camera.Device, "NoSuchFeature"));
    // The colour camera has no ReverseX; the mono one no LightSourcePreset.
    TPylonCamera colour(pylon, ColourPlate);
    EXPECT_FALSE(pylon.PylonDeviceFeatureIsReadable(colour.Device, "ReverseX"));
    EXPECT_TRUE(pylon.PylonDeviceFeatureIsWritable(colour.Device, "LightSourcePreset"));
    EXPECT_FALSE(pylon.PylonDeviceFeatureIsWritable(camera.Device, "LightSourcePreset"));
}

TEST_F(PylonStandIn, RoiKeepsOffsetPlusSizeWithinMaxAndBinningHalvesMax) {
    TPylonCamera camera(pylon, MonoPlate);
    ASSERT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "Width", 1000), PYLONC_E_OK);
    // 100 + 1000 = 1100 is more than the 1024 columns, so the write is refused. The checks below
    // show that a refusal names the sum and the calling function, and leaves both values as they
    // were.
    EXPECT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "OffsetX", 100), PYLONC_E_RANGE);
    EXPECT_NE(pylon.LastError().find("OffsetX + Width = 1100 exceeds WidthMax 1024"), std::string::npos)
        << pylon.LastError();
    EXPECT_NE(pylon.LastError().find("PylonDeviceSetIntegerFeature: camera 40123456"), std::string::npos);
    EXPECT_EQ(camera.Integer("OffsetX"), 0);
    EXPECT_EQ(camera.Integer("Width"), 1000);
    // The world's own log holds just the accepted write; the refused OffsetX left no trace there.
    EXPECT_EQ(World(MonoPlate).Writes(), QStringList{"Width 1000"});

    // 24 + 1000 = 1024 fits exactly, so the limit is inclusive. It also leaves a region that is
    // too wide once binning halves the maximum.
    ASSERT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "OffsetX", 24), PYLONC_E_OK);
    ASSERT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "BinningHorizontal", 2), PYLONC_E_OK);
    // 1024 / 2 = 512, while HeightMax stays at 1280 because only the horizontal axis was binned.
    // The old region of 24 + 1000 no longer fits; the test asks only that the new sum does, not
    // how offset and width share the cut.
    EXPECT_EQ(camera.Integer("WidthMax"), 512);
    EXPECT_EQ(camera.Integer("HeightMax"), 1280);
    EXPECT_LE(camera.Integer("OffsetX") + camera.Integer("Width"), 512);
    // Binning may start unequal on the camera: the world keeps each axis.
    EXPECT_EQ(camera.Integer("BinningVertical"), 1);
}

TEST_F(PylonStandIn, ListsEntriesWithTheirAvailability) {
    TPylonCamera camera(pylon, ColourPlate);
    NODE_HANDLE format = camera.Node("PixelFormat");
    size_t count = 0;
    ASSERT_EQ(pylon.GenApiEnumerationGetNumEntries(format, &count), PYLONC_E_OK);
    std::vector<std::string> available;
    for (size_t i = 0; i < count; ++i) {
        NODE_HANDLE entry = nullptr;
        ASSERT_EQ(pylon.GenApiEnumerationGetEntryByIndex(format, i, &entry), PYLONC_E_OK);
        bool on = false;
        char name[1024];
        size_t length = sizeof name;
        ASSERT_EQ(pylon.GenApiNodeIsAvailable(entry, &on), PYLONC_E_OK);
        ASSERT_EQ(pylon.GenApiNodeGetName(entry, name, &length), PYLONC_E_OK);
        // Entry nodes are named with the feature as a prefix, as in
        // EnumEntry_PixelFormat_BayerRG8, whereas setting or reading the feature uses the bare
        // BayerRG8.
        if (on) available.push_back(name);
    }
    // Three entries are listed but two are available. The third, BayerRG12p, still has a node and
    // can be found by name, yet choosing it is refused as out of range and the current format
    // stays.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(available, (std::vector<std::string>{"EnumEntry_PixelFormat_BayerRG8", "EnumEntry_PixelFormat_BayerRG12"}));
    EXPECT_EQ(pylon.PylonDeviceFeatureFromString(camera.Device, "PixelFormat", "BayerRG12p"), PYLONC_E_RANGE);
    EXPECT_EQ(pylon.NodeText(format), "BayerRG8");
    EXPECT_TRUE(camera.Node("EnumEntry_PixelFormat_BayerRG12p"));
}

TEST_F(PylonStandIn, SavedFeatureFileRestoresAChangedCameraAndADamagedOneFails) {
    TPylonCamera camera(pylon, MonoPlate);
    const QByteArray file = dir.filePath("zA1280-30um_40123456.pfs").toLocal8Bit();
    // Saved before anything is changed, so the file holds the values the camera started with and
    // the load below has to bring them back.
    ASSERT_EQ(pylon.PylonFeaturePersistenceSave(camera.Map, file.constData()), PYLONC_E_OK) << pylon.LastError();
    ASSERT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "Width", 512), PYLONC_E_OK);
    // Possible only because Width was cut first: 300 + 512 = 812 fits in 1024. Loading must undo
    // both, and the saved Width of 1024 next to an offset of 300 would make 1324, so the restore
    // also covers features that limit each other.
    ASSERT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "OffsetX", 300), PYLONC_E_OK);
    ASSERT_EQ(pylon.PylonDeviceSetFloatFeature(camera.Device, "ExposureTime", 2500), PYLONC_E_OK);
    ASSERT_EQ(pylon.PylonDeviceFeatureFromString(camera.Device, "PixelFormat", "Mono12"), PYLONC_E_OK);
    ASSERT_EQ(pylon.PylonFeaturePersistenceLoad(camera.Map, file.constData(), true), PYLONC_E_OK) << pylon.LastError();
    EXPECT_EQ(camera.Integer("Width"), 1024);
    EXPECT_EQ(camera.Integer("OffsetX"), 0);
    EXPECT_EQ(pylon.NodeText(camera.Node("ExposureTime")), "10000");
    EXPECT_EQ(pylon.NodeText(camera.Node("PixelFormat")), "Mono8");

    struct TDamage {
        QByteArray Text;
        const char* Error;
    };
    // Each text breaks one rule, and the error must name the line where it does: a missing header,
    // a line without an equals sign, an unknown name, a read-only feature, and a width of 13 when
    // the smallest is 16. Lines are counted from 1 with the header included.
    const TDamage damages[] = {{"Width=512\n", "line 1: not a camera feature file"},
                               {"# Zentrel camera features 1\nWidth 512\n", "line 2: not a feature line"},
                               {"# Zentrel camera features 1\nWidth=512\nNoSuch=1\n", "line 3: no writable feature NoSuch"},
                               {"# Zentrel camera features 1\nWidthMax=512\n", "line 2: no writable feature WidthMax"},
                               {"# Zentrel camera features 1\nWidth=13\n", "line 2: value 13 of Width out of range"}};
    for (const TDamage& d : damages) {
        SCOPED_TRACE(d.Text.toStdString());
        QFile damaged(dir.filePath("damaged.pfs"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(d.Text);
        damaged.close();
        EXPECT_EQ(pylon.PylonFeaturePersistenceLoad(camera.Map, damaged.fileName().toLocal8Bit().constData(), false),
                  PYLONC_E_FILE);
        EXPECT_NE(pylon.LastError().find(d.Error), std::string::npos) << pylon.LastError();
        // In the third text a valid Width=512 stands before the bad line, so this shows that a
        // failing file leaves no part of itself on the camera.
        EXPECT_EQ(camera.Integer("Width"), 1024);
    }
    EXPECT_EQ(pylon.PylonFeaturePersistenceLoad(camera.Map, dir.filePath("missing.pfs").toLocal8Bit().constData(), false),
              PYLONC_E_FILE);
}

TEST_F(PylonStandIn, FramesFollowExposureRoiBinningAndReverseX) {
    TPylonCamera camera(pylon, MonoPlate);
    ASSERT_EQ(pylon.PylonDeviceFeatureFromString(camera.Device, "PixelFormat", "Mono12"), PYLONC_E_OK);
    ASSERT_EQ(pylon.PylonDeviceSetFloatFeature(camera.Device, "ExposureTime", 1500), PYLONC_E_OK);
    // Two bytes for each pixel, as Mono12 samples are unpacked into 16 bits: 1024 * 1280 * 2 =
    // 2621440.
    const size_t full = 1024 * 1280 * 2;
    const TGrab once = Grab(camera, full);
    ASSERT_EQ(once.Result, PYLONC_E_OK) << pylon.LastError();
    ASSERT_EQ(pylon.PylonDeviceSetFloatFeature(camera.Device, "ExposureTime", 3000), PYLONC_E_OK);
    const TGrab twice = Grab(camera, full);
    ASSERT_EQ(twice.Info.Status, PylonGrabStatus_Grabbed);
    EXPECT_EQ(once.Info.PixelType, PylonPixelType_Mono12);
    // A floor for the signal, so that the ratio below isn't taken between two nearly dark frames.
    EXPECT_GT(Mean16(once), 100);
    // Doubling the exposure from 1500 to 3000 has to double the mean. That holds only while the
    // samples stay clear of the 12-bit ceiling, which is why both exposures are short.
    EXPECT_NEAR(Mean16(twice) / Mean16(once), 2.0, 0.02);

    // Binning goes first because it sets the limits for the region: with 512 columns left, 50 +
    // 200 = 250 fits.
    ASSERT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "BinningHorizontal", 2), PYLONC_E_OK);
    ASSERT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "BinningVertical", 2), PYLONC_E_OK);
    ASSERT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "Width", 200), PYLONC_E_OK);
    ASSERT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "Height", 100), PYLONC_E_OK);
    ASSERT_EQ(pylon.PylonDeviceSetIntegerFeature(camera.Device, "OffsetX", 50), PYLONC_E_OK);
    const TGrab plain = Grab(camera, 200 * 100 * 2);
    ASSERT_EQ(plain.Result, PYLONC_E_OK) << pylon.LastError();
    EXPECT_EQ(std::make_tuple(plain.Info.SizeX, plain.Info.SizeY, plain.Info.PayloadSize),
              std::make_tuple(200, 100, size_t(200 * 100 * 2)));
    EXPECT_TRUE(GuardKept(plain, 200 * 100 * 2));
    ASSERT_EQ(pylon.PylonDeviceSetBooleanFeature(camera.Device, "ReverseX", true), PYLONC_E_OK);
    // The flip is expected within the region, not across the sensor: column x of the plain frame
    // must equal column 199 - x of this one in the same row, so column 17 is found at 182. Whole
    // two-byte samples are compared, since reversing single bytes would also swap each sample's
    // halves.
    const TGrab mirrored = Grab(camera, 200 * 100 * 2);
    for (int y : {0, 50, 99})
        for (int x : {0, 17, 199})
            ASSERT_EQ(std::memcmp(&plain.Buffer[size_t(y * 200 + x) * 2], &mirrored.Buffer[size_t(y * 200 + 199 - x) * 2], 2), 0)
                << x << ", " << y;
}

TEST_F(PylonStandIn, TwelveBitSamplesAreLittleEndianAndNoGrabWritesPastBufSize) {
    sim->World().Stage().SetSwitch(sim::TSimSwitch::Laser, true);
    TPylonCamera camera(pylon, Laser);
    ASSERT_EQ(pylon.PylonDeviceFeatureFromString(camera.Device, "PixelFormat", "Mono12"), PYLONC_E_OK);
    const size_t size = 2048 * 2048 * 2;
    const TGrab g = Grab(camera, size);
    ASSERT_EQ(g.Result, PYLONC_E_OK) << pylon.LastError();
    EXPECT_TRUE(GuardKept(g, size));
    uint16_t top = 0;
    // Samples are put together low byte first. A peak above 255 proves that the high byte is in
    // use, and one of at most 4095 that the value sits in the low 12 bits. Bytes in the wrong
    // order would soon break that limit: 288 is 0x0120, and swapped it reads 0x2001 = 8193.
    for (size_t i = 0; i < size / 2; ++i) top = std::max<uint16_t>(top, uint16_t(g.Buffer[2 * i] | g.Buffer[2 * i + 1] << 8));
    EXPECT_GT(top, 255);
    EXPECT_LE(top, 4095);

    // One byte too few is enough to be refused. The whole buffer must then still hold its fill, so
    // the size has to be checked before any copying and not while it runs.
    const TGrab small = Grab(camera, size - 1);
    EXPECT_EQ(small.Result, PYLONC_E_BUFFER_TOO_SMALL);
    EXPECT_FALSE(small.Ready);
    EXPECT_TRUE(std::all_of(small.Buffer.begin(), small.Buffer.end(), [](uint8_t b) { return b == 0xA5; }));
}

// Each knob or bad input: the call's result, its error text, and the next
// grab of the camera (knobs hit one grab each).
TEST_F(PylonStandIn, FaultKnobsAndBadInputs) {
    // Knob acts on the world's camera, then Call is made and must give Result, with Text found
    // somewhere in the last error. Next is what a plain grab returns straight afterwards, which
    // tells a passing fault from a lasting one.
    struct TCase {
        const char* Name;
        std::function<void(sim::TSimCamera&)> Knob;
        std::function<PYLONC_RESULT(TPylonLibrary&, const TPylonCamera&, PylonGrabResult_t&)> Call;
        PYLONC_RESULT Result;
        const char* Text;
        PYLONC_RESULT Next;
    };
    auto grab = [](TPylonLibrary& p, const TPylonCamera& c, PylonGrabResult_t& info) {
        // Static so that the cases share one buffer; its content is never looked at. Its size is a
        // full frame at one byte per pixel, 1024 * 1280 = 1310720, the total named in the short
        // frame error, where half of it, 655360, arrives.
        static std::vector<uint8_t> buffer(1024 * 1280);
        bool ready = false;
        return p.PylonDeviceGrabSingleFrame(c.Device, 0, buffer.data(), buffer.size(), &info, &ready, 5000);
    };
    // Turns a setter of one field into a knob. Each knob starts from a default record, so no fault
    // is carried over from another case. The setter is captured by copy because the returned
    // function outlives this call.
    auto knob = [](auto set) {
        return [set](sim::TSimCamera& c) {
            TSimCameraFaults f;
            set(f);
            c.SetFaults(f);
        };
    };
    const auto none = [](sim::TSimCamera&) {};
    // Vanishing is the one case whose next grab fails too: the device is gone, while the other
    // faults are used up by one grab and the bad inputs change nothing.
    const TCase cases[] = {
        {"time-out", knob([](TSimCameraFaults& f) { f.TimeOuts = 1; }), grab, PYLONC_E_TIMEOUT, "no frame in time", PYLONC_E_OK},
        {"short frame", knob([](TSimCameraFaults& f) { f.ShortFrames = 1; }), grab, PYLONC_E_BAD_FRAME,
         "short frame: 655360 of 1310720 bytes", PYLONC_E_OK},
        {"corrupt", knob([](TSimCameraFaults& f) { f.Corrupt = 1; }), grab, PYLONC_E_BAD_FRAME, "garbled frame", PYLONC_E_OK},
        {"vanished", [](sim::TSimCamera& c) { c.Vanish(); }, grab, PYLONC_E_NO_DEVICE, "camera 40123456 vanished",
         PYLONC_E_NO_DEVICE},
        {"unknown feature", none,
         [](TPylonLibrary& p, const TPylonCamera& c, PylonGrabResult_t&) { return p.PylonDeviceSetIntegerFeature(c.Device, "Nope", 1); },
         PYLONC_E_FAIL, "camera 40123456 has no feature Nope", PYLONC_E_OK},
        {"off the increment", none,
         [](TPylonLibrary& p, const TPylonCamera& c, PylonGrabResult_t&) { return p.PylonDeviceSetIntegerFeature(c.Device, "Width", 513); },
         PYLONC_E_RANGE, "value 513 of Width not a step of 4", PYLONC_E_OK},
        {"read-only", none,
         [](TPylonLibrary& p, const TPylonCamera& c, PylonGrabResult_t&) { return p.PylonDeviceSetIntegerFeature(c.Device, "WidthMax", 8); },
         PYLONC_E_ACCESS, "WidthMax is not writable", PYLONC_E_OK},
        {"wrong type", none,
         [](TPylonLibrary& p, const TPylonCamera& c, PylonGrabResult_t&) { return p.PylonDeviceSetFloatFeature(c.Device, "Width", 8); },
         PYLONC_E_INVALID_ARGUMENT, "Width is not of type float", PYLONC_E_OK},
        {"converter", none,
         [](TPylonLibrary& p, const TPylonCamera&, PylonGrabResult_t&) {
             PYLON_IMAGE_FORMAT_CONVERTER_HANDLE h;
             return p.PylonImageFormatConverterCreate(&h);
         },
         PYLONC_E_NOT_SUPPORTED, "not supported by the simulated library", PYLONC_E_OK},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Adds the first default camera again in each round, so the cases after the vanished one
        // find it present. This has to come before the device is opened on the next line.
        sim->World().Cameras().Add(sim::DefaultCameras().front());
        TPylonCamera camera(pylon, MonoPlate);
        // Taken after opening and before the call, so the comparison below covers the call alone:
        // neither a faulty grab nor a refused setting may reach the camera as a write.
        const QStringList writes = World(MonoPlate).Writes();
        // Turned only after the camera is open, so the fault meets the grab and not the opening.
        c.Knob(World(MonoPlate));
        PylonGrabResult_t info{};
        EXPECT_EQ(c.Call(pylon, camera, info), c.Result);
        // Read before the next grab, whose own failure could replace the text.
        EXPECT_NE(pylon.LastError().find(c.Text), std::string::npos) << pylon.LastError();
        EXPECT_EQ(World(MonoPlate).Writes(), writes);
        EXPECT_EQ(grab(pylon, camera, info), c.Next) << pylon.LastError();
    }
}

TEST_F(PylonStandIn, BadStatusGrabsReturnWithTheirStatusAndAFailedOpenSaysWhy) {
    TPylonCamera camera(pylon, MonoPlate);
    TSimCameraFaults faults;
    // Two grabs are spoiled and the third is good, hence the three rounds below. The calls
    // themselves return OK each time, so a caller has to look at Status as well as the result to
    // know whether it has a picture.
    faults.BadStatus = 2;
    World(MonoPlate).SetFaults(faults);
    std::vector<int32_t> statuses;
    std::vector<uint8_t> buffer(1024 * 1280);
    for (int i = 0; i < 3; ++i) {
        PylonGrabResult_t info{};
        bool ready = false;
        ASSERT_EQ(pylon.PylonDeviceGrabSingleFrame(camera.Device, 0, buffer.data(), buffer.size(), &info, &ready, 100),
                  PYLONC_E_OK);
        statuses.push_back(info.Status);
    }
    EXPECT_EQ(statuses, (std::vector<int32_t>{PylonGrabStatus_Failed, PylonGrabStatus_Failed, PylonGrabStatus_Grabbed}));

    // Clears BadStatus before the record is used again. The fault goes to another camera than the
    // one already open above.
    faults = {};
    faults.FailOpen = true;
    World(Laser).SetFaults(faults);
    size_t count = 0;
    PYLON_DEVICE_HANDLE device = nullptr;
    pylon.PylonEnumerateDevices(&count);
    // Index 2 is the laser camera in the enumeration order. Creating the device succeeds despite
    // the fault, which strikes only when it is opened.
    ASSERT_EQ(pylon.PylonCreateDeviceByIndex(2, &device), PYLONC_E_OK);
    EXPECT_EQ(pylon.PylonDeviceOpen(device, 3), PYLONC_E_FAIL);
    // The text before the separator is the bare message; the detail after it puts the function and
    // the camera in front of the same message, so the camera is named three times.
    EXPECT_EQ(pylon.LastError(), "camera 40123458 fails to open : PylonDeviceOpen: camera 40123458: camera 40123458 fails to open");
    NODEMAP_HANDLE map = nullptr;
    // A device that failed to open still has a valid handle, but it gives no node map.
    EXPECT_EQ(pylon.PylonDeviceGetNodeMap(device, &map), PYLONC_E_ACCESS);
    EXPECT_EQ(pylon.PylonDestroyDevice(device), PYLONC_E_OK);
    // The second call passes a handle that has already been destroyed and expects an error code,
    // so the library has to recognise a stale handle.
    EXPECT_EQ(pylon.PylonDestroyDevice(device), PYLONC_E_NO_DEVICE);
}

TEST_F(PylonStandIn, AGrabInFlightEndsWhenItsCameraVanishes) {
    TPylonCamera camera(pylon, MonoPlate);
    ASSERT_EQ(pylon.PylonDeviceSetFloatFeature(camera.Device, "ExposureTime", 1e7), PYLONC_E_OK);  // 10 s
    // Starts as OK, which is not the expected outcome, so a grab that never stored its result
    // would fail the last check.
    std::atomic<PYLONC_RESULT> result = PYLONC_E_OK;
    std::thread grabber([&] {
        std::vector<uint8_t> buffer(1024 * 1280);
        PylonGrabResult_t info{};
        bool ready = false;
        // The limit of 15 s is longer than the 10 s exposure, so a time-out can't be what ends
        // this grab early.
        result = pylon.PylonDeviceGrabSingleFrame(camera.Device, 0, buffer.data(), buffer.size(), &info, &ready, 15000);
    });
    // Shorter than the exposure, so polling gives up before the grab could finish by itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(9);
    // Waits until the world reports the grab as waiting. Vanishing any sooner could strike before
    // the grab began, and the test would then cover a grab on a missing camera instead of one in
    // flight.
    while (World(MonoPlate).GrabsWaiting() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // EXPECT and not ASSERT: returning here would destroy a thread that is still joinable, which
    // ends the whole program.
    EXPECT_EQ(World(MonoPlate).GrabsWaiting(), 1);
    World(MonoPlate).Vanish();
    // Joined before the result is read, and before the locals that the thread uses by reference go
    // out of scope.
    grabber.join();
    EXPECT_EQ(result.load(), PYLONC_E_NO_DEVICE);
}

// Needs no world and so no fixture, since it only asks which names the library exports.
TEST(PylonStandInPartial, LacksTheGrabEntryPoint) {
    TPylonLibrary partial(ZENTREL_PYLON_PARTIAL);
    ASSERT_TRUE(partial.Handle) << dlerror();
    // These two are bound, which shows that the library did load and that the null grab pointer
    // below means one absent name, not a failed load.
    EXPECT_TRUE(partial.PylonInitialize);
    EXPECT_TRUE(partial.GenApiNodeMapGetNode);
    EXPECT_FALSE(partial.PylonDeviceGrabSingleFrame);
    // The complete library binds the same name while the partial one is still loaded, so the name
    // looked up is right and neither library's symbols hide the other's.
    TPylonLibrary whole(ZENTREL_PYLON_STANDIN);
    EXPECT_TRUE(whole.PylonDeviceGrabSingleFrame);
}

}  // namespace
}  // namespace zentrel
