#pragma once
// Folds of a repeated cross-validation, drawn from a seeded generator so
// that every repetition is reproducible and independent of libsvm's own
// rand()-driven folds.

#include <cstdint>
#include <vector>

#include "analysis/svm/SvmParams.h"
#include "analysis/svm/libsvm.h"

namespace zentrel {

// seed = seed * 214013 + 2531011 (mod 2^32); returns (seed shr 16) and 32767.
int NextRandom(uint32_t& seed);

// perm and fold_start (nr_fold + 1 entries, nr_fold limited to l) of one
// repetition; target gets one zero per row. C-SVC and nu-SVC with fewer
// folds than rows are stratified: labels grouped by first appearance (-1
// then 1 swapped), each class shuffled and dealt to the folds in order.
// Otherwise all rows are shuffled and cut into equal folds.
TCVRepetition SplitFolds(const svm_problem& problem, const svm_parameter& parameter, int nr_fold,
                         uint32_t seed);

// Trains on every row outside fold `fold` (in perm order) and writes the
// prediction of each row of the fold into target; probability estimates
// for C-SVC and nu-SVC when the parameter asks for them. An empty training
// set leaves target as it is.
void TrainAndPredictFold(const svm_problem& problem, const svm_parameter& parameter,
                         const std::vector<int>& perm, const std::vector<int>& fold_start, int fold,
                         std::vector<double>& target);

}  // namespace zentrel
