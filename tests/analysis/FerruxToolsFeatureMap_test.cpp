/*
 * Checks how correlated feature columns are merged into fewer. A correlation matrix is turned into
 * a list of pairs at or above a cut-off, the strongest pairs become groups of column and sign, and
 * a reduction repeats this on the grouped columns and composes the maps. Applying a map gives the
 * signed mean of each group, while an empty map passes values through. The stream form and the
 * variant taking rows in one block must agree with these results, the latter to the bit.
 */
#include "analysis/FerruxToolsFeatureMap.h"
#include "platform/Exceptions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace zentrel {
namespace {

using Map = TFeatureMap;

TDoubleMatrix Symmetric(double c10, double c20, double c21) {
    return {{0, c10, c20}, {c10, 0, c21}, {c20, c21, 0}};
}

TEST(CorrelationMatrix, KeepsTheSampleScaleOfItsSum) {
    // Column 1 = 2 x column 0, column 2 = -column 0, column 3 constant.
    const TDoubleMatrix M = {{1, 2, -1, 5}, {2, 4, -2, 5}, {3, 6, -3, 5}, {6, 12, -6, 5}};
    const TDoubleMatrix C = CorrelationMatrix(M);
    ASSERT_EQ(C.size(), 4u);
    EXPECT_DOUBLE_EQ(C[0][1], 0.75);  // (n - 1) / n for n = 4
    EXPECT_DOUBLE_EQ(C[1][0], 0.75);
    EXPECT_DOUBLE_EQ(C[0][2], -0.75);
    // A constant column has no spread to divide by; it counts as uncorrelated with 0. The diagonal
    // is 0 too, so no column pairs with itself.
    EXPECT_EQ(C[0][3], 0.0);
    EXPECT_EQ(C[2][2], 0.0);
    EXPECT_TRUE(CorrelationMatrix({}).empty());
}

TEST(CorrelationMatrix, RaggedRowsRaiseAClearError) {
    EXPECT_THROW(CorrelationMatrix({{1, 2, 3}, {4, 5}}), Exception);
}

TEST(CreateMap, NothingAtTheCutOffGivesTheIdentity) {
    TMatrixElementList list(Symmetric(0.1, 0.2, 0.3), 0.9);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CreateMap(), (Map{{{0, 1}}, {{1, 1}}, {{2, 1}}}));
    const TDoubleMatrix independent = {{1, 0, 5}, {0, 1, 5}, {1, 1, 6}, {0, 0, 4}};
    EXPECT_EQ(ReduceByCorrelation(independent, 0.9), (Map{{{0, 1}}, {{1, 1}}, {{2, 1}}}));
}

TEST(CreateMap, KeepsTheStrongestPairAndDropsItsNeighbours) {
    TMatrixElementList list(Symmetric(0.92, 0.98, 0.95), 0.9);
    EXPECT_EQ(list.Count(), 3);
    // Elements come from below the diagonal: (1, 0), (2, 0), (2, 1).
    EXPECT_EQ(list.Items(0).Row, 1);  // row by row before sorting
    list.SortByValue();
    EXPECT_EQ(list.Items(0).Value, 0.98);
    // The pair (2, 0) with 0.98 wins. The other two elements share a column with it and are
    // dropped, although both pass the cut-off, so column 1 stays alone.
    EXPECT_EQ(list.CreateMap(), (Map{{{0, 1}, {2, 1}}, {{1, 1}}}));
}

TEST(CreateMap, NegativeCorrelationsPairOnlyAtALowCutOff) {
    // The cut-off is compared with the sign, so -0.95 passes -1 but not 0.9. Among accepted pairs
    // the size counts: -0.95 beats 0.2 and gives its second column the sign -1.
    TMatrixElementList low(Symmetric(-0.95, 0.1, 0.2), -1);
    EXPECT_EQ(low.CreateMap(), (Map{{{0, 1}, {1, -1}}, {{2, 1}}}));
    TMatrixElementList high(Symmetric(-0.95, 0.1, 0.2), 0.9);
    EXPECT_EQ(high.CreateMap(), (Map{{{0, 1}}, {{1, 1}}, {{2, 1}}}));
}

