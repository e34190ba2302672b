/*
 * Splits the rows of a libsvm problem into cross-validation folds and predicts each fold from a
 * model trained on the other rows. SplitFolds runs one random state through its shuffles and
 * builds perm, fold_start and a zeroed target. TrainAndPredictFold then takes these arrays for one
 * fold, a contiguous range of perm, and stores its predictions under the original row numbers.
 */
#include "analysis/svm/SvmFolds.h"

#include <algorithm>
#include <utility>

#include "analysis/svm/SvmRecords.h"

namespace zentrel {

namespace {

void Shuffle(std::vector<int>& items, uint32_t& seed) {
    const int n = static_cast<int>(items.size());
    // Each position swaps with itself or a later one, so items stays a permutation; n - i is at
    // least 1 here, which keeps the modulus from being zero.
    for (int i = 0; i < n; ++i) std::swap(items[i], items[i + NextRandom(seed) % (n - i)]);
}

// The rows of every class in row order, classes in order of first
// appearance; two classes -1 then 1 are swapped.
std::vector<std::vector<int>> GroupClasses(const svm_problem& problem) {
    std::vector<int> labels;
    std::vector<std::vector<int>> rows;
    for (int i = 0; i < problem.l; ++i) {
        const int label = static_cast<int>(problem.y[i]);
        const auto at = std::find(labels.begin(), labels.end(), label);
        if (at == labels.end()) {
            labels.push_back(label);
            rows.push_back({i});
        } else {
            rows[at - labels.begin()].push_back(i);
        }
    }
    if (labels.size() == 2 && labels[0] == -1 && labels[1] == 1) std::swap(rows[0], rows[1]);
    return rows;
}

void StratifiedFolds(const svm_problem& problem, int nr_fold, uint32_t& seed, TCVRepetition& rep) {
    std::vector<std::vector<int>> classes = GroupClasses(problem);
    for (std::vector<int>& rows : classes) Shuffle(rows, seed);
    rep.fold_start.assign(nr_fold + 1, 0);
    for (int f = 0; f < nr_fold; ++f) {
        for (const std::vector<int>& rows : classes) {
            const int count = static_cast<int>(rows.size());
            // Both cuts use the same formula, so neighbouring folds meet without gap or overlap:
            // 10 rows in 3 folds are cut at 0, 3, 6 and 10. The 64-bit product keeps count * f
            // from overflowing.
            const int first = int(int64_t(count) * f / nr_fold);
            const int last = int(int64_t(count) * (f + 1) / nr_fold);
            rep.perm.insert(rep.perm.end(), rows.begin() + first, rows.begin() + last);
        }
        rep.fold_start[f + 1] = static_cast<int>(rep.perm.size());
    }
}

void PlainFolds(int l, int nr_fold, uint32_t& seed, TCVRepetition& rep) {
    rep.perm.resize(l);
    for (int i = 0; i < l; ++i) rep.perm[i] = i;
    Shuffle(rep.perm, seed);
    rep.fold_start.resize(nr_fold + 1);
    // The loop includes nr_fold so that the last entry is l; with no folds the single entry is 0
    // instead of a division by zero.
    for (int f = 0; f <= nr_fold; ++f) rep.fold_start[f] = nr_fold > 0 ? int(int64_t(f) * l / nr_fold) : 0;
}

}  // namespace

int NextRandom(uint32_t& seed) {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 32767);
}

TCVRepetition SplitFolds(const svm_problem& problem, const svm_parameter& parameter, int nr_fold,
                         uint32_t seed) {
    // A request for 10 folds of 5 rows becomes 5, which the test below sends to PlainFolds,
    // leaving one row out per fold.
    nr_fold = std::clamp(nr_fold, 0, std::max(problem.l, 0));
    TCVRepetition rep;
    const bool classifies = parameter.svm_type == C_SVC || parameter.svm_type == NU_SVC;
    if (classifies && nr_fold < problem.l)
        StratifiedFolds(problem, nr_fold, seed, rep);
    else
        PlainFolds(problem.l, nr_fold, seed, rep);
    rep.target.assign(problem.l, 0.0);
    return rep;
}

void TrainAndPredictFold(const svm_problem& problem, const svm_parameter& parameter,
                         const std::vector<int>& perm, const std::vector<int>& fold_start, int fold,
                         std::vector<double>& target) {
    const int begin = fold_start[fold];
    const int end = fold_start[fold + 1];
    std::vector<double> y;
    std::vector<svm_node*> x;
    for (int k = 0; k < static_cast<int>(perm.size()); ++k) {
        if (k >= begin && k < end) continue;
        y.push_back(problem.y[perm[k]]);
        // Only the row pointer is copied; the nodes stay in problem, which must outlive the model
        // because libsvm's support vectors point into it.
        x.push_back(problem.x[perm[k]]);
    }
    // A single fold holds every row and leaves nothing to train on; target then keeps its values.
    if (y.empty()) return;
    const svm_problem sub{static_cast<int>(y.size()), y.data(), x.data()};
    svm_model* model = libsvm::svm_train(&sub, &parameter);
    if (!model) return;
    const bool probability = parameter.probability && (parameter.svm_type == C_SVC || parameter.svm_type == NU_SVC);
    std::vector<double> estimates(probability ? std::max(libsvm::svm_get_nr_class(model), 1) : 0);
    for (int k = begin; k < end; ++k) {
        const svm_node* row = problem.x[perm[k]];
        target[perm[k]] = probability ? libsvm::svm_predict_probability(model, row, estimates.data())
                                      : libsvm::svm_predict(model, row);
    }
    FreeSvmModel(model);
}

}  // namespace zentrel
