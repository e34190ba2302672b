/*
 * Keeps a series' points in parallel arrays and counts the slots in use in FCount, because
 * appending grows the arrays ahead of need. Appended points pass through the colour form of AddXY,
 * which grows, stores and widens the extremes. Bulk data goes through ReplaceWith, which sizes the
 * arrays exactly and computes the extremes afresh. Labels, tags, histograms and data vectors have
 * lengths of their own, so they are checked before reading. Painting borrows the chart's SerBitmap
 * through OpenLayer and CloseLayer, which must be called as a pair.
 */
#include "chart/series/LumoSeries.h"

#include "chart/control/LumoChart.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace zentrel {

namespace {

constexpr int GrowBy = 128;

// Turns positive infinity into 0, so one such value cannot push a maximum to infinity; other
// values pass unchanged.
float NoPlusInfinity(float v) { return v == std::numeric_limits<float>::infinity() ? 0.0f : v; }

bool Within(int i, size_t length) { return i >= 0 && size_t(i) < length; }

}  // namespace

TLumoSeries::TLumoSeries(TLumoChart* aChart) {
    FColor = clRed;
    if (aChart) PointSize = aChart->DotSize();
    SetChart(aChart);
}

TLumoSeries::~TLumoSeries() { SetChart(nullptr); }

void TLumoSeries::SetColor(TColor Value) {
    FColor = Value;
    // Fills the spare slots behind FCount too, which is harmless because appending writes a colour
    // of its own.
    std::fill(fColors.begin(), fColors.end(), Value);
}

bool TLumoSeries::MouseIn(int, int) { return false; }

// Kept points hold their values and new slots start as zero or null. The extremes stay as they
// are; after Clear the next append finds FCount at 0 and starts them again.
void TLumoSeries::SetCount(int n) {
    n = std::max(n, 0);
    fXValues.resize(size_t(n));
    fYValues.resize(size_t(n));
    fColors.resize(size_t(n));
    fObjects.resize(size_t(n));
    FCount = n;
}

void TLumoSeries::PushColors() {
    ShadowColor = FColor;
    // Saves the points in use without the spare slots, so PopColors can compare the saved length
    // with FCount.
    ShadowColors.assign(fColors.begin(), fColors.begin() + FCount);
}

void TLumoSeries::PopColors() {
    FColor = ShadowColor;
    if (ShadowColors.size() == size_t(FCount)) std::copy(ShadowColors.begin(), ShadowColors.end(), fColors.begin());
}

void TLumoSeries::AddXY(float X, float Y, TColor aColor) {
    X = NoPlusInfinity(X);
    Y = NoPlusInfinity(Y);
    // The first append to an empty series makes 128 slots; the 129th point finds them full and
    // makes 256.
    if (size_t(FCount) >= fXValues.size()) {
        const size_t grown = size_t(FCount) + GrowBy;
        fXValues.resize(grown);
        fYValues.resize(grown);
        fColors.resize(grown);
        fObjects.resize(grown);
    }
    fXValues[size_t(FCount)] = X;
    fYValues[size_t(FCount)] = Y;
    fColors[size_t(FCount)] = aColor;
    // The first point sets the extremes instead of widening them, which discards what an earlier
    // set of points left. With IncludeYZero a first Y of 5 gives 0 to 5, and since later points
    // only widen the range, zero stays inside it.
    if (FCount == 0) {
        MinXVal = IncludeXZero ? std::min(0.0f, X) : X;
        MaxXVal = IncludeXZero ? std::max(0.0f, X) : X;
        MinYVal = IncludeYZero ? std::min(0.0f, Y) : Y;
        MaxYVal = IncludeYZero ? std::max(0.0f, Y) : Y;
    } else {
        MinXVal = std::min(MinXVal, X);
        MaxXVal = std::max(MaxXVal, X);
        MinYVal = std::min(MinYVal, Y);
        MaxYVal = std::max(MaxYVal, Y);
    }
    ++FCount;
}

void TLumoSeries::AddXY(float X, float Y, TObjectRef anobject) {
    AddXY(X, Y, FColor);
    // The colour form has just grown fObjects and raised FCount, so the new point's slot is FCount
    // - 1.
    fObjects[size_t(FCount - 1)] = anobject;
}

void TLumoSeries::AddXY(const QString& Lab, float Y) {
    // AddY uses the count before the append as X, so the third labelled point gets X = 2 and label
    // index 2.
    AddY(Y);
    SetXLabel(FCount - 1, Lab);
}

void TLumoSeries::AddY(const std::vector<double>& Y) {
    for (double y : Y) AddY(float(y));
}

void TLumoSeries::AddY(const QList<double>& Y) {
    for (double y : Y) AddY(float(y));
}

void TLumoSeries::AddY(const std::vector<float>& Y) {
    for (float y : Y) AddY(y);
}