TEST(CreateMap, UnlinkTakesAnElementOutOfTheChain) {
    TMatrixElementList list(Symmetric(0.5, 0.6, 0.7), 0);
    list.Unlink(2, 1);  // not chained yet: nothing happens
    EXPECT_EQ(list.cm[2][1].next, nullptr);
    // No sorting was asked for, yet the strongest element, 0.7 at (2, 1), is taken first. Pairs
    // come before single columns in the map.
    EXPECT_EQ(list.CreateMap(), (Map{{{1, 1}, {2, 1}}, {{0, 1}}}));
    EXPECT_EQ(list.cm[2][1].next, nullptr);
    EXPECT_EQ(list.cm[1][0].prev, nullptr) << "dropped neighbours are unlinked";
    EXPECT_THROW(list.Unlink(1, 1), std::out_of_range);
    EXPECT_THROW(TMatrixElementList({{0, 1}, {1, 0}, {0, 0}}, 0), Exception) << "not square";
}

TEST(ReduceByCorrelation, ASecondPassComposesAFourColumnGroup) {
    // Columns 0, 1 are equal and 2, 3 nearly so; the pair means are
    // themselves correlated with the opposite sign, so the second pass merges them.
    const TDoubleMatrix M = {{1, 1, -1, -1}, {2, 2, -2, -2}, {4, 4, -4.5, -4.5}, {3, 3, -3, -3.1}};
    const Map map = ReduceByCorrelation(M, -1);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0], (TFeatureMapGroup{{0, 1}, {1, 1}, {2, -1}, {3, -1}}));
    // The signs turn -2 and -6 around before averaging, so the group yields 12 / 4 = 3.
    const TDoubleVector reduced = MapFeatureVector({1, 3, -2, -6}, map);
    EXPECT_EQ(reduced, TDoubleVector{(1 + 3 + 2 + 6) / 4.0});
}

TEST(FeatureMaps, ApplyAndCompose) {
    const Map pairs = {{{0, 1}, {2, -1}}, {{1, 1}}};
    // Group one is (4 - 2) / 2 = 1 and group two is column 1 as it stands.
    EXPECT_EQ(MapFeatureVector({4, 5, 2}, pairs), (TDoubleVector{1, 5}));
    EXPECT_EQ(ApplyFeatureMap({{4, 5, 2}, {0, 1, 0}}, pairs), (TDoubleMatrix{{1, 5}, {0, 1}}));
    EXPECT_EQ(MapFeatureVector({4, 5, 2}, {}), (TDoubleVector{4, 5, 2}));
    EXPECT_EQ(ApplyFeatureMap({{4, 5}, {1}}, {}), (TDoubleMatrix{{4, 5}, {1}}));
    // The outer map refers to groups of the inner one, not to columns: its 1 stands for column 1,
    // now with -1, and its 0 for columns 0 and 2 with their own signs.
    EXPECT_EQ(ComposeFeatureMaps(pairs, {{{1, -1}, {0, 1}}}),
              (Map{{{1, -1}, {0, 1}, {2, -1}}}));
    EXPECT_THROW(MapFeatureVector({1, 2}, pairs), Exception) << "column 2 lies outside";
    EXPECT_THROW(ComposeFeatureMaps(pairs, {{{2, 1}}}), Exception);
}

TEST(FeatureMaps, SignsReadFromAStreamMultiplyWithoutOverflow) {
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    // The product 2147483648 does not fit into 32 bits and wraps back to the lowest value.
    EXPECT_EQ(ComposeFeatureMaps({{{0, lowest}}}, {{{0, -1}}}), (Map{{{0, lowest}}}));
}

