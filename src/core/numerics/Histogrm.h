#pragma once
// The analysis histogram: a TSimplehistogram that adds operations and no
// fields, so every constructor and query of the simple histogram applies, and
// Clone gives a Thistogram again. The operations: an equal-count histogram, a
// normalised probability density (plain or logarithmic) with interpolated
// value and slope, a percentile, an automatic threshold, a two-Gaussian fit
// with its stain index, a k-means on the bins, Gaussian smoothing, the mapping
// of a curve into a screen rectangle (Histogrm.cpp, HistogrmProbability.cpp)
// and the split into a negative and a positive population
// (HistogrmPopulations.cpp).

#include "core/numerics/SignalHelpers.h"
#include "core/numerics/SimpleHisto.h"
#include "core/numerics/myKMeans.h"
#include "platform/PointTypes.h"

namespace zentrel {

// A negative and a positive population: medians, robust deviations and the
// value ranges (bin centres) of each.
struct TPosNegPeaks {
    bool Bimodal = false;
    double NegMedian = 0.0;
    double NegRobustSD = 0.0;
    double PosMedian = 0.0;
    double PosRobustSD = 0.0;
    double NegLo = 0.0;
    double NegHi = 0.0;
    double PosLo = 0.0;
    double PosHi = 0.0;
};

// Three-bin moving-average passes over S until it has at most two peaks, the
// number of peaks has stayed the same for 5 passes, or 200 passes have run;
// returns the peaks of the final S, Passes the number of passes.
TTripletVector SmoothToTwoPeaks(TDoubleVector& S, int32_t& Passes);

class Thistogram : public TSimplehistogram {
public:
    using TSimplehistogram::TSimplehistogram;
    Thistogram() = default;
    Thistogram(Thistogram&&) = default;
    Thistogram& operator=(Thistogram&&) = default;

    static Thistogram CreateGaussian(double Mean, double Sigma, double NSigma, int32_t maxpoints);
    static Thistogram CreateWithIndices(const TDoubleVector& V, int32_t maxpoints);
    static Thistogram CreateWithIndices(const TWordVector& V, int32_t maxpoints);

    // The density of the elements of M: 1024 bins over their range whose
    // contents sum to 1 (all 0 for an empty matrix), with Derivative filled.
    // maxpoints and Width do not change the result.
    static Thistogram CreateProbability(const TDoubleMatrix& M, int32_t maxpoints, double Width);
    // The same with every positive content replaced by its natural logarithm
    // (empty bins hold 0).
    static Thistogram CreateLogProbability(const TDoubleMatrix& M, int32_t maxpoints,
                                           double Width);

    std::unique_ptr<TSimplehistogram> Clone() const override;

    // Derivative[i] := Y[i + 1] - Y[i - 1] for the inner bins, the end bins
    // copying their neighbours; all 0 for fewer than three bins.
    void FillDerivative();

    // Replaces the bins by groups of about size / BinsNumber values each, a
    // run of equal values never split: X the mean of a group, Y its number of
    // values per regular bin width, scaled to sum to the number of values.
    // Falls back to a regular histogram of BinsNumber bins for fewer than two
    // values per bin. A negative size takes every value; values that are not
    // numbers are left out. The range fields stay as they were. BinsNumber
    // below 1 raises Exception as the regular layout does, for values with spread.
    void CreateEqHisto(const TSingleVector& V, int32_t size, int32_t BinsNumber);

    // Content interpolated between the bin centres at x, and the Derivative of
    // its bin. Beyond the first (last) centre a normal density of width
    // LeftSigma (RightSigma) at x * scale and its slope; 0 and 0 when that
    // width is 0 or the value cannot be computed.
    void GetProbabilityAndDerivative(double x, double& Prob, double& Deriv) const;
    double GetProbability(double x) const;
    double GetProbabilityDerivative(double x) const;
    // The same for a logarithmic density, the tails being log-densities.
    void GetLogProbabilityAndDerivative(double x, double& Prob, double& Deriv) const;
    double GetLogProbability(double x) const;
    double GetLogProbabilityDerivative(double x) const;