// X and Y must hold n values and must not point into the series' own arrays, because SetCount may
// reallocate those before the copy. With n below 1 the series ends up empty and its extremes stay.
void TLumoSeries::ReplaceWith(const float* X, const float* Y, int n) {
    SetCount(n);
    if (n < 1) return;
    std::copy(X, X + n, fXValues.begin());
    std::copy(Y, Y + n, fYValues.begin());
    std::fill(fColors.begin(), fColors.end(), FColor);
    // SetCount left exactly n entries, so begin to end covers the new points and no spare slots.
    const auto [xlo, xhi] = std::minmax_element(fXValues.begin(), fXValues.end());
    const auto [ylo, yhi] = std::minmax_element(fYValues.begin(), fYValues.end());
    MinXVal = *xlo;
    MaxXVal = *xhi;
    MinYVal = *ylo;
    MaxYVal = *yhi;
}

void TLumoSeries::AddXY(const std::vector<float>& X, const std::vector<float>& Y, int Size) {
    // A Size of 5 with 3 X and 4 Y values stores 3 points; a negative Size passes through and
    // empties the series.
    Size = std::min({Size, int(X.size()), int(Y.size())});
    ReplaceWith(X.data(), Y.data(), Size);
}

void TLumoSeries::AddXY(const std::vector<float>& X, const std::vector<float>& Y) {
    AddXY(X, Y, int(std::min(X.size(), Y.size())));
}

void TLumoSeries::AddXYarray(const std::vector<double>& X, const std::vector<double>& Y) {
    const std::vector<float> x(X.begin(), X.end());
    const std::vector<float> y(Y.begin(), Y.end());
    AddXY(x, y);
}

void TLumoSeries::AddXY(const std::vector<int>& X, const std::vector<int>& Y) {
    const std::vector<float> x(X.begin(), X.end());
    const std::vector<float> y(Y.begin(), Y.end());
    AddXY(x, y);
    RedrawChart();
}

void TLumoSeries::AddXY(const std::vector<int>& Y) {
    std::vector<float> x(Y.size());
    // The position serves as X, so the points lie at 0, 1, 2 and so on.
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(i);
    const std::vector<float> y(Y.begin(), Y.end());
    AddXY(x, y);
    RedrawChart();
}

void TLumoSeries::RedrawChart() {
    if (fChart) fChart->DoDrawRepaint();
}

void TLumoSeries::AddColors(const std::vector<TColor>& aColors, int Size) {
    // A Size other than Count changes nothing, rather than colouring part of the series.
    if (Size != FCount || FCount <= 0 || aColors.size() < size_t(FCount)) return;
    std::copy(aColors.begin(), aColors.begin() + FCount, fColors.begin());
}

float TLumoSeries::XValue(int i) const { return i >= 0 && i < FCount ? fXValues[size_t(i)] : 0.0f; }

float TLumoSeries::YValue(int i) const { return i >= 0 && i < FCount ? fYValues[size_t(i)] : 0.0f; }

void TLumoSeries::SetXValue(int i, float Value) {
    if (i < 0 || i >= FCount) return;
    Value = NoPlusInfinity(Value);
    fXValues[size_t(i)] = Value;
    // The value replaced still counts: lowering the largest X from 9 to 2 leaves MaxXVal at 9.
    MinXVal = std::min(MinXVal, Value);
    MaxXVal = std::max(MaxXVal, Value);
}

void TLumoSeries::SetYValue(int i, float Value) {
    if (i < 0 || i >= FCount) return;
    fYValues[size_t(i)] = Value;
    MinYVal = std::min(MinYVal, Value);
    MaxYVal = std::max(MaxYVal, Value);
}

TColor TLumoSeries::Colors(int i) const {
    // Spare slots are left out, so an index past the last point answers the series colour.
    const size_t stored = std::min(fColors.size(), size_t(FCount));
    return Within(i, stored) ? fColors[size_t(i)] : FColor;
}

void TLumoSeries::SetColors(int i, TColor Value) {
    if (i < 0) return;
    if (size_t(i) >= fColors.size()) fColors.resize(size_t(i) + GrowBy);
    fColors[size_t(i)] = Value;
}

QString TLumoSeries::XLabel(int i) const {
    return i >= 0 && i < fXLabelCount ? fXLabels[size_t(i)] : QString();
}

void TLumoSeries::SetXLabel(int i, const QString& Value) {
    if (i < 0) return;
    if (size_t(i) >= fXLabels.size()) fXLabels.resize(size_t(i) + GrowBy);
    fXLabels[size_t(i)] = Value;
    // The count is the highest labelled index plus one: a single label at 5 gives 6, with empty
    // labels at 0 to 4.
    fXLabelCount = std::max(fXLabelCount, i + 1);
}

TObjectRef TLumoSeries::Objects(int i) const { return Within(i, fObjects.size()) ? fObjects[size_t(i)] : nullptr; }

void TLumoSeries::SetObjects(int i, TObjectRef Value) {
    if (Within(i, fObjects.size())) fObjects[size_t(i)] = Value;
}

