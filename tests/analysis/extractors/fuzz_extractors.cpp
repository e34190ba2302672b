// The filters and extractors take their parameters from ini files and stored
// feature sets and their images from plate files: every parameter value and
// every image must be processed without reading or writing outside the image
// or the tables. The input chooses the member (byte 0), the side (byte 1, 1
// to 64), the parameters (two bytes each, as a signed value within +-1023)
// and the image (the rest, repeated to fill it).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzCheck.h"
#include "analysis/FeatureData.h"
#include "analysis/HistoEqualization.h"
#include "analysis/extractors/Haralick.h"
#include "analysis/extractors/Imagination.h"
#include "analysis/extractors/Tembrook.h"
#include "analysis/extractors/ZMoments.h"
#include "analysis/extractors/ZMomentsPseudo.h"

using namespace zentrel;
using zentrel::test::Check;

namespace {

std::unique_ptr<TFeatureExtractor> Member(uint8_t choice) {
    switch (choice % 10) {
        case 0: return std::make_unique<TStandardImage>();
        case 1: return std::make_unique<THistogramEqualization>();
        case 2: return std::make_unique<TRoundToSquare>();
        case 3: return std::make_unique<THaralick>();
        case 4: return std::make_unique<TZernike>();
        case 5: return std::make_unique<TPseudoZernike>();
        case 6: return std::make_unique<TTembrook>();
        case 7: return std::make_unique<TMaxFreq>();
        case 8: return std::make_unique<TPixelCorrelation>();
        default: return std::make_unique<TRadialHisto>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::unique_ptr<TFeatureExtractor> member = Member(data[0]);
    const int side = 1 + data[1] % 64;
    size_t at = 2;
    for (int n = 0; n < member->ParCount() && at + 1 < size; ++n, at += 2) {
        const int value = int16_t(data[at] | (data[at + 1] << 8)) % 1024;
        member->SetParValue(n, value);
    }
    std::vector<uint8_t> image(size_t(side) * size_t(side), 0);
    if (at < size)
        for (size_t k = 0; k < image.size(); ++k) image[k] = data[at + k % (size - at)];
    member->Init(side);
    if (member->IsFilter) {
        member->Filter(image.data());
        return 0;
    }
    TFeatureData fp;
    const int count = member->Extraction(image.data(), fp);
    Check(count == int(fp.Data.size()), "the extraction reports its values");
    return 0;
}
