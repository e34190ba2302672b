// The display matrix of a data set: spillover compensation, outlier
// clipping, display scales and the per-parameter statistics.
#include <algorithm>
#include <cmath>

#include "core/numerics/MatrixAlgebra.h"
#include "core/threads/ParallelFor.h"
#include "fcs/FcsStatistics.h"
#include "fcs/FcsStream.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

constexpr int kCompensationChunk = 4096;
constexpr int kTransformChunk = 65536;

// Grows but does not shrink, so entries beyond n and values already present are kept.
void Resize(TSingleVector& v, size_t n) {
    if (v.size() < n) v.resize(n, 0.0f);
}

}  // namespace

// Applies the scale to separate chunks in parallel. For 70000 values there are two chunks, the
// second covering indices 65536 to 69999.
void TransformInPlace(const TScale& scale, TSingleVector& values) {
    const int n = static_cast<int>(values.size());
    ParallelFor((n + kTransformChunk - 1) / kTransformChunk, [&](int chunk) {
        const int end = std::min(n, (chunk + 1) * kTransformChunk);
        for (int i = chunk * kTransformChunk; i < end; ++i) values[i] = scale.Transform(values[i]);
    });
}

// Gives the data range, or with crop the quartile fences limited to that range. For 1, 2, 3, 4,
// 100 the quartiles are 2 and 4, so the fences are -1 and 7 and the result is 1 to 7. The values
// are taken by copy because nth_element reorders them.
void Fences(TSingleVector values, bool crop, float& lo, float& hi) {
    lo = hi = 0;
    if (values.empty()) return;
    const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
    // The extremes are read out before nth_element runs, as the iterators would point at other
    // values afterwards.
    lo = *smallest;
    hi = *largest;
    if (!crop) return;
    const size_t n = values.size();
    std::nth_element(values.begin(), values.begin() + n / 4, values.end());
    const float q1 = values[n / 4];
    std::nth_element(values.begin(), values.begin() + 3 * n / 4, values.end());
    const float q3 = values[3 * n / 4];
    lo = std::max(q1 - 1.5f * (q3 - q1), lo);
    hi = std::min(q3 + 1.5f * (q3 - q1), hi);
}

void MeanAndStdDev(const TSingleVector& values, float& mean, float& sigma) {
    const size_t n = values.size();
    double sum = 0;
    for (float v : values) sum += v;
    if (n <= 1) {
        mean = sigma = static_cast<float>(sum);
        return;
    }
    const double m = sum / static_cast<double>(n);
    double squares = 0;
    for (float v : values) squares += (v - m) * (v - m);
    mean = static_cast<float>(m);
    // Dividing by n - 1 gives the sample deviation: 1, 2, 3 have mean 2 and squares summing to 2,
    // hence sigma 1.
    sigma = static_cast<float>(std::sqrt(squares / static_cast<double>(n - 1)));
}

// Works on a copy, so data keeps the values as loaded. The steps run in a fixed order:
// compensation, clipping, then scaling, with the scales set up from the clipped ranges.
TNSingleMatrix TDataSet::GetDataMatrix(TMatrixProgress* progress) {
    TNSingleMatrix result;
    if (data.SampleCount() == 0) return result;
    if (progress) progress->Restart(QStringLiteral("Processing datum matrix..."), data.FeatureCount());
    try {
        result = data;
        if (ApplySpillover) Compensate(result);
    } catch (const Exception& e) {
        // The progress display is closed before the message box opens. The caller gets an empty
        // matrix, and CompensatedData and the statistics keep their former contents.
        if (progress) progress->Close();
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK);
        return TNSingleMatrix();
    }
    // Stored before clipping and scaling, so GetCompensatedFeature returns unclipped values in
    // linear units.
    CompensatedData = ApplySpillover ? result : data;
    CropAndScale(result, progress);
    TransformAndMeasure(result, progress);
    if (progress) progress->Close();
    return result;
}

void TDataSet::CropAndScale(TNSingleMatrix& result, TMatrixProgress* progress) {
    const size_t p = static_cast<size_t>(result.FeatureCount());
    for (TSingleVector* v : {&mins, &maxs, &means, &sigmas}) Resize(*v, p);
    if (Scales.size() < p) Scales.resize(p);
    if (ParData.size() < p) ParData.resize(p);
    if (logpar.size() < p) logpar.resize(p, false);
    // After a cancel the features not reached stay unclipped and keep the limits already in mins
    // and maxs. The second loop still sets up a scale for every feature.
    for (size_t j = 0; j < p && !(progress && progress->Cancelled()); ++j) {
        TSingleVector values = result.GetFeature(static_cast<int>(j));
        Fences(values, CropOutliers, mins[j], maxs[j]);
        if (CropOutliers) {
            for (float& v : values) v = std::clamp(v, mins[j], maxs[j]);
            result.SetFeature(static_cast<int>(j), values);
        }
        if (progress) progress->StepIt();
    }
    for (size_t j = 0; j < p; ++j) {
        TMinMax& range = ParData[j];
        range.Minimum = mins[j];
        range.Maximum = maxs[j];
        // Read from result again, so the percentile is that of the clipped values.
        range.NP = NegativePercentile(result.GetFeature(static_cast<int>(j)), 5);
        range.PosD = static_cast<float>(Decades);
        range.NegD = static_cast<float>(NegDecades);
        // Features not flagged in logpar get a linear scale whatever ScaleType says.
        Scales[j].Init(range, logpar[j] ? ScaleType : TScaleType::stLin);
    }
}

