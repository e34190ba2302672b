#pragma once
// The Logicle display transform: logarithmic for large values, nearly linear
// around zero and continued smoothly into negative values. Display positions
// are in decades from 0 to M; the data value T lies at M and 0 at X1. Calc maps
// a display position to its data value in closed form; Transform inverts it by
// a safeguarded Newton search. A value record; an unbuilt record (Ca <= 0)
// passes values through unchanged in both directions.

#include "core/streams/Streams.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

struct TLogicle {
    double T = 0.0;         // top data value, shown at M
    double W = 0.0;         // width of the near-linear region, in decades
    double M = 0.0;         // total display width, in decades
    double A = 0.0;         // additional negative decades
    double NegRange = 0.0;  // the most negative data value to show, 0 for none
    double P = 0.0;         // shape parameter derived from W
    double Ca = 0.0;        // coefficients of the biexponential
    double Cc = 0.0;
    double Cf = 0.0;
    double X0 = 0.0;  // display position A + 2W
    double X1 = 0.0;  // display position A + W, where data value 0 lies

    // Sets the parameters and builds. TotalDecades <= 0 means 4.5; a positive
    // MaxLinear sets T and M = log10(T) (at least 1) and TotalDecades is not
    // used; otherwise M = TotalDecades and T = 10^M.
    void Setup(double MaxLinear, double TotalDecades, double NegRange, double ExtraNegDecades);
    void SetW(double Width);
    // Derives P and the coefficients; clamps A into 0 .. m/2 and W into
    // 0 .. (m - A)/2 with m = min(M, 30).
    void Build();
    bool IsBuilt() const { return Ca > 0.0; }

    // Display position to data value.
    double Calc(double y) const;
    double InvTransform(double V) const { return Calc(V); }
    float InvTransform(float V) const;
    TSingleVector InvTransform(const TSingleVector& V) const;
    TDoubleVector InvTransform(const TDoubleVector& V) const;

    // Data value to display position.
    double Transform(double V) const;
    float Transform(float V) const;
    TSingleVector Transform(const TSingleVector& V) const;
    TDoubleVector Transform(const TDoubleVector& V) const;

    // The Logicle block of the scale stream: block version 2 and the six
    // parameters. The reader also takes the older blocks, builds at the end and
    // raises "Truncated Scales stream" (EReadError) for a block cut short and
    // "Newer stream format TLogicle" (Exception) for a block version above 2.
    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TStream& stream);

private:
    // t with 10^t - 10^(-t/P) = r.
    double SolveOffset(double r) const;
};

// The "Truncated Scales stream" read error unless count bytes are left.
void RequireScaleBytes(const TStream& stream, int64_t count);

}  // namespace zentrel
