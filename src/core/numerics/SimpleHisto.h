#pragma once
// The program's one-dimensional histogram: a run of equal-width bins over a
// value range, the content of each bin and a few running totals, and the
// read-only queries on a finished histogram (interval statistics, trimmed
// coefficients of variation, interpolation, rescaling, equalisation). The
// analysis class Thistogram (Histogrm.h) adds operations, never fields.
//
// Bin rule: a value X goes to bin trunc((X - xmin) * scale - 0.5), bin 0 when
// that position is negative and the last bin from the last centre upward, so
// values outside [xmin, xmax] pile up in the two end bins. The 32-bit forms
// (the float AddValue and AddValues, and the constructors fed with integers,
// bytes or floats) round the position to a 32-bit float before truncating.
// A value that is not a number is skipped: it is neither binned nor counted,
// and it takes no part in the range of a data-driven layout.
//
// A histogram is built and used on one thread.

#include "platform/numerics/MatrixTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zentrel {

// The caller's indices of the values that fell into one bin.
struct TIndexList {
    explicit TIndexList(double XValue) : XValue(XValue) {}
    double XValue;    // centre of the bin
    TIntVector Items;
};

class TSimplehistogram {
public:
    // An empty histogram without bins, to be laid out with CreateXScale.
    TSimplehistogram() = default;

    // Data-driven layouts over the given values, which are then added. A size
    // of -1 (any negative size) takes every value, otherwise the first size
    // ones. The integer forms convert to 32-bit floats and skip EndUpdate.
    TSimplehistogram(const TIntVector& V, int32_t resolution);
    TSimplehistogram(const std::vector<int64_t>& V, int32_t resolution);
    TSimplehistogram(const TSingleVector& V, int32_t maxpoints, int32_t size = -1);
    TSimplehistogram(const TDoubleVector& V, int32_t maxpoints, int32_t size = -1);
    // size bytes (numbers 0..255) or floats read from s; a negative size reads none.
    TSimplehistogram(const uint8_t* s, int32_t size, int32_t maxpoints);
    TSimplehistogram(const float* s, int32_t size, int32_t maxpoints);

    // Fixed layouts over the smallest to the largest element of a matrix, whose
    // rows may differ in length; every element is added.
    TSimplehistogram(const TDoubleMatrix& M, int32_t maxpoints);
    TSimplehistogram(const TSingleMatrix& M, int32_t maxpoints);
    // Fixed layout over mean -/+ Sigma standard deviations of all elements;
    // only the elements inside it, both ends included, are added.
    TSimplehistogram(const TDoubleMatrix& M, double Sigma, int32_t maxpoints);
    // Fixed layout over [Minx, Maxx]; only the values inside it are added.
    TSimplehistogram(const TDoubleMatrix& M, double Minx, double Maxx, int32_t maxpoints);
    TSimplehistogram(const TDoubleVector& V, double Minx, double Maxx, int32_t maxpoints);
    // Empty bins over [VMin, VMax], to be filled with AddValue.
    TSimplehistogram(float VMin, float VMax, int32_t NPoints);

    // A bell curve exp(-0.5 ((x - Mean) / Sigma)^2) sampled at the centres of
    // maxpoints bins over Mean -/+ NSigma * Sigma; MaxY is 1.
    static TSimplehistogram CreateGaussian(double Mean, double Sigma, double NSigma,
                                           int32_t maxpoints);
    // The 64-bit data-driven layout with one index list per bin, holding the
    // position in V of every value that fell into it.
    static TSimplehistogram CreateWithIndices(const TDoubleVector& V, int32_t maxpoints);
    static TSimplehistogram CreateWithIndices(const TWordVector& V, int32_t maxpoints);

    virtual ~TSimplehistogram() = default;
    TSimplehistogram(TSimplehistogram&&) = default;
    TSimplehistogram& operator=(TSimplehistogram&&) = default;
    TSimplehistogram& operator=(const TSimplehistogram&) = delete;

    // A copy of the same class with its own vectors and index lists; StringTag
    // is not copied.
    virtual std::unique_ptr<TSimplehistogram> Clone() const;

