/*
 * Measures the shape of a spot from its pixel list and moves spots and their coordinates to and
 * from streams. The measures are computed anew from the pixels at each call and nothing is cached,
 * so they follow every change to the list. Coordinates pass through one fixed block layout in both
 * directions. SaveToStream and LoadFromStream must go through the same fields in the same order,
 * with the version number first to tell the reader which fields exist. SampleIndex, the stage
 * position, Radius, NeighbourDist, ActualPoint and Color are not stored.
 */
#include "imaging/spots/CommonClasses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/spots/pcasvd.h"
#include "core/streams/Streamtools.h"
#include "imaging/spots/RecordBlocks.h"

namespace zentrel {

TPointDouble TSampleCoords::point() const {
    TPointDouble p = PointDouble(X, Y);
    p.Index = ind;
    return p;
}

// Leaves D and R alone; a point carries neither.
void TSampleCoords::SetPoint(const TPointDouble& p) {
    ind = p.Index;
    X = p.X;
    Y = p.Y;
}

TPointF TSampleCoords::AsPointF() const {
    return {static_cast<float>(X), static_cast<float>(Y)};
}

namespace {

// The 40-byte block of a TSampleCoords as it lies in memory; the padding after
// ind stays 0.
TRecordBlock<40> CoordsBlock(const TSampleCoords& value) {
    TRecordBlock<40> block;
    block.Put(0, value.ind);
    block.Put(8, value.X);
    block.Put(16, value.Y);
    block.Put(24, value.D);
    block.Put(32, value.R);
    return block;
}

}  // namespace

void WriteSampleCoords(TStream& stream, const TSampleCoords& value) {
    CoordsBlock(value).WriteTo(stream);
}

void LoadSampleCoords(TStream& stream, TSampleCoords& value) {
    // The block starts from the current value, so a short stream changes just what it covers: 16
    // bytes replace ind and X, while Y, D and R stay.
    TRecordBlock<40> block = CoordsBlock(value);
    block.ReadOver(stream);
    block.Get(0, value.ind);
    block.Get(8, value.X);
    block.Get(16, value.Y);
    block.Get(24, value.D);
    block.Get(32, value.R);
}

void TPointList::Add(const TPoint& p) { list.push_back(p); }

void TPointList::Add(int32_t x, int32_t y) { list.push_back({x, y}); }

void TPointList::Add(const TPointList& pList) {
    const std::vector<TPoint> pixels = pList.list;  // pList may be this spot
    list.insert(list.end(), pixels.begin(), pixels.end());
}

// A negative count empties the list; shrinking drops pixels from the end.
void TPointList::SetCount(int n) { list.resize(std::max(n, 0)); }

QRect TPointList::GetRect() const {
    // A single pixel at (0, 0) gives the same rectangle, so only Count tells the two cases apart.
    if (list.empty()) return QRect(QPoint(0, 0), QPoint(0, 0));
    int left = list[0].X, right = left, top = list[0].Y, bottom = top;
    for (const TPoint& p : list) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

double TPointList::GetRoundness() const {
    if (list.empty()) return 0.0;
    const QRect r = GetRect();
    // Extents in pixels; computed in double so that no sum can overflow.
    const double w = double(r.right()) - r.left() + 1.0;
    const double h = double(r.bottom()) - r.top() + 1.0;
    // Compares the pixel count with the area of the ellipse that fits the bounding box; the return
    // then scales it by the ratio of the sides. A full 10 x 5 rectangle gives 50 / 39.27 = 1.27,
    // times 0.5 = 0.64. A full square gives 1.27, so the result is not limited to 1.
    const double fill = Count() / (std::numbers::pi * w * h / 4.0);
    return fill * std::min(w, h) / std::max(w, h);
}

double TPointList::EffectiveDiameter() const {
    // Solves Count = pi * (d / 2)² for d; 314 pixels give about 20.
    return 2.0 * std::sqrt(Count() / std::numbers::pi);
}

TPointDouble TPointList::MassCenter() const {
    if (list.empty()) return PointDouble(0.0, 0.0);
    double sx = 0.0, sy = 0.0;
    for (const TPoint& p : list) {
        sx += p.X;
        sy += p.Y;
    }
    return PointDouble(sx / Count(), sy / Count());
}

bool TPointList::IsPointIn(int32_t x, int32_t y) const {
    return std::any_of(list.begin(), list.end(),
                       [x, y](const TPoint& p) { return p.X == x && p.Y == y; });
}

// Splits the pixels at the mass centre's row and takes the direction between the mean positions of
// both halves. Pixels (0, 2) and (2, 0) have their centre at (1, 1), so a = 2, b = 2 and the angle
// is pi / 4.
double TPointList::Angle() const {
    const TPointDouble c = MassCenter();
    double upX = 0.0, upY = 0.0, lowX = 0.0, lowY = 0.0;
    int up = 0, low = 0;
    for (const TPoint& p : list) {
        // dy is turned round because image rows grow downwards. Pixels level with the centre count
        // as upper.
        const double dx = p.X - c.X, dy = c.Y - p.Y;
        if (dy >= 0.0) {
            upX += dx;
            upY += dy;
            ++up;
        } else {
            lowX += dx;
            lowY += dy;
            ++low;
        }
    }
    const auto mean = [](double sum, int n) { return n > 0 ? sum / n : 0.0; };
    const double a = mean(upX, up) - mean(lowX, low);
    const double b = mean(upY, up) - mean(lowY, low);
    // Also covers an empty spot and a single pixel, where atan2(0, 0) would give 0 instead of the
    // vertical. b is not negative here, so angles lie between 0 and pi.
    if (a == 0.0) return std::numbers::pi / 2.0;
    return std::atan2(b, a);
}

TPointDouble TPointList::FirstPC() const {
    if (list.size() < 2) return PointDouble(0.0, 0.0);
    TDoubleMatrix pixels;
    pixels.reserve(list.size());
    // One row per pixel with x and y as its columns, which is why the two elements of the
    // component below are x and y.
    for (const TPoint& p : list) pixels.push_back({double(p.X), double(p.Y)});
    const TPca pca(pixels, 1, 0);
    return PointDouble(pca.evects[0][0], pca.evects[0][1]);
}

void TPointList::DisconnectFromSampleList() {
    SampleIndex = -1;
    StageX = -1.0;
    StageY = -1.0;
}

// A field added here needs a higher StreamVersion and a matching version test in LoadFromStream,
// or older streams would be read out of step.
void TPointList::SaveToStream(TStream& st) const {
    WriteInt32(st, StreamVersion);
    WriteByte(st, Ok ? 1 : 0);
    WriteByte(st, AreaOk ? 1 : 0);
    WriteSampleCoords(st, xydr);
    WriteDouble(st, SuperPar);
    WritePointArray(st, list);
}

void TPointList::LoadFromStream(TStream& st) {
    const int32_t version = ReadInt32(st);
    Ok = ReadByte(st) != 0;
    // Version 1 has no such byte. The short circuit keeps it from being read, which would shift
    // all that follows, and the flag becomes true.
    AreaOk = version < 2 || ReadByte(st) != 0;
    LoadSampleCoords(st, xydr);
    // For older versions SuperPar keeps the value it had before the load.
    if (version >= 3) SuperPar = ReadDouble(st);
    // The pixel count is checked against the bytes left before anything is
    // sized, so a damaged count cannot make the spot allocate without bound.
    LoadPointArray(st, list);
}

}  // namespace zentrel