    // The value below which the fraction p of the contents lies; Index, when
    // given, gets the nearest bin.
    float Percentile(float p, int32_t* Index = nullptr) const;
    // A threshold at the valley after the bulk of the data, pushed into the
    // upper population by its 2.5 % point; 0 without bins.
    float GuessThreshold() const;
    // Two Gaussian components fitted to the bins, the lower one negative; false
    // (every output 0) unless the fit gives exactly two.
    bool FitTwoGauss(double& NegMean, double& NegSigma, double& NegAmpl, double& PosMean,
                     double& PosSigma, double& PosAmpl) const;
    // (PosMean - NegMean) / (2 NegSigma) of FitTwoGauss; 0 when it fails or
    // NegSigma is 0.
    double FitStainIndex(double& NegMean, double& NegSigma, double& PosMean,
                         double& PosSigma) const;
    // HistogramKMeans of the contents; positions in bin indices.
    TMeanStddevVector KMeans(int32_t k, bool RefineResult) const;
    // Gaussian smoothing of the contents with sigma 1.
    void Smooth();

    // One y pixel per column of ar for the curve Yv, each column the mean of a
    // window of Yv, maxY (or, when it is not positive, the largest column)
    // mapped to the top row; empty unless Yv has two values and ar is at least
    // two pixels wide and high.
    static TIntVector PutInRect(const TRect& ar, const TDoubleVector& Yv, double maxY);
    // maxY taken from Yv.
    static TIntVector PutInRect(const TRect& ar, const TDoubleVector& Yv);
    // The histogram's contents.
    TIntVector PutInRect(const TRect& ar) const;

    // Negative and positive populations. Every output starts at 0 (false); a
    // histogram of fewer than five bins or without Total gives only those.
    // Values are in the histogram's units, computed on its bin indices.

    // Smoothed peak search (Bandwidth <= 0: Count / 100, at least 1 bin), split
    // at the valley between the outer peaks when it is 5 % below the lower
    // one (Bimodal), else 3 estimated deviations above the main peak. Returns
    // the stain index; 0 when at most 0.1 % of Total lies above the split.
    double FindPosNegPeaks(double& NegMedian, double& PosMedian, double& NegRobustSD,
                           double& Threshold, bool& Bimodal, double Bandwidth) const;
    // Iterative intermeans split of the occupied bins (at most MaxIter rounds).
    double FindPosNegPeaksEM(double& NegMedian, double& PosMedian, double& NegRobustSD,
                             double& PosRobustSD, double& Threshold, bool& Converged,
                             int32_t MaxIter) const;
    // Light smoothing of the inner bins until at most two peaks remain, the
    // widths from the half-height points; WidthFactor widens or narrows the
    // gate ranges of two separate peaks. True when bimodal.
    bool FindPosNegPeaksSmooth(TPosNegPeaks& Peaks, double WidthFactor) const;
    bool FindPosNegPeaksSmooth(double& NegMedian, double& NegRobustSD, double& PosMedian,
                               double& PosRobustSD) const;

protected:
    Thistogram(const Thistogram& other) = default;

private:
    template <class TailFunction>
    void LookUp(double x, TailFunction tail, double& Prob, double& Deriv) const;
    // Centre of the fractional bin position i.
    double Centre(double i) const;
    // Value of the fraction p of the unsmoothed contents of bins lo..hi, cut
    // to first..last; the centre of lo when they hold nothing.
    double RangeQuantile(int32_t lo, int32_t hi, double p, int32_t first, int32_t last) const;
    double RobustSDLowerFirst(double median, int32_t lo, int32_t hi, int32_t first,
                              int32_t last) const;
    double RobustSDUpperFirst(double median, int32_t lo, int32_t hi, int32_t first,
                              int32_t last) const;
    bool HasPopulations() const;
};

}  // namespace zentrel
