#pragma once
// The chart's two axes. An axis chooses its ticks and label texts for the
// visible range (linear, logarithmic, or the first series' categories),
// tells the chart's layout how much room its labels take, and paints its
// ticks, numbers, line, caption and grid into the chart's buffer. Numbers
// crowding their neighbour are left out, their ticks kept. The chart creates
// the axes with itself; they join no list. Main thread only.
//
// On a logarithmic axis the chart's values are the axis' own coordinate and
// the printed numbers are ValueToLabel of them: 10 to the value, or what the
// conversion events answer when the chart binds them to a scale.

#include "chart/elements/LumoCommon.h"
#include "chart/elements/LumoLabels.h"

#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace zentrel {

using TOnValueToLabel = std::function<double(double v)>;

class TLumoAxes : public TLumoCommon {
public:
    TLumoAxes(TLumoChart* aChart, bool vertical);

    // The point lies in ClientRect.
    bool MouseIn(int x, int y) override;
    void Paint() override {}
    // The strip of the buffer the axis occupies.
    virtual QRect GetClientRect() const = 0;
    QRect ClientRect() const { return GetClientRect(); }
    bool Log() const { return fLog; }
    virtual void SetLog(bool Value) { fLog = Value; }

    // OnLabelToValue when assigned; else log10 x on a logarithmic axis; else x.
    double LabelToValue(double x) const;
    // OnValueToLabel when assigned; else 10 to the x on a logarithmic axis
    // (x itself when that overflows); else x.
    double ValueToLabel(double x) const;

    // Ticks on whole multiples of 1, 2 or 5 times a power of ten over
    // Lo .. Hi, about Count of them; none for a non-finite or empty range.
    void CreateLinearLabels(double Lo, double Hi, int Count);
    // Decades labelled, their multiples as minor ticks, linear ticks in label
    // space when no decade lies in the range. Repairs the chart's range of
    // this axis into what the conversion can label. False when the axis is
    // not logarithmic or not visible, or the range cannot be labelled;
    // raises EAssertionFailed "Outrageous Log Scale" when the range's ends
    // convert to numbers that are not finite.
    bool CreateLogLabels(QPainter& Canvas);
    // The widest printed number among the shown labels; 0 for none.
    int WidestLabel(QPainter& Canvas) const;
    // With a list: the marker list (made when missing) becomes a copy of it;
    // without one the marker list is freed.
    virtual void SetMarkers(const std::vector<double>* List);

    const bool VertAxes;
    TLumoLabelList labels;
    // Values shown as marker lines; made when first needed.
    std::unique_ptr<std::vector<double>> Markers;
    TOnValueToLabel OnValueToLabel, OnLabelToValue;

protected:
    // A painter on the chart's buffer with its font; pen and font colour in
    // the contrast colour of the background when painting.
    void OpenCanvas(QPainter& Canvas, bool painting) const;
    int TextWidth(QPainter& Canvas, const QString& text) const;
    // The height of a line of text, as of "0".
    int TextHeight(QPainter& Canvas) const;
    // The chart's range of this axis.
    float& RangeMin() const;
    float& RangeMax() const;
    // Blends a grid line across the panel at every shown label at least 11
    // pixels from the previous label.
    void PaintGridLines();

    bool fLog = false;

private:
    void RepairLogRange(float loLim, float hiLim) const;
    // A label at label-space number v.
    void AddLogLabel(double v, bool shown);
    void AddLogDecades(double lo, double hi);
    void AddSignedLogSteps(double lo, double hi);
    void TrimLogLabels(double lo, double hi, int count);
};

class TLumoVertAxes : public TLumoAxes {
public:
    explicit TLumoVertAxes(TLumoChart* aChart) : TLumoAxes(aChart, true) {}
    QRect GetClientRect() const override;
    void Paint() override;
    void CreateLabels();
    // Room for the numbers, the caption and the ticks left of the panel.
    int GetWidth();
    void PaintGrid();
};

class TLumoHorAxes : public TLumoAxes {
public:
    explicit TLumoHorAxes(TLumoChart* aChart) : TLumoAxes(aChart, false) {}
    QRect GetClientRect() const override;
    void Paint() override;
    void CreateLabels();
    // Room for the labels, the caption and the ticks below the panel.
    int GetHeight();
    void PaintGrid();
    // The markers become green cursor lines without flags: the marker tools
    // there are move when their number matches, else they are made anew.
    void SetMarkers(const std::vector<double>* List) override;
    // The marker list refilled from the marker tools' positions; the axis
    // keeps owning it.
    std::vector<double>& GetMarkers();
    // The first series' X labels; none without series.
    QStringList XLabels() const;

private:
    void CreateCategoryLabels(QPainter& Canvas);
    void CreateNumberLabels(QPainter& Canvas);
    void PaintCategory(QPainter& Canvas, const TLumoLabel& label, int x);
};

}  // namespace zentrel