    double MinXValue() const { return xmin; }
    double MaxXValue() const { return xmax; }
    double Step() const { return fstep; }
    int32_t Count() const { return static_cast<int32_t>(Xvalue.size()); }
    // SumX / Total, 0 when nothing was added.
    float Average() const;
    int32_t FullShift() const { return fFullShift; }
    // Shifts the contents so that the total shift becomes value.
    void SetFullShift(int32_t value);
    float GetBinLeft(int32_t i) const;
    float GetBinRight(int32_t i) const;
    static int32_t MinBinCount() { return 64; }

    // Fixed layout: maxpoints bins of equal width over [x_min, x_max]. Bins
    // already present keep their contents. Equal bounds leave the centres as
    // they are and the scale at 1. Raises Exception for fewer than one bin.
    void CreateXScale(double x_min, double x_max, int32_t maxpoints);
    void CreateXScale(float x_min, float x_max, int32_t maxpoints);
    // Data-driven layouts over the first size values (all for a negative
    // size). True when the values span a non-empty range; otherwise a
    // degenerate layout holding their number: the 32-bit form three bins one
    // unit apart around the value ([0, 1] empty without values), the 64-bit
    // form a single bin.
    bool CreateXScale(const TSingleVector& V, int32_t maxpoints, int32_t size);
    bool CreateXScale(const TDoubleVector& V, int32_t maxpoints, int32_t size);

    void AddValue(float X);
    void AddValue(double X);
    // Also appends Index to the bin's index list when the histogram has them.
    void AddValue(int32_t Index, double X);
    void AddValues(const TDoubleVector& X);
    void AddValues(const TSingleVector& X);
    // Elements Start..Stop, both included, as far as they exist.
    void AddValues(const TDoubleVector& X, int32_t Start, int32_t Stop);
    void AddValues(const TSingleVector& X, int32_t Start, int32_t Stop);

    // YSigma := the noise of the contents by von Neumann's mean-square
    // successive difference.
    void EndUpdate();
    // SumX, Total and MaxY recomputed from the bins.
    void GetStats();
    // Empties the bins and the totals; the layout stays.
    void Reset();
    // Moves the contents by n whole bins (positive: towards higher bins) from
    // the copy taken at the first shift, so shifting back restores contents
    // pushed off the end; then GetStats and EndUpdate.
    void Shift(int32_t n);

    // ---- read-only queries ----
    // The value forms work on the bins whose centres lie in [x1, x2], found by
    // stepping upward from the first centre at or above x1; x1 > x2 gives no bin.

