/*
 * Holds the value array together with an orientation flag and keeps the per-sample IDs and Colors
 * as long as the sample count. SetSize, AddFeature and SetMat change the array first and then
 * refresh those lists through UpdateIndices, which reads the new count from the array. The feature
 * and sample getters return copies, so a caller that edits one has to write it back with
 * SetFeature. Element access is not range-checked, except that SetFeature ignores a bad index.
 */
#include "fcs/DataMatrix.h"

#include <algorithm>
#include <numeric>

#include "platform/Exceptions.h"
#include "platform/numerics/Matrices.h"

namespace zentrel {

TNSingleMatrix::TNSingleMatrix(const TNSingleMatrix& src) { *this = src; }

TNSingleMatrix& TNSingleMatrix::operator=(const TNSingleMatrix& src) {
    if (this == &src) return *this;
    fMat = src.fMat;
    fTransposed = src.fTransposed;
    Inds = src.Inds;
    Colors = src.Colors;
    fClusters.K = src.fClusters.K;
    fClusters.IDs = src.fClusters.IDs;
    fClusters.Counts.clear();
    // SampleCount depends on fMat and fTransposed, so both are assigned before this test. A source
    // whose IDs do not match its samples gives a copy numbered from 0.
    if (static_cast<int>(src.IDs.size()) == SampleCount()) {
        IDs = src.IDs;
    } else {
        IDs.assign(SampleCount(), 0);
        std::iota(IDs.begin(), IDs.end(), 0);
    }
    return *this;
}

// Existing IDs survive a resize: growing from 3 to 5 samples appends 3 and 4, shrinking cuts the
// tail. Added Colors start at 0.
void TNSingleMatrix::UpdateIndices() {
    const int n = SampleCount();
    const int old = static_cast<int>(IDs.size());
    IDs.resize(n);
    for (int i = old; i < n; ++i) IDs[i] = i;
    Colors.resize(n);
}

// Negative sizes count as 0. With no rows the column count is lost, because InnerCount reads it
// from the first row.
void TNSingleMatrix::SetSize(int Row, int Col) {
    fMat.resize(std::max(Row, 0));
    for (TSingleVector& row : fMat) row.resize(std::max(Col, 0));
    UpdateIndices();
}

void TNSingleMatrix::SetSize(int Samples, int Features, bool Transposed) {
    // The flag is set before the resize, since UpdateIndices needs it to tell samples from
    // features. Values already stored are not rearranged.
    fTransposed = Transposed;
    if (Transposed)
        SetSize(Features, Samples);
    else
        SetSize(Samples, Features);
}

void TNSingleMatrix::SetSizeLike(const TNSingleMatrix& src) {
    SetSize(src.SampleCount(), src.FeatureCount(), src.fTransposed);
}

void TNSingleMatrix::SetSampleCount(int n) { SetSize(n, FeatureCount(), fTransposed); }

void TNSingleMatrix::ResizeRows(int n) {
    for (TSingleVector& row : fMat) row.resize(std::max(n, 0));
    if (fTransposed) UpdateIndices();
}

TSingleVector TNSingleMatrix::GetFeature(int n) const {
    if (fTransposed) return fMat[n];
    TSingleVector result(OuterCount());
    for (int i = 0; i < OuterCount(); ++i) result[i] = fMat[i][n];
    return result;
}

TSingleVector TNSingleMatrix::GetSample(int n) const {
    if (!fTransposed) return fMat[n];
    TSingleVector result(OuterCount());
    for (int j = 0; j < OuterCount(); ++j) result[j] = fMat[j][n];
    return result;
}

void TNSingleMatrix::SetFeature(int n, const TSingleVector& values) {
    if (n < 0 || n >= FeatureCount()) return;
    const int count = std::min(static_cast<int>(values.size()), SampleCount());
    for (int i = 0; i < count; ++i) SetCell(i, n, values[i]);
}

void TNSingleMatrix::AddFeature(const TSingleVector& Values) {
    const int samples = SampleCount();
    const bool empty = fMat.empty();
    Assert(empty || static_cast<int>(Values.size()) == samples,
           QStringLiteral("New Feature Sample Count is wrooong"));
    if (fTransposed || empty) {
        fMat.push_back(Values);
        // The first feature went in as one stored row; 3 values form a 1 x 3 array, which is
        // turned into 3 samples of 1 feature.
        if (empty && !fTransposed) fMat = TransposeSingleMatrix(fMat);
    } else {
        for (int i = 0; i < samples; ++i) fMat[i].push_back(Values[i]);
    }
    UpdateIndices();
}

// The orientation flag stays as it was, so m must already be laid out that way.
void TNSingleMatrix::SetMat(TSingleMatrix m) {
    fMat = std::move(m);
    ResetIDs();
}

void TNSingleMatrix::ResetIDs() {
    UpdateIndices();
    std::iota(IDs.begin(), IDs.end(), 0);
}

TNSingleMatrix TNSingleMatrix::Transpose() const {
    TNSingleMatrix result;
    result.fMat = TransposeSingleMatrix(fMat);
    result.fTransposed = !fTransposed;
    result.IDs = IDs;
    result.Colors = Colors;
    result.Inds = Inds;
    result.fClusters = fClusters;
    return result;
}

TDoubleMatrix TNSingleMatrix::DoubleMatrix() const {
    TDoubleMatrix result(SampleCount(), TDoubleVector(FeatureCount()));
    for (int i = 0; i < SampleCount(); ++i)
        for (int j = 0; j < FeatureCount(); ++j) result[i][j] = GetCell(i, j);
    return result;
}

void TNSingleMatrix::GetMinMax(int Feature, float& Min, float& Max) const {
    MinMaxSingleVector(GetFeature(Feature), Min, Max, false);
}

}  // namespace zentrel