void TDataSet::TransformAndMeasure(TNSingleMatrix& result, TMatrixProgress* progress) {
    if (progress) progress->Restart(QStringLiteral("Scaling data"), result.FeatureCount());
    for (int j = 0; j < result.FeatureCount() && !(progress && progress->Cancelled()); ++j) {
        const TScale& scale = Scales[j];
        TSingleVector values = result.GetFeature(j);
        TransformInPlace(scale, values);
        result.SetFeature(j, values);
        // From here mins and maxs are in display units, like the mean and sigma below; ParData
        // keeps the range from before the transform.
        mins[j] = scale.Transform(mins[j]);
        maxs[j] = scale.Transform(maxs[j]);
        MeanAndStdDev(values, means[j], sigmas[j]);
        if (progress) progress->StepIt();
    }
}

TDoubleMatrix TDataSet::GetDataMatrixDouble(TMatrixProgress* progress) {
    return GetDataMatrix(progress).DoubleMatrix();
}

TSingleVector TDataSet::GetRow(int n) const {
    return n >= 0 && n < data.SampleCount() ? data.GetSample(n) : TSingleVector();
}

TSingleVector TDataSet::GetCompensatedFeature(int n) const {
    // Falls back to the loaded events while no display matrix has been built.
    const TNSingleMatrix& source = CompensatedData.FeatureCount() > 0 ? CompensatedData : data;
    return n >= 0 && n < source.FeatureCount() ? source.GetFeature(n) : TSingleVector();
}

void TDataSet::Compensate(TNSingleMatrix& Mat) const {
    const int n = static_cast<int>(SpillInds.size());
    // Without spillover parameters the matrix stays as it is.
    if (n == 0) return;
    if (static_cast<int>(spillover.size()) != n ||
        std::any_of(spillover.begin(), spillover.end(), [n](const TDoubleVector& row) { return static_cast<int>(row.size()) != n; }))
        throw Exception(QStringLiteral("The spillover matrix does not match its %1 parameters").arg(n));
    // All indices are checked before the parallel part, where the cells are accessed without range
    // checks.
    for (int index : SpillInds)
        if (index < 0 || index >= Mat.FeatureCount())
            throw Exception(QStringLiteral("Spillover parameter %1 is not in the data").arg(index + 1));
    // A measured event is taken as the true event, as a row, times spillover, so the inverse of
    // the transpose recovers it as a column. With rows (1, 0.1) and (0, 1), a true (100, 50) is
    // measured as (100, 60), and the second value returns as 60 - 0.1 * 100 = 50.
    const TSingleMatrix inverse = MatrixToSingle(MatrixInverse(MatrixTranspose(spillover)));
    const int samples = Mat.SampleCount();
    const int chunks = (samples + kCompensationChunk - 1) / kCompensationChunk;
    ParallelFor(chunks, [&](int chunk) {
        TSingleVector v(n);
        const int end = std::min(samples, (chunk + 1) * kCompensationChunk);
        for (int e = chunk * kCompensationChunk; e < end; ++e) {
            // All n measured values are copied to v before any is overwritten; otherwise the later
            // products would mix in compensated values.
            for (int k = 0; k < n; ++k) v[k] = Mat.GetCell(e, SpillInds[k]);
            for (int k = 0; k < n; ++k) Mat.SetCell(e, SpillInds[k], DotS(inverse[k], v));
        }
    });
}

// Measures one parameter from the loaded events, without compensation or display scale. Outliers
// are left out of the mean and sigma here, whereas CropAndScale moves them to the fence.
void TDataSet::ProcessCropAndLog(int j) {
    if (j < 0 || j >= data.FeatureCount()) return;
    for (TSingleVector* v : {&mins, &maxs, &means, &sigmas}) Resize(*v, static_cast<size_t>(j) + 1);
    const TSingleVector values = data.GetFeature(j);
    Fences(values, CropOutliers, mins[j], maxs[j]);
    TSingleVector kept;
    for (float v : values)
        if (!CropOutliers || (v >= mins[j] && v <= maxs[j])) kept.push_back(v);
    MeanAndStdDev(kept, means[j], sigmas[j]);
    // MeanAndStdDev returns the value itself as sigma for a single value, so the spread is set to
    // 0 here.
    if (kept.size() <= 1) sigmas[j] = 0;
}

}  // namespace zentrel
