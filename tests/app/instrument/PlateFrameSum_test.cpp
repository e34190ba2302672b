// The sum of repeated plate-camera frames: frames add up element by element
// and a frame of another size than the sum so far stops the sum with the
// accumulation error; the scale puts the largest sum at 255.

#include <gtest/gtest.h>

#include "app/instrument/PlateFrameSum.h"
#include "platform/Exceptions.h"

namespace zentrel {
namespace {

TDoubleMatrix Filled(size_t rows, size_t columns, double value) {
    return TDoubleMatrix(rows, TDoubleVector(columns, value));
}

TEST(PlateFrameSum, FramesOfOneSizeAddUpAndAnotherSizeRaisesTheAccumulationError) {
    TDoubleMatrix sum;
    AccumulateFrame(sum, Filled(2, 3, 1));
    AccumulateFrame(sum, Filled(2, 3, 2));
    EXPECT_EQ(sum, Filled(2, 3, 3));
    struct Case {
        const char* Name;
        TDoubleMatrix Frame;
    };
    const Case cases[] = {{"more rows", Filled(3, 3, 1)},
                          {"fewer columns", Filled(2, 2, 1)},
                          {"empty", {}},
                          {"one short row", {TDoubleVector(3, 1), TDoubleVector(2, 1)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            AccumulateFrame(sum, c.Frame);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Matrix dimensions must match for accumulation");
        }
        EXPECT_EQ(sum, Filled(2, 3, 3)) << "the sum stays";
    }
}

TEST(PlateFrameSum, TheScalePutsTheLargestSumAt255AndLeavesABlackSum) {
    TDoubleMatrix sum = {{0, 3, 6}};
    ScaleFrameSum(sum, 0);
    EXPECT_NEAR(sum[0][0], 0, 1e-3);
    EXPECT_NEAR(sum[0][1], 127.5, 1e-3);
    EXPECT_NEAR(sum[0][2], 255, 1e-3);
    TDoubleMatrix black = Filled(2, 2, 0);
    ScaleFrameSum(black, -2);
    EXPECT_EQ(black, Filled(2, 2, 0));
}

}  // namespace
}  // namespace zentrel
