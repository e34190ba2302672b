// The label file of an external clustering.
#include "analysis/clustering/ClusterLabels.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

struct LabelCase {
    const char* text;
    size_t rows;
    bool ok;
    TIntVector labels;
    int32_t kn;
    int badLine;
};

class ClusterLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ClusterLabels, Reads) {
    const LabelCase& c = GetParam();
    TIntVector labels(c.rows, 0);
    int32_t kn = -7;
    int bad = -7;
    EXPECT_EQ(ReadClusterLabels(c.text, labels, kn, bad), c.ok);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(kn, c.kn);
    EXPECT_EQ(bad, c.badLine);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ClusterLabels,
    ::testing::Values(
        // Fewer lines than samples fill the first labels only.
        LabelCase{"1\n0\n", 4, true, {1, 0, 0, 0}, 2, 0},
        // More lines than samples are read as far as there are samples.
        LabelCase{"2\r\n0\r\n1\r\n5\r\n", 3, true, {2, 0, 1}, 3, 0},
        // A missing label in between used to drop the highest cluster.
        LabelCase{"0\n1\n1\n3", 4, true, {0, 1, 1, 3}, 4, 0},
        // Not an integer, or negative: refused with the line number.
        LabelCase{"0\n1.5\n1\n", 3, false, {0, 0, 0}, 0, 2},
        LabelCase{"0\n-1\n", 2, false, {0, 0}, 0, 2},
        LabelCase{"", 2, true, {0, 0}, 0, 0}));

}  // namespace
}  // namespace zentrel
