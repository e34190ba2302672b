/*
 * Checks a matrix of samples by features that can be stored in either orientation while its
 * accessors keep the same meaning. The tests start from a 3 by 2 matrix whose values tell their
 * position, then copy, transpose, extend or resize it and read it back by cell, sample and
 * feature. Event IDs are followed too, since they must stay in step with the samples when the
 * count changes.
 */
#include <gtest/gtest.h>

#include "fcs/DataMatrix.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

// The cell value is 10 * sample + feature, so sample 2, feature 1 holds 21 and a swapped index
// shows up at once.
TNSingleMatrix ThreeByTwo(bool transposed) {
    TNSingleMatrix m;
    m.SetSize(3, 2, transposed);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) m.SetCell(i, j, float(10 * i + j));
    return m;
}

TEST(DataMatrix, OrientationIsHidden) {
    for (bool transposed : {false, true}) {
        TNSingleMatrix m = ThreeByTwo(transposed);
        EXPECT_EQ(m.SampleCount(), 3);
        EXPECT_EQ(m.FeatureCount(), 2);
        // The outer count is where the storage order shows: features when transposed, samples
        // otherwise.
        EXPECT_EQ(m.OuterCount(), transposed ? 2 : 3);
        EXPECT_EQ(m.IDs, (std::vector<int>{0, 1, 2}));
        TNSingleMatrix t = m.Transpose();
        EXPECT_EQ(t.Transposed(), !transposed);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) EXPECT_EQ(t.GetCell(i, j), m.GetCell(i, j));
        EXPECT_EQ(m.GetFeature(1), (TSingleVector{1, 11, 21}));
        EXPECT_EQ(m.GetSample(2), (TSingleVector{20, 21}));
        EXPECT_EQ(m.DoubleMatrix(), (TDoubleMatrix{{0, 1}, {10, 11}, {20, 21}}));
        float lo = 0, hi = 0;
        m.GetMinMax(1, lo, hi);
        EXPECT_EQ(lo, 1);
        EXPECT_EQ(hi, 21);
    }
}

TEST(DataMatrix, CopiesAreDeep) {
    TNSingleMatrix m = ThreeByTwo(true);
    // IDs other than the default 0, 1, 2 prove that they were copied and not numbered afresh.
    m.IDs = {7, 8, 9};
    TNSingleMatrix copy = m;
    copy.SetCell(0, 0, -1);
    EXPECT_EQ(m.GetCell(0, 0), 0);
    EXPECT_EQ(copy.IDs, m.IDs);
}

TEST(DataMatrix, FeaturesAddedAndOverwritten) {
    TNSingleMatrix m = ThreeByTwo(true);
    m.SetFeature(0, {5, 6, 7, 8, 9});  // longer than the sample count
    EXPECT_EQ(m.GetFeature(0), (TSingleVector{5, 6, 7}));
    m.SetFeature(2, {1});  // out of range: nothing
    EXPECT_EQ(m.FeatureCount(), 2);
    m.AddFeature({1, 2, 3});
    EXPECT_EQ(m.GetFeature(2), (TSingleVector{1, 2, 3}));
    try {
        // Unlike SetFeature, which cuts a long list to 5, 6, 7, AddFeature insists on one value
        // per sample.
        m.AddFeature({1, 2});
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "New Feature Sample Count is wrooong");
    }
    TNSingleMatrix bySample = ThreeByTwo(false);
    bySample.AddFeature({4, 5, 6});
    EXPECT_EQ(bySample.GetSample(1), (TSingleVector{10, 11, 5}));
}

TEST(DataMatrix, ResizingKeepsIdsAndNumbersNewOnes) {
    TNSingleMatrix m = ThreeByTwo(true);
    m.IDs = {7, 8, 9};
    // Samples 0 to 2 keep 7, 8, 9; the new ones take their own index, 3 and 4.
    m.SetSampleCount(5);
    EXPECT_EQ(m.IDs, (std::vector<int>{7, 8, 9, 3, 4}));
    EXPECT_EQ(m.Colors.size(), 5u);
    m.ResizeRows(2);
    EXPECT_EQ(m.SampleCount(), 2);
    m.ResetIDs();
    EXPECT_EQ(m.IDs, (std::vector<int>{0, 1}));
    TNSingleMatrix like;
    like.SetSizeLike(m);
    EXPECT_EQ(like.SampleCount(), 2);
    EXPECT_EQ(like.FeatureCount(), 2);
    EXPECT_TRUE(like.Transposed());
    // The matrix is transposed here, so the single inner list is one feature with three samples.
    like.SetMat({{1, 2, 3}});
    EXPECT_EQ(like.SampleCount(), 3);
    EXPECT_EQ(like.IDs, (std::vector<int>{0, 1, 2}));
}

}  // namespace
