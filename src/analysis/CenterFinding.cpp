#include "analysis/CenterFinding.h"

#include "imaging/images/FerruxTools.h"
#include "imaging/images/ULumoBitmap.h"
#include "platform/Rounding.h"

#include <array>

namespace zentrel {

void EqualizeHistogram(uint8_t* data, int64_t count) {
    if (count <= 0) return;
    std::array<int64_t, 256> running{};
    for (int64_t i = 0; i < count; ++i) ++running[data[i]];
    for (size_t level = 1; level < running.size(); ++level) running[level] += running[level - 1];
    const double total = static_cast<double>(running[255]);
    if (!(total > 0)) return;
    std::array<uint8_t, 256> table{};
    for (size_t level = 0; level < table.size(); ++level)
        table[level] = RoundToByte(static_cast<double>(running[level]) / total * 255.0);
    for (int64_t i = 0; i < count; ++i) data[i] = table[data[i]];
}

void FindCentroid(const TByteMatrix& M, int& X, int& Y) {
    X = 0;
    Y = 0;
    double sumX = 0, sumY = 0, sum = 0;
    for (size_t r = 0; r < M.size(); ++r) {
        for (size_t c = 0; c < M[r].size(); ++c) {
            const double v = M[r][c];
            sumX += v * static_cast<double>(c);
            sumY += v * static_cast<double>(r);
            sum += v;
        }
    }
    if (sum == 0) return;
    X = static_cast<int>(Round(sumX / sum));
    Y = static_cast<int>(Round(sumY / sum));
}

void CenterSampleImage(TSampleBitmap& Image, int& X, int& Y, bool Replace) {
    const TByteMatrix edges = GradientMagnitude(Image.GetByteMatrix());
    FindCentroid(edges, X, Y);
    if (Replace) Image.Assign(edges);
}

}  // namespace zentrel
