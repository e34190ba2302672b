#pragma once
// A curve (as a rule a histogram) described as a sum of Gaussian components
// A * exp(-((x - B) / C)^2) over an optional polynomial base: the component
// record TGaussPars with its statistics, tests and stream record, the list
// TGaussList, the model callbacks of the least-squares fits (TEval), the
// two-component decomposition of a histogram and three normal densities.
//
// BaseDegree is process-wide: the base polynomial of the vector form of a
// list and of TEval.Eval has BaseDegree + 1 coefficients. It starts at 3;
// FitTwoGaussians sets it to 0 and nothing sets it back, so every later
// vector form and single-component fit works with one base coefficient.
//
// No locking: a list is used on one thread.

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/PointTypes.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

class TStream;
class TSimplehistogram;

int32_t BaseDegree();
// Raises Exception for a negative degree.
void SetBaseDegree(int32_t Degree);

struct TGaussPars {
    double B0 = 0.0;  // carried along and stored; no operation uses it
    double A = 0.0;   // amplitude
    double B = 0.0;   // centre
    double C = 0.0;   // width: sigma times the square root of 2
    TPointF Band;     // the data interval of the component, X low, Y high
    double Count = 0.0;
    double Average = 0.0;
    double Variance = 0.0;
    double PValue = 0.0;
    QString Name;
    bool Ban = false;    // left out of the list's curve ...
    bool Allow = false;  // ... unless this is set
    bool Below = false;  // left out as Ban is

    bool IsActive() const { return Allow || (!Ban && !Below); }
    double Sigma() const;
    void SetSigma(double v);
    // The integral A * C * sqrt(pi).
    double Area() const;
    // Sigma / B in percent with one decimal; 100 when B <= 0.
    double CV() const;
    // sqrt(Variance) / Average; 0 when Average <= 0.
    double BandCV() const;
    // The component at x; 0 from 5 C off the centre on, and when C is 0.
    double G(double x) const;
    TDoubleVector G(const TDoubleVector& X) const;
    // The normal probability that the band's mean lies below (above, on either
    // side of) Mean, with Variance the population variance; 0 when Variance
    // <= 0 or Count <= 0.
    double LeftP(double Mean, double Variance) const;
    double RightP(double Mean, double Variance) const;
    double BothP(double Mean, double Variance) const;

    // Fits A, B and C to the points (X[i], Y[i]), X ascending, with the centre
    // kept inside Band. Without points: A 0, B 0, Sigma 1. X and Y of
    // different lengths raise Exception.
    void Fit(const TDoubleVector& X, const TDoubleVector& Y);
    // The Shapiro-Wilk significance of the histogram's values inside Band
    // (1 for fewer than three values or all equal); aMax the largest bin
    // content and aMean the content-weighted mean inside Band.
    double ChiSq(const TSimplehistogram& h, double& aMax, double& aMean) const;

    // Version 2 record: int32 version, B0, A, B, C, Band as two singles,
    // Count, Average, Variance, PValue, Name (int32 count + UTF-16), then
    // Ban, Allow and Below as bytes; 83 + 2n bytes for a name of n units.
    void SaveToStream(TStream& st) const;
    // Reads any version; Allow and Below only from version 2 on, otherwise
    // they keep their values. A record cut short raises EReadError.
    void LoadFromStream(TStream& st);

    friend bool operator==(const TGaussPars&, const TGaussPars&) = default;
};

class TGaussList {
public:
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    // Raise Exception for an index outside the list.
    TGaussPars& operator[](int32_t n);
    const TGaussPars& operator[](int32_t n) const;

    // Appends a zeroed component with the given A, B and C; returns its index.
    int32_t Add(double aa, double bb, double cc);
    void Clear() { Items.clear(); }
    // Sum of every component's Area, active or not.
    double Area() const;
    TDoubleVector VectorArea() const;
    // Component n's share of Area in percent with one decimal; 0 when the
    // total is <= 0.
    double AreaPercent(int32_t n) const;
    // A copy of gl's components; Base is not copied.
    void CopyFrom(const TGaussList& gl);
    // The active components plus the base polynomial at x.
    double G(double x) const;
    TDoubleVector G(const TDoubleVector& X) const;
    double MeanC() const;
    // Sum of A * C over the sum of A; the plain sum of A * C when that is <= 0.
    double MeanCweighed() const;
    void SetC(double value);
    void SetSigma(double value);

    // A, B and C of each component in turn, then Base[0 .. BaseDegree]; Base
    // is first fitted to BaseDegree + 1 coefficients.
    TDoubleVector Vector();
    // The inverse: (length - BaseDegree - 1) div 3 components (none when the
    // vector is shorter than the base) and the base from the values after
    // them (missing ones 0); then sorted by B.
    void SetVector(const TDoubleVector& v);

    void SortByA();
    void SortByB();
    void SortByC();

    // int32 version 1, int32 count, then each component's record. Base is not
    // stored.
    void SaveToStream(TStream& st) const;
    // Sets the count (new components zeroed) and reads the records in order;
    // a count that cannot fit in the bytes left raises EReadError.
    void LoadFromStream(TStream& st);

    std::vector<TGaussPars> Items;
    TDoubleVector Base;  // Base[m] multiplies x^m

private:
    void FitBase();
};

// The model callbacks of the Gaussian fits, in the form HisqFit takes. Par is
// the vector form of a list: A, B, C per component, then (Eval only)
// BaseDegree + 1 base coefficients. Points farther than 10 C from a centre
// get nothing from that component.
class TEval {
public:
    static void Eval(const TDoubleVector& X, TDoubleVector& Yt, TDoubleMatrix& dY,
                     const TDoubleVector& Par);
    static void EvalNoBase(const TDoubleVector& X, TDoubleVector& Yt, TDoubleMatrix& dY,
                           const TDoubleVector& Par);
};

// Two components fitted to the histogram's bins, sorted by B: item 0 the
// lower population, item 1 the upper one. Sets BaseDegree to 0.
TGaussList FitTwoGaussians(const TSimplehistogram& h);

// Normal densities; an arithmetic failure (a width or variance of 0, the root
// or logarithm of a negative number, a value that is not a number) makes
// every result 0.
double GaussPdfVar(double x, double m, double v);
double GaussPdf(double x, double m, double s, double& dPdf);
double GaussLogPdf(double x, double m, double s, double& dLog);

}  // namespace zentrel
