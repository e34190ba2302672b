/*
 * Converts what the shared camera readers extract from a reply into this library's own types, and
 * refusals into result codes. The readers build a local value and hand it over once it is
 * complete, so a reply that cannot be read leaves the caller's object as it was. Feature lines
 * pass through PxlFeatureOf() whether they arrive singly or as a list.
 */
#include "PxlWorldReplies.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "CameraReplies.h"

namespace zentrel::sim {

using namespace pxl;

namespace {

// Checks the magnitude before narrowing, since a double beyond the range of float has no defined
// conversion. Infinity is refused by the same test.
bool FitFloats(const std::vector<double>& values, std::vector<float>& floats) {
    floats.clear();
    for (double v : values) {
        if (std::fabs(v) > std::numeric_limits<float>::max()) return false;
        floats.push_back(float(v));
    }
    return true;
}

// The whole text must be a decimal number that fits 32 bits: "12" passes, while "12a", "-1" and an
// empty text do not.
bool FeatureNumber(const std::string& name, uint32_t& id) {
    const auto result = std::from_chars(name.data(), name.data() + name.size(), id);
    return result.ec == std::errc() && result.ptr == name.data() + name.size();
}

// A feature of a camera that numbers its features, as this library keeps it.
bool PxlFeatureOf(const TSdkFeature& line, TPxlFeature& feature) {
    TPxlFeature read;
    std::vector<float> min, max;
    if (line.Type == "string" || line.Type == "enum" || !FeatureNumber(line.Name, read.Id) ||
        !FitFloats(line.Values, read.Values) || !FitFloats(line.Min, min) || !FitFloats(line.Max, max) ||
        min.size() != read.Values.size() || max.size() != read.Values.size())
        return false;
    read.Flags = line.Flags;
    // The size checks above guarantee one minimum and one maximum for each value, so both vectors
    // can share the index.
    for (size_t i = 0; i < min.size(); ++i) read.Ranges.push_back({min[i], max[i]});
    feature = std::move(read);
    return true;
}

}  // namespace

bool ParsePxlFeatureLine(const std::string& line, TPxlFeature& feature, bool& available) {
    TSdkFeature f;
    if (!ParseFeature(line, f) || !PxlFeatureOf(f, feature)) return false;
    available = f.Available;
    return true;
}

bool ParsePxlFeatures(const std::string& payload, std::vector<TPxlFeature>& features) {
    std::vector<TSdkFeature> lines;
    if (!ParseFeatures(payload, lines)) return false;
    std::vector<TPxlFeature> read;
    for (const TSdkFeature& line : lines) {
        TPxlFeature feature;
        // Tested before availability: a line that cannot be converted fails the whole list even
        // when its feature is not available.
        if (!PxlFeatureOf(line, feature)) return false;
        if (line.Available) read.push_back(std::move(feature));
    }
    features = std::move(read);
    return true;
}

bool ParsePxlInfo(const std::string& payload, TPxlCameraTexts& texts) {
    std::map<std::string, std::string> info = ParseInfo(payload);
    TPxlCameraTexts read;
    // operator[] gives an empty text for a missing key. FeatureNumber() refuses that for the
    // serial, while the other texts may simply stay empty.
    if (!FeatureNumber(info["Serial"], read.Serial)) return false;
    read.Vendor = info["Maker"];
    read.Model = info["Model"];
    read.Description = info["FriendlyName"];
    read.Firmware = info["Firmware"];
    read.Name = info["UserDefinedName"];
    texts = std::move(read);
    return true;
}

bool ParsePxlFrame(const std::string& payload, TPxlWorldFrame& frame, bool& grabbed) {
    TSdkFrame header;
    if (!ParseFrame(payload, header)) return false;
    TPxlWorldFrame read;
    read.Width = uint32_t(header.Width);
    read.Height = uint32_t(header.Height);
    read.Bits = header.Bits;
    // Any sample size but one byte is taken as Mono16; DeliverFrame() then checks the format
    // against the bit count.
    read.PixelFormat = header.BytesPerSample == 1 ? PxlFormatMono8 : PxlFormatMono16;
    read.Samples = std::string_view(payload).substr(header.Offset);
    frame = read;
    grabbed = header.Grabbed;
    return true;
}

bool ParsePxlCameraList(const std::string& payload, std::vector<uint32_t>& serials) {
    std::vector<TSdkCameraEntry> cameras;
    if (!ParseCameraList(payload, cameras)) return false;
    serials.clear();
    for (const TSdkCameraEntry& camera : cameras)
        if (camera.Maker == "PixeLINK") serials.push_back(camera.Serial);
    return true;
}

int32_t PxlRefusalCode(const std::string& reason, int32_t otherwise) {
    uint32_t code = 0;
    switch (ClassifyRefusal(reason, code)) {
        case TSdkRefusal::Gone: return PxlNoCameraResponse;
        case TSdkRefusal::NoStream: return ApiNoStreamError;
        case TSdkRefusal::TimeOut: return PxlCameraTimeout;
        // The world's own code is used only if PxlFailed() counts it as a failure.
        case TSdkRefusal::Code: return PxlFailed(Code(code)) ? Code(code) : otherwise;
        case TSdkRefusal::Other: break;
    }
    return otherwise;
}

}  // namespace zentrel::sim
