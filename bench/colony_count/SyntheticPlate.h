#pragma once
// A synthetic plate photograph with known colonies, for measuring colony
// counts: a bright plate disc filling the square image on a darker
// background (seen in the corners), a gentle illumination gradient across
// the plate, N non-overlapping dome-shaped colonies of random radius and
// Gaussian camera noise. The same seed gives the same plate.

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace zentrel::bench {

struct TPlacedColony {
    double X = 0.0;  // centre, column
    double Y = 0.0;  // centre, row
    double Radius = 0.0;
};

struct TSyntheticPlate {
    QImage Image;  // 8-bit grey
    double DPM = 0.0;  // pixels per millimetre of a 90 mm plate at this size
    std::vector<TPlacedColony> Colonies;
};

TSyntheticPlate MakeSyntheticPlate(int32_t Side, int32_t N, uint32_t Seed);

// Writes the PNG to fileName and, beside it in fileName + ".txt", the DPM on
// the first line and then one line "x y radius" per colony. False when a
// file cannot be written.
bool SaveSyntheticPlate(const TSyntheticPlate& plate, const QString& fileName);

}  // namespace zentrel::bench
