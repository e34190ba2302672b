/*
 * Adds camera frames cell by cell, then maps the total onto the display range. Scaling overwrites
 * the sum, so it comes after the last frame.
 */
#include "app/instrument/PlateFrameSum.h"

#include <algorithm>
#include <cmath>

#include "chart/colours/ColorScaleGamma.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// Compares every row's length, as rows are separate vectors and may differ.
bool SameSize(const TDoubleMatrix& a, const TDoubleMatrix& b) {
    if (a.size() != b.size()) return false;
    for (size_t r = 0; r < a.size(); ++r)
        if (a[r].size() != b[r].size()) return false;
    return true;
}

}  // namespace

void AccumulateFrame(TDoubleMatrix& Sum, const TDoubleMatrix& Frame) {
    if (Sum.empty()) {
        Sum = Frame;
        return;
    }
    // Checked before the first addition, so a mismatch leaves the sum unchanged.
    if (!SameSize(Sum, Frame)) throw Exception("Matrix dimensions must match for accumulation");
    for (size_t r = 0; r < Frame.size(); ++r)
        for (size_t c = 0; c < Frame[r].size(); ++c) Sum[r][c] += Frame[r][c];
}

void ScaleFrameSum(TDoubleMatrix& Sum, double Gain) {
    double largest = 0;
    for (const auto& row : Sum)
        if (!row.empty()) largest = std::max(largest, *std::max_element(row.begin(), row.end()));
    // Avoids dividing by zero below.
    if (largest <= 0) return;
    ColorScale::TGammaScale scale;
    scale.SetShape(Gain < 0 ? ColorScale::TGammaShapeType::cstConcave : ColorScale::TGammaShapeType::cstConvex);
    scale.SetGamma(float(std::fabs(Gain)));
    // With a largest value of 1020, a cell of 510 enters the curve as 0.5.
    for (auto& row : Sum)
        for (double& v : row) v = 255.0 * scale.Gfunction(float(v / largest));
}

}  // namespace zentrel