TEST(FeatureMapStream, RoundTripAndCutStreams) {
    const Map map = {{{0, 1}, {2, -1}}, {{1, 1}}};
    TMemoryStream st;
    WriteFeatureMap(st, map);
    const QByteArray bytes = st.Bytes();
    // The count of groups, then for each group its size and 8 bytes an entry, column and sign.
    EXPECT_EQ(bytes.size(), 4 + 4 + 16 + 4 + 8);
    st.SetPosition(0);
    Map back = {{{9, 9}}};
    ReadFeatureMap(st, back);
    EXPECT_EQ(back, map);

    TMemoryStream empty;
    WriteFeatureMap(empty, {});
    EXPECT_EQ(empty.Bytes(), QByteArray(4, '\0'));

    TMemoryStream cut(bytes.left(4 + 4 + 8));  // inside the first group
    ReadFeatureMap(cut, back);
    // The number of groups was read, so both exist, but a group that breaks off keeps none of its
    // entries.
    EXPECT_EQ(back, (Map{{}, {}}));
    TMemoryStream cutLater(bytes.left(4 + 4 + 16 + 4 + 4));  // inside the second group
    ReadFeatureMap(cutLater, back);
    EXPECT_EQ(back, (Map{{{0, 1}, {2, -1}}, {}}));
}

TEST(FeatureMapStream, ImpossibleGroupCountsLeaveTheMapEmpty) {
    // No bytes, a count of 0, 2147483647, -2, and half a count. The lengths are given because the
    // literals contain zero bytes.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\x00\x00\x00\x00", 4), QByteArray("\xff\xff\xff\x7f", 4),
                                    QByteArray("\xfe\xff\xff\xff", 4), QByteArray("\x01\x00", 2)}) {
        TMemoryStream st(bytes);
        Map map = {{{1, 1}}};
        ReadFeatureMap(st, map);
        EXPECT_TRUE(map.empty()) << bytes.toHex().toStdString();
    }
}

// The forms taking rows in one block give what the vector-of-rows forms
// give, to the bit: 80 rows of nine columns built from three factors (so the
// reduction maps and recurses), a constant column, a column holding a value
// that is no number, no rows and rows without columns.
TEST(FeatureMaps, RowsInOneBlockGiveWhatVectorsOfRowsGive) {
    uint32_t seed = 3;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits give a number from -0.5 up to but not including 0.5. The fixed seed
        // makes each run use the same rows.
        return double(seed >> 8) / double(1u << 24) - 0.5;
    };
    TDoubleMatrix factors(80, TDoubleVector(9));
    for (auto& row : factors) {
        const double f[3] = {noise(), noise(), noise()};
        // Columns with the same c % 3 share a factor, and odd columns have it negated, so 0 and 6
        // run alike while 3 runs against them.
        for (size_t c = 0; c < 9; ++c) row[c] = (c % 2 ? -1 : 1) * f[c % 3] + 0.05 * noise();
        row[8] = 2.5;
    }
    TDoubleMatrix withNaN = factors;
    withNaN[7][4] = std::numeric_limits<double>::quiet_NaN();
    const TDoubleMatrix cases[] = {factors, withNaN, {}, {{}, {}}};
    for (const TDoubleMatrix& rows : cases) {
        SCOPED_TRACE(testing::Message() << rows.size() << " rows");
        const TRowMatrix block = test::RowBlock(rows);
        // Bits are compared because a NaN is not equal to itself, and the second case can produce
        // some.
        EXPECT_TRUE(test::SameBits(CorrelationMatrix(block), CorrelationMatrix(rows)));
        const Map map = ReduceByCorrelation(rows, 0.9);
        EXPECT_EQ(ReduceByCorrelation(block, 0.9), map);
        if (!rows.empty() && !rows[0].empty()) EXPECT_LT(map.size(), rows[0].size()) << "the columns were reduced";
        EXPECT_TRUE(test::SameBits(ApplyFeatureMap(block, map), ApplyFeatureMap(rows, map)));
        EXPECT_TRUE(test::SameBits(ApplyFeatureMap(block, {}), rows));
    }
}

}  // namespace
}  // namespace zentrel
