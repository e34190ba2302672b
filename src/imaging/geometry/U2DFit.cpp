/*
 * Fits a polynomial surface z(x, y) to points by least squares, evaluates it, and saves and loads
 * it. Create scales the three coordinates, sums the normal equations over the points and solves
 * them through a singular value decomposition; Calc applies the same scaling and undoes it for z.
 * Terms fixes the order of the coefficients for fitting, evaluation and storage alike. Calc needs
 * a fit from Create or one of the load methods first.
 */
#include "imaging/geometry/U2DFit.h"

#include <algorithm>
#include <cmath>

#include "core/numerics/SignalHelpers.h"
#include "core/services/Syslogger.h"
#include "core/streams/Streamtools.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/numerics/SingularValues.h"

namespace zentrel {

namespace {

bool OrderInRange(int32_t n) { return n >= 0 && n <= TSurfaceFit::MaxOrder; }

// Offset and scale that map [lo, hi] onto [1, 2]; scale 1 for a single value.
void Normalisation(const TDoubleVector& v, int32_t Ubound, double& offset, double& scale) {
    offset = 0.0;
    scale = 1.0;
    if (Ubound < 0) return;
    // Ubound is the last index used, hence the + 1 for the end; -1 means no points and keeps
    // offset 0 and scale 1.
    const auto [lo, hi] = std::minmax_element(v.begin(), v.begin() + Ubound + 1);
    offset = *lo;
    // The scale alone maps onto [0, 1]; callers add the 1. For values from 10 to 30 it is 0.05,
    // and 20 becomes 0.5 + 1 = 1.5. The test avoids dividing by zero when all values are equal.
    if (*hi != *lo) scale = 1.0 / (*hi - *lo);
}

void AddInPlace(TDoubleMatrix& A, const TDoubleMatrix& M) {
    for (size_t i = 0; i < A.size(); ++i)
        for (size_t j = 0; j < A[i].size(); ++j) A[i][j] += M[i][j];
}

QString Key(const QString& prefix, const char* suffix) { return prefix + QLatin1String(suffix); }

}  // namespace

void TSurfaceFit::SetOrder(int32_t n) {
    if (!OrderInRange(n))
        throw Exception(QStringLiteral("TSurfaceFit: order %1 outside 0..%2").arg(n).arg(MaxOrder));
    fOrder = n;
    // The number of products x^i * y^j with i + j <= n; order 3 gives 4 * 5 / 2 = 10. Set together
    // with fOrder, as Terms uses both.
    Size = (n + 1) * (n + 2) / 2;
}

// Powers of y run fastest: order 2 gives 1, y, y^2, x, xy, x^2. Saved coefficients depend on this
// order, so changing it would spoil stored fits.
TDoubleVector TSurfaceFit::Terms(double x, double y) const {
    TDoubleVector t;
    t.reserve(static_cast<size_t>(Size));
    double xi = 1.0;
    for (int32_t i = 0; i <= fOrder; ++i) {
        double term = xi;
        for (int32_t j = 0; j <= fOrder - i; ++j) {
            t.push_back(term);
            term *= y;
        }
        xi *= x;
    }
    return t;
}

void TSurfaceFit::Create(const TDoubleVector& X, const TDoubleVector& Y, const TDoubleVector& Z,
                         int32_t Ubound, int32_t order) {
    // Computed in 64 bits so that the largest Ubound does not overflow.
    const int64_t needed = int64_t(Ubound) + 1;
    Assert(needed >= 0 && std::min({X.size(), Y.size(), Z.size()}) >= static_cast<size_t>(needed),
           QStringLiteral("TSurfaceFit.Create: %1 points asked of arrays of %2, %3 and %4")
               .arg(needed).arg(X.size()).arg(Y.size()).arg(Z.size()));
    // Must come before Terms and the sizing of A and B, which depend on the order.
    SetOrder(order);
    Normalisation(X, Ubound, ox, sx);
    Normalisation(Y, Ubound, oy, sy);
    Normalisation(Z, Ubound, oz, sz);
    TDoubleMatrix A(static_cast<size_t>(Size), TDoubleVector(static_cast<size_t>(Size), 0.0));
    B.assign(static_cast<size_t>(Size), 0.0);
    for (int32_t p = 0; p <= Ubound; ++p) {
        const TDoubleVector t = Terms((X[p] - ox) * sx + 1.0, (Y[p] - oy) * sy + 1.0);
        const double z = (Z[p] - oz) * sz + 1.0;
        // A gathers the sum of t * t^T and B the sum of z * t, so their size depends on the order
        // and not on the number of points.
        AddInPlace(A, OuterProduct(t, t));
        for (int32_t k = 0; k < Size; ++k) B[k] += z * t[k];
    }
    SVDecompose(A, U, S, V);
    Cij = SVSolve(U, S, V, B);
}

double TSurfaceFit::Calc(double x, double y) const {
    const TDoubleVector t = Terms((x - ox) * sx + 1.0, (y - oy) * sy + 1.0);
    // Cij read from a stream is not checked against Size, so only the terms both sides have are
    // summed.
    const size_t n = std::min(t.size(), Cij.size());
    double v = 0.0;
    for (size_t k = 0; k < n; ++k) v += Cij[k] * t[k];
    // Reverses z' = (z - oz) * sz + 1 from Create.
    return (v - 1.0) / sz + oz;
}

void TSurfaceFit::CopyFrom(const TSurfaceFit& a) { *this = a; }

void TSurfaceFit::SaveToIniFile(TIniFile& IniFile, const QString& section,
                                const QString& prefix) const {
    IniFile.WriteFloat(section, Key(prefix, "_OffsetX"), ox);
    IniFile.WriteFloat(section, Key(prefix, "_OffsetY"), oy);
    IniFile.WriteFloat(section, Key(prefix, "_OffsetZ"), oz);
    IniFile.WriteFloat(section, Key(prefix, "_ScaleX"), sx);
    IniFile.WriteFloat(section, Key(prefix, "_ScaleY"), sy);
    IniFile.WriteFloat(section, Key(prefix, "_ScaleZ"), sz);
    IniFile.WriteInteger(section, Key(prefix, "_Order"), fOrder);
    // The number in the key is the position in the order of Terms; loading asks for the same
    // names.
    for (size_t k = 0; k < Cij.size(); ++k)
        IniFile.WriteFloat(section, Key(prefix, "_C_") + QString::number(k), Cij[k]);
}

void TSurfaceFit::LoadFromIniFile(const TIniFile& IniFile, const QString& section,
                                  const QString& prefix) {
    ox = IniFile.ReadFloat(section, Key(prefix, "_OffsetX"), 0.0);
    oy = IniFile.ReadFloat(section, Key(prefix, "_OffsetY"), 0.0);
    oz = IniFile.ReadFloat(section, Key(prefix, "_OffsetZ"), 0.0);
    sx = IniFile.ReadFloat(section, Key(prefix, "_ScaleX"), 1.0);
    sy = IniFile.ReadFloat(section, Key(prefix, "_ScaleY"), 1.0);
    sz = IniFile.ReadFloat(section, Key(prefix, "_ScaleZ"), 1.0);
    int32_t order = IniFile.ReadInteger(section, Key(prefix, "_Order"), 0);
    // A bad order in the settings is logged and replaced, whereas SetOrder would throw and the
    // stream reader raises a read error.
    if (!OrderInRange(order)) {
        if (SyslogStarted())
            Syslog().Log(QStringLiteral("%1 [%2] %3: order %4 outside 0..%5, read as 0")
                             .arg(IniFile.FileName(), section, Key(prefix, "_Order"))
                             .arg(order).arg(MaxOrder));
        order = 0;
    }
    SetOrder(order);
    Cij.assign(static_cast<size_t>(Size), 0.0);
    for (int32_t k = 0; k < Size; ++k)
        Cij[k] = IniFile.ReadFloat(section, Key(prefix, "_C_") + QString::number(k), 0.0);
    // With order 0, Calc returns (Cij[0] - 1) / sz + oz. A coefficient of 1 makes that oz, so an
    // absent section gives the constant 0 rather than -1.
    if (fOrder == 0 && Cij[0] == 0.0) Cij[0] = 1.0;
}

void TSurfaceFit::SaveToStream(TStream& st) const {
    WriteInt32(st, 1);
    // LoadFromStream reads these six values in the same order; both lists must change together.
    for (double v : {ox, oy, oz, sx, sy, sz}) WriteDouble(st, v);
    WriteInt32(st, fOrder);
    WriteDoubleArray(st, Cij);
}

void TSurfaceFit::LoadFromStream(TStream& st) {
    // Everything is read into a local fit and moved over at the end, so an exception leaves this
    // object as it was.
    TSurfaceFit f;
    // The leading number is read only to step past it; its value is not checked.
    ReadInt32(st);
    for (double* v : {&f.ox, &f.oy, &f.oz, &f.sx, &f.sy, &f.sz}) LoadDouble(st, *v);
    const int32_t order = ReadInt32(st);
    if (!OrderInRange(order)) throw EReadError(QStringLiteral("Stream Read Error"));
    f.SetOrder(order);
    LoadDoubleArray(st, f.Cij);
    *this = std::move(f);
}

// Samples a cubic with all coefficients 1 at a million points, x and y from 1.000 to 1.999, fits
// it again and returns the largest absolute error. A cubic stays a cubic under the scaling, so the
// error should be small. The fit held by this object is overwritten.
double TSurfaceFit::Selftest() {
    constexpr int Side = 1000;
    TDoubleVector X, Y, Z;
    X.reserve(Side * Side);
    Y.reserve(Side * Side);
    Z.reserve(Side * Side);
    // Terms is called before Create, so the order has to be set here already.
    SetOrder(3);
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j) {
            X.push_back(1.0 + i / 1000.0);
            Y.push_back(1.0 + j / 1000.0);
            const TDoubleVector t = Terms(X.back(), Y.back());
            double z = 0.0;
            for (double term : t) z += term;
            Z.push_back(z);
        }
    Create(X, Y, Z, Side * Side - 1, 3);
    double largest = 0.0;
    for (size_t p = 0; p < X.size(); ++p)
        largest = std::max(largest, std::abs(Z[p] - Calc(X[p], Y[p])));
    return largest;
}

}  // namespace zentrel
