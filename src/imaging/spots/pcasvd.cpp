#include "imaging/spots/pcasvd.h"

#include <libalglib/dataanalysis.h>

#include <algorithm>

#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// Every row must be as long as the first; a ragged matrix is refused here
// rather than read past the end of a short row.
void CheckRectangular(const TDoubleMatrix& data, const char* what) {
    for (size_t r = 1; r < data.size(); ++r) {
        Assert(data[r].size() == data[0].size(),
               QStringLiteral("%1: row %2 has %3 values, row 0 has %4")
                   .arg(QLatin1String(what))
                   .arg(r)
                   .arg(data[r].size())
                   .arg(data[0].size()));
    }
}

// Rows x columns of data in ALGLIB's matrix.
template <typename Matrix>
alglib::real_2d_array AlglibMatrix(const Matrix& data, alglib::ae_int_t n, alglib::ae_int_t m) {
    alglib::real_2d_array x;
    x.setlength(n, m);
    for (alglib::ae_int_t r = 0; r < n; ++r)
        for (alglib::ae_int_t c = 0; c < m; ++c) x[r][c] = data[size_t(r)][size_t(c)];
    return x;
}

// The variances along the principal axes of the n x m matrix x and the
// axes, zero-filled when the decomposition fails.
void Decompose(const alglib::real_2d_array& x, alglib::ae_int_t n, alglib::ae_int_t m, TDoubleVector& evals,
               TDoubleMatrix& evects) {
    evals.assign(m, 0.0);
    evects.assign(m, TDoubleVector(m, 0.0));
    alglib::ae_int_t info = 0;
    alglib::real_1d_array variances;
    alglib::real_2d_array basis;
    try {
        alglib::pcabuildbasis(x, n, m, info, variances, basis);
    } catch (const alglib::ap_error&) {
        // Input ALGLIB refuses (values that are not finite): the axes stay
        // zero-filled, as they are when the decomposition does not converge.
        return;
    }
    if (variances.length() != m || basis.rows() != m || basis.cols() != m) return;
    for (alglib::ae_int_t i = 0; i < m; ++i) {
        evals[i] = variances[i];
        for (alglib::ae_int_t j = 0; j < m; ++j) evects[i][j] = basis[j][i];
    }
}

}  // namespace

TPca::TPca(const TDoubleMatrix& data, int /*option*/, int /*Algorithm*/) {
    if (data.size() < 2 || data[0].empty()) return;
    CheckRectangular(data, "TPca");
    const auto n = static_cast<alglib::ae_int_t>(data.size());
    const auto m = static_cast<alglib::ae_int_t>(data[0].size());
    Decompose(AlglibMatrix(data, n, m), n, m, evals, evects);
}

TPca::TPca(const TRowMatrix& data, int /*option*/, int /*Algorithm*/) {
    if (data.size() < 2 || data.Columns() == 0) return;
    const auto n = static_cast<alglib::ae_int_t>(data.size());
    const auto m = static_cast<alglib::ae_int_t>(data.Columns());
    Decompose(AlglibMatrix(data, n, m), n, m, evals, evects);
}

double TPca::Projection(int EVectorNumber, const TDoubleVector& Data) const {
    Assert(EVectorNumber >= 0 && EVectorNumber < Count(),
           QStringLiteral("TPca.Projection: axis %1 of %2").arg(EVectorNumber).arg(Count()));
    const TDoubleVector& axis = evects[EVectorNumber];
    const size_t n = std::min(axis.size(), Data.size());
    double sum = 0.0;
    for (size_t l = 0; l < n; ++l) sum += Data[l] * axis[l];
    return sum;
}

void TPca::Projection(TDoubleMatrix& Data) const {
    if (Data.empty()) return;
    CheckRectangular(Data, "TPca.Projection");
    const size_t m = Data[0].size();
    Assert(m <= evects.size(), QStringLiteral("TPca.Projection: %1 columns, %2 variables")
                                   .arg(m)
                                   .arg(evects.size()));
    TDoubleVector rotated(m);
    for (TDoubleVector& row : Data) {
        for (size_t k = 0; k < m; ++k) {
            double sum = 0.0;
            for (size_t l = 0; l < m; ++l) sum += row[l] * evects[k][l];
            rotated[k] = sum;
        }
        row = rotated;
    }
}

}  // namespace zentrel
