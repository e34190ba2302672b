// Runs every analysis operation of the histogram on short histograms of any
// content: byte 0 gives the number of bins (5 to 8 in most inputs, 0 to 15 in
// all), byte 1 the small parameters (k, bandwidth, width factor, rounds and
// the rectangle), the rest one bin content per byte, then the same bytes as
// values for the equal-count layout. None may read outside the bins.

#include <cstddef>
#include <cstdint>

#include "core/numerics/Histogrm.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

void LookUps(const Thistogram& h) {
    for (double x = -2.0; x <= h.Count() + 2.0; x += 0.125) {
        h.GetProbability(x);
        h.GetProbabilityDerivative(x);
        h.GetLogProbability(x);
        h.GetLogProbabilityDerivative(x);
    }
}

void Populations(const Thistogram& h, uint8_t parameter) {
    double a = 0, b = 0, c = 0, d = 0, e = 0;
    bool flag = false;
    TPosNegPeaks peaks;
    h.FindPosNegPeaks(a, b, c, d, flag, parameter % 4);
    h.FindPosNegPeaksEM(a, b, c, d, e, flag, parameter % 8);
    h.FindPosNegPeaksSmooth(peaks, parameter % 5 / 2.0);
    h.FindPosNegPeaksSmooth(a, b, c, d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t bins = data[0] < 200 ? 5 + data[0] % 4 : data[0] % 16;
    const uint8_t parameter = data[1];
    TDoubleVector y;
    TSingleVector values;
    for (size_t i = 2; i < size; ++i) {
        if (y.size() < static_cast<size_t>(bins)) y.push_back(static_cast<int8_t>(data[i]));
        values.push_back(static_cast<int8_t>(data[i]) / 4.0f);
    }
    Thistogram h;
    if (bins > 0) {
        h = Thistogram(0.0f, static_cast<float>(bins), bins);
        y.resize(static_cast<size_t>(bins), 0.0);
        h.Yvalue = y;
    }
    h.GetStats();
    h.LeftSigma = parameter % 3;
    h.RightSigma = parameter % 2;
    h.FillDerivative();
    LookUps(h);
    int32_t index = 0;
    h.Percentile((parameter % 11) / 10.0f, &index);
    h.GuessThreshold();
    try {
        h.KMeans(parameter % 5, parameter & 1);
    } catch (const EArgumentException&) {
    }
    h.PutInRect(TRect{0, 0, parameter % 7, parameter % 5});
    Populations(h, parameter);
    h.Smooth();
    try {
        h.CreateEqHisto(values, -1, bins);
    } catch (const Exception&) {  // no bins to lay the values out in
        if (bins > 0) throw;
    }
    LookUps(h);
    h.GuessThreshold();
    Populations(h, parameter);
    return 0;
}
