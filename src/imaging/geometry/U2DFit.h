#pragma once
// TSurfaceFit: a least-squares polynomial surface z = f(x, y) of order n with
// its evaluation and its two stored forms (settings keys and stream).
//
// Each coordinate is normalised as x' = (x - ox) sx + 1 (likewise y and z); a
// fit made by Create maps the data's range of each coordinate onto [1, 2]. The
// terms are x'^i y'^j for i = 0..n (outer) and j = 0..n - i (inner): for n = 2
// 1, y', y'^2, x', x' y', x'^2. Calc gives (sum Cij[k] term[k] - 1) / sz + oz.
//
// A new record is the fit that was never stored: order 0, Cij = [1], offsets 0
// and scales 1, so it evaluates to 0 everywhere.
//
// Stream (little-endian): Int32 version (1, not checked when read), Doubles
// ox, oy, oz, sx, sy, sz, Int32 order, then Cij as Int32 count and Doubles.
// Settings keys: prefix + "_OffsetX", "_OffsetY", "_OffsetZ", "_ScaleX",
// "_ScaleY", "_ScaleZ", "_Order" and "_C_" + k for k = 0 .. Size - 1.

#include <QString>
#include <cstdint>

#include "core/streams/Streams.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

class TIniFile;

struct TSurfaceFit {
    // Orders above this are refused: their terms overflow any useful
    // precision, and a damaged file must not make the reader allocate or loop
    // without bound.
    static constexpr int32_t MaxOrder = 100;

    int32_t fOrder = 0;
    TDoubleMatrix U;  // the normal matrix after its decomposition
    TDoubleMatrix V;
    TDoubleVector S;
    TDoubleVector B;
    TDoubleVector Cij{1.0};
    int32_t Size = 1;
    double ox = 0.0, sx = 1.0;
    double oy = 0.0, sy = 1.0;
    double oz = 0.0, sz = 1.0;

    // Raises Exception for an order outside 0 .. MaxOrder.
    void SetOrder(int32_t n);
    // The Size terms at normalised coordinates.
    TDoubleVector Terms(double x, double y) const;

    // Fits the points 0 .. Ubound of X, Y and Z with the given order. Normal
    // equations solved through a singular value decomposition, components
    // whose singular value is not positive left out; a degenerate point set
    // still gives coefficients. Ubound -1 fits no point (all coefficients 0).
    // Raises Exception when an array is shorter than Ubound + 1 or the order
    // is out of range.
    void Create(const TDoubleVector& X, const TDoubleVector& Y, const TDoubleVector& Z,
                int32_t Ubound, int32_t order);
    // Coefficients beyond the stored ones count as 0.
    double Calc(double x, double y) const;
    void CopyFrom(const TSurfaceFit& a);

    void SaveToIniFile(TIniFile& IniFile, const QString& section, const QString& prefix) const;
    // Missing keys read as offsets 0, scales 1, order 0 and coefficients 0;
    // order 0 with coefficient 0 reading 0 gives Cij = [1]. An order outside
    // 0 .. MaxOrder is logged and read as 0.
    void LoadFromIniFile(const TIniFile& IniFile, const QString& section, const QString& prefix);

    void SaveToStream(TStream& st) const;
    // Raises the stream read error when the stream ends early, a count does
    // not fit in the bytes left or the order is outside 0 .. MaxOrder; the
    // record is unchanged then.
    void LoadFromStream(TStream& st);

    // Fits order 3 to 1000 x 1000 grid points in [1, 2] x [1, 2] whose z is
    // the sum of the ten order-3 terms, and returns the largest absolute
    // residual over the grid.
    double Selftest();
};

}  // namespace zentrel
