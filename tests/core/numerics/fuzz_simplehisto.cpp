// Builds histograms from arbitrary bytes read as bytes, floats, doubles and
// integers (not-a-number and infinities included) through every constructor,
// then runs every operation and query with parameters taken from the same
// bytes. A histogram may refuse a layout without bins; it must never write or
// read outside its bins.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/numerics/Histogrm.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

// A cursor over the fuzz input. Take consumes from the front, while Rest and Remaining look at
// what is left without moving. It holds a view and not a copy, so the input must outlive it;
// copying a Bytes gives a second cursor that moves on its own.
class Bytes {
public:
    explicit Bytes(std::span<const uint8_t> data) : FData(data) {}

    template <typename T>
    T Take() {
        // Zeroed first, because fewer bytes than sizeof(T) may be left: the missing ones then read
        // as zero, and a Take past the end gives plain zero.
        T value{};
        const size_t n = std::min(sizeof(T), FData.size());
        if (n > 0) std::memcpy(&value, FData.data(), n);
        // Advances by the bytes really copied; a subspan offset beyond the size would be
        // undefined.
        FData = FData.subspan(n);
        return value;
    }

    // The rest of the bytes as values of type T.
    template <typename T>
    std::vector<T> Rest() const {
        // The division drops an incomplete last value: 20 bytes left give two doubles or five
        // floats.
        std::vector<T> values(FData.size() / sizeof(T));
        if (!values.empty()) std::memcpy(values.data(), FData.data(), values.size() * sizeof(T));
        return values;
    }

    std::span<const uint8_t> Remaining() const { return FData; }

private:
    std::span<const uint8_t> FData;
};

// Rows of at most width elements; width 0 gives one row.
template <typename T>
std::vector<std::vector<T>> Rows(const std::vector<T>& v, size_t width) {
    // Also keeps the loop below finite, since a step of 0 would never advance.
    if (width == 0) return {v};
    std::vector<std::vector<T>> rows;
    for (size_t i = 0; i < v.size(); i += width) {
        // The last row may be shorter, so the matrix can be ragged: seven values with width 3 give
        // rows of 3, 3 and 1.
        rows.emplace_back(v.begin() + static_cast<std::ptrdiff_t>(i),
                          v.begin() + static_cast<std::ptrdiff_t>(std::min(i + width, v.size())));
    }
    return rows;
}

// Builds one histogram by the route that kind selects modulo 16. The parameters take 18 bytes from
// the front, then doubles and floats are both read from the same remaining bytes, so one input
// serves each element type.
Thistogram Make(uint8_t kind, int32_t bins, Bytes& in) {
    const double a = in.Take<double>(), b = in.Take<double>();
    const int32_t size = in.Take<int8_t>();
    const size_t width = in.Take<uint8_t>() % 8;
    const std::vector<double> doubles = in.Rest<double>();
    const std::vector<float> floats = in.Rest<float>();
    switch (kind % 16) {
    case 0: return Thistogram(in.Rest<int32_t>(), bins);
    case 1: return Thistogram(in.Rest<int64_t>(), bins);
    case 2: return Thistogram(floats, bins, size);
    case 3: return Thistogram(doubles, bins, size);
    case 4: return Thistogram(in.Remaining().data(), static_cast<int32_t>(in.Remaining().size()), bins);
    case 5: return Thistogram(floats.data(), static_cast<int32_t>(floats.size()), bins);
    case 6: return Thistogram(Rows(doubles, width), bins);
    case 7: return Thistogram(Rows(floats, width), bins);
    case 8: return Thistogram(Rows(doubles, width), a, bins);
    case 9: return Thistogram(Rows(doubles, width), a, b, bins);
    case 10: return Thistogram(doubles, a, b, bins);
    case 11: return Thistogram(static_cast<float>(a), static_cast<float>(b), bins);
    case 12: return Thistogram::CreateGaussian(a, b, in.Take<int8_t>(), bins);
    case 13: return Thistogram::CreateWithIndices(doubles, bins);
    case 14: return Thistogram::CreateWithIndices(in.Rest<uint16_t>(), bins);
    default: {
        Thistogram h(static_cast<float>(a), static_cast<float>(b), bins);
        // The start runs from -128 to 127 and the end lies 0 to 28 after it, so the range may
        // begin below zero or pass the end of floats.
        h.AddValues(floats, size, size + static_cast<int32_t>(width) * 4);
        h.AddValues(doubles);
        for (size_t i = 0; i < doubles.size(); ++i) h.AddValue(static_cast<int32_t>(i), doubles[i]);
        return h;
    }
    }
}

// Calls the operations in a fixed order on one histogram, so the later ones work on what Rescale,
// RescaleD and the shifts have left.
void Query(TSimplehistogram& h, Bytes& in) {
    const double x1 = in.Take<double>(), x2 = in.Take<double>();
    const int32_t n1 = in.Take<int8_t>(), n2 = in.Take<int8_t>();
    double x0 = 0, sigma = 0, count = 0, mean = 0, variance = 0, y1 = x1, y2 = x2;
    int32_t i1 = 0, i2 = 0;
    TDoubleVector xs, ys;
    h.IntervalMax(x1, x2, x0);
    h.IntervalAverage(x1, x2);
    h.IntervalAverageAndSigma(n1, n2, sigma);
    h.IntervalAverageAndSigma(x1, x2, sigma);
    h.IntervalAverageAndSigma1(n1, n2, sigma);
    h.CV(x1, x2);
    h.IntervalStats(x1, x2, count, mean, variance);
    h.IntervalCount(x1, x2);
    h.IntervalPercent(x1, x2);
    h.GetInterval(x1, x2, xs, ys);
    h.GetSortedValues(x1, x2);
    h.AutoCV(x1, i1, i2);
    h.AutoCV(x2, y1, y2);
    h.AutoCVSimm(x1, y1, y2);
    h.Value(static_cast<float>(x1));
    h.ValueX(static_cast<float>(x2));
    h.Xindex(x1);
    h.Rescale(n1);
    // Caught here so that a refused RescaleD does not skip the calls after it; an exception from
    // another call ends the input in the entry point.
    try {
        h.RescaleD(n2);
    } catch (const EAssertionFailed&) {
    }
    h.Equalized();
    h.OutcastLocation(x2);
    h.Average();
    // Without bins the last index would be -1.
    if (h.Count() > 0) {
        h.GetBinLeft(0);
        h.GetBinRight(h.Count() - 1);
    }
    h.Shift(n1);
    h.SetFullShift(n2);
    h.XSigma();
    // Cloned before Reset, so that EndUpdate runs on a copy of the histogram as it was before the
    // reset.
    const std::unique_ptr<TSimplehistogram> copy = h.Clone();
    h.Reset();
    copy->EndUpdate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in({data, size});
    const uint8_t kind = in.Take<uint8_t>();
    // Gives -8 to 511, so negative and zero bin counts are tried too: a raw 0 or 520 becomes -8,
    // and 519 becomes 511.
    const int32_t bins = static_cast<int32_t>(in.Take<uint16_t>() % 520) - 8;
    // Copied before Make moves the cursor, so Query starts at the same byte: its x1 and x2 are the
    // a and b of the constructor.
    Bytes queries = in;
    try {
        Thistogram h = Make(kind, bins, in);
        Query(h, queries);
    } catch (const Exception&) {
    }
    return 0;
}
