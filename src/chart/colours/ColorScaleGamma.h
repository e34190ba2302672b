#pragma once
// The colour-scale edition of TGammaScale: a 256-entry colour map between two
// end colours along a shaped gamma curve, with conversions of whole matrices
// to colours. Kept in its own namespace: the chart's colour bar is a different
// class of the same name (LumoChartTools::TGammaScale). Main thread only.

#include "chart/colours/GammaScaleBase.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel::ColorScale {

enum class TGammaShapeType { cstConvex, cstConcave, cstSshape, cstSinverted };

class TGammaScale : public TGammaScaleBase {
public:
    // Blue (0xFF0000FF) to red (0xFFFF0000), the two exchanged when Inverse;
    // gamma 1, convex; range 0 .. 255.
    explicit TGammaScale(bool Inverse = false);

    TGammaShapeType Shape() const { return fShape; }
    // Rebuilds the colour map, as do the colour and gamma setters and SetMinMax.
    void SetShape(TGammaShapeType Value);
    void SetMinMax(double amin, double amax) override;

    // The curve: maps 0 to 0 and 1 to 1, shaped by Shape and Gamma.
    float Gfunction(float x) const;
    // round(255 (Value - MinValue) / (MaxValue - MinValue)) clamped to 0 .. 255;
    // 0 for an empty range.
    int GetColorIndex(double Value) const;
    TAlphaColor GetColor(double Value) const override;
    std::vector<TAlphaColor> GetColors(const TSingleVector& Value) const;
    // The colours of the values on an inverse scale of gamma 5 spanning them.
    static std::vector<TAlphaColor> ConvertToColors(const TIntVector& Values);

    // Each non-zero element replaced by its colour over the range of the
    // non-zero elements; zeros stay 0.
    void ScaleMatrix(TIntMatrix& mat);
    // The same with histogram equalisation of the colour indices; the colours
    // keep their alpha byte.
    void ScaleMatrixEqualize(TIntMatrix& mat);

    // Reads "MinColor", "MaxColor", "Gamma", "Vert" with the current values as
    // defaults and rebuilds the map; the shape is not stored.
    void ReadFromINI(const TIniFile& Ini, const QString& Section);

protected:
    double CurveAt(int i) override;

private:
    void SetNonZeroRange(const TIntMatrix& mat);

    TGammaShapeType fShape = TGammaShapeType::cstConvex;
};

}  // namespace zentrel::ColorScale
