#pragma once
// TNSingleMatrix: a samples-by-features matrix of Singles (rows are events or
// cells, columns are parameters) with one ID and one colour per sample. The
// values are stored either sample by sample ([sample][feature]) or feature
// by feature ([feature][sample], "transposed"); the accessors hide which.
// A value type: copying copies every array.

#include <cstdint>
#include <vector>

#include "core/numerics/NumericTools.h"
#include "core/numerics/myKMeansVectors.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

class TNSingleMatrix {
public:
    TNSingleMatrix() = default;
    TNSingleMatrix(const TNSingleMatrix& src);
    TNSingleMatrix& operator=(const TNSingleMatrix& src);
    TNSingleMatrix(TNSingleMatrix&&) = default;
    TNSingleMatrix& operator=(TNSingleMatrix&&) = default;

    // Stored rows, and the length of the first stored row (0 without rows).
    int OuterCount() const { return static_cast<int>(fMat.size()); }
    int InnerCount() const { return fMat.empty() ? 0 : static_cast<int>(fMat.front().size()); }
    int SampleCount() const { return fTransposed ? InnerCount() : OuterCount(); }
    int FeatureCount() const { return fTransposed ? OuterCount() : InnerCount(); }
    bool Transposed() const { return fTransposed; }
    const TSingleMatrix& Mat() const { return fMat; }

    // The stored array Row x Col, orientation unchanged.
    void SetSize(int Row, int Col);
    void SetSize(int Samples, int Features, bool Transposed);
    void SetSizeLike(const TNSingleMatrix& src);
    void SetSampleCount(int n);
    // Every stored row to length n.
    void ResizeRows(int n);

    float GetCell(int sample, int feature) const {
        return fTransposed ? fMat[feature][sample] : fMat[sample][feature];
    }
    void SetCell(int sample, int feature, float value) {
        (fTransposed ? fMat[feature][sample] : fMat[sample][feature]) = value;
    }
    void SetRaw(int row, int col, float value) { fMat[row][col] = value; }
    // Direct access to one stored row (a feature when transposed).
    TSingleVector& RawRow(int row) { return fMat[row]; }

    TSingleVector GetFeature(int n) const;
    TSingleVector GetSample(int n) const;
    // Overwrites feature n for the first min(values, samples) samples;
    // nothing when n is out of range.
    void SetFeature(int n, const TSingleVector& values);
    // Appends a feature of exactly SampleCount values (an assertion otherwise).
    void AddFeature(const TSingleVector& Values);
    // Takes m as the stored array and numbers the IDs 0..n - 1.
    void SetMat(TSingleMatrix m);
    void ResetIDs();
    // The same content in the other orientation.
    TNSingleMatrix Transpose() const;
    // [sample][feature] as Doubles.
    TDoubleMatrix DoubleMatrix() const;
    // Smallest and largest value of the feature, zeros counted.
    void GetMinMax(int Feature, float& Min, float& Max) const;

    // ---- normalisation, sub-spaces and clustering (DataMatrixClusters.cpp) ----

    // z-scores every feature in place.
    void Normalize();
    // z-scores the listed features; offset and norm get their means and
    // inverse standard deviations.
    void Normalize(const TIntVector& Inds, TDoubleVector& offset, TDoubleVector& norm);
    // [sample][feature] of the listed features that exist (kept in Inds) and
    // the listed samples that exist (all samples when CellList is empty).
    TSingleMatrix SubSpace(const TIntVector& ParIndexList, const TIntVector& CellList);
    // The cluster of sample n, -1 when n has none.
    int ClusterOf(int n) const;
    // Colors := the 26-colour palette entry of each sample's cluster, opaque.
    void PaintClusters();
    // For every sample, column ClusterOf(sample) of mat ([feature][cluster]);
    // zeros for a sample without a cluster.
    TSingleMatrix ClusterCentersMapped(const TSingleMatrix& mat) const;
    // Lloyd's k-means from K distinct random samples. A cluster that loses
    // all its members keeps its centre. The assignment runs on Threads
    // threads (0: one per processor) with the same result for any count.
    // Stops after MaxPasses passes, logging a warning, when it does not
    // settle.
    void K_means(int K, int Threads = 0, int MaxPasses = KMeansMaxPasses);
    // K_means from the given centres (one row of features each).
    void K_means(const TSingleMatrix& Centres, int Threads = 0, int MaxPasses = KMeansMaxPasses);
    // Bisecting k-means; every sample its own cluster when K >= SampleCount.
    void BTree_K_means(int K);
    const TKmeansResult& Clusters() const { return fClusters; }

    std::vector<int> IDs;
    std::vector<int> Inds;
    std::vector<uint32_t> Colors;
    TScaler Scaler;

private:
    // IDs and Colors as long as SampleCount; new IDs numbered by index.
    void UpdateIndices();

    // Every sample its own cluster.
    void SingletonClusters();
    // [sample][feature], copied when stored feature by feature.
    TSingleMatrix SampleRows() const;

    bool fTransposed = false;
    TSingleMatrix fMat;
    TKmeansResult fClusters;
};

}  // namespace zentrel
