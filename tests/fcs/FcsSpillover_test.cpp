// The spillover keyword: subsets for a parameter selection and the matrix.
#include <gtest/gtest.h>

#include "FcsTestSupport.h"

namespace zentrel::test {
namespace {

using TMatrix = std::vector<std::vector<double>>;

// The text is filled through Add and not read from a segment, so parameter names can only come
// from the $PnN keywords. The tests choose the spelling of the spillover key.
TText ThreeParameters(const char* spillKey, const char* spill) {
    TText text;
    text.Add("$PAR", "3");
    text.Add("$P1N", "FSC");
    text.Add("$P2N", "CD3");
    text.Add("$P3N", "CD4");
    text.Add(spillKey, spill);
    return text;
}

TEST(FcsSpillover, SubsetKeepsNamedRowsAndColumns) {
    const QString spill = "3,A,B,C,1,2,3,4,5,6,7,8,9";
    // Names match without regard to case, and the result keeps the order of the matrix, not of the
    // selection. Rows A and C of 1,2,3 / 4,5,6 / 7,8,9 leave 1,3 and 7,9.
    EXPECT_EQ(TText::SpilloverSubset(spill, {"c", "A"}), "2,A,C,1,3,7,9");
    // A kept cell that is not a number becomes 0.
    EXPECT_EQ(TText::SpilloverSubset("3,A,B,C,1,2,3,4,5,6,7,8,x", {"C"}), "1,C,0");
    EXPECT_EQ(TText::SpilloverSubset(spill, {"Z"}), "");
    EXPECT_EQ(TText::SpilloverSubset("1,A,1", {"A"}), "");          // three items or fewer
    EXPECT_EQ(TText::SpilloverSubset("x,A,B,1,2", {"A"}), "");
}

TEST(FcsSpillover, RegressionSubsetRefusesShortMatrix) {
    // Three names need 1 + 3 + 9 = 13 items, and here there are 12.
    EXPECT_EQ(TText::SpilloverSubset("3,A,B,C,1,2,3,4,5,6,7,8", {"A"}), "");
    EXPECT_EQ(TText::SpilloverSubset("2000000000,A,B,C", {"A"}), "");
}

TEST(FcsSpillover, MatrixWithParameterIndices) {
    TMatrix matrix;
    std::vector<int> inds;
    ThreeParameters("SPILL", " 2,CD4,CD3,0.5,0.1,0.2,0.7 ").GetSpillover(matrix, inds);
    // Indices count from 0 in the order of the spillover names: CD4 is $P3N, so 2. The diagonal
    // 0.5 and 0.7 is replaced by 1.
    EXPECT_EQ(inds, (std::vector<int>{2, 1}));
    EXPECT_EQ(matrix, (TMatrix{{1, 0.1}, {0.2, 1}}));
}

TEST(FcsSpillover, DeletedParametersShiftIndices) {
    TText text = ThreeParameters("$SPILLOVER", "2,FSC,CD4,1,0.1,0.2,1");
    // Removes CD3, counted from 0, so CD4 moves from index 2 to 1.
    text.DeleteParam(1);
    TMatrix matrix;
    std::vector<int> inds;
    text.GetSpillover(matrix, inds);
    EXPECT_EQ(inds, (std::vector<int>{0, 1}));
}

TEST(FcsSpillover, FailuresGiveEmptyOutputs) {
    const char* cases[] = {
        "2,FSC,CD8,1,0,0,1",     // unknown name
        "2,FSC,CD3,1,x,0,1",     // bad number
        "x,FSC,CD3,1,0,0,1",     // bad count
        "",
    };
    for (const char* spill : cases) {
        SCOPED_TRACE(spill);
        // Starts filled, so that empty outputs prove they were cleared.
        TMatrix matrix{{1}};
        std::vector<int> inds{1};
        ThreeParameters("SPILOVER", spill).GetSpillover(matrix, inds);
        EXPECT_TRUE(matrix.empty());
        EXPECT_TRUE(inds.empty());
    }
}

TEST(FcsSpillover, RegressionMatrixRefusesMissingItems) {
    // 65536 squared is 2^32, which wraps to 0 in 32 bits, and -2 squared is a plausible 4.
    const char* cases[] = {"2,FSC,CD3,1,0,0", "65536,FSC,CD3,1", "-2,FSC,CD3"};
    for (const char* spill : cases) {
        SCOPED_TRACE(spill);
        TMatrix matrix;
        std::vector<int> inds;
        ThreeParameters("$SPILLOVER", spill).GetSpillover(matrix, inds);
        EXPECT_TRUE(matrix.empty());
        EXPECT_TRUE(inds.empty());
    }
}

}  // namespace
}  // namespace zentrel::test
