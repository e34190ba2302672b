#pragma once
// TRadialMoments: the common frame of the Zernike and pseudo-Zernike
// extractors. The image is unwrapped by a radius-weighted polar map (Width
// angles by Width div 2 rings), every ring is Fourier-transformed along the
// angle, and the ring spectra are projected onto radial polynomials that are
// tabulated per ring at Init. The magnitudes, divided by the sum of the polar
// image, do not change when the colony turns about the image centre.
//
// Extraction reads the order, the map and the tables only, so several
// threads may extract at once; Init and SetParValue must not run meanwhile.

#include "analysis/FeatureExtractor.h"
#include "analysis/extractors/CircleToRect.h"
#include "platform/numerics/MatrixTypes.h"

#include <memory>
#include <vector>

namespace zentrel {

class TRadialMoments : public TFeatureExtractor {
public:
    TRadialMoments() : TFeatureExtractor(false) {}
    QVariant GetParValue(int) const override { return frank; }
    // A new order forgets the side, so that the next Init builds new tables.
    void SetParValue(int n, const QVariant& Value) override;
    int GetExpectedSize() const override { return VectorDim(); }
    // The parameter check; new tables when the side or the order changed.
    bool Init(int Side) override;
    int ParCount() const override { return 1; }
    QString ParName(int n) const override;
    QVariant ParMin(int) const override { return 1; }
    QVariant ParMax(int) const override { return 100; }
    int Extraction(const uint8_t* M, TFeatureData& fp) override;

    // The vector length at the current order.
    int VectorDim() const { return VectorDimFor(frank); }
    virtual int VectorDimFor(int Order) const = 0;
    // The polar map for the side and, for each ring l >= 1, the radial table at its radius.
    void CreateTables();

    int Rank() const { return frank; }
    void SetRank(int Value) { SetParValue(0, Value); }

    std::unique_ptr<TCircleToRect> CToR;
    int32_t frank = 0;
    // Rtab[l - 1][n][k]: the radial polynomial of order n and the k-th
    // repetition of row n at the radius of ring l.
    std::vector<TDoubleMatrix> Rtab;

protected:
    virtual TDoubleMatrix RadialTable(double rho, int N) const = 0;
    // The repetition m of entry k of table row n.
    virtual int Repetition(int n, int k) const = 0;
    // The vector entry of order n and repetition m from the projections.
    virtual double Moment(int n, int m, double re, double im) const = 0;
};

}  // namespace zentrel
