/*
 * Trains, tunes and applies a support-vector model. Training copies the caller's parameters, turns
 * the samples into a problem (a kernel matrix when the kernel is precomputed), checks it, lets the
 * grid search replace C and gamma, and trains on the result. The grid search scores its points by
 * cross-validation, on this thread or on the shared pool, where workers fill separate entries of
 * arrays sized beforehand. Cross-validation needs the problem from an earlier build or load, and
 * prediction with a precomputed kernel needs the Metric used in training.
 */
#include "analysis/svm/svmface.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "analysis/svm/SvmFolds.h"
#include "analysis/svm/SvmKernel.h"
#include "analysis/svm/SvmRecords.h"
#include "core/threads/UMultiThread.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

bool IsRegression(const svm_parameter& p) { return p.svm_type == EPSILON_SVR || p.svm_type == NU_SVR; }

// As libsvm's own check: pairwise estimates for classification, the
// Laplace scale for regression.
bool HasProbability(const svm_model& m) {
    if (m.param.svm_type == C_SVC || m.param.svm_type == NU_SVC) return m.probA && m.probB;
    return IsRegression(m.param) && m.probA;
}

// Where a predicted label stands in the model's label list; -1 when absent.
int LabelPlace(const svm_model& m, double label) {
    if (!m.label) return -1;
    const int k = static_cast<int>(std::nearbyint(label));
    for (int i = 0; i < m.nr_class; ++i)
        if (m.label[i] == k) return i;
    return -1;
}

}  // namespace

// The best rate starts at -1, so an empty grid returns that and an accuracy of 0 already replaces
// it. With rate 90 at C 2, gamma 0.5, a later 90 at C 1, gamma 0.5 wins, but a later 90 at gamma
// 0.25 does not.
TGridBest BestGridPoint(const TDoubleMatrix& net, const TDoubleVector& netX, const TDoubleVector& netY) {
    TGridBest best;
    for (size_t i = 0; i < net.size(); ++i)
        for (size_t j = 0; j < net[i].size(); ++j) {
            const double c = std::pow(2.0, netX[i]);
            const double g = std::pow(2.0, netY[j]);
            const double rate = net[i][j];
            if (rate > best.rate || (rate == best.rate && g == best.gamma && c < best.C)) best = {c, g, rate};
        }
    return best;
}

TSVMmodel::~TSVMmodel() { Clear(); }

void TSVMmodel::Clear() {
    // The support vectors of a model trained by the library point into the problem's nodes, so the
    // two are dropped together.
    problem.Clear();
    FreeSvmModel(model);
}

bool TSVMmodel::Train(TAllParams& param, const TDoubleVector& yy, const TDoubleMatrix& Xx) {
    Clear();
    params = param;
    Metric = param.metric;
    if (Xx.empty() || yy.empty()) return false;
    // A negative gamma asks for one over the number of samples: 50 labels give 0.02. A precomputed
    // kernel replaces it again with the gamma of its distances.
    if (params.svm_pars.gamma < 0) params.svm_pars.gamma = 1.0 / double(yy.size());
    try {
        if (params.svm_pars.kernel_type == PRECOMPUTED) {
            Dist = KernelDistance(Metric);
            BuildKernelProblem(yy, Xx);
        } else {
            BuildProblem(yy, Xx);
        }
    } catch (const EInvalidProblem& e) {
        LogIfStarted(e.Message());
        return false;
    }
    // A one-class model never keeps probability estimates. libsvm releases
    // before 3.30 refuse to check one that asks for them, so the request is
    // dropped before the check.
    if (params.svm_pars.svm_type == ONE_CLASS) params.svm_pars.probability = 0;
    bool result = false;
    if (const char* err = libsvm::svm_check_parameter(problem.Get(), &params.svm_pars)) {
        MessageDlg(QStringLiteral("Invalid SVM Parameters: ") + QString::fromLocal8Bit(err),
                   TMsgDlgType::mtError, mbOK, QStringLiteral("Error"));
    } else {
        if (params.svm_pars.svm_type == ONE_CLASS) params.svm_pars.nu = std::min(params.svm_pars.nu, 1.0);
        // Replaces C and gamma in params for C-SVC with an RBF kernel and leaves other settings
        // alone, so it has to run between the check and the training.
        gridMP(param.cg);
        if (OnProgress) OnProgress(0);
        model = libsvm::svm_train(problem.Get(), &params.svm_pars);
        result = model != nullptr;
        // Precomputed nodes hold kernel values only; the feature rows are kept because a later
        // prediction must measure distances to them.
        if (result && params.svm_pars.kernel_type == PRECOMPUTED) CopySupportVectors(Xx);
    }
    param = params;
    return result;
}

