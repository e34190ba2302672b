#include "imaging/counting/ColonyCounting.h"

#include "imaging/counting/SeedMerge.h"

#include "core/graphics/mycommon.h"
#include "core/numerics/MatrixAlgebra.h"
#include "core/numerics/NumericTools.h"
#include "core/threads/ParallelFor.h"
#include "core/services/Syslogger.h"
#include "imaging/fourier/imagenationFourier.h"
#include "imaging/images/imagenation.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <cmath>
#include <numbers>

namespace zentrel {

namespace {

// M := rows x cols of value, in M's own storage where it fits.
template <class Matrix, class Value>
void Refill(Matrix& M, int32_t rows, int32_t cols, Value value) {
    M.resize(static_cast<size_t>(rows));
    for (auto& row : M) row.assign(static_cast<size_t>(cols), value);
}

// to := from, row by row in to's own storage where it fits.
void CopyRows(const TDoubleMatrix& from, TDoubleMatrix& to) {
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) to[i].assign(from[i].begin(), from[i].end());
}

// The value at position k (from 0) of the values that values(take) passes
// to take, in ascending order: what std::nth_element would put there, found
// without keeping the values. The values must be non-negative, so their bit
// patterns order as they do; each of four counting passes fixes 16 more bits
// of the answer, the highest first.
template <class Values>
double NthSmallest(Values values, size_t k) {
    uint64_t prefix = 0;
    std::vector<size_t> counts(size_t{1} << 16);
    for (int shift = 48; shift >= 0; shift -= 16) {
        const uint64_t fixed = shift == 48 ? 0 : ~uint64_t{0} << (shift + 16);
        std::fill(counts.begin(), counts.end(), 0);
        values([&](double v) {
            const auto bits = std::bit_cast<uint64_t>(v);
            if ((bits & fixed) == prefix) ++counts[(bits >> shift) & 0xFFFF];
        });
        size_t digit = 0;
        for (; k >= counts[digit]; ++digit) k -= counts[digit];
        prefix |= uint64_t{digit} << shift;
    }
    return std::bit_cast<double>(prefix);
}

}  // namespace

void TColonyCounting::Open(TDoubleMatrix grey, double aDPM) {
    src = std::move(grey);
    OpenSrc(aDPM);
}

void TColonyCounting::Open(const QImage& image, double aDPM) {
    BitmapToDoubleMatrix(image, src);
    OpenSrc(aDPM);
}

void TColonyCounting::OpenSrc(double aDPM) {
    srcheight = static_cast<int32_t>(src.size());
    srcwidth = src.empty() ? 0 : static_cast<int32_t>(src[0].size());
    DPM = aDPM;
    RoundPlate = srcheight == srcwidth;
    Refill(Avail, srcheight, srcwidth, -1);
    Weights.clear();
    Refill(FDisc, srcheight, srcwidth, false);
    FDiscArea = CircularMask(FDisc);
    FDiscSpan.assign(static_cast<size_t>(srcheight), {0, -1});
    for (int32_t i = 0; i < srcheight; ++i) {
        const auto first = std::find(FDisc[i].begin(), FDisc[i].end(), true);
        const auto last = std::find(FDisc[i].rbegin(), FDisc[i].rend(), true);
        if (first != FDisc[i].end())
            FDiscSpan[i] = {static_cast<int32_t>(first - FDisc[i].begin()),
                            static_cast<int32_t>(FDisc[i].rend() - last) - 1};
    }
    LowPass = std::max(static_cast<int32_t>(std::nearbyint(DPM * 0.1)), 1) * 2;
    FindDish();
    ResetMask();
    if (RoundPlate) ZeroOutsideDisc(src);
    if (!dst.empty()) FDstRows = std::move(dst);
    dst.clear();
    PeakList.reset();
    PitList.reset();
    SizeHistogram.reset();
    HeightHistogram.reset();
}

void TColonyCounting::ZeroOutsideDisc(TDoubleMatrix& m) const {
    for (int32_t i = 0; i < srcheight; ++i) {
        double* row = m[static_cast<size_t>(i)].data();
        const auto [first, last] = FDiscSpan[static_cast<size_t>(i)];
        if (first > last) {
            std::fill(row, row + srcwidth, 0.0);
            continue;
        }
        std::fill(row, row + first, 0.0);
        std::fill(row + last + 1, row + srcwidth, 0.0);
    }
}

void TColonyCounting::ResetMask() {
    if (RoundPlate)
        Mask = FDisc;
    else
        Refill(Mask, srcheight, srcwidth, true);
}