    // Largest content among the bins with centre in [x1, x2] (the first when
    // several tie), x0 its centre; 0 and x0 = x1 without such a bin.
    double IntervalMax(double x1, double x2, double& x0) const;
    // Content-weighted mean of the centres (the undivided sum for no weight).
    double IntervalAverage(double x1, double x2) const;
    // Weighted mean and standard deviation of bins n1..n2 in one pass; bins
    // with content <= 0 are skipped. Sigma is 0 for a weight of 1 or less.
    double IntervalAverageAndSigma(int32_t n1, int32_t n2, double& Sigma) const;
    // The same over a value range, whose ends may come in either order.
    double IntervalAverageAndSigma(double x1, double x2, double& Sigma) const;
    // Two-pass form over bins n1..n2, negative contents included; for a weight
    // of 1 or less the result is the undivided sum and Sigma 0.
    double IntervalAverageAndSigma1(int32_t n1, int32_t n2, double& Sigma) const;
    // Sigma / |mean| over the range, 0 when the mean is 0.
    double CV(double x1, double x2) const;
    // Weight, mean and variance over the range; for a weight of 1 or less
    // Mean is the undivided sum and Variance 0.
    void IntervalStats(double x1, double x2, double& aCount, double& Mean,
                       double& Variance) const;
    // Sum of the contents between two values mapped linearly onto the bin
    // indices between the first and the last centre.
    double IntervalCount(double x1, double x2) const;
    // IntervalCount as a percentage of Total.
    double IntervalPercent(double x1, double x2) const;
    void GetInterval(double x1, double x2, TDoubleVector& x0, TDoubleVector& y0) const;
    // The range expanded into a one-based sorted sample: element 0 is 0, then
    // each centre repeated as often as its rounded content (negative as 0).
    TDoubleVector GetSortedValues(double x1, double x2) const;
    // Coefficient of variation after trimming percent / 2 of the inner
    // contents from each tail; n1, n2 the bins kept.
    double AutoCV(double percent, int32_t& n1, int32_t& n2) const;
    // The same; x1, x2 the centres of the kept ends when more than one bin is kept.
    double AutoCV(double percent, double& x1, double& x2) const;
    // Trims percent of the inner contents, always from the lower edge bin
    // first; 0 with x1, x2 unchanged for fewer than three bins.
    double AutoCVSimm(double percent, double& x1, double& x2) const;
    // Content interpolated at x; 0 outside [xmin, xmax) and at xmax.
    float Value(float x) const;
    // Value at a fractional bin index, clamped to the bins.
    float ValueX(float x) const;
    // The first bin whose centre is above val; the last bin when none is.
    int32_t Xindex(double val) const;
    // Standard deviation of the histogram; refreshes the totals first.
    double XSigma();
    // The contents averaged to n points, neighbouring windows sharing their
    // boundary bin. RescaleD raises EAssertionFailed "Histo RescaleD overflow"
    // when the averaging overflows.
    TSingleVector Rescale(int32_t n) const;
    TDoubleVector RescaleD(int32_t n) const;
    // The cumulative share of the contents after the first element, scaled to
    // the index range; all zeros when those contents sum to 0.
    TDoubleVector Equalized() const;
    static TDoubleVector Equalized(const TDoubleVector& yValue);
    // Centre-weighted mean index of the lowest fraction of the values of a
    // histogram made by CreateWithIndices; 0 without index lists.
    double OutcastLocation(double fraction) const;
    // Reserved; returns an empty vector.
    TSingleVector Map(float x1, float x2, int32_t n) const;

protected:
    // Copies every field except StringTag; used by Clone.
    TSimplehistogram(const TSimplehistogram& other);
    void FillGaussian(double Mean, double Sigma, double NSigma, int32_t maxpoints);
    void FillWithIndices(const TDoubleVector& V, int32_t maxpoints);
    // The named constructors for the class H.
    template <class H>
    static H MakeGaussian(double Mean, double Sigma, double NSigma, int32_t maxpoints) {
        H h;
        h.FillGaussian(Mean, Sigma, NSigma, maxpoints);
        return h;
    }
    template <class H>
    static H MakeWithIndices(const TDoubleVector& V, int32_t maxpoints) {
        H h;
        h.FillWithIndices(V, maxpoints);
        return h;
    }

    double scale = 1.0;  // bins per unit of value; 1 while fstep is 0
    double fstep = 0.0;
    double halfstep = 0.0;
    double delta = 0.0;
    int32_t HistoPoints = 0;  // bins asked for; a degenerate layout has fewer or more
    TDoubleVector Shadow;     // contents before the first Shift
    int32_t fFullShift = 0;

public:
    std::optional<std::vector<TIndexList>> Indices;  // only from CreateWithIndices
    double xmax = 0.0;
    double xmin = 0.0;
    double SumX = 0.0;
    int32_t Total = 0;
    double YSigma = 0.0;
    double MaxY = 0.0;
    TDoubleVector Xvalue;  // bin centres
    TDoubleVector Yvalue;  // bin contents
    TDoubleVector Derivative;
    int32_t ProbMaxInd = 0;
    double LeftSigma = 0.0;
    double RightSigma = 0.0;
    int32_t Tag = 0;
    QString StringTag;
    int32_t col = 0;
    int32_t row = 0;

private:
    // The bin for position p, or -1 when there is none (p not a number, no bins).
    int32_t BinAt(double p) const;
    void Put(int32_t bin, double X);
    void FillFromSingles(const TSingleVector& V, int32_t maxpoints);
    void FillFromDoubles(const TDoubleVector& V, int32_t maxpoints);
    template <typename T>
    void FillFromMatrix(const std::vector<std::vector<T>>& M, int32_t maxpoints);
    void FillBetween(const TDoubleMatrix& M, double lo, double hi, int32_t maxpoints);
    // The bins whose centres lie in [x1, x2]: i1..i2, empty when i2 < i1.
    void BinRange(double x1, double x2, int32_t& i1, int32_t& i2) const;
};

}  // namespace zentrel