void TSVMmodel::CopySupportVectors(const TDoubleMatrix& Xx) {
    SupportVectors.clear();
    for (int i = 0; i < model->l; ++i) {
        const int row = GetIndexOfSV(i);
        SupportVectors.push_back(row >= 0 && row < int(Xx.size()) ? Xx[row] : TDoubleVector());
    }
}

void TSVMmodel::BuildProblem(const TDoubleVector& yy, const TDoubleMatrix& Xx) { problem.Build(yy, Xx); }

void TSVMmodel::BuildKernelProblem(const TDoubleVector& yy, const TDoubleMatrix& Xx) {
    problem.Clear();
    if (!Dist || yy.empty()) return;
    const size_t n = yy.size();
    if (Xx.size() < n)
        throw EInvalidProblem(QStringLiteral("SVM: %1 labels for %2 samples").arg(n).arg(Xx.size()));
    const TKernelDistances k = KernelDistances(TDoubleMatrix(Xx.begin(), Xx.begin() + n), Dist);
    // Training copies this gamma into the model, where BuildKernelRow needs the same value for new
    // samples.
    params.svm_pars.gamma = k.gamma;
    std::vector<svm_node> nodes;
    nodes.reserve(n * (n + 2));
    std::vector<size_t> starts(n);
    for (size_t i = 0; i < n; ++i) {
        starts[i] = nodes.size();
        // In libsvm's precomputed form node 0 carries the 1-based serial, nodes 1 to n the kernel
        // values, and a terminator follows. For n = 3 each row takes 5 nodes and starts is 0, 5,
        // 10.
        nodes.push_back({0, double(i + 1)});
        for (size_t j = 0; j < n; ++j) nodes.push_back({int(j + 1), RbfOfDistance(k.d[i][j], k.gamma)});
        nodes.push_back({-1, 0.0});
    }
    problem.Assign(yy, std::move(nodes), starts);
}

std::vector<svm_node> TSVMmodel::BuildKernelRow(const TDoubleVector& x) const {
    int top = 0;
    // libsvm looks a kernel value up by position, with the support vector's serial as the offset,
    // so the row must reach the largest serial. Serials 2 and 5 give 7 nodes: kernel values at 2
    // and 5, the terminator at 6 and zeros elsewhere.
    for (int k = 0; k < SVCount(); ++k) top = std::max(top, int(model->SV[k][0].value));
    std::vector<svm_node> row(top + 2);
    for (int i = 0; i <= top; ++i) row[i] = {i, 0.0};
    row[top + 1] = {-1, 0.0};
    for (int k = 0; k < SVCount() && k < int(SupportVectors.size()); ++k) {
        const int serial = int(model->SV[k][0].value);
        if (serial >= 1)
            row[serial].value = RbfOfDistance(Dist(x, SupportVectors[k]), model->param.gamma);
    }
    return row;
}

double TSVMmodel::Test(const TDoubleVector& yy, double& probability) {
    if (!model) {
        probability = -1;
        return 0.0;
    }
    std::vector<svm_node> row;
    if (model->param.kernel_type == PRECOMPUTED) {
        // Set again here since a model loaded from a stream brings Metric but not Dist.
        Dist = KernelDistance(Metric);
        row = BuildKernelRow(yy);
    } else {
        row = NodeRow(yy);
    }
    if (HasProbability(*model)) {
        const int n = libsvm::svm_get_nr_class(model);
        if (n == 0) return -1;
        std::vector<double> p(n, 0.0);
        const double label = libsvm::svm_predict_probability(model, row.data(), p.data());
        // Estimates follow the order of the model's label list, not the label values: with labels
        // 3, 1 and estimates 0.2, 0.8, label 1 gets 0.8.
        const int k = LabelPlace(*model, label);
        if (k >= 0 && k < n) probability = p[k];
        return label;
    }
    probability = -1;
    return libsvm::svm_predict(model, row.data());
}

