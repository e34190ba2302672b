/*
 * Finds spots in a grey matrix and measures them. DetectSpots thresholds the matrix to 0 and 255,
 * LabelSpots gathers touching non-zero pixels into spots with a flood fill, and each spot is then
 * tested for area and roundness. If overlapping spots were merged, the measuring runs again. The
 * matrix is working storage: labelling leaves it all zero.
 */
#include "analysis/plates/SpotDetection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zentrel {

namespace {

// One pixel of the fill with the neighbour its walk looks at next.
struct TFillEntry {
    int x, y, nx, ny;
};

// Flood fill with its own stack instead of recursion, so a large spot cannot exhaust the call
// stack. Diagonal neighbours count as touching.
class TSpotFill {
public:
    TSpotFill(TByteMatrix& matrix, int width, int height) : m(matrix), w(width), h(height) {
        // A pixel is cleared when pushed and so enters the stack at most once; width times height
        // entries are enough.
        stack.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    }

    void Fill(TPointList& spot, int x, int y) {
        Push(spot, x, y);
        while (!stack.empty()) {
            if (!Step(spot)) stack.pop_back();
        }
    }

private:
    void Push(TPointList& spot, int x, int y) {
        spot.Add(x, y);
        // Cleared at once, not when popped, or a neighbour would add the same pixel again.
        m[static_cast<size_t>(y)][static_cast<size_t>(x)] = 0;
        stack.push_back({x, y, std::max(x - 1, 0), std::max(y - 1, 0)});
    }

    // Walks the top pixel's neighbours column by column from where it
    // stood; pushes the first non-zero one. False when the walk is complete.
    bool Step(TPointList& spot) {
        TFillEntry& e = stack.back();
        const int lastX = std::min(w - 1, e.x + 1), lastY = std::min(h - 1, e.y + 1);
        while (e.nx <= lastX) {
            const int nx = e.nx, ny = e.ny;
            // The cursor moves on before the push, so the walk resumes after this neighbour once
            // the pushed pixel is finished.
            if (++e.ny > lastY) {
                e.ny = std::max(e.y - 1, 0);
                ++e.nx;
            }
            if (m[static_cast<size_t>(ny)][static_cast<size_t>(nx)] != 0) {
                Push(spot, nx, ny);
                return true;
            }
        }
        return false;
    }

    TByteMatrix& m;
    const int w, h;
    std::vector<TFillEntry> stack;
};

struct TSizeWindow {
    int MinArea, MaxArea;
};

// Accepts a spot whose area lies in the window and that is round enough,
// with its measures; refuses every other.
void Measure(TPointList& spot, const TSizeWindow& window, const TPlateParametersRecord& p, double DPM) {
    // The area is the number of pixels. A spot outside the window returns early, without new
    // values in xydr.
    const int n = spot.Count();
    spot.AreaOk = n >= window.MinArea && n <= window.MaxArea;
    spot.Ok = spot.AreaOk;
    if (!spot.AreaOk) return;
    spot.xydr.D = AreaToDiameter(n, DPM);
    spot.xydr.R = spot.GetRoundness();
    // A Roundness parameter of 0 turns this test off.
    if (p.Roundness != 0.0 && p.Roundness > spot.xydr.R) spot.Ok = false;
    const TPointDouble c = spot.MassCenter();
    spot.xydr.X = c.X;
    spot.xydr.Y = c.Y;
}

void MeasureAndPurge(TSpotList& list, const TSizeWindow& window, const TPlateParametersRecord& p, double DPM) {
    for (int i = 0; i < list.Count(); ++i) Measure(list[i], window, p, DPM);
    list.Purge();
}

}  // namespace

// Diameter 2 at DPM 10 is 20 pixels, and 400 * pi / 4 = 314.16 gives an area of 314;
// AreaToDiameter leads back to about 2.
int DiameterToArea(double D, double DPM) {
    const double d = D * DPM;
    return static_cast<int>(std::nearbyint(d * d * std::numbers::pi / 4.0));
}

double AreaToDiameter(double N, double DPM) { return (2.0 / DPM) * std::sqrt(N / std::numbers::pi); }

void LabelSpots(TByteMatrix& Matrix, TSpotList& SpotList) {
    const int height = static_cast<int>(Matrix.size());
    // The first row sets the width, so the other rows must be at least as long.
    const int width = height > 0 ? static_cast<int>(Matrix[0].size()) : 0;
    SpotList.Clear();
    // The middle of the pixel grid: a width of 100 gives 49.5.
    SpotList.Origin = TPointDouble((width - 1) * 0.5, (height - 1) * 0.5);
    if (width == 0) return;
    TSpotFill fill(Matrix, width, height);
    // Row by row, so spots are listed by their topmost pixel, then the leftmost in that row.
    // Pixels of earlier spots are already 0 here.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Matrix[static_cast<size_t>(y)][static_cast<size_t>(x)] != 0) fill.Fill(*SpotList.Add(), x, y);
}

void ThresholdSpots(TSpotList& SpotList, TByteMatrix& Matrix, const TPlateParametersRecord& Parameters) {
    SpotList.Clear();
    // The value 255 counts as background: with threshold 100, 99 and 255 become 0, while 100 and
    // 254 become 255.
    for (TByteVector& row : Matrix)
        for (uint8_t& v : row) v = (v < Parameters.Threshold || v == 255) ? 0 : 255;
    LabelSpots(Matrix, SpotList);
}

void DetectSpots(TSpotList& SpotList, TByteMatrix& Matrix, const TPlateParametersRecord& Parameters,
                 double DPM) {
    ThresholdSpots(SpotList, Matrix, Parameters);
    // The limits are turned into pixel areas once, so each spot needs only an integer comparison.
    const TSizeWindow window{DiameterToArea(Parameters.MinDiameter, DPM),
                             DiameterToArea(Parameters.MaxDiameter, DPM)};
    MeasureAndPurge(SpotList, window, Parameters, DPM);
    if (SpotList.MergeOverlapped()) MeasureAndPurge(SpotList, window, Parameters, DPM);
}

}  // namespace zentrel
