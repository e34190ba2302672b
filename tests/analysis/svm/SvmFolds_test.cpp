// Folds of the repeated cross-validation and the grid's best point: pure
// computations, no library.

#include <gtest/gtest.h>

#include "analysis/svm/SvmFolds.h"
#include "analysis/svm/svmface.h"

namespace zentrel::test {
namespace {

// A problem that has labels but no feature rows: the row pointers are null, so it suits only code
// that reads nothing but labels. prob points into y and x, so a copy would still point at the
// source's arrays. y must stay declared before x, whose size is taken from it.
struct TLabels {
    std::vector<double> y;
    std::vector<svm_node*> x;
    svm_problem prob;
    explicit TLabels(std::vector<double> labels) : y(std::move(labels)), x(y.size(), nullptr) {
        prob = {int(y.size()), y.data(), x.data()};
    }
};

svm_parameter Type(int svm_type) {
    svm_parameter p = DefaultSvmParameter();
    p.svm_type = svm_type;
    return p;
}

TEST(SvmFolds, StratifiedFoldsOfSeedOne) {
    TLabels labels({1, 1, 1, 2, 2, 2});
    const TCVRepetition rep = SplitFolds(labels.prob, Type(C_SVC), 3, 1);
    // Rows 0 to 2 have label 1 and rows 3 to 5 label 2. The folds are {2, 4}, {0, 5} and {1, 3},
    // one row of each label in each. The exact order also pins the random sequence of seed 1.
    EXPECT_EQ(rep.perm, (std::vector<int>{2, 4, 0, 5, 1, 3}));
    EXPECT_EQ(rep.fold_start, (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(rep.target, std::vector<double>(6, 0.0));
}

TEST(SvmFolds, SameSeedSameFolds) {
    TLabels labels({1, 2, 3, 1, 2, 3, 1, 2, 3, 3});
    for (int type : {C_SVC, NU_SVC, EPSILON_SVR}) {
        const TCVRepetition a = SplitFolds(labels.prob, Type(type), 4, 77);
        const TCVRepetition b = SplitFolds(labels.prob, Type(type), 4, 77);
        EXPECT_EQ(a.perm, b.perm) << type;
        EXPECT_EQ(a.fold_start, b.fold_start) << type;
    }
}

// Two labels seen as -1 then 1 are dealt as 1 then -1: each fold starts
// with its rows of label 1.
TEST(SvmFolds, MinusOneThenOneAreSwapped) {
    TLabels labels({-1, -1, 1, 1});
    const TCVRepetition rep = SplitFolds(labels.prob, Type(C_SVC), 2, 5);
    ASSERT_EQ(rep.fold_start, (std::vector<int>{0, 2, 4}));
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(labels.y[rep.perm[rep.fold_start[f]]], 1) << f;
        EXPECT_EQ(labels.y[rep.perm[rep.fold_start[f] + 1]], -1) << f;
    }
}

TEST(SvmFolds, MoreFoldsThanRowsGiveOneRowEach) {
    TLabels labels({1, 2, 1});
    // Asking for 10 folds of 3 rows is cut down to 3, so no fold is empty; the sorted permutation
    // shows that each row is used once.
    for (int folds : {3, 10}) {
        const TCVRepetition rep = SplitFolds(labels.prob, Type(C_SVC), folds, 3);
        EXPECT_EQ(rep.fold_start, (std::vector<int>{0, 1, 2, 3})) << folds;
        std::vector<int> sorted = rep.perm;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2})) << folds;
    }
}

TEST(SvmFolds, RegressionFoldsAreEqualCuts) {
    TLabels labels({0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5});
    const TCVRepetition rep = SplitFolds(labels.prob, Type(EPSILON_SVR), 3, 9);
    // The cuts are f * 7 / 3 in whole numbers: 0, 2, 4, 7. The last fold takes the odd row.
    EXPECT_EQ(rep.fold_start, (std::vector<int>{0, 2, 4, 7}));
    EXPECT_EQ(rep.perm.size(), 7u);
}

TEST(SvmFolds, NextRandomFollowsItsRecurrence) {
    uint32_t seed = 1;
    EXPECT_EQ(NextRandom(seed), 41);
    // 1 * 214013 + 2531011 = 2745024, and shifting that right by 16 bits gives 41. The caller's
    // seed carries the state to the next call.
    EXPECT_EQ(seed, 2745024u);
    EXPECT_EQ(NextRandom(seed), 18467);
}

TEST(SvmGrid, BestPointIsTheFirstHighestWithSmallerCWinningAtOneGamma) {
    struct TCase {
        const char* name;
        TDoubleMatrix net;
        double C, gamma, rate;
    };
    // The axes are powers of two: C = 2^netX and gamma = 2^netY, with net indexed by C first. In
    // the tie at two gammas, 90 stands at C 1, gamma 2 and at C 2, gamma 0.5; the first one met,
    // with C 1, wins.
    const TDoubleVector netX = {0, 1, 2}, netY = {-1, 1};
    const TCase cases[] = {
        {"tie at one gamma", {{50, 60}, {90, 60}, {90, 60}}, 2, 0.5, 90},
        {"tie at two gammas", {{50, 90}, {90, 60}, {70, 60}}, 1, 2, 90},
        {"single best", {{10, 20}, {30, 40}, {50, 95}}, 4, 2, 95},
        {"all equal", {{80, 80}, {80, 80}, {80, 80}}, 1, 0.5, 80},
    };
    for (const TCase& c : cases) {
        const TGridBest best = BestGridPoint(c.net, netX, netY);
        EXPECT_EQ(best.C, c.C) << c.name;
        EXPECT_EQ(best.gamma, c.gamma) << c.name;
        EXPECT_EQ(best.rate, c.rate) << c.name;
    }
}

}  // namespace
}  // namespace zentrel::test