void TSVMmodel::CrossValidation(const svm_parameter& svm_pars, double& Accuracy, double& MeanSquaredError,
                                double& SquaredCorrelationCoefficient) {
    const int n = problem.l();
    if (n == 0 || params.n_fold < 2) {
        Accuracy = 0;
        return;
    }
    // The folds come from the seeded generator, never from libsvm's own
    // rand()-driven shuffle: every grid point is measured on the same folds,
    // on any thread and in every run, so the search is repeatable.
    TCVRepetition rep = SplitFolds(*problem.Get(), svm_pars, params.n_fold, CrossValidationSeed);
    std::vector<double>& target = rep.target;
    try {
        for (int fold = 0; fold + 1 < int(rep.fold_start.size()); ++fold)
            TrainAndPredictFold(*problem.Get(), svm_pars, rep.perm, rep.fold_start, fold, target);
    } catch (const std::exception&) {
        Accuracy = 0;
        return;
    }
    if (IsRegression(svm_pars)) {
        double error = 0, sv = 0, sy = 0, svv = 0, syy = 0, svy = 0;
        for (int i = 0; i < n; ++i) {
            const double v = target[i], y = problem.Label(i);
            error += (v - y) * (v - y);
            sv += v, sy += y, svv += v * v, syy += y * y, svy += v * y;
        }
        MeanSquaredError = error / n;
        SquaredCorrelationCoefficient =
            ((n * svy - sv * sy) * (n * svy - sv * sy)) / ((n * svv - sv * sv) * (n * syy - sy * sy));
        return;
    }
    int correct = 0;
    for (int i = 0; i < n; ++i)
        if (target[i] == problem.Label(i)) ++correct;
    Accuracy = 100.0 * correct / n;
}

bool TSVMmodel::GridPoints(const TCGamma& cg, int& nC, int& nG) {
    if (params.svm_pars.svm_type != C_SVC || params.svm_pars.kernel_type != RBF) return false;
    if (cg.c_begin > cg.c_end || cg.c_step <= 0 || cg.g_begin > cg.g_end || cg.g_step <= 0) return false;
    // The end is included when a whole number of steps reaches it: -5 to 15 by 2 gives floor(20 /
    // 2) + 1 = 11 exponents, while 0 to 5 by 2 gives 3, namely 0, 2 and 4.
    nC = int(std::floor((cg.c_end - cg.c_begin) / cg.c_step)) + 1;
    nG = int(std::floor((cg.g_end - cg.g_begin) / cg.g_step)) + 1;
    netX.resize(nC);
    netY.resize(nG);
    for (int i = 0; i < nC; ++i) netX[i] = cg.c_begin + i * cg.c_step;
    for (int j = 0; j < nG; ++j) netY[j] = cg.g_begin + j * cg.g_step;
    return true;
}

void TSVMmodel::TakeBest() {
    const TGridBest best = BestGridPoint(net, netX, netY);
    if (best.rate < 0) return;
    params.svm_pars.C = best.C;
    params.svm_pars.gamma = best.gamma;
}

void TSVMmodel::grid(const TCGamma& cg) {
    int nC = 0, nG = 0;
    if (!GridPoints(cg, nC, nG)) return;
    net.assign(nC, TDoubleVector(nG, 0.0));
    double mse = 0, scc = 0;
    for (int i = 0; i < nC; ++i) {
        if (SyslogStarted()) Syslog().Progress(nC > 1 ? i * 100 / (nC - 1) : 100);
        for (int j = 0; j < nG; ++j) {
            params.svm_pars.C = std::pow(2.0, netX[i]);
            params.svm_pars.gamma = std::pow(2.0, netY[j]);
            CrossValidation(params.svm_pars, net[i][j], mse, scc);
        }
    }
    TakeBest();
}

void TSVMmodel::gridMP(const TCGamma& cg) {
    int nC = 0, nG = 0;
    if (!GridPoints(cg, nC, nG)) return;
    MPData.c.assign(size_t(nC) * nG, 0.0);
    MPData.g.assign(size_t(nC) * nG, 0.0);
    MPData.rate.assign(size_t(nC) * nG, 0.0);
    for (int k = 0; k < nC * nG; ++k) {
        // The flat index k runs C-major: with nG = 3, k = 7 is C index 2 and gamma index 1. The
        // same split puts the rates back into net below.
        MPData.c[k] = std::pow(2.0, netX[k / nG]);
        MPData.g[k] = std::pow(2.0, netY[k % nG]);
    }
    RunOnPool(nC * nG, [this](int t, int index, int size, std::atomic<int>& count, std::atomic<bool>& aborted) {
        gridMPItem(t, index, size, count, aborted);
    });
    net.assign(nC, TDoubleVector(nG, 0.0));
    for (int k = 0; k < nC * nG; ++k) net[k / nG][k % nG] = MPData.rate[k];
    TakeBest();
}

