#include "SimScene.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "SyntheticPlate.h"
#include "database/constants/Constants1.h"

namespace zentrel::sim {

namespace {

constexpr double Margin = 1.0;  // mm around each disc in the grid, for the edge smoothing
// A dark target lies in a dark holder reaching this far beyond its outline;
// beyond it the stage holds nothing and all light passes. On model 2 the
// plate camera's field at the plate position reaches about 19 mm beyond the
// target's outline, and the beam at the exposure step's position (X 0 on the
// plate row) falls about 44 mm beyond it: the holder covers the one and
// leaves the other open, or the laser's exposure would be set on the holder.
constexpr double DarkHolderMM = 30.0;
constexpr double PlateLevel = bench::SyntheticPlateGrey / 255.0;
constexpr double RimLevel = bench::SyntheticBackground / 255.0;

// The share of a pixel footprint of size blur at distance dist from an edge
// (positive outside) that lies inside.
double Cover(double dist, double blur) { return std::clamp(0.5 - dist / std::max(blur, 1e-9), 0.0, 1.0); }

// Cover(|p| - edge, blur) of a point p with r2 = |p|^2 a whole footprint
// inside (1) or outside (0) the circle of radius edge, found without a
// square root; -1 nearer the edge, where the caller computes it.
double FarCover(double r2, double edge, double blur) {
    const double b = std::max(blur, 1e-9);
    if (edge > b && r2 < (edge - b) * (edge - b)) return 1.0;
    if (r2 > (edge + b) * (edge + b)) return 0.0;
    return -1.0;
}

// Cover of the dark holder reaching DarkHolderMM beyond the target's outline.
double HolderCover(const TSimScene& s, double x, double y, double blur) {
    if (s.Rectangular)
        return Cover(std::max(std::fabs(x) - s.Width / 2, std::fabs(y) - s.Height / 2) - DarkHolderMM, blur);
    const double far = FarCover(x * x + y * y, s.Radius + DarkHolderMM, blur);
    return far >= 0 ? far : Cover(std::hypot(x, y) - s.Radius - DarkHolderMM, blur);
}

// Cover of the plate's round dish.
double DishCover(const TSimScene& s, double x, double y, double blur) {
    const double r2 = x * x + y * y, far = FarCover(r2, s.Radius, blur);
    return far >= 0 ? far : Cover(std::sqrt(r2) - s.Radius, blur);
}

bool InsideShape(const TSimScene& s, const TSimDisc& d) {
    if (!s.Rectangular) return std::hypot(d.X, d.Y) + d.Radius <= s.Radius;
    return std::fabs(d.X) + d.Radius <= s.Width / 2 && std::fabs(d.Y) + d.Radius <= s.Height / 2;
}

TSimColony WithSignature(const TSimDisc& disc, std::mt19937& gen) {
    std::uniform_real_distribution<double> height(bench::SyntheticMinHeight, bench::SyntheticMaxHeight),
        ring(0.3, 0.7), width(0.05, 0.12), scatter(0.3, 0.8);
    TSimColony c;
    static_cast<TSimDisc&>(c) = disc;
    c.Height = height(gen) / 255.0;
    c.RingRadius = ring(gen);
    c.RingWidth = width(gen);
    c.Scatter = scatter(gen);
    return c;
}

}  // namespace

double TSimScene::DiscCover(const TSimDisc& d, double x, double y, double blur) const {
    const double dx = x - d.X, dy = y - d.Y, outer = d.Radius + blur;
    if (dx * dx + dy * dy >= outer * outer) return 0.0;
    return Cover(std::sqrt(dx * dx + dy * dy) - d.Radius, blur);
}

const std::vector<int32_t>* TSimScene::Cell(double x, double y) const {
    const double u = (x - FLeft) / CellMM, v = (y - FTop) / CellMM;
    if (!(u >= 0 && v >= 0 && u < FColumns && v < FRows)) return nullptr;
    return &FGrid[size_t(v) * FColumns + size_t(u)];
}

double TSimScene::Ground(double x, double y, double blur) const {
    switch (Kind) {
    case TSimSceneKind::Empty:
        return 1.0;
    case TSimSceneKind::DarkTarget:
        return 1.0 + (DarkBackground - 1.0) * HolderCover(*this, x, y, blur);
    case TSimSceneKind::ClearTarget:
        return 1.0;
    case TSimSceneKind::Plate:
        return RimLevel + (PlateLevel - RimLevel) * DishCover(*this, x, y, blur);
    }
    return 1.0;
}

double TSimScene::ColonyLevel(double x, double y) const {
    const std::vector<int32_t>* cell = Cell(x, y);
    double level = 0.0;
    if (cell)
        for (int32_t i : *cell) {
            const TSimColony& c = Colonies[size_t(i)];
            const double dx = x - c.X, dy = y - c.Y, d2 = (dx * dx + dy * dy) / (c.Radius * c.Radius);
            if (d2 < 1.0) level += bench::ColonyDome(c.Height, std::sqrt(d2));
        }
    return level;
}

double TSimScene::Transmission(double x, double y, double blur) const {
    const double ground = Ground(x, y, blur);
    if (Kind == TSimSceneKind::Plate) return std::max(ground - ColonyLevel(x, y), 0.0);
    if (Kind == TSimSceneKind::Empty) return ground;
    const std::vector<int32_t>* cell = Cell(x, y);
    double cover = 0.0;
    if (cell)
        for (int32_t i : *cell) cover = std::max(cover, DiscCover(Dots[size_t(i)], x, y, blur));
    const double dot = Kind == TSimSceneKind::DarkTarget ? 1.0 : DotTransmission;
    return ground + (dot - ground) * cover;
}

void TSimScene::Index() {
    std::vector<TSimDisc> discs(Dots.begin(), Dots.end());
    for (const TSimColony& c : Colonies) discs.push_back(c);
    double extent = std::max({Radius, Width / 2, Height / 2, 1.0});
    for (const TSimDisc& d : discs) extent = std::max(extent, std::max(std::fabs(d.X), std::fabs(d.Y)) + d.Radius);
    extent += Margin + CellMM;
    FLeft = FTop = -extent;
    FColumns = FRows = int(std::ceil(2 * extent / CellMM));
    FGrid.assign(size_t(FColumns) * FRows, {});
    for (size_t i = 0; i < discs.size(); ++i) {
        const TSimDisc& d = discs[i];
        const double reach = d.Radius + Margin;
        const int c0 = int((d.X - reach - FLeft) / CellMM), c1 = int((d.X + reach - FLeft) / CellMM);
        const int r0 = int((d.Y - reach - FTop) / CellMM), r1 = int((d.Y + reach - FTop) / CellMM);
        const int32_t index = int32_t(i < Dots.size() ? i : i - Dots.size());
        for (int r = std::max(r0, 0); r <= std::min(r1, FRows - 1); ++r)
            for (int c = std::max(c0, 0); c <= std::min(c1, FColumns - 1); ++c)
                FGrid[size_t(r) * FColumns + c].push_back(index);
    }
}

TSimScene EmptyScene() {
    TSimScene scene;
    scene.Index();
    return scene;
}

TSimScene TargetScene(bool dark, uint8_t model, double rotation, const std::vector<TSimDotPlace>& omitted) {
    TSimScene scene;
    scene.Kind = dark ? TSimSceneKind::DarkTarget : TSimSceneKind::ClearTarget;
    scene.Rotation = rotation;
    scene.Rectangular = model == 2;
    scene.Width = CalPlateWidth;
    scene.Height = CalPlateHeight;
    scene.Radius = CalPlateRadius;
    auto left = [&](int ring, int dot) {
        return std::find(omitted.begin(), omitted.end(), TSimDotPlace{ring, dot}) == omitted.end();
    };
    if (left(0, 0)) scene.Dots.push_back({0.0, 0.0, 2 * CalDotRadius});
    const TDotCircleList rings = CalibrationRings(model, 0);
    for (int k = 0; k < rings.Count(); ++k)
        for (int j = 0; j < rings[k].N; ++j) {
            const TPointDouble p = rings[k].GetXY(j, rotation);
            const TSimDisc dot{p.X, p.Y, CalDotRadius};
            if (left(k + 1, j) && InsideShape(scene, dot)) scene.Dots.push_back(dot);
        }
    scene.Index();
    return scene;
}

TSimScene ColonyPlate(const std::vector<TSimDisc>& colonies, uint32_t seed) {
    std::mt19937 gen(seed);
    TSimScene scene;
    scene.Kind = TSimSceneKind::Plate;
    scene.Radius = TSimScene::PlateRadiusMM;
    for (const TSimDisc& d : colonies) scene.Colonies.push_back(WithSignature(d, gen));
    scene.Index();
    return scene;
}

TSimScene ColonyPlate(uint32_t seed, int count) {
    std::mt19937 gen(seed);
    count = std::clamp(count, 0, MaxPlateColonies);
    // Beyond 60 colonies the largest shrinks, so that the random placement never runs out of room.
    constexpr double MinRadius = 0.25, Gap = 0.5, Reach = 34.0;
    const double MaxRadius = 2.5 * std::sqrt(60.0 / std::max(count, 60));
    // Two touching pairs, two near the centre, two beyond reach.
    const std::vector<TSimDisc> special = {{-6.0, -38.5, 1.0}, {-4.2, -38.5, 0.8}, {24.0, -28.0, 1.5},
                                           {26.8, -28.0, 1.3}, {1.2, 0.8, 0.6},    {-1.5, -1.0, 0.5},
                                           {0.0, 41.5, 1.2},   {-41.0, 5.0, 1.0}};
    std::vector<TSimDisc> discs(special.begin(), special.begin() + std::clamp(count, 0, int(special.size())));
    // The placement of the synthetic photographs, in mm; those on a special colony are left out.
    for (const bench::TPlacedColony& c :
         bench::PlaceColonies({0.0, 0.0, Reach, MinRadius, MaxRadius, Gap}, count - int(discs.size()), gen)) {
        const bool free = std::none_of(special.begin(), special.end(), [&](const TSimDisc& o) {
            return std::hypot(o.X - c.X, o.Y - c.Y) < o.Radius + c.Radius + Gap;
        });
        if (free) discs.push_back({c.X, c.Y, c.Radius});
    }
    return ColonyPlate(discs, gen());
}

}  // namespace zentrel::sim
