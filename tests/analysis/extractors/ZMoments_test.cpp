/*
 * Checks the Zernike and pseudo-Zernike extractors: how many values an order gives, how they are
 * arranged, and that they behave as moment magnitudes should on uniform, turned and black images.
 * The order is set before Init, which limits it to 1 to 100 and builds the tables that extraction
 * uses.
 */
#include "analysis/FeatureData.h"
#include "analysis/extractors/ZMoments.h"
#include "analysis/extractors/ZMomentsPseudo.h"
#include "ExtractorImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentrel {
namespace {

using test::Extracted;
using test::Side;
using test::TImage;

TEST(ZernikeExtractors, VectorLengthsForAnyOrder) {
    const int orders[] = {1, 2, 3, 4, 100};
    // Values start at order 1. Zernike takes repetitions of the order's own parity, so order 4
    // gives 1 + 2 + 2 + 3 = 8; pseudo-Zernike takes all from 0 to the order, so 2 + 3 + 4 + 5 =
    // 14.
    const int zernike[] = {1, 3, 5, 8, 2600};
    const int pseudo[] = {2, 5, 9, 14, 5150};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TZernike::VectorDimOf(orders[i]), zernike[i]) << orders[i];
        EXPECT_EQ(TPseudoZernike::VectorDimOf(orders[i]), pseudo[i]) << orders[i];
    }
}

TEST(ZernikeExtractors, NtoPQGivesOrderAndRepetition) {
    // The sequence is (1,0), (1,1), (2,0), (2,1), (2,2), so index 4 is order 2, repetition 2.
    // Starting at -1 exposes an output that is not written.
    int p = -1, q = -1;
    TPseudoZernike::NtoPQ(0, p, q);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(q, 0);
    TPseudoZernike::NtoPQ(2, p, q);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(q, 0);
    TPseudoZernike::NtoPQ(4, p, q);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(q, 2);
}

TEST(ZernikeExtractors, UniformDiscHasNoMomentAboveRepetitionZero) {
    TZernike z;
    z.SetRank(12);
    z.Init(Side);
    // The map reads the disc inscribed in the image: uniform on every ring.
    const TDoubleVector v = Extracted(z, test::Uniform(Side, 150));
    ASSERT_EQ(v.size(), size_t(z.VectorDim()));
    size_t k = 0;
    double largest = 0.0;
    for (int n = 1; n <= 12; ++n)
        for (int m = n % 2; m <= n; m += 2, ++k) {
            if (m > 0) EXPECT_NEAR(v[k], 0.0, 1e-9) << n << " " << m;
            else largest = std::max(largest, v[k]);
        }
    EXPECT_GT(largest, 1e-3);
}

TEST(ZernikeExtractors, QuarterTurnChangesNoValue) {
    const TImage image = test::Blotchy(Side);
    const TImage turned = test::QuarterTurn(image, Side);
    TZernike z;
    z.SetRank(20);
    z.Init(Side);
    TPseudoZernike pz;
    pz.SetRank(12);
    pz.Init(Side);
    for (TRadialMoments* e : {static_cast<TRadialMoments*>(&z), static_cast<TRadialMoments*>(&pz)}) {
        const TDoubleVector a = Extracted(*e, image), b = Extracted(*e, turned);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(std::abs(a[i]), 1e-6)) << e->GetFeatureName().toStdString() << i;
    }
}

TEST(ZernikeExtractors, BlackGivesZeros) {
    TZernike z;
    z.Init(Side);
    EXPECT_EQ(z.Rank(), 1) << "order 0 is raised to the minimum";
    // The comparison is exact, so a NaN from normalising an image without intensity would fail
    // too.
    EXPECT_EQ(Extracted(z, test::Uniform(Side, 0)), TDoubleVector(1, 0.0));
    TPseudoZernike pz;
    pz.Init(Side);
    EXPECT_EQ(Extracted(pz, test::Uniform(Side, 0)), TDoubleVector(2, 0.0));
}

TEST(ZernikeExtractors, ANewOrderRebuildsTheTablesAtTheNextInit) {
    TZernike z;
    z.SetRank(4);
    z.Init(Side);
    ASSERT_EQ(z.Rtab.size(), 255u);
    EXPECT_EQ(z.Rtab[0].size(), 5u);
    z.SetRank(6);
    // Forgetting the side makes the next Init rebuild even though Side is unchanged; otherwise
    // tables of 5 entries for order 4 would serve order 6, which needs 7.
    EXPECT_EQ(z.Width(), 0) << "the side is forgotten";
    z.Init(Side);
    EXPECT_EQ(z.Width(), Side);
    EXPECT_EQ(z.Rtab[0].size(), 7u);
    EXPECT_EQ(Extracted(z, test::Blotchy(Side)).size(), 15u);
    EXPECT_EQ(z.ExpectedSize(), 15);
    z.SetRank(1000);
    z.Init(Side);
    EXPECT_EQ(z.Rank(), 100);
    EXPECT_EQ(z.ExpectedSize(), 2600);
    EXPECT_EQ(z.FeatureID(), FeatureIdFromText("Zernike "));
    EXPECT_EQ(z.GetFeatureName(), "Zernike Moments");
}

}  // namespace
}  // namespace zentrel