void TSVMmodel::gridMPItem(int, int Index, int Size, std::atomic<int>& Count, std::atomic<bool>& Aborted) {
    // A private copy, because other workers set their own C and gamma at the same time while
    // params is only read.
    svm_parameter pars = params.svm_pars;
    double accuracy = 0, mse = 0, scc = 0;
    for (int k = Index; k < Index + Size; ++k) {
        if (Aborted) return;
        pars.C = MPData.c[k];
        pars.gamma = MPData.g[k];
        CrossValidation(pars, accuracy, mse, scc);
        MPData.rate[k] = accuracy;
        ++Count;
    }
}

bool TSVMmodel::RunOnPool(int count, TOnProcessItem item) {
    TMultiThread* pool = SharedPool();
    if (!pool) throw EAssertionFailed(QStringLiteral("The worker pool is not started"));
    // The pool is shared, so its handlers are borrowed and put back on both ways out; the item
    // handlers capture this object and must not stay behind.
    TOnProgress previousProgress = pool->OnProgress;
    TOnProcessItem previousItem = pool->ProcessItem;
    pool->OnProgress = OnProgress;
    pool->ProcessItem = std::move(item);
    auto restore = [&] {
        pool->OnProgress = previousProgress;
        pool->ProcessItem = previousItem;
    };
    try {
        pool->RunAndWait(count, nullptr, 1);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return !pool->Aborted;
}

TDoubleMatrix TSVMmodel::CrossValidationMatrix(int n_fold, int n_rep) {
    nFold = n_fold;
    nRep = n_rep;
    std::set<double> labels;
    for (int i = 0; i < problem.l(); ++i) labels.insert(problem.Label(i));
    classN = int(labels.size());
    if (classN == 0 || n_rep < 1) return {};
    TDoubleMatrix result(classN, TDoubleVector(classN, 0.0));
    if (IsRegression(params.svm_pars)) return result;
    CVReps.resize(n_rep);
    // Repetition 0 uses the seed of CrossValidation; later ones step it by a fixed amount with
    // 32-bit wraparound, so repetition 2 gets 1013904243. The splits are drawn before the workers
    // start.
    for (int r = 0; r < n_rep; ++r)
        CVReps[r] = SplitFolds(*problem.Get(), params.svm_pars, nFold, CrossValidationSeed + uint32_t(r) * 2654435769u);
    CVFolds = int(CVReps[0].fold_start.size()) - 1;
    const bool done = RunOnPool(n_rep * CVFolds, [this](int, int index, int size, std::atomic<int>& count,
                                                        std::atomic<bool>& aborted) {
        for (int a = index; a < index + size; ++a) {
            if (aborted) return;
            // Items number the folds of all repetitions in a row: with 5 folds, item 12 is fold 2
            // of repetition 2, both counted from 0.
            TCVRepetition& rep = CVReps[a / CVFolds];
            TrainAndPredictFold(*problem.Get(), params.svm_pars, rep.perm, rep.fold_start, a % CVFolds, rep.target);
            ++count;
        }
    });
    if (done) {
        for (const TCVRepetition& rep : CVReps)
            for (int i = 0; i < problem.l(); ++i) {
                // Labels must run from 1 to classN, the number of distinct labels; a pair with
                // either label outside that range is not counted.
                const long k = long(std::nearbyint(problem.Label(i))) - 1;
                const long m = long(std::nearbyint(rep.target[i])) - 1;
                if (k >= 0 && k < classN && m >= 0 && m < classN) result[k][m] += 1;
            }
        // Cells become means: a sample predicted as class 2 in 3 of 10 repetitions adds 0.3 to the
        // second cell of its row.
        for (TDoubleVector& row : result)
            for (double& cell : row) cell /= n_rep;
    } else {
        result.clear();
    }
    CVReps.clear();
    return result;
}

// sv_indices counts from 1, hence the subtraction. The result is -1 without a model, for n out of
// range, or when the model has no such array, as after reading libsvm's text file.
int TSVMmodel::GetIndexOfSV(int n) const {
    if (!model || !model->sv_indices || n < 0 || n >= model->l) return -1;
    return model->sv_indices[n] - 1;
}

}  // namespace zentrel
