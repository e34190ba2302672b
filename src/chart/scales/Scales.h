#pragma once
// The value record that maps a data value to a display coordinate and back for
// one chart axis or one parameter of a data set, by one of eight scale types.
// Each type with a tunable part near zero exposes it as one linear-range
// parameter with limits, a name and a mapping onto a slider of 0 .. 1000.
// Computation is done in Doubles from the stored Singles; plain arithmetic on
// the caller's thread.

#include "chart/scales/Logicle.h"
#include "core/numerics/NumericTools.h"
#include "core/streams/Streams.h"
#include "platform/numerics/MatrixTypes.h"

#include <QString>
#include <cstdint>

namespace zentrel {

// Stored as one byte; values outside 0..7 can occur and act as stLin.
enum class TScaleType : uint8_t {
    stLin = 0,
    stLog = 1,           // logarithmic, continued smoothly below 1
    stLogPlusOne = 2,    // "Bi-o-Log"
    stLinLog = 3,        // logarithmic above Width, linear below
    stExpLog = 4,        // logarithmic above Width, exponential below
    stSqrLN = 5,         // squared natural logarithm
    stHyperlog = 6,      // arcsinh
    stBiExp = 7,         // Logicle
};

// The display name; empty for a value outside the eight types.
QString ScaleTypeName(TScaleType t);

// What the settings show for the linear-range parameter of a scale.
struct TLinearRangeInfo {
    bool Available = false;
    QString Name;
    QString ShortName;
    QString Units;
    float Value = 0.0f;
    float Min = 0.0f;
    float Max = 0.0f;
    bool Logarithmic = false;
};

struct TScale {
    TLogicle Logicle;        // the transform of stBiExp
    float minval = 0.0f;     // smallest data value the scale was made for
    float positivemin1 = 0.0f;  // carried: stored, hashed and compared only
    float maxval = 0.0f;     // largest data value
    float NP = 0.0f;         // low negative data value
    float decade = 0.0f;     // carried like positivemin1
    float negdecades = 0.0f; // decades shown below 1 by stLog and stLogPlusOne
    TScaleType scaletype = TScaleType::stLin;
    float Width = 0.0f;      // width of the linear part
    int32_t order = 0;       // below Width: non-zero linear, 0 exponential
    float a = 0.0f;
    float b = 0.0f;
    float a1 = 0.0f;  // carried coefficients
    float b1 = 0.0f;
    float c = 0.0f;

    // ---- making the scale ----

    // Takes the range record and derives the type's coefficients. PosD is
    // not used; positivemin1, decade, a1 and b1 are not touched.
    void Init(const TMinMax& Global, TScaleType NewScaleType);
    // From data: its minimum and maximum (zeros counted) and the 5th
    // percentile of its negative values as NP; decades and NegDecades as the
    // decades above and below 1.
    void Init(const TSingleVector& d, float NegDecades, float decades, TScaleType NewScaleType);
    // From a plain range: NP and Width 0, the scale's own negdecades.
    void Init(float Minv, float Maxv, TScaleType NewScaleType);
    // Re-derives the scale for another type from its own range.
    void ChangeScaleType(TScaleType NewScaleType);

    // ---- transforms ----
    // The Single forms are the core. The Double forms clamp the value into the
    // Single range first. Arrays and matrices go element by element.

    float Transform(float d) const;
    double Transform(double d) const;
    TSingleVector Transform(const TSingleVector& v) const;
    TDoubleVector Transform(const TDoubleVector& v) const;
    TSingleMatrix Transform(const TSingleMatrix& m) const;
    TDoubleMatrix Transform(const TDoubleMatrix& m) const;

    float InvTransform(float d) const;
    double InvTransform(double d) const;
    TSingleVector InvTransform(const TSingleVector& v) const;
    TDoubleVector InvTransform(const TDoubleVector& v) const;
    TSingleMatrix InvTransform(const TSingleMatrix& m) const;
    TDoubleMatrix InvTransform(const TDoubleMatrix& m) const;

    // Display values of this scale re-expressed in Scale:
    // Scale.Transform(InvTransform(v)). The Double form goes through Singles.
    TSingleVector ConvertTo(const TSingleVector& v, const TScale& Scale) const;
    TDoubleVector ConvertTo(const TDoubleVector& v, const TScale& Scale) const;

    // ---- pieces of the transforms ----

    // Sets order and, for Width > 0, the linear (n != 0) or exponential
    // (n = 0) part that meets log10 at Width with the same slope.
    void SetOrder(int32_t n);
    float Linlog(float x) const;
    float InvLinLog(float y) const;
    // (10^x - 10^-x)/2, saturated to the largest Single beyond |x| = 38.
    static double sinh10(double x);
    // arcsinh(x) / ln 10.
    static double arcsinh10(double x);

    // ---- the linear-range parameter ----

    bool HasLinearRange() const;
    QString LinearRangeName() const;
    QString LinearRangeShortName() const;
    QString LinearRangeUnits() const;
    // True for the types whose slider moves logarithmically.
    bool LinearRangeIsLog() const;
    // Fills AMin and AMax (0 and 0 for types without the parameter); true when
    // AMax > AMin.
    bool LinearRangeLimits(float& AMin, float& AMax) const;
    float GetLinearRange() const;
    // Clamps Value into the limits and sets it; nothing without limits.
    void SetLinearRange(float Value);
    TLinearRangeInfo LinearRangeInfo() const;
    // Slider position 0 .. 1000 of the parameter.
    float ParToBarFMX() const;
    int32_t ParToBarVCL() const;
    // Sets the parameter from a slider position; nothing without the parameter.
    void BarToPar(float Position);
    void BarToPar(int32_t Position);

    // ---- identity and stream ----

    // 32-bit FNV-1a over the 141-byte little-endian image of the stored fields.
    uint32_t Hash() const;
    // Same type and order, every other stored value the same within the
    // default tolerance (the derived Logicle coefficients are not compared).
    bool SameAs(const TScale& Other) const;

    // Writes version 7 (109 bytes). The reader takes every version from 3 on.
    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TStream& stream);

private:
    // b, a and c of stLog from negdecades.
    void SetLogCoefficients();
};

}  // namespace zentrel
