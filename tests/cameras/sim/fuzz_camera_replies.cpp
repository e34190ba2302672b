// The readers of the world's camera replies: the stand-ins' readers (camera
// list, INFO lines, feature lines, frame header, refusal kinds) and the
// world's own feature-line reader. The first byte picks the reader.
// Invariants: a frame header read whole announces exactly its samples' bytes
// and points inside the payload; a feature line read by either reader keeps
// its access consistent, and the world's line of a feature reads back to the
// same line.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CameraReplies.h"
#include "FuzzCheck.h"
#include "SimFeature.h"

namespace {

using namespace zentrel::sim;
using zentrel::test::Check;

void Frame(const std::string& payload) {
    TSdkFrame frame;
    if (!ParseFrame(payload, frame)) return;
    Check(frame.Offset <= payload.size(), "samples begin inside the payload");
    Check(frame.Expected == size_t(frame.Width) * size_t(frame.Height) * size_t(frame.BytesPerSample),
          "the header announces width x height x bytes");
    Check(frame.Arrived == payload.size() - frame.Offset, "the samples that came are counted");
    Check(frame.BytesPerSample == (frame.Bits <= 8 ? 1 : 2), "bytes per sample follow the bits");
}

void Feature(const std::string& line) {
    TSdkFeature feature;
    if (ParseFeature(line, feature)) {
        Check(!feature.Name.empty(), "a feature has a name");
        Check(feature.Available || (!feature.Readable && !feature.Writable), "an unavailable feature is no access");
        for (const auto& [name, available] : feature.Entries) Check(!name.empty(), "entries have names");
    }
    const std::optional<TSimFeature> world = ParseFeatureLine(QByteArray::fromStdString(line));
    if (!world) return;
    const QByteArray again = FeatureLine(*world);
    const std::optional<TSimFeature> reread = ParseFeatureLine(again);
    Check(reread.has_value(), "the world's line of a feature reads back");
    Check(FeatureLine(*reread) == again, "a feature's line is stable");
}

void Others(const std::string& payload) {
    std::vector<TSdkCameraEntry> cameras;
    if (ParseCameraList(payload, cameras))
        for (const TSdkCameraEntry& c : cameras) Check(!c.Maker.empty() && !c.Model.empty(), "listed cameras are named");
    ParseInfo(payload);
    uint32_t code = 1;
    if (ClassifyRefusal(payload, code) != TSdkRefusal::Code) Check(code == 0, "only a code refusal gives a code");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 100000) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: Frame(rest); break;
        case 1: Feature(rest); break;
        default: Others(rest); break;
    }
    return 0;
}
