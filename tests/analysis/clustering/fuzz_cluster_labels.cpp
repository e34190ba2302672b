// Label files of an external clustering are written by other programs:
// any bytes give labels that are not negative and below kn, or a refused
// line with its number and all labels 0.

#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "analysis/clustering/ClusterLabels.h"

using namespace zentrel;
using zentrel::test::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TIntVector labels(static_cast<size_t>(text.count('\n') % 64 + 1), 0);
    int32_t kn = 0;
    int bad = 0;
    if (ReadClusterLabels(text, labels, kn, bad)) {
        for (int32_t l : labels) Check(l >= 0 && (l < kn || (kn == 0 && l == 0)), "labels below kn");
    } else {
        Check(bad >= 1 && kn == 0, "a refused line is named");
        for (int32_t l : labels) Check(l == 0, "refused labels are 0");
    }
    return 0;
}