// A dish inside a dark margin: its rim rises from the dark side and stays
// above any cut-off after the background subtraction, so the count keeps
// DishEdgeWidths Low Pass widths inside its wall. A dish reaching the image's
// own disc (the plate camera's frame) is counted as it is.
void TColonyCounting::FindDish() {
    FDishSpan.clear();
    PlateDisc = FindPlateDisc(src, LowPass);
    if (!PlateDisc.Found || PlateDisc.Radius >= std::min(srcheight, srcwidth) / 2.0 - 2.0 - LowPass) return;
    const double reach = PlateDisc.Radius - PlateDisc.RimWidth - DishEdgeWidths * LowPass;
    FDishSpan.assign(static_cast<size_t>(srcheight), {0, -1});
    for (int32_t i = 0; i < srcheight; ++i) {
        const double dy = i - PlateDisc.Y;
        if (std::abs(dy) >= reach) continue;
        const double half = std::sqrt(reach * reach - dy * dy);
        FDishSpan[i] = {std::max(static_cast<int32_t>(std::ceil(PlateDisc.X - half)), 0),
                        std::min(static_cast<int32_t>(std::floor(PlateDisc.X + half)), srcwidth - 1)};
    }
}

bool TColonyCounting::InDish(int32_t i, int32_t j) const {
    return FDishSpan.empty() || (j >= FDishSpan[i].first && j <= FDishSpan[i].second);
}

void TColonyCounting::DishMinMax() {
    if (FDishSpan.empty()) {
        MinMaxDoubleMatrix(dst, dstmin, dstmax, false);
        return;
    }
    dstmin = dstmax = 0.0;
    bool any = false;
    for (int32_t i = 0; i < static_cast<int32_t>(dst.size()); ++i)
        for (int32_t j = FDishSpan[i].first; j <= FDishSpan[i].second; ++j) {
            const double v = dst[i][j];
            dstmin = any ? std::min(dstmin, v) : v;
            dstmax = any ? std::max(dstmax, v) : v;
            any = true;
        }
}

void TColonyCounting::Execute(TDoubleMatrix grey, double aDPM) {
    Open(std::move(grey), aDPM);
    FilterImage();
    CountColonies();
}

void TColonyCounting::ResetAvail() {
    Avail.resize(static_cast<size_t>(srcheight));
    for (int32_t i = 0; i < srcheight; ++i) {
        TIntVector& row = Avail[i];
        row.assign(static_cast<size_t>(srcwidth), -2);
        if (i == 0 || i == srcheight - 1) continue;
        int32_t first = 1, last = srcwidth - 2;
        if (RoundPlate) {
            first = std::max(first, FDiscSpan[i].first);
            last = std::min(last, FDiscSpan[i].second);
        }
        if (!FDishSpan.empty()) {
            first = std::max(first, FDishSpan[i].first);
            last = std::min(last, FDishSpan[i].second);
        }
        for (int32_t j = first; j <= last; ++j) row[j] = -1;
    }
}

template <class Strictly>
bool TColonyCounting::Extremum(int32_t i, int32_t j, Strictly beyond) const {
    const double v = dst[i][j];
    const double *above = dst[i - 1].data() + j, *row = dst[i].data() + j, *below = dst[i + 1].data() + j;
    return beyond(v, row[-1]) && beyond(v, row[1]) && beyond(v, above[-1]) && beyond(v, above[0]) &&
           beyond(v, above[1]) && beyond(v, below[-1]) && beyond(v, below[0]) && beyond(v, below[1]);
}

double TColonyCounting::CutOffAt() const { return dstmin + (dstmax - dstmin) * Threshold / 100.0; }

void TColonyCounting::FilterImage() {
    PeakList.reset();
    // A High Pass of 0 or less leaves src as it is: the smoothing then works
    // on a copy of src in dst's own rows.
    if (HighPass > 0) {
        dst = GaussianSmooth(HighPassFilter(src, HighPass, HighPass), LowPass, LowPass);
    } else {
        if (dst.empty()) dst = std::move(FDstRows);
        CopyRows(src, dst);
        dst = GaussianSmooth(std::move(dst), LowPass, LowPass);
    }
    FindPits();
    SubtractBackground();
    ResetAvail();
    DishMinMax();
    PlateauDepth = PlateauDepthOf();
    CutOff = CutOffAt();
}

