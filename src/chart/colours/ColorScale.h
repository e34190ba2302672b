#pragma once
// A value-to-colour scale on the colour ramp (RampColor): colours values, and
// paints itself as a labelled colour bar, a density strip or a coloured
// histogram. The colour-scale edition of TGammaScale is in ColorScaleGamma.h.
// Main thread only.

#include "core/graphics/ColorTypes.h"
#include "platform/numerics/MatrixTypes.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace zentrel {

// How a bar labels its values: the value, sinh of it, or 10 to its power.
enum class TValueFunction { vfLinear, vfSinH, vfExp10 };

class TColorScale : public QObject {
public:
    // With a widget, the scale paints its labelled bar into it (not owned).
    explicit TColorScale(QWidget* Im = nullptr, bool AbsValues = false);

    // Inverted when amin > amax; the range is kept low to high. Repaints the widget.
    void SetMinMax(double amin, double amax);

    // The ramp entry at Index (clamped), read from the red end when Inverted.
    TColor GetColor(int Index) const;
    // The ramp colour of the value; 0xFFFFFFFF (no colour) for a value within
    // 1e-12 of 0 on a range starting above 0 (unless Inverted).
    TColor GetColor(double Value) const;
    // Ramp positions of the values clamped into the range; all 0 for an empty range.
    TIntVector ColorIndices(const TDoubleVector& V) const;

    // A w x h image of the bar, red at the top, with eleven labelled ticks.
    QImage AsBitmap(int w, int h) const;
    // The bar's label of a value by ValueFunction, rounded to an integer and
    // followed by Units; "Overflow" (without Units) where sinh or the power
    // of ten is out of reach.
    QString LabelText(double value) const;
    // A strip of r's size, one column per value (or values per column), in the
    // colour of each value over 0 .. the largest value; white for exactly 0.
    QImage DensityMap(const QRect& r, const TDoubleVector& v);
    // An image of r's size filled with BackgroundColor and a polyline of the
    // values, each segment in the colour of its end value.
    QImage HistoMap(const QRect& r, const TDoubleVector& v, TColor BackgroundColor);

    QWidget* img = nullptr;
    double MaxValue = 1;
    double MinValue = 0;
    bool Inverted = false;
    bool AbsValues = false;
    QString Units;
    TValueFunction ValueFunction = TValueFunction::vfLinear;

protected:
    // Paints the widget: white, then the bar at (0, 0).
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zentrel
