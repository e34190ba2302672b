/*
 * Builds a grey test image whose colony positions are known exactly, and writes it to disk with
 * those positions beside it. Colonies are placed first, then a floating-point image is filled with
 * plate and background, the colony domes are added, and noise and rounding to 8 bits come last.
 * One generator feeds positions, heights and noise in that order, so an extra draw at any step
 * changes everything after it for the same seed.
 */
#include "SyntheticPlate.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <random>

namespace zentrel::bench {

namespace {

constexpr double PlateMillimetres = 90.0;
constexpr double Background = 40.0;
constexpr double PlateGrey = 110.0;
constexpr double Gradient = 20.0;  // grey levels across the plate, left to right
constexpr double Noise = 3.0;
constexpr double MinRadiusMm = 0.4, MaxRadiusMm = 1.2;
constexpr double MinHeight = 35.0, MaxHeight = 80.0;
constexpr double Gap = 4.0;  // pixels between neighbouring colonies at least

bool Overlaps(const std::vector<TPlacedColony>& placed, const TPlacedColony& c) {
    return std::any_of(placed.begin(), placed.end(), [&](const TPlacedColony& o) {
        // Radii of 5 and 6 pixels need centres at least 15 pixels apart.
        return std::hypot(o.X - c.X, o.Y - c.Y) < o.Radius + c.Radius + Gap;
    });
}

// Colonies at random inside 85 % of the plate radius, none touching another.
std::vector<TPlacedColony> PlaceColonies(int32_t Side, int32_t N, double DPM, std::mt19937& gen) {
    const double centre = (Side - 1) / 2.0, reach = 0.85 * Side / 2.0;
    std::uniform_real_distribution<double> unit(-1.0, 1.0), radius(MinRadiusMm * DPM, MaxRadiusMm * DPM);
    std::vector<TPlacedColony> placed;
    // Draws again until N colonies fit, so N must be small enough for the disc at this size; there
    // is no limit on attempts.
    while (static_cast<int32_t>(placed.size()) < N) {
        TPlacedColony c{centre + reach * unit(gen), centre + reach * unit(gen), radius(gen)};
        if (std::hypot(c.X - centre, c.Y - centre) + c.Radius > reach || Overlaps(placed, c)) continue;
        placed.push_back(c);
    }
    return placed;
}

}  // namespace

TSyntheticPlate MakeSyntheticPlate(int32_t Side, int32_t N, uint32_t Seed) {
    std::mt19937 gen(Seed);
    TSyntheticPlate plate;
    // A side of 1024 gives about 11.38 pixels per millimetre, hence radii of roughly 4.6 to 13.7
    // pixels.
    plate.DPM = Side / PlateMillimetres;
    plate.Colonies = PlaceColonies(Side, N, plate.DPM, gen);
    const double centre = (Side - 1) / 2.0;
    std::vector<double> grey(static_cast<size_t>(Side) * Side);
    for (int32_t i = 0; i < Side; ++i)
        for (int32_t j = 0; j < Side; ++j) {
            const bool onPlate = std::hypot(i - centre, j - centre) <= Side / 2.0;
            // The plate runs from about 100 at the left edge to 120 at the right.
            grey[static_cast<size_t>(i) * Side + j] =
                onPlate ? PlateGrey + Gradient * (j - centre) / Side : Background;
        }
    std::uniform_real_distribution<double> height(MinHeight, MaxHeight);
    for (const TPlacedColony& c : plate.Colonies) {
        const double h = height(gen);
        // The box needs no clipping at the image border because placement stops at 85 % of the
        // radius: at side 1024 it ends by row 947.
        for (int32_t i = int32_t(c.Y - c.Radius); i <= int32_t(c.Y + c.Radius) + 1; ++i)
            for (int32_t j = int32_t(c.X - c.Radius); j <= int32_t(c.X + c.Radius) + 1; ++j) {
                const double d = std::hypot(i - c.Y, j - c.X) / c.Radius;
                // A paraboloid: full height at the centre, three quarters of it at half the
                // radius, nothing at the rim.
                if (d < 1.0) grey[static_cast<size_t>(i) * Side + j] += h * (1.0 - d * d);
            }
    }
    std::normal_distribution<double> noise(0.0, Noise);
    plate.Image = QImage(Side, Side, QImage::Format_Grayscale8);
    for (int32_t i = 0; i < Side; ++i) {
        // Rows are addressed through scanLine because QImage may pad them to a 32-bit boundary.
        uchar* line = plate.Image.scanLine(i);
        for (int32_t j = 0; j < Side; ++j)
            line[j] = static_cast<uchar>(
                std::clamp(std::nearbyint(grey[static_cast<size_t>(i) * Side + j] + noise(gen)), 0.0, 255.0));
    }
    return plate;
}

bool SaveSyntheticPlate(const TSyntheticPlate& plate, const QString& fileName) {
    if (!plate.Image.save(fileName, "PNG")) return false;
    QFile file(fileName + QStringLiteral(".txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream out(&file);
    out << plate.DPM << '\n';
    for (const TPlacedColony& c : plate.Colonies) out << c.X << ' ' << c.Y << ' ' << c.Radius << '\n';
    return out.status() == QTextStream::Ok;
}

}  // namespace zentrel::bench
