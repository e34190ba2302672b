#pragma once
// A synthetic plate photograph with known colonies, for measuring colony
// counts. By default: a bright plate disc filling the square image on a
// darker background (seen in the corners), a gentle illumination gradient
// across the plate, N non-overlapping dome-shaped colonies of random radius
// and Gaussian camera noise. TPlateLook makes it harder: a dark margin around
// a smaller (and off-centre) dish with a bright wall, an uneven background,
// low contrast, touching colonies and flat-topped ones. The same seed and look
// give the same plate. The simulated instrument draws its colony plates with
// the same levels, placement and colony profile, in millimetres.

#include <QImage>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace zentrel::bench {

struct TPlacedColony {
    double X = 0.0;  // centre, column
    double Y = 0.0;  // centre, row
    double Radius = 0.0;
};

// Grey levels of the photograph: the background around the plate, the plate
// and the range of colony heights above it.
inline constexpr double SyntheticBackground = 40.0;
inline constexpr double SyntheticPlateGrey = 110.0;
inline constexpr double SyntheticMinHeight = 35.0, SyntheticMaxHeight = 80.0;

// What a colony of this height adds at relative distance d from its centre
// (1 at its edge): a dome, nothing from the edge on.
inline double ColonyDome(double height, double d) { return d < 1.0 ? height * (1.0 - d * d) : 0.0; }

// N colonies at random inside reach of the centre (cx, cy), each wholly
// inside it, of radii minRadius..maxRadius and at least gap apart, in
// whatever unit the arguments are; a share of them is placed touching an
// earlier colony (edge to edge, no overlap) instead.
struct TColonyPlacement {
    double CentreX = 0.0, CentreY = 0.0, Reach = 0.0;
    double MinRadius = 0.0, MaxRadius = 0.0, Gap = 0.0;
    double TouchingShare = 0.0;
};
std::vector<TPlacedColony> PlaceColonies(const TColonyPlacement& where, int32_t N, std::mt19937& gen);

struct TSyntheticPlate {
    QImage Image;  // 8-bit grey
    double DPM = 0.0;  // pixels per millimetre of a 90 mm plate at this size
    std::vector<TPlacedColony> Colonies;
};

struct TPlateLook {
    double PlateFraction = 1.0;  // dish diameter / image side; below 1 a dark margin surrounds the dish
    double ShiftX = 0.0, ShiftY = 0.0;  // dish centre from the image centre, in dish radii
    double WallGrey = 0.0;  // brightness added on the dish wall, a ring of 1 mm at its edge
    double Unevenness = 0.0;  // grey levels of a broad bump over the plate, besides the gradient
    double MinHeight = SyntheticMinHeight, MaxHeight = SyntheticMaxHeight;  // colony heights above the medium
    double MinRadiusMm = 0.4, MaxRadiusMm = 1.2;
    double TouchingShare = 0.0;  // share of colonies placed touching an earlier one
    double FlatTopShare = 0.0;  // share of colonies whose inner half is a flat plateau
    double Noise = 3.0;
};

TSyntheticPlate MakeSyntheticPlate(int32_t Side, int32_t N, uint32_t Seed, const TPlateLook& look = {});

// Writes the PNG to fileName and, beside it in fileName + ".txt", the DPM on
// the first line and then one line "x y radius" per colony. False when a
// file cannot be written.
bool SaveSyntheticPlate(const TSyntheticPlate& plate, const QString& fileName);

}  // namespace zentrel::bench
