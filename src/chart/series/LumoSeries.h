#pragma once
// A chart series: one set of points held as parallel arrays (X, Y, colour,
// caller's object, label, tag, optional per-point histogram and data vector)
// with the running extremes of its values. The arrays grow by 128 points at
// a time; the extremes only widen. Reads outside the stored points answer a
// default, writes outside them are ignored, and the bulk operations clamp the
// counts they are given to what the arrays hold. The three kinds that paint
// themselves are in LumoSeriesKinds.h. Main thread only.

#include "chart/elements/LumoCommon.h"
#include "core/numerics/SimpleHisto.h"

#include <QImage>
#include <QList>
#include <memory>
#include <optional>
#include <vector>

namespace zentrel {

// One point as a series hands it out and takes it back.
struct TLumoDataPoint {
    float XValue = 0.0f;
    QString XLabel;
    float YValue = 0.0f;
    TColor Color = 0;
    TColor ShadowColor = 0;
    TObjectRef anObject = nullptr;
    TSimplehistogram* ZValue = nullptr;  // owned by the series it came from
    std::vector<float> Data;
    int32_t Tag = 0;
};

using TLumoHistogramList = std::vector<std::unique_ptr<TSimplehistogram>>;

class TLumoSeries : public TLumoCommon {
public:
    // Red, no points, PointSize the chart's DotSize; joins the chart's series.
    explicit TLumoSeries(TLumoChart* aChart);
    ~TLumoSeries() override;

    // Sets the series colour and then every point's colour.
    void SetColor(TColor Value) override;
    bool MouseIn(int x, int y) override;
    virtual bool IsDensityPlot() const { return false; }
    virtual int BarWidth() const { return 0; }

    int Count() const { return FCount; }
    // Sets the X, Y, colour and object arrays to exactly n entries (n < 0 as 0).
    void SetCount(int n);
    void Clear() { SetCount(0); }
    // Saves the series colour and the colours of the points there are.
    void PushColors();
    // Restores the series colour, and the point colours when the series
    // holds as many points as when they were saved.
    void PopColors();

    // Appending: each adds one point at index Count.
    void AddXY(float X, float Y, TColor aColor);
    void AddXY(float X, float Y) { AddXY(X, Y, FColor); }
    void AddXY(float X, float Y, TObjectRef anobject);
    void AddY(float Y) { AddXY(float(FCount), Y, FColor); }
    void AddXY(const QString& Lab, float Y);
    void AddY(const std::vector<double>& Y);
    void AddY(const QList<double>& Y);
    void AddY(const std::vector<float>& Y);

    // Replacing: afterwards the series holds exactly the given points, all
    // in the series colour. Size is clamped to the shorter array.
    void AddXY(const std::vector<float>& X, const std::vector<float>& Y, int Size);
    void AddXY(const std::vector<float>& X, const std::vector<float>& Y);
    void AddXYarray(const std::vector<double>& X, const std::vector<double>& Y);
    // These two redraw the chart afterwards.
    void AddXY(const std::vector<int>& X, const std::vector<int>& Y);
    void AddXY(const std::vector<int>& Y);
    // Copies the first Count colours when Size equals Count (> 0); clamped
    // to the array given.
    void AddColors(const std::vector<TColor>& aColors, int Size);
    void AddColors(const std::vector<TColor>& aColors) { AddColors(aColors, int(aColors.size())); }

    // Indexed access with the defaults and guards described above.
    float XValue(int i) const;
    float YValue(int i) const;
    void SetXValue(int i, float Value);
    void SetYValue(int i, float Value);
    TColor Colors(int i) const;
    void SetColors(int i, TColor Value);
    QString XLabel(int i) const;
    void SetXLabel(int i, const QString& Value);
    int XLabelCount() const { return fXLabelCount; }
    TObjectRef Objects(int i) const;
    void SetObjects(int i, TObjectRef Value);
    int32_t Tags(int i) const;
    void SetTags(int i, int32_t Value);
    int Highlighted() const { return fHighlighted; }
    void SetHighlighted(int Value) { fHighlighted = Value; }
    const std::vector<float>& XValues() const { return fXValues; }
    const std::vector<float>& YValues() const { return fYValues; }

    // The n-th point histogram; null without a list or outside it.
    TSimplehistogram* ZValue(int n) const;
    // Gives the series one histogram per point (or none for nullopt).
    void SetZValues(std::optional<TLumoHistogramList> Values) { fZValues = std::move(Values); }
    std::vector<std::vector<float>>& Datas() { return fDatas; }

    std::vector<TLumoDataPoint> AsDataPointArray();
    // Writes the records back point by point (as many as both hold); the
    // extremes are not recomputed.
    void FromDataPointArray(const std::vector<TLumoDataPoint>& DataPoints);

    float Opacity() const { return fOpacity; }
    void SetOpacity(float Value) { fOpacity = Value; }

    std::vector<TColor> ShadowColors;
    bool fLegendSeen = false;
    int32_t PointSize = 1;
    bool IncludeXZero = false;
    bool IncludeYZero = false;
    float Thickness = 1.0f;
    float MinXVal = 0.0f, MaxXVal = 0.0f, MinYVal = 0.0f, MaxYVal = 0.0f;

protected:
    // The image a series paints on: the chart's series layer, or for a
    // translucent series a copy of it that CloseLayer blends back.
    QImage& OpenLayer();
    void CloseLayer();
    // Opens the layer, runs paint on it and always closes it again.
    template <class F>
    void PaintThroughLayer(F paint) {
        struct Closer {
            TLumoSeries* s;
            ~Closer() { s->CloseLayer(); }
        } closer{this};
        paint(OpenLayer());
    }
    // Sets the count and copies n values of X and Y, in the series colour,
    // with the extremes computed afresh.
    void ReplaceWith(const float* X, const float* Y, int n);
    void RedrawChart();

    int32_t FCount = 0;
    std::vector<float> fXValues;
    std::vector<float> fYValues;
    std::vector<TColor> fColors;
    std::vector<TObjectRef> fObjects;
    std::vector<QString> fXLabels;
    int32_t fXLabelCount = 0;
    std::vector<int32_t> fTags;
    std::optional<TLumoHistogramList> fZValues;
    std::vector<std::vector<float>> fDatas;
    int32_t fHighlighted = -1;
    float fOpacity = 1.0f;
    std::unique_ptr<QImage> fLayer;
};

}  // namespace zentrel
