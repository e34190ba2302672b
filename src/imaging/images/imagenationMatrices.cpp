// Element-wise matrix operations and the polynomial background flattening.

#include "imaging/images/imagenation.h"

#include "core/services/Syslogger.h"
#include "imaging/geometry/U2DFit.h"
#include "platform/Exceptions.h"
#include "platform/numerics/ElementWise.h"
#include "platform/numerics/Matrices.h"

#include <cmath>

namespace zentrel {

namespace {

// f(a[i][j], b[i][j]) shaped like a; b must cover a.
template <typename F>
TDoubleMatrix Combine(const TDoubleMatrix& a, const TDoubleMatrix& b, const char* routine, F f) {
    // The row counts are checked before b[i] is indexed, and each row's length before its cells
    // are read, so rows of differing lengths are handled one by one.
    CoveredLength(a, b, routine);
    TDoubleMatrix result(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const size_t cols = CoveredLength(a[i], b[i], routine);
        result[i].resize(cols);
        for (size_t j = 0; j < cols; ++j) result[i][j] = f(a[i][j], b[i][j]);
    }
    return result;
}

}  // namespace

TDoubleMatrix ZeroBelow(const TDoubleMatrix& m, double t) {
    // A NaN is not below t and is therefore kept.
    return EachOf(m, [t](double x) { return x < t ? 0.0 : x; });
}

TDoubleMatrix SubtractMatrix(const TDoubleMatrix& a, const TDoubleMatrix& b) {
    return Combine(a, b, "SubtractMatrix", [](double x, double y) { return x - y; });
}

TDoubleMatrix ZeroMatrixLike(const TDoubleMatrix& m) {
    return EachOf(m, [](double) { return 0.0; });
}

TDoubleMatrix DivideMatrixByScalar(const TDoubleMatrix& m, double d) {
    // FlattenBackground relies on this case: a surface whose maximum is 0 becomes a zero divisor,
    // which DivideMatrices turns into zeros instead of infinities.
    if (d == 0.0) return ZeroMatrixLike(m);
    return EachOf(m, [d](double x) { return x / d; });
}

TDoubleMatrix DivideMatrices(const TDoubleMatrix& a, const TDoubleMatrix& b) {
    return Combine(a, b, "DivideMatrices",
                   [](double x, double y) { return y == 0.0 ? 0.0 : x / y; });
}

TDoubleMatrix ArcSinhMatrix(const TDoubleMatrix& m) {
    return EachOf(m, [](double x) { return std::asinh(x); });
}

TDoubleMatrix FlattenBackground(TDoubleMatrix& Surface, const TDoubleMatrix& m,
                                TDoubleMatrix& Flattened, int32_t Order) {
    // Both outputs get their shape and zeros before the fit, so they are usable if it fails. They
    // are overwritten before m is read, so m must be a different matrix from either.
    Surface = ZeroMatrixLike(m);
    Flattened = ZeroMatrixLike(m);
    try {
        TDoubleVector X, Y, Z;
        for (size_t y = 0; y < m.size(); ++y)
            for (size_t x = 0; x < m[y].size(); ++x) {
                // Pushes one entry to each vector per cell, row by row, so the same index in X, Y
                // and Z describes one cell.
                X.push_back(static_cast<double>(x));
                Y.push_back(static_cast<double>(y));
                Z.push_back(m[y][x]);
            }
        TSurfaceFit fit;
        // Passes the index of the last point, not the number of points: 11 for a matrix of 3 x 4
        // cells.
        fit.Create(X, Y, Z, static_cast<int32_t>(Z.size()) - 1, Order);
        for (size_t y = 0; y < Surface.size(); ++y)
            for (size_t x = 0; x < Surface[y].size(); ++x) Surface[y][x] = fit.Calc(x, y);
        // With a surface maximum of 200, a cell of 100 where the surface is 50 is divided by 50 /
        // 200 = 0.25 and becomes 400. Cells at the surface's peak keep their value.
        Flattened = DivideMatrices(m, DivideMatrixByScalar(Surface, MatrixMax(Surface)));
    } catch (const Exception& e) {
        // A failed fit is not reported to the caller other than through the zeros in Flattened;
        // exceptions of types not derived from Exception still pass through.
        LogIfStarted(QStringLiteral("FlattenBackground: %1").arg(e.Message()));
    }
    return Surface;
}

}  // namespace zentrel
