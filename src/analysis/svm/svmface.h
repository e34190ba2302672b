#pragma once
// TSVMmodel: the support-vector classifier of a classification project.
//
// It turns a feature matrix (one row per sample) and its class labels into a
// libsvm problem, searches C and gamma of an RBF kernel on a grid by
// cross-validation, trains, predicts a label (and its probability), computes
// cross-validated accuracy and confusion matrices, and stores itself with
// its problem and model in a versioned binary stream. Every library call
// goes through the binding in libsvm.h.
//
// The model has one of two origins: made by the library (training, libsvm's
// text model file), or read from a stream by ReadSvmModel (free_sv = 2);
// FreeSvmModel frees either.
//
// Threads: one thread uses the object; gridMP and CrossValidationMatrix run
// their items on the shared worker pool and wait for it, and must not run
// while another user has the pool. The items only read the problem and the
// parameters and write their own result entries.

#include <QString>
#include <atomic>
#include <vector>

#include "analysis/svm/SvmParams.h"
#include "analysis/svm/SvmProblem.h"
#include "analysis/svm/libsvm.h"
#include "core/numerics/Metrics.h"
#include "core/services/Syslogger.h"
#include "core/streams/Streams.h"
#include "core/text/TextHelpers.h"  // EConvertError
#include "core/threads/UMultiThread.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// The best point of a grid of accuracies net[C index][gamma index], the
// values being 2^exponent: C-major, a point replaces the best when its
// accuracy is higher, or equal at the same gamma with a smaller C.
struct TGridBest {
    double C = 1.7e308;
    double gamma = 1.7e308;
    double rate = -1;
};
TGridBest BestGridPoint(const TDoubleMatrix& net, const TDoubleVector& netX, const TDoubleVector& netY);

class TSVMmodel {
public:
    static constexpr int StreamVersion = 7;

    TSVMmodel() = default;
    ~TSVMmodel();
    TSVMmodel(const TSVMmodel&) = delete;
    TSVMmodel& operator=(const TSVMmodel&) = delete;

    TGridMPData MPData;
    QString TestFileName;
    std::vector<TCVRepetition> CVReps;
    int CVFolds = 0;
    TOnProgress OnProgress;
    TAllParams params;
    svm_model* model = nullptr;
    TDoubleMatrix SupportVectors;  // precomputed kernel: the support vectors' feature rows
    TDoubleMatrix net;             // accuracy per grid point [C index][gamma index]
    TDoubleVector netX, netY;      // the grid's C and gamma exponents
    int nFold = 0, nRep = 0, classN = 0;
    TDoubleMatrix cvmatrix;
    TDistanceFunction Dist = nullptr;
    int Metric = 0;
    TSvmProblem problem;

    int SVCount() const { return model ? model->l : 0; }

    // Frees the problem and the model; the other fields stay.
    void Clear();
    // True when a model was made; param then holds the parameters used.
    bool Train(TAllParams& param, const TDoubleVector& yy, const TDoubleMatrix& Xx);
    // The predicted label of one sample; probability gets the estimate of
    // that label for a probability model, else -1. A probability model
    // without classes gives -1 and leaves probability. Needs a model.
    double Test(const TDoubleVector& yy, double& probability);
    // The seed of the folds of CrossValidation and of the first repetition
    // of CrossValidationMatrix.
    static constexpr uint32_t CrossValidationSeed = 1;

    // Cross-validates problem with params.n_fold folds drawn with
    // CrossValidationSeed (SvmFolds.h): accuracy in percent, or for
    // regression the mean squared error and squared correlation.
    void CrossValidation(const svm_parameter& svm_pars, double& Accuracy, double& MeanSquaredError,
                         double& SquaredCorrelationCoefficient);
    // The mean confusion matrix [label][prediction] over n_rep repeated
    // n_fold cross-validations (labels 1 .. classes); empty when aborted.
    TDoubleMatrix CrossValidationMatrix(int n_fold, int n_rep);
    // Grid searches of C and gamma for C-SVC with RBF kernel, on this
    // thread or on the shared worker pool; set params' C and gamma to the
    // best point. A range with begin > end or step <= 0 changes nothing.
    void grid(const TCGamma& cg);
    void gridMP(const TCGamma& cg);
    void gridMPItem(int Threadnum, int Index, int Size, std::atomic<int>& Count, std::atomic<bool>& Aborted);
    // The 0-based training row of support vector n.
    int GetIndexOfSV(int n) const;

    // libsvm's text model file.
    bool SaveToFile(const QString& name) const;
    bool LoadFromFile(const QString& name);
    // The stream of version 7; LoadFromStream reads versions 1 to 7 and on
    // any failure returns false with the object cleared.
    void SaveToStream(TStream& st) const;
    bool LoadFromStream(TStream& st);

    void BuildProblem(const TDoubleVector& yy, const TDoubleMatrix& Xx);
    void BuildKernelProblem(const TDoubleVector& yy, const TDoubleMatrix& Xx);
    // The test row of a precomputed-kernel model: the kernel value of each
    // support vector at the index of its training serial.
    std::vector<svm_node> BuildKernelRow(const TDoubleVector& x) const;

    // Test utilities: libsvm's sparse text format in and out, a plain
    // training run saved beside the last file read, and the kernel's Q matrix.
    void ReadProblem(const QString& fname, TDoubleVector& Y, TDoubleMatrix& X);
    void TestSVM(const TDoubleVector& Y, const TDoubleMatrix& X);
    static void CreateTestFile(const QString& fname);
    TDoubleMatrix QMatrix(const TDoubleVector& y, const TDoubleMatrix& X);

private:
    // The grid's size and exponents (netX, netY); false for no grid search.
    bool GridPoints(const TCGamma& cg, int& nC, int& nG);
    void TakeBest();
    void LoadModelFlag(TStream& st, int v);
    void CopySupportVectors(const TDoubleMatrix& Xx);
    // Runs count items on the shared pool with this model's progress event;
    // false when the run was aborted.
    bool RunOnPool(int count, TOnProcessItem item);
};

// Reads libsvm's sparse text: one sample a line, the label, then
// index:value pairs separated by space, tab or colon. m is the largest index
// of any line's last pair; X rows hold m values, NaN except the given pairs
// (pairs with an index outside 1 .. m are skipped). EConvertError on a field
// that is no number or a matrix above MaxProblemValues values.
inline constexpr int64_t MaxProblemValues = int64_t(1) << 24;
void ParseSparseProblem(const QByteArray& text, TDoubleVector& Y, TDoubleMatrix& X);

}  // namespace zentrel
