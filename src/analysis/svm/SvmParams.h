#pragma once
// The parameters of a support-vector model and the working records of its
// grid search and repeated cross-validation.

#include <vector>

#include "analysis/svm/libsvm.h"
#include "core/streams/Streams.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// The grid of exponents of 2 tried for C and gamma.
struct TCGamma {
    double c_begin = 0, c_end = 0, c_step = 0;
    double g_begin = 0, g_end = 0, g_step = 0;
};

// libsvm's parameters with the kernel's metric (0 Euclidean distance, any
// other value the cumulative distance), the folds of the grid search and
// the grid. The weight arrays of svm_pars belong to the object.
class TAllParams {
public:
    TAllParams() = default;
    TAllParams(const TAllParams& other);
    TAllParams& operator=(const TAllParams& other);

    svm_parameter svm_pars{};
    int metric = 0;
    int n_fold = 0;
    TCGamma cg;

    // Replaces the class weights (nr_weight and both arrays).
    void SetWeights(std::vector<int> labels, std::vector<double> weights);

    // int32 100 (marker), the parameter record, int32 metric, int32 n_fold,
    // then the six Doubles of cg: 140 bytes without weights.
    void SaveToStream(TStream& st) const;
    // A first int32 below 100 is no marker: the parameter record starts
    // there and metric keeps its value.
    void LoadFromStream(TStream& st, int Version);
    // True when the last load read a record whose nodes take 16 bytes.
    bool WideNodes() const { return FWideNodes; }

private:
    void Bind();

    std::vector<int> FWeightLabel;
    std::vector<double> FWeight;
    bool FWideNodes = false;
};

// libsvm's usual defaults: C-SVC, RBF, degree 3, gamma 0 (1 / features),
// coef0 0, cache 100 MB, eps 0.001, C 1, no weights, nu 0.5, p 0.1,
// shrinking, no probability.
svm_parameter DefaultSvmParameter();

// Every grid point of a multi-threaded grid search, C-major.
struct TGridMPData {
    TDoubleVector c;
    TDoubleVector g;
    TDoubleVector rate;
};

// One cross-validation: the rows in fold order, where each fold begins in
// perm (folds + 1 entries) and the cross-validated prediction of every row.
struct TCVRepetition {
    std::vector<int> perm;
    std::vector<int> fold_start;
    TDoubleVector target;
};

}  // namespace zentrel
