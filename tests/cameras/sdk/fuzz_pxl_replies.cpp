// The PixeLINK stand-in's readers of the world's replies, each followed by
// what the library does with what it read. The first byte picks the reader:
// feature lines (then the features record by size query and fill), a frame
// (then its copy into a buffer with guard bytes), camera information, the
// camera list, a refusal's reason. Invariants: a record as large as its size
// says, no byte written past a buffer, texts ended within their fields, a
// refusal never read as success.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "PxlWorldReplies.h"

namespace {

using namespace zentrel::sim;
using namespace zentrel::pxl;
using zentrel::test::Check;

constexpr unsigned char Guard = 0xC3;

void Features(const std::string& text) {
    std::vector<TPxlFeature> features;
    if (!ParsePxlFeatures(text, features)) return;
    uint32_t size = 0;
    Check(AnswerFeaturesQuery(features, PxlAllFeatures, nullptr, &size) == PxlSuccess, "a size query answers");
    std::vector<uint32_t> words(size / 4 + 4, 0xC3C3C3C3);
    auto* record = reinterpret_cast<TPxlCameraFeatures*>(words.data());
    Check(AnswerFeaturesQuery(features, PxlAllFeatures, record, &size) == PxlSuccess, "the record fills");
    Check(record->Size == size && record->FeatureCount == features.size(), "the record's size and count");
    Check(words[size / 4] == 0xC3C3C3C3, "nothing past the record");
    for (uint32_t i = 0; i < record->FeatureCount; ++i) {
        const TPxlFeatureEntry& e = PxlFeatureEntries(record)[i];
        Check(e.FirstRange + e.ValueCount <= record->RangeCount, "an entry's ranges lie in the record");
    }
}

void Frame(const std::string& text) {
    TPxlWorldFrame frame;
    bool grabbed = false;
    if (!ParsePxlFrame(text, frame, grabbed)) return;
    const uint64_t bytes = FrameBytes(frame);
    const uint32_t room = uint32_t(std::min<uint64_t>(bytes, 1 << 20));
    std::vector<unsigned char> buffer(size_t(room) + 16, Guard);
    TPxlFrameDesc desc{};
    desc.Size = PxlFrameDescSize;
    const int32_t code = DeliverFrame(frame, 1, room, buffer.data(), &desc);
    Check(std::all_of(buffer.begin() + room, buffer.end(), [](unsigned char b) { return b == Guard; }),
          "nothing past the buffer");
    Check(desc.Size == PxlFrameDescSize, "the descriptor keeps its size");
    if (code == PxlSuccess) {
        Check(desc.ByteCount == bytes && bytes <= room, "a delivered frame fits");
        Check(frame.Samples.size() == bytes, "every sample came from the world");
    } else {
        Check(std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return b == Guard; }),
              "a refused frame writes nothing");
    }
}

void Info(const std::string& text) {
    TPxlCameraTexts texts;
    if (!ParsePxlInfo(text, texts)) return;
    const TPxlCameraInfo info = CameraInfoRecord(texts);
    Check(std::memchr(info.ModelName, 0, sizeof info.ModelName) && std::memchr(info.Description, 0, sizeof info.Description),
          "texts end within their fields");
}

void List(const std::string& text) {
    std::vector<uint32_t> serials;
    if (ParsePxlCameraList(text, serials)) Check(serials.size() <= text.size() / 5 + 1, "a serial per line at most");
}

void Refusal(const std::string& text) {
    Check(PxlFailed(PxlRefusalCode(text, PxlUnknownError)), "a refusal is a failure");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
        case 0: Features(text); break;
        case 1: Frame(text); break;
        case 2: Info(text); break;
        case 3: List(text); break;
        default: Refusal(text); break;
    }
    return 0;
}
