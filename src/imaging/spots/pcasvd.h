#pragma once
// Principal component analysis of a samples-by-variables matrix, computed once
// when the object is made, on ALGLIB's PCA basis (centring, then a singular
// value decomposition). The classification project reduces its features with
// it; a spot finds the main direction of its pixel cloud with it.

#include "platform/numerics/MatrixTypes.h"
#include "platform/numerics/RowMatrix.h"

namespace zentrel {

class TPca {
public:
    // data: one row per sample, every row as long as row 0. option and
    // Algorithm are accepted for the callers' sake and change nothing. With
    // fewer than two rows (or no columns) nothing is computed.
    TPca(const TDoubleMatrix& data, int option, int Algorithm);
    // The same from rows in one block.
    TPca(const TRowMatrix& data, int option, int Algorithm);

    // Variance along each principal axis, in decreasing order.
    TDoubleVector evals;
    // Row i is the i-th principal axis, a unit vector over the variables, in
    // the order of evals; the sign of each axis is the decomposition's.
    TDoubleMatrix evects;

    // Number of principal axes (rows of evects); 0 when nothing was computed.
    int Count() const { return static_cast<int>(evects.size()); }

    // Dot product of Data with axis EVectorNumber over the shorter of the two
    // lengths; the data are not centred first.
    double Projection(int EVectorNumber, const TDoubleVector& Data) const;
    // Rotates every row of Data in place into the principal basis, using the
    // first m axes and variables, m being the length of Data[0]. No centring.
    void Projection(TDoubleMatrix& Data) const;
};

}  // namespace zentrel
