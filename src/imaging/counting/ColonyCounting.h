#pragma once
// The colony count of one plate image, without any window: the image is
// band-pass filtered, a background surface through its local minima is
// subtracted, the noise is estimated, a seed is planted at every strict local
// maximum at or above the cut-off, and every seed grows downhill into a
// colony; a pixel two colonies compete for goes to the one with the larger
// front. The colony counter window owns one, sets the operator's settings
// (the public settings below) and calls the operations from its controls.
// Everything runs on the caller's thread.

#include "core/numerics/Histogrm.h"
#include "imaging/counting/ColonyCount.h"
#include "imaging/counting/PlateDisc.h"
#include "imaging/geometry/SelectionTools.h"
#include "platform/numerics/MatrixTypes.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zentrel {

class TColonyCounting {
public:
    // The noise estimate gives up after this many rounds.
    static constexpr int32_t MaxNoiseRounds = 10;
    // Seeds keep this many Low Pass widths inside a dish's wall.
    static constexpr double DishEdgeWidths = 3.0;
    // Seeds on one plateau merge when the valley between them is less than
    // this many levels of the image noise after the Low Pass smoothing deep.
    static constexpr double PlateauDepthSigmas = 6.0;
    // The background surface is smoothed with a Gaussian of this sigma,
    // BackgroundBand rows at a time.
    static constexpr int32_t BackgroundSigma = 1;
    static constexpr int32_t BackgroundBand = 64;

    // Opens a plate image of grey values (0..255) with DPM pixels per
    // millimetre: "Round Plate" := square image, Avail all free, no Weights,
    // Mask all true or, for a round plate, the plate disc with src zeroed
    // outside it, and "Low Pass" := max(Round(DPM / 10), 1) · 2. The dish is
    // looked for in the grey values: when a dark margin surrounds it inside
    // the image, the count keeps to the medium inside its wall.
    void Open(TDoubleMatrix grey, double aDPM);
    // The same with the grey values of an image (BitmapToDoubleMatrix). The
    // big matrices (src, dst, Avail) keep their storage from one plate to the
    // next, so a counter kept open pages them in once.
    void Open(const QImage& image, double aDPM);
    // Open, FilterImage and CountColonies: the whole count of a plate.
    void Execute(TDoubleMatrix grey, double aDPM);

    // Avail: the one-pixel frame (and, for a round plate, everything at or
    // beyond the disc radius, and for a dish inside a dark margin everything
    // outside its medium) not available, all else free.
    void ResetAvail();
    // dst := the band-passed src less the pit surface, negatives set to 0;
    // PitList, dstmin, dstmax and CutOff follow; PeakList is dropped.
    void FilterImage();
    // Noise estimate, seeds, growth to the end and both histograms.
    void CountColonies();
    // One growth step of every colony still growing; true when one grew.
    bool GrowStep();

    // The number of colonies of the last count.
    int32_t Count() const { return PeakList ? PeakList->Count() : 0; }

    // ---- settings from the window ----
    int32_t HighPass = 0;
    int32_t LowPass = 0;
    int32_t Threshold = 20;  // cut-off position, 0..100 % of [dstmin, dstmax]
    bool RoundPlate = false;
    bool InvertSelection = false;
    std::unique_ptr<TSelections> Selections;  // none: every seed counts
    double DPM = 1.0;

    // ---- state ----
    TDoubleMatrix src;
    int32_t srcwidth = 0;
    int32_t srcheight = 0;
    TDoubleMatrix dst;
    TIntMatrix Avail;
    TIntVector Weights;  // per colony ID, see TPeak::Nip
    TBoolMatrix Mask;
    std::unique_ptr<TPeakList> PeakList;
    std::unique_ptr<TPitList> PitList;
    double sigma = 0.0;
    double dstmin = 0.0;
    double dstmax = 0.0;
    double CutOff = 0.0;
    int32_t NoiseRounds = 0;  // rounds the last noise estimate took
    TPlateDisc PlateDisc;  // the dish found on opening
    double PlateauDepth = 0.0;  // seeds merge across valleys less deep (FilterImage)
    // Diameters in millimetres of the colonies (64 bins) and their seed
    // heights (101 bins over [dstmin, dstmax]), from the last count.
    std::optional<Thistogram> SizeHistogram;
    std::optional<Thistogram> HeightHistogram;

private:
    // dst's rows from Open to FilterImage, which fills them again.
    TDoubleMatrix FDstRows;
    // The plate disc of the image's size, made once on opening.
    TBoolMatrix FDisc;
    int32_t FDiscArea = 0;
    // Per row the first and last column in the disc (first > last: none).
    std::vector<std::pair<int32_t, int32_t>> FDiscSpan;
    // The same for the medium of a dish inside a dark margin; empty when the
    // plate fills the frame or no dish was found.
    std::vector<std::pair<int32_t, int32_t>> FDishSpan;

    // Open's work once src holds the grey values.
    void OpenSrc(double aDPM);
    // Mask := the plate disc for a round plate, all true otherwise.
    void ResetMask();
    // m (of src's size) := 0 outside the plate disc, whose rows are one run
    // each (FDiscSpan): what ApplyMask with the disc does.
    void ZeroOutsideDisc(TDoubleMatrix& m) const;
    void FindDish();
    bool InDish(int32_t i, int32_t j) const;
    // The camera noise of src (from differences of neighbouring pixels) as
    // it remains after the Low Pass smoothing, times PlateauDepthSigmas.
    double PlateauDepthOf() const;
    // Smallest and largest dst over the dish's medium, or the whole image.
    void DishMinMax();
    std::vector<TPoint> FindSeeds() const;
    double CutOffAt() const;
    void FindPits();
    void SubtractBackground();
    void SmoothSurfaceRow(int32_t r, const TDoubleVector& level, const TDoubleVector& kernel, TDoubleVector& line,
                          TDoubleVector& out) const;
    // The pixels of the plate (all, or the disc for a round plate).
    int32_t PlateArea();
    void EstimateNoise(int32_t area);
    // dst[i][j] strictly beyond each of its eight neighbours.
    template <class Strictly>
    bool Extremum(int32_t i, int32_t j, Strictly beyond) const;
    bool IsSeed(int32_t i, int32_t j) const;
    bool Selected(int32_t i, int32_t j) const;
    void PlantSeed(int32_t i, int32_t j);
    void FillHistograms();
};

}  // namespace zentrel