// Bands of rows are searched on all processors; their pits are listed band
// after band, so the list is in row-major order.
void TColonyCounting::FindPits() {
    PitList = std::make_unique<TPitList>();
    const int32_t rows = static_cast<int32_t>(dst.size());
    const int32_t cols = rows ? static_cast<int32_t>(dst[0].size()) : 0;
    constexpr int32_t first = 2, band = 64;
    const int32_t last = rows - 3;
    if (last < first) return;
    std::vector<std::vector<TPoint>> found(static_cast<size_t>((last - first + band) / band));
    ParallelFor(static_cast<int>(found.size()), [&](int b) {
        const int32_t top = first + b * band;
        for (int32_t i = top; i <= std::min(last, top + band - 1); ++i)
            for (int32_t j = 2; j <= cols - 3; ++j)
                if (Extremum(i, j, [](double v, double n) { return v < n; })) found[b].push_back({j, i});
    });
    for (const std::vector<TPoint>& pits : found)
        for (const TPoint& p : pits) PitList->Add(p.X, p.Y);
}

// dst := dst - GaussianSmooth(PitList->Surface(dst), 1, 1), negative
// differences set to 0. The smoothed surface is never held whole: a band of
// rows at a time smooths each surface row into a ring of as many rows as
// the kernel has taps and sums the ring down the columns, with the taps of GaussianSmooth
// added in its order, so the values are the same to the bit. The surface
// rows come from the map of nearest pits, which is built in Avail's storage
// (ResetAvail follows).
void TColonyCounting::SubtractBackground() {
    const int32_t rows = static_cast<int32_t>(dst.size());
    const int32_t cols = rows ? static_cast<int32_t>(dst[0].size()) : 0;
    Avail.resize(static_cast<size_t>(rows));
    for (TIntVector& row : Avail) row.resize(static_cast<size_t>(cols));
    PitList->NearestPits(Avail);
    TDoubleVector level(static_cast<size_t>(PitList->Count()));
    for (int32_t k = 0; k < PitList->Count(); ++k) level[k] = dst[(*PitList)[k].Y][(*PitList)[k].X];
    const TDoubleVector kernel = GaussianKernel(BackgroundSigma);
    const int32_t taps = static_cast<int32_t>(kernel.size()), half = taps / 2;
    ParallelFor((rows + BackgroundBand - 1) / BackgroundBand, [&](int band) {
        std::vector<TDoubleVector> ring(static_cast<size_t>(taps), TDoubleVector(static_cast<size_t>(cols)));
        TDoubleVector line(static_cast<size_t>(cols)), sum(static_cast<size_t>(cols));
        const int32_t first = band * BackgroundBand, last = std::min(rows, first + BackgroundBand) - 1;
        for (int32_t r = std::max(first - half, 0); r < std::min(first + half, rows); ++r)
            SmoothSurfaceRow(r, level, kernel, line, ring[r % taps]);
        for (int32_t i = first; i <= last; ++i) {
            if (i + half < rows) SmoothSurfaceRow(i + half, level, kernel, line, ring[(i + half) % taps]);
            std::fill(sum.begin(), sum.end(), 0.0);
            for (int32_t t = 0; t < taps; ++t) {
                const int32_t r = i + half - t;
                if (r < 0 || r >= rows) continue;
                const double tap = kernel[static_cast<size_t>(t)];
                const double* h = ring[r % taps].data();
                for (int32_t j = 0; j < cols; ++j) sum[j] += tap * h[j];
            }
            double* row = dst[i].data();
            for (int32_t j = 0; j < cols; ++j) {
                const double v = row[j] - sum[j];
                row[j] = v < 0.0 ? 0.0 : v;
            }
        }
    });
}

// Row r of the pit surface (the levels of the nearest pits in Avail, 0 where
// there is none) smoothed along the row as GaussianSmooth does.
void TColonyCounting::SmoothSurfaceRow(int32_t r, const TDoubleVector& level, const TDoubleVector& kernel,
                                       TDoubleVector& line, TDoubleVector& out) const {
    const TIntVector& nearest = Avail[static_cast<size_t>(r)];
    for (size_t j = 0; j < line.size(); ++j) line[j] = nearest[j] < 0 ? 0.0 : level[static_cast<size_t>(nearest[j])];
    ConvolveLines(line.data(), out.data(), line.size(), 1, kernel);
}

int32_t TColonyCounting::PlateArea() {
    ResetMask();
    if (RoundPlate) ZeroOutsideDisc(dst);
    if (FDishSpan.empty()) return RoundPlate ? FDiscArea : srcheight * srcwidth;
    int32_t area = 0;
    for (int32_t i = 0; i < srcheight; ++i)
        for (int32_t j = 0; j < srcwidth; ++j) {
            Mask[i][j] = Mask[i][j] && InDish(i, j);
            area += Mask[i][j];
        }
    return area;
}

