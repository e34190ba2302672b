/*
 * Holds the instrument's cameras by serial and builds the settings of the simulated models. The
 * list hands out shared pointers, so a camera taken from it outlives its removal. FLock guards
 * only the list, while each camera guards its own state. The builders give each maker the feature
 * names and ranges that the request translation and the camera's ROI handling look up, and
 * DefaultCameras assembles a standard set from them.
 */
#include "SimCameras.h"

#include <algorithm>

namespace zentrel::sim {

TSimCameras::TSimCameras(const std::vector<TSimCameraSettings>& cameras) {
    for (const TSimCameraSettings& c : cameras) Add(c);
}

// A camera with a known serial is replaced in its place in the list, so serials stay unique and
// the order holds. The new one starts closed, with its settings' features and no faults; whoever
// holds the old one keeps using the old one.
void TSimCameras::Add(const TSimCameraSettings& settings) {
    auto camera = std::make_shared<TSimCamera>(settings);
    std::lock_guard guard(FLock);
    for (auto& c : FCameras)
        if (c->Serial() == settings.Serial) {
            c = std::move(camera);
            return;
        }
    FCameras.push_back(std::move(camera));
}

// Doesn't mark the camera as vanished: a grab already under way finishes normally, and only later
// lookups miss it.
void TSimCameras::Remove(uint32_t serial) {
    std::lock_guard guard(FLock);
    std::erase_if(FCameras, [serial](const auto& c) { return c->Serial() == serial; });
}

std::shared_ptr<TSimCamera> TSimCameras::Camera(uint32_t serial) const {
    std::lock_guard guard(FLock);
    for (const auto& c : FCameras)
        if (c->Serial() == serial) return c;
    return nullptr;
}

std::vector<std::shared_ptr<TSimCamera>> TSimCameras::All() const {
    std::lock_guard guard(FLock);
    return FCameras;
}

void TSimCameras::Shutdown() {
    // All() returns a copy, so the list's lock isn't held while each camera takes its own. Cameras
    // added afterwards are not shut down.
    for (const auto& c : All()) c->Shutdown();
}

namespace {

TSimCameraSettings Sensor(uint32_t serial, const std::string& maker, const std::string& model, TSimCameraRole role,
                          int width, int height) {
    TSimCameraSettings c;
    c.Serial = serial;
    c.Maker = maker;
    c.Model = model;
    c.Role = role;
    c.SensorWidth = width;
    c.SensorHeight = height;
    return c;
}

}  // namespace

// The format list must not be empty: its first entry is the initial PixelFormat and also decides
// whether the camera is a colour one. A leading "!" lists a format with its flag false, so
// "!BayerRG12p" becomes the entry BayerRG12p marked false.
TSimCameraSettings BaslerCamera(uint32_t serial, const std::string& model, TSimCameraRole role, int width,
                                int height, const std::vector<std::string>& formats, bool reverse) {
    TSimCameraSettings c = Sensor(serial, "Basler", model, role, width, height);
    std::vector<TSimEnumEntry> entries;
    for (const std::string& f : formats)
        entries.push_back(f[0] == '!' ? TSimEnumEntry{f.substr(1), false} : TSimEnumEntry{f, true});
    const bool colour = formats.front().rfind("Bayer", 0) == 0;
    auto& fs = c.Features;
    fs.push_back(StringFeature("DeviceVendorName", "Basler"));
    fs.push_back(StringFeature("DeviceModelName", model));
    fs.push_back(StringFeature("DeviceSerialNumber", std::to_string(serial)));
    fs.push_back(StringFeature("DeviceUserID", "", true));
    fs.push_back(IntegerFeature("SensorWidth", width, width, width));
    fs.push_back(IntegerFeature("SensorHeight", height, height, height));
    // Reaches the last two features by position, so it must directly follow the pushes of
    // SensorWidth and SensorHeight.
    fs.back().Writable = fs[fs.size() - 2].Writable = false;
    fs.push_back(EnumFeature("TriggerSelector", "FrameStart",
                             {{"AcquisitionStart", true}, {"FrameBurstStart", false}, {"FrameStart", true}}));
    fs.push_back(EnumFeature("TriggerMode", "On", {{"Off", true}, {"On", true}}));
    fs.push_back(EnumFeature("PixelFormat", entries.front().Name, entries));
    fs.push_back(IntegerFeature("BinningHorizontal", 1, 1, 4));
    fs.push_back(IntegerFeature("BinningVertical", 1, 1, 4));
    // The zeros are placeholders: Derive sets value and range from the sensor size and the binning
    // when the camera is constructed.
    for (const char* name : {"WidthMax", "HeightMax"}) {
        fs.push_back(IntegerFeature(name, 0, 0, 0));
        fs.back().Writable = false;
    }
    fs.push_back(IntegerFeature("Width", width, 16, width, 4));
    fs.push_back(IntegerFeature("Height", height, 16, height, 2));
    // At full size there is no room to move, so the offset's range is 0 to 0. Derive opens it as
    // the size shrinks: Width 1000 of 1024 allows OffsetX up to 24.
    fs.push_back(IntegerFeature("OffsetX", 0, 0, 0, 2));
    fs.push_back(IntegerFeature("OffsetY", 0, 0, 0, 2));
    // Without these features a write to them is refused, and the frame request treats both flips
    // as off.
    if (reverse) {
        fs.push_back(BooleanFeature("ReverseX", false));
        fs.push_back(BooleanFeature("ReverseY", false));
    }
    fs.push_back(FloatFeature("ExposureTime", 10000, 20, 10000000, "us"));
    fs.push_back(FloatFeature("Gain", 0, 0, 24, "dB"));
    fs.push_back(FloatFeature("Gamma", 1, 0.25, 4, ""));
    if (colour)
        fs.push_back(EnumFeature("LightSourcePreset", "Off",
                                 {{"Off", true}, {"Daylight5000K", true}, {"Daylight6500K", true}, {"Tungsten2800K", true}}));
    return c;
}

// The features are named by number and hold several values each, so the ROI is the single feature
// "19" and the Basler checks of offset plus size don't apply to it.
TSimCameraSettings PixelinkCamera(uint32_t serial, const std::string& model, TSimCameraRole role, int width,
                                  int height) {
    TSimCameraSettings c = Sensor(serial, "PixeLINK", model, role, width, height);
    const double w = width, h = height;
    // Each list gives values, minima and maxima in the same order. For "19" the largest offset is
    // the sensor size less the smallest ROI of 8, so 1272 for a width of 1280. The second value of
    // "21" has equal limits and stays at 2.
    c.Features = {FloatsFeature("6", {1.0}, {0.1}, {4.0}),
                  FloatsFeature("7", {0.01}, {0.0001}, {2.0}),
                  FloatsFeature("8", {0.0}, {0.0}, {24.0}),
                  FloatsFeature("18", {0.0, 0.0}, {0.0, 0.0}, {1.0, 1.0}),
                  FloatsFeature("19", {0, 0, w, h}, {0, 0, 8, 8}, {w - 8, h - 8, w, h}),
                  FloatsFeature("20", {0, 0}, {0, 0}, {1, 1}),
                  FloatsFeature("21", {1, 2}, {1, 2}, {4, 2}),
                  FloatsFeature("22", {0}, {0}, {1}),
                  FloatsFeature("28", {0}, {0}, {270})};
    // Load(0) therefore brings back only the one-byte pixel format; exposure, gain and ROI keep
    // what was last written.
    c.Stored = {FloatsFeature("22", {0}, {0}, {1})};
    return c;
}

std::vector<TSimCameraSettings> DefaultCameras() {
    using R = TSimCameraRole;
    // The serials must differ, since a repeated one would replace the earlier camera when the list
    // is built. The PixeLINK camera has to stay last, because its sensor position is set through
    // back() below.
    std::vector<TSimCameraSettings> cameras = {
        BaslerCamera(40123456, "zA1280-30um", R::Plate, 1024, 1280, {"Mono8", "Mono12", "Mono12p"}, true),
        BaslerCamera(40123457, "zA1280-30uc", R::Plate, 1024, 1280,
                     {"BayerRG8", "BayerRG12", "!BayerRG12p"}, false),
        BaslerCamera(40123458, "zA2048-90um", R::Laser, 2048, 2048, {"Mono8", "Mono12", "Mono12p"}, true),
        BaslerCamera(40123459, "zA1280-40um", R::Microscope, 1280, 1024, {"Mono8", "Mono12"}, true),
        PixelinkCamera(714001234, "PL-Z741M", R::Laser, 1280, 1024)};
    // The PixeLINK laser camera looks at the middle of the laser optics' picture.
    cameras.back().SensorLeft = (2048 - 1280) / 2;
    // 512 rows lie above and below the 1024 rows of the sensor, as 384 columns lie on either side
    // of its 1280.
    cameras.back().SensorTop = (2048 - 1024) / 2;
    return cameras;
}

}  // namespace zentrel::sim