int32_t TLumoSeries::Tags(int i) const { return Within(i, fTags.size()) ? fTags[size_t(i)] : -1; }

void TLumoSeries::SetTags(int i, int32_t Value) {
    if (i < 0 || i >= FCount) return;
    // New tag slots start at -1, the same answer Tags gives outside the array.
    if (fTags.size() < size_t(FCount)) fTags.resize(size_t(FCount) + GrowBy, -1);
    fTags[size_t(i)] = Value;
}

TSimplehistogram* TLumoSeries::ZValue(int n) const {
    if (!fZValues || !Within(n, fZValues->size())) return nullptr;
    return (*fZValues)[size_t(n)].get();
}

// An array fills its field only when it covers all points; with 10 points and 6 labels every
// XLabel stays empty. ZValue is a borrowed pointer, valid while the series keeps that histogram.
std::vector<TLumoDataPoint> TLumoSeries::AsDataPointArray() {
    // A histogram list shorter than the point count is dropped for good, which lets the loop index
    // it without a further check.
    if (fZValues && fZValues->size() < size_t(FCount)) fZValues.reset();
    const size_t n = size_t(FCount);
    std::vector<TLumoDataPoint> result(n);
    for (size_t i = 0; i < n; ++i) {
        TLumoDataPoint& p = result[i];
        if (fXValues.size() >= n) p.XValue = fXValues[i];
        if (size_t(fXLabelCount) >= n) p.XLabel = fXLabels[i];
        if (fYValues.size() >= n) p.YValue = fYValues[i];
        if (fColors.size() >= n) p.Color = fColors[i];
        if (ShadowColors.size() >= n) p.ShadowColor = ShadowColors[i];
        if (fObjects.size() >= n) p.anObject = fObjects[i];
        if (fTags.size() >= n) p.Tag = fTags[i];
        if (fDatas.size() >= n) p.Data = fDatas[i];
        if (fZValues) p.ZValue = (*fZValues)[i].get();
    }
    return result;
}

void TLumoSeries::FromDataPointArray(const std::vector<TLumoDataPoint>& DataPoints) {
    if (fZValues && fZValues->size() < size_t(FCount)) fZValues.reset();
    const size_t n = std::min(size_t(FCount), DataPoints.size());
    // The histograms change places: release them all and hand each record's
    // histogram to its new index; the series owns it from then on, also one
    // the caller brings from elsewhere. A slot whose record names none, or
    // one already placed at an earlier index, stays empty; histograms of the
    // series that no record took are freed.
    std::unordered_set<TSimplehistogram*> released, placed;
    // Releasing before the loop matters: if two records swapped histograms, reset on a slot that
    // still owned one would delete what the other record is about to place.
    if (fZValues)
        for (size_t i = 0; i < n; ++i) released.insert((*fZValues)[i].release());
    for (size_t i = 0; i < n; ++i) {
        const TLumoDataPoint& p = DataPoints[i];
        if (fXValues.size() >= size_t(FCount)) fXValues[i] = p.XValue;
        SetXLabel(int(i), p.XLabel);
        if (fYValues.size() >= size_t(FCount)) fYValues[i] = p.YValue;
        if (fColors.size() >= size_t(FCount)) fColors[i] = p.Color;
        if (ShadowColors.size() >= size_t(FCount)) ShadowColors[i] = p.ShadowColor;
        if (fObjects.size() >= size_t(FCount)) fObjects[i] = p.anObject;
        if (fDatas.size() >= size_t(FCount)) fDatas[i] = p.Data;
        if (fTags.size() >= size_t(FCount)) fTags[i] = p.Tag;
        if (fZValues && p.ZValue && placed.insert(p.ZValue).second) {
            released.erase(p.ZValue);
            (*fZValues)[i].reset(p.ZValue);
        }
    }
    for (TSimplehistogram* h : released) delete h;
}

// A series of full opacity paints straight onto SerBitmap and makes no layer. The fChart pointer
// must be set.
QImage& TLumoSeries::OpenLayer() {
    QImage& target = fChart->SerBitmap;
    if (fOpacity >= 1.0f) return target;
    if (!fLayer) fLayer = std::make_unique<QImage>();
    *fLayer = target.copy();
    return *fLayer;
}

void TLumoSeries::CloseLayer() {
    // No layer means OpenLayer handed out the bitmap itself, so there is nothing to blend.
    if (!fLayer) return;
    // NaN fails the comparison in OpenLayer and so gets a layer; here it counts as 0 and the
    // bitmap keeps its look.
    const float opacity = std::clamp(std::isnan(fOpacity) ? 0.0f : fOpacity, 0.0f, 1.0f);
    QPainter painter(&fChart->SerBitmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Opacity is rounded to a whole step of 255: 0.5 gives 127.5, which rounds to 128.
    painter.setOpacity(std::nearbyint(opacity * 255.0f) / 255.0);
    painter.drawImage(0, 0, *fLayer);
    painter.end();
    fLayer.reset();
}

}  // namespace zentrel