void TColonyCounting::EstimateNoise(int32_t area) {
    // Each round lowers sigma, so the count above 3 sigma never falls: a
    // first round above the bound would never reach it. The rounds end as
    // well when the count stays the same, or after MaxNoiseRounds.
    const double bound = 0.05 * area;
    int32_t previous = -1;
    for (NoiseRounds = 1;; ++NoiseRounds) {
        sigma = MaskedRMS(dst, &Mask);
        const int32_t above = MaskAbove(dst, 3.0 * sigma, Mask);
        if (above <= bound || above == previous) return;
        if (NoiseRounds == MaxNoiseRounds) {
            if (SyslogStarted())
                Syslog().Log(QStringLiteral("Colony count: noise estimate stopped after %1 rounds "
                                            "with %2 of %3 pixels at or above 3 sigma")
                                 .arg(NoiseRounds)
                                 .arg(above)
                                 .arg(area));
            return;
        }
        previous = above;
    }
}

bool TColonyCounting::Selected(int32_t i, int32_t j) const {
    if (!Selections) return true;
    return Selections->IsPointIn(TPoint{j, i}) != InvertSelection;
}

bool TColonyCounting::IsSeed(int32_t i, int32_t j) const {
    return dst[i][j] >= CutOff && InDish(i, j) && Extremum(i, j, [](double v, double n) { return v > n; }) &&
           Selected(i, j);
}

void TColonyCounting::PlantSeed(int32_t i, int32_t j) {
    TPeak& peak = (*PeakList)[PeakList->Add(j, i)];
    peak.Add(j, i);
    for (int32_t di = -1; di <= 1; ++di)
        for (int32_t dj = -1; dj <= 1; ++dj) Avail[i + di][j + dj] = peak.ID;
    Weights.resize(static_cast<size_t>(PeakList->Count()));
    Weights[static_cast<size_t>(peak.ID)] = 9;
    static constexpr int32_t order[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                            {1, 1},   {1, 0},  {1, -1}, {0, -1}};
    for (const auto& [dx, dy] : order) peak.Add(j + dx, i + dy);
}

// A neighbour difference of independent noise of level s has a median
// magnitude of 0.6745·√2·s; every fourth row is enough for the median.
// Gaussian smoothing of width l leaves s / (2·√π·l) of white noise.
double TColonyCounting::PlateauDepthOf() const {
    size_t count = 0;
    for (size_t i = 0; i < src.size(); i += 4) count += src[i].empty() ? 0 : src[i].size() - 1;
    if (count == 0) return 0.0;
    const double median = NthSmallest(
        [this](auto take) {
            for (size_t i = 0; i < src.size(); i += 4)
                for (size_t j = 1; j < src[i].size(); ++j) take(std::abs(src[i][j] - src[i][j - 1]));
        },
        count / 2);
    const double noise = median / (0.6745 * std::sqrt(2.0));
    return PlateauDepthSigmas * noise / (2.0 * std::sqrt(std::numbers::pi) * std::max(LowPass, 1));
}

// The strict local maxima at or above the cut-off, in row-major order,
// without those that share a plateau with a better one.
std::vector<TPoint> TColonyCounting::FindSeeds() const {
    std::vector<TPoint> seeds;
    const int32_t rows = static_cast<int32_t>(dst.size());
    const int32_t cols = rows ? static_cast<int32_t>(dst[0].size()) : 0;
    for (int32_t i = 2; i <= rows - 3; ++i)
        for (int32_t j = 2; j <= cols - 3; ++j)
            if (IsSeed(i, j)) seeds.push_back({j, i});
    const int32_t plateauArea = std::max(static_cast<int32_t>(std::ceil(std::pow(DPM * 5.0, 2))), 64);
    return MergePlateauSeeds(dst, seeds, PlateauDepth, CutOff, plateauArea);
}

void TColonyCounting::CountColonies() {
    PeakList.reset();
    ResetAvail();
    EstimateNoise(PlateArea());
    CutOff = CutOffAt();
    PeakList = std::make_unique<TPeakList>();
    Weights.clear();
    for (const TPoint& s : FindSeeds()) PlantSeed(s.Y, s.X);
    while (GrowStep()) {
    }
    FillHistograms();
}

bool TColonyCounting::GrowStep() {
    if (!PeakList) return false;
    bool grew = false;
    for (TPeak& peak : *PeakList)
        if (!peak.Done && !peak.Nip(dst, Avail, Weights, CutOff)) grew = true;
    return grew;
}

void TColonyCounting::FillHistograms() {
    SizeHistogram.emplace(PeakList->PseudoRadiusVector(), 64);
    SizeHistogram->Xvalue = VectorDivide(SizeHistogram->Xvalue, DPM / 2.0);
    HeightHistogram.emplace(static_cast<float>(dstmin), static_cast<float>(dstmax), 101);
    for (double h : PeakList->HeightVector(dst)) HeightHistogram->AddValue(h);
}

}  // namespace zentrel
