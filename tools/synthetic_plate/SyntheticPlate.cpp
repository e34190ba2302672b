/*
 * Draws a plate in floating-point grey levels and turns it into an 8-bit image only at the end.
 * MakeSyntheticPlate fixes the dish and the scale, has PlaceColonies choose the circles, adds each
 * colony's profile to the empty dish, then adds noise, rounds and clamps. One random generator
 * runs through placement, heights and noise in that order, so an added, dropped or reordered draw
 * changes the plate that a seed gives.
 */
#include "SyntheticPlate.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace zentrel::bench {

namespace {

constexpr double PlateMillimetres = 90.0;
constexpr double Gradient = 20.0;  // grey levels across the plate, left to right
constexpr double Gap = 4.0;  // pixels between neighbouring colonies that do not touch
constexpr double WallMillimetres = 1.0;

struct TDish {
    double X, Y, Radius;
};

// Two colonies exactly gap apart do not overlap; a negative gap lets them intrude on each other by
// that much.
bool Overlaps(const std::vector<TPlacedColony>& placed, const TPlacedColony& c, double gap) {
    return std::any_of(placed.begin(), placed.end(), [&](const TPlacedColony& o) {
        return std::hypot(o.X - c.X, o.Y - c.Y) < o.Radius + c.Radius + gap;
    });
}

// The empty dish: medium with gradient and bump, the wall ring, the dark
// surround.
std::vector<double> DishImage(int32_t Side, const TDish& dish, double DPM, const TPlateLook& look) {
    const double wall = WallMillimetres * DPM;
    std::vector<double> grey(static_cast<size_t>(Side) * Side);
    for (int32_t i = 0; i < Side; ++i)
        for (int32_t j = 0; j < Side; ++j) {
            const double dx = j - dish.X, dy = i - dish.Y, r = std::hypot(dx, dy);
            double v = SyntheticBackground;
            if (r <= dish.Radius) {
                // The gradient is centred on the dish: -10 at the left edge, +10 at the right, so
                // an even plate runs from 100 to 120 before wall and noise.
                v = SyntheticPlateGrey + Gradient * dx / (2.0 * dish.Radius) +
                    look.Unevenness * std::cos(1.3 * dx / dish.Radius) * std::cos(1.1 * dy / dish.Radius + 0.4);
                if (r > dish.Radius - wall) v += look.WallGrey;
            }
            grey[static_cast<size_t>(i) * Side + j] = v;
        }
    return grey;
}

// A dome; a flat-topped colony is cut at 3/4 of its height and scaled back to
// its full height.
double ColonyProfile(double h, double d, bool flat) {
    constexpr double top = 0.75;
    return flat ? (d < 1.0 ? h * std::min(1.0 - d * d, top) / top : 0.0) : ColonyDome(h, d);
}

// Visits only the colony's bounding box, clipped to the image. The extra 1 makes up for the
// truncation to int, and pixels of the box outside the circle gain nothing, as the profile is 0
// from d = 1 on.
void AddColony(std::vector<double>& grey, int32_t Side, const TPlacedColony& c, double h, bool flat) {
    for (int32_t i = std::max(0, int32_t(c.Y - c.Radius)); i <= std::min(Side - 1, int32_t(c.Y + c.Radius) + 1); ++i)
        for (int32_t j = std::max(0, int32_t(c.X - c.Radius)); j <= std::min(Side - 1, int32_t(c.X + c.Radius) + 1);
             ++j)
            grey[static_cast<size_t>(i) * Side + j] += ColonyProfile(h, std::hypot(i - c.Y, j - c.X) / c.Radius, flat);
}

}  // namespace

// Draws candidates and drops those that do not fit until N are placed. The number of attempts has
// no limit, so N must be one that fits into the reach.
std::vector<TPlacedColony> PlaceColonies(const TColonyPlacement& where, int32_t N, std::mt19937& gen) {
    std::uniform_real_distribution<double> unit(-1.0, 1.0), share(0.0, 1.0), radius(where.MinRadius, where.MaxRadius);
    std::vector<TPlacedColony> placed;
    while (static_cast<int32_t>(placed.size()) < N) {
        TPlacedColony c{where.CentreX + where.Reach * unit(gen), where.CentreY + where.Reach * unit(gen), radius(gen)};
        double gap = where.Gap;
        // With a TouchingShare of 0 the test stops before share(gen), so no random number is used
        // up.
        if (where.TouchingShare > 0.0 && !placed.empty() && share(gen) < where.TouchingShare) {
            const TPlacedColony& o = placed[static_cast<size_t>(share(gen) * (placed.size() - 1))];
            const double a = std::numbers::pi * unit(gen), d = o.Radius + c.Radius;
            c.X = o.X + d * std::cos(a);
            c.Y = o.Y + d * std::sin(a);
            // Rounding can bring the touching pair slightly closer than the sum of the radii; the
            // small negative gap keeps Overlaps from rejecting it. It applies to the other
            // neighbours too.
            gap = -0.01;
        }
        if (std::hypot(c.X - where.CentreX, c.Y - where.CentreY) + c.Radius > where.Reach || Overlaps(placed, c, gap))
            continue;
        placed.push_back(c);
    }
    return placed;
}

TSyntheticPlate MakeSyntheticPlate(int32_t Side, int32_t N, uint32_t Seed, const TPlateLook& look) {
    std::mt19937 gen(Seed);
    TSyntheticPlate plate;
    // Pixel centres lie at whole coordinates, hence (Side - 1) / 2. A full-size dish with Side 900
    // has centre 449.5, radius 450 and 10 pixels per millimetre, so the default radii are 4 to 12
    // pixels.
    const double half = look.PlateFraction * Side / 2.0, centre = (Side - 1) / 2.0;
    const TDish dish{centre + look.ShiftX * half, centre + look.ShiftY * half, half};
    plate.DPM = 2.0 * half / PlateMillimetres;
    // Colonies at random inside 85 % of the dish radius.
    plate.Colonies = PlaceColonies({dish.X, dish.Y, 0.85 * dish.Radius, look.MinRadiusMm * plate.DPM,
                                    look.MaxRadiusMm * plate.DPM, Gap, look.TouchingShare},
                                   N, gen);
    std::vector<double> grey = DishImage(Side, dish, plate.DPM, look);
    std::uniform_real_distribution<double> height(look.MinHeight, look.MaxHeight), share(0.0, 1.0);
    for (const TPlacedColony& c : plate.Colonies) {
        const double h = height(gen);
        AddColony(grey, Side, c, h, look.FlatTopShare > 0.0 && share(gen) < look.FlatTopShare);
    }
    std::normal_distribution<double> noise(0.0, look.Noise);
    plate.Image = QImage(Side, Side, QImage::Format_Grayscale8);
    for (int32_t i = 0; i < Side; ++i) {
        // Each row is fetched by scanLine because QImage pads rows to a multiple of four bytes.
        uchar* line = plate.Image.scanLine(i);
        for (int32_t j = 0; j < Side; ++j)
            line[j] = static_cast<uchar>(
                std::clamp(std::nearbyint(grey[static_cast<size_t>(i) * Side + j] + noise(gen)), 0.0, 255.0));
    }
    return plate;
}

// The image is written first, so it stays on disk when the text file cannot be opened.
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
