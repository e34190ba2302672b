#pragma once
// Reduction of a feature space by merging strongly correlated feature
// columns. A TFeatureMap holds one group of input columns for every column of
// the reduced space; a group's value is the signed mean of its columns.
//
// Feature-map stream (little-endian int32 throughout): the group count, then
// for each group its item count followed by ind and sign of every item. An
// empty map is a single 0.

#include "core/streams/Streams.h"
#include "platform/numerics/MatrixTypes.h"
#include "platform/numerics/RowMatrix.h"

#include <cstdint>
#include <vector>

namespace zentrel {

// The m x m correlation matrix of the m columns of the row-per-sample matrix
// M; the diagonal is 0, a constant column correlates 0 with every other.
// Standard deviations use n - 1 and the sum is divided by n, so two perfectly
// correlated columns give (n - 1) / n. Raises Exception when a row is not as
// long as row 0.
TDoubleMatrix CorrelationMatrix(const TDoubleMatrix& M);
TDoubleMatrix CorrelationMatrix(const TRowMatrix& M);

struct TMatrixElement {
    double Value = 0.0;
    int32_t Row = 0;
    int32_t Col = 0;  // always Col < Row
    TMatrixElement* prev = nullptr;
    TMatrixElement* next = nullptr;
};
using PMatrixElement = TMatrixElement*;
// Lower triangle of a square matrix: row i holds the elements of columns 0..i-1.
using TCorrMatrix = std::vector<std::vector<TMatrixElement>>;

TMatrixElement MatrixElement(double Value, int32_t Row, int32_t Col);

struct TFeatureMapItem {
    int32_t ind = 0;   // column of the space the map applies to
    int32_t sign = 0;  // +1, -1 or 0
    friend bool operator==(const TFeatureMapItem&, const TFeatureMapItem&) = default;
};
using TFeatureMapGroup = std::vector<TFeatureMapItem>;
using TFeatureMap = std::vector<TFeatureMapGroup>;

// The elements of a correlation matrix's lower triangle at or above a
// cut-off, for one greedy pairing pass. The list points into cm, which it owns.
class TMatrixElementList {
public:
    // M square; lists the elements whose value is at least CutOff (a signed
    // comparison; NaN is never listed), row by row. Raises Exception unless M
    // is square.
    TMatrixElementList(const TDoubleMatrix& M, double CutOff);
    TMatrixElementList(const TMatrixElementList&) = delete;
    TMatrixElementList& operator=(const TMatrixElementList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    const TMatrixElement& Items(int i) const { return *FItems.at(static_cast<size_t>(i)); }

    // By |Value|, largest first.
    void SortByValue();
    // One pass: pairs elements from the strongest down, dropping every element
    // that shares a feature with a kept pair. Groups of the kept pairs
    // (Col +1, Row by the value's sign) in pairing order, then one group for
    // every unpaired column in increasing order; the identity map when
    // nothing is listed.
    TFeatureMap CreateMap();
    // Takes the element at [row][col] out of the chain.
    void Unlink(int row, int col);

    TCorrMatrix cm;
    int cmsize = 0;
    double cutoff = 0.0;

private:
    void UnlinkNeighbours(int r, int c);

    std::vector<PMatrixElement> FItems;
};

// The map of the full recursive reduction of the row-per-sample matrix M.
TFeatureMap ReduceByCorrelation(const TDoubleMatrix& M, double CutOff);
TFeatureMap ReduceByCorrelation(const TRowMatrix& M, double CutOff);
// One value per group; an empty map gives v. Raises Exception when an item's
// column lies outside v.
TDoubleVector MapFeatureVector(const TDoubleVector& v, const TFeatureMap& map);
TDoubleMatrix ApplyFeatureMap(const TDoubleMatrix& M, const TFeatureMap& map);
TDoubleMatrix ApplyFeatureMap(const TRowMatrix& M, const TFeatureMap& map);
// The map over outer's input columns that applies outer, then inner. Raises
// Exception when inner names a group outer does not have.
TFeatureMap ComposeFeatureMaps(const TFeatureMap& outer, const TFeatureMap& inner);

void WriteFeatureMap(TStream& stream, const TFeatureMap& map);
// Clears map first. A missing or zero group count leaves it empty; a group
// count that is negative or larger than the bytes left over four cannot come
// from a written map and leaves it empty too. A group whose item count is
// missing or whose items do not fit the bytes left stops the reading: that
// group and all later ones stay empty. No error is raised.
void ReadFeatureMap(TStream& stream, TFeatureMap& map);

}  // namespace zentrel
