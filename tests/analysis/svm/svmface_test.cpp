// The support-vector model on the real libsvm: the test file, grid search,
// support vectors, probability and one-class models, the precomputed
// kernel, cross-validation matrices and models read back from files and
// streams.

#include <QFile>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "SvmBytes.h"
#include "SvmTestSupport.h"
#include "analysis/svm/SvmFolds.h"

namespace zentrel::test {
namespace {

// Trains and queries models with the real solver on small data sets held in Y and X, one label for
// each row. A test fills them with one of the three data methods, then either calls Train, which
// builds the problem itself, or sets params and calls BuildProblem before a grid search or
// cross-validation. Predictions runs a model over the rows of X in order, so results of two models
// can be compared entry by entry. The cluster methods append, and so rely on the empty vectors
// that each test starts with.
class SvmModelTest : public LoadedSvmTest {
protected:
    TDoubleVector Y;
    TDoubleMatrix X;

    // The reader is a local object, so only Y and X outlive the call; a test that needs the file
    // name inside its model has to read the file again.
    void ReadTestFile() {
        const QString name = dir.filePath("test.svm");
        TSVMmodel::CreateTestFile(name);
        TSVMmodel reader;
        reader.ReadProblem(name, Y, X);
    }

    // Three clusters of identical samples, labels 1 to 3 in 10, 15 and 5
    // rows: every split of a stratified 5-fold cross-validation trains the
    // same problem, so every split classifies alike.
    void IdenticalClusters() {
        const TDoubleVector centres[] = {{0, 0}, {1, 0}, {0, 1}};
        const int sizes[] = {10, 15, 5};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < sizes[c]; ++k) {
                Y.push_back(c + 1);
                X.push_back(centres[c]);
            }
    }

    // Three noisy clusters, labels 1 to 3 in 10, 15 and 5 rows.
    void NoisyClusters() {
        const int sizes[] = {10, 15, 5};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < sizes[c]; ++k) {
                Y.push_back(c + 1);
                // Class c lies around (c, c % 2) with offsets of at most 0.3. For c = 1 and k = 0
                // this gives about (1.25, 1.3). Sine and cosine stand in for noise, so every run
                // has the same data.
                X.push_back({c + 0.3 * std::sin(k * 1.7 + c), c % 2 + 0.3 * std::cos(k * 2.3)});
            }
    }

    std::vector<double> Predictions(TSVMmodel& svm) {
        std::vector<double> labels;
        double probability = 0;
        for (const TDoubleVector& x : X) labels.push_back(svm.Test(x, probability));
        return labels;
    }
};

// Each triple is first exponent, last exponent and step, for C and then for gamma. That makes (15
// + 5) / 2 + 1 = 11 values of C and (3 + 15) / 2 + 1 = 10 of gamma.
const TCGamma FullGrid = {-5, 15, 2, -15, 3, 2};

TEST_F(SvmModelTest, TestFileReadsBackAs45SamplesOfTwoFeatures) {
    ReadTestFile();
    ASSERT_EQ(Y.size(), 45u);
    ASSERT_EQ(X.size(), 45u);
    for (const TDoubleVector& row : X) EXPECT_EQ(row.size(), 2u);
    EXPECT_EQ(X[0], (TDoubleVector{0.1, 0.1}));
    EXPECT_EQ(X[5], (TDoubleVector{0.2, 0.3}));
    EXPECT_EQ(Y[18], -1);
    EXPECT_EQ(X[44], (TDoubleVector{0.9, 0.9}));
    QFile file(dir.filePath("test.svm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readLine(), "1 1:0.1 2:0.1\n");
}

TEST_F(SvmModelTest, SparseTextKeepsOnlyTheGivenPairs) {
    TDoubleVector y;
    TDoubleMatrix x;
    // Mixes tab and space, both kinds of line end, and a blank line that must not produce a
    // sample.
    ParseSparseProblem("2 1:0.5\t3:1.5\r\n-1 2:2\n\n3 7:1 3:4\n", y, x);
    EXPECT_EQ(y, (TDoubleVector{2, -1, 3}));
    ASSERT_EQ(x.size(), 3u);
    ASSERT_EQ(x[0].size(), 3u);  // 3 is the largest last-pair index
    EXPECT_EQ(x[0][2], 1.5);
    // A feature that the text does not mention becomes NaN, not zero.
    EXPECT_TRUE(std::isnan(x[1][0]));
    EXPECT_EQ(x[1][1], 2);
    EXPECT_EQ(x[2][2], 4);  // 7 lies outside the rows and is skipped
    EXPECT_THROW(ParseSparseProblem("1 1:x\n", y, x), EConvertError);
    // The last index sets the length of every row, so this one would ask for 100 million doubles.
    // It is refused as a conversion error instead.
    EXPECT_THROW(ParseSparseProblem("1 100000000:1\n", y, x), EConvertError);
}

TEST_F(SvmModelTest, GridSearchFillsTheElevenByTenGrid) {
    ReadTestFile();
    TAllParams param = RbfParams();
    // A usable grid is what makes Train search; the parameters of the other tests leave it unset.
    param.cg = FullGrid;
    TSVMmodel svm;
    ASSERT_TRUE(svm.Train(param, Y, X));
    ASSERT_EQ(svm.net.size(), 11u);
    for (const TDoubleVector& row : svm.net) EXPECT_EQ(row.size(), 10u);
    EXPECT_EQ(svm.netX.front(), -5);
    EXPECT_EQ(svm.netX.back(), 15);
    EXPECT_EQ(svm.netY.front(), -15);
    EXPECT_EQ(svm.netY.back(), 3);
    EXPECT_EQ(svm.MPData.rate.size(), 110u);
    // The flat table runs through gamma first, so entry 10 is the start of the second C row: 2 to
    // the power -5 + 2 is 1/8, with gamma back at its first value.
    EXPECT_EQ(svm.MPData.c[10], 1.0 / 8);  // point (1, 0)
    EXPECT_EQ(svm.MPData.g[10], std::pow(2.0, -15));
    const TGridBest best = BestGridPoint(svm.net, svm.netX, svm.netY);
    // Train writes the chosen point into the caller's parameters and trains the final model with
    // it, so table, param and model must agree.
    EXPECT_EQ(param.svm_pars.C, best.C);
    EXPECT_EQ(param.svm_pars.gamma, best.gamma);
    EXPECT_GE(best.rate, 95);
    EXPECT_EQ(svm.model->param.C, best.C);
}

TEST_F(SvmModelTest, GridOnPoolMatchesGridWhereEverySplitClassifiesAlike) {
    IdenticalClusters();
    TAllParams param = RbfParams();
    TSVMmodel single, pooled;
    single.params = pooled.params = param;
    single.BuildProblem(Y, X);
    pooled.BuildProblem(Y, X);
    single.grid(FullGrid);
    pooled.gridMP(FullGrid);
    // Exact equality is intended: each grid point has its own slot in the table, whatever order
    // the pool finishes them in.
    EXPECT_EQ(single.net, pooled.net);
    EXPECT_EQ(single.params.svm_pars.C, pooled.params.svm_pars.C);
    EXPECT_EQ(single.params.svm_pars.gamma, pooled.params.svm_pars.gamma);
}

// The search used libsvm's own cross-validation, whose folds follow the
// process-wide rand(): runs on the same data chose different points.
TEST_F(SvmModelTest, RegressionGridSearchesGiveTheSameTableAndChoiceEveryRun) {
    NoisyClusters();
    const auto search = [this](bool pooled) {
        TSVMmodel svm;
        svm.params = RbfParams();
        svm.BuildProblem(Y, X);
        pooled ? svm.gridMP(FullGrid) : svm.grid(FullGrid);
        // The tuple copies the table and both chosen values, so a result remains after its model
        // is gone.
        return std::make_tuple(svm.net, svm.params.svm_pars.C, svm.params.svm_pars.gamma);
    };
    const auto single = search(false);
    std::srand(12345);  // the process-wide generator plays no part
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(search(true), single);
        // Moves the process-wide generator on, so that each run would meet a different state if
        // the search still used it.
        std::rand();
    }
}

TEST_F(SvmModelTest, EmptyOrReversedGridsChangeNothing) {
    IdenticalClusters();
    // In order: C running backwards, a C step of zero, a negative gamma step on a rising range,
    // and gamma running backwards. Each must end the search before the table is touched.
    const TCGamma grids[] = {{15, -5, 2, -15, 3, 2}, {-5, 15, 0, -15, 3, 2}, {-5, 15, 2, -15, 3, -1},
                             {-5, 15, 2, 3, -15, 2}};
    for (const TCGamma& cg : grids) {
        TSVMmodel svm;
        svm.params = RbfParams(3, 0.25);
        svm.BuildProblem(Y, X);
        svm.grid(cg);
        svm.gridMP(cg);
        EXPECT_EQ(svm.params.svm_pars.C, 3);
        EXPECT_EQ(svm.params.svm_pars.gamma, 0.25);
        EXPECT_TRUE(svm.net.empty());
    }
}

TEST_F(SvmModelTest, GridOverOneCValueReportsFullProgress) {
    IdenticalClusters();
    std::vector<int> progress;
    Syslog().SetOnProgress([&](int percent) { progress.push_back(percent); });
    TSVMmodel svm;
    svm.params = RbfParams();
    svm.BuildProblem(Y, X);
    // C has the single exponent 3, so the search must settle on 8, while gamma runs over the
    // exponents -1, 0 and 1. The only C row is first and last at once and still has to report 100
    // percent.
    svm.grid({3, 3, 1, -1, 1, 1});
    // Lets queued progress reports arrive before the list is examined.
    QCoreApplication::processEvents();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(svm.net.size(), 1u);
    EXPECT_EQ(svm.net[0].size(), 3u);
    EXPECT_EQ(svm.params.svm_pars.C, 8);
}

TEST_F(SvmModelTest, SupportVectorsNameTheirTrainingRows) {
    ReadTestFile();
    TAllParams param = RbfParams(4, 2);
    TSVMmodel svm;
    ASSERT_TRUE(svm.Train(param, Y, X));
    ASSERT_GT(svm.SVCount(), 0);
    for (int n = 0; n < svm.SVCount(); ++n) {
        const int row = svm.GetIndexOfSV(n);
        ASSERT_GE(row, 0);
        ASSERT_LT(row, 45);
        // No value in this file is NaN, so node k of a support vector is column k of its row. With
        // gaps the two positions would drift apart.
        EXPECT_EQ(svm.model->SV[n][0].value, X[row][0]) << n;
        EXPECT_EQ(svm.model->SV[n][1].value, X[row][1]) << n;
    }
    // One past the last support vector gives -1 instead of a read beyond the array.
    EXPECT_EQ(svm.GetIndexOfSV(svm.SVCount()), -1);
    EXPECT_EQ(Predictions(svm), Y);
}

// The probability is that of the predicted label, found by its place in the
// model's label list (here 1 then -1), never by the label as an index.
TEST_F(SvmModelTest, ProbabilityBelongsToThePredictedLabel) {
    ReadTestFile();
    TAllParams param = RbfParams(4, 2);
    param.svm_pars.probability = 1;
    TSVMmodel svm;
    ASSERT_TRUE(svm.Train(param, Y, X));
    // libsvm lists labels in order of first appearance. With -1 in second place, its probability
    // stands at position 1 of the estimates.
    ASSERT_EQ(svm.model->label[0], 1);
    ASSERT_EQ(svm.model->label[1], -1);
    double probability = 0;
    EXPECT_EQ(svm.Test({0.5, 0.5}, probability), -1);
    EXPECT_GT(probability, 0.5);
    EXPECT_LE(probability, 1.0);
    probability = 0;
    EXPECT_EQ(svm.Test({0.15, 0.15}, probability), 1);
    EXPECT_GT(probability, 0.5);
}

TEST_F(SvmModelTest, OneClassModelTrainsWithoutProbability) {
    ReadTestFile();
    TAllParams param = RbfParams(1, 2);
    param.svm_pars.svm_type = ONE_CLASS;
    // nu limits the share of training rows left outside the boundary, here to about 9 of 45.
    param.svm_pars.nu = 0.2;
    param.svm_pars.probability = 1;
    TSVMmodel svm;
    ASSERT_TRUE(svm.Train(param, Y, X));
    // Train clears the switch in the caller's parameters, and Test therefore reports -1 below.
    EXPECT_EQ(param.svm_pars.probability, 0);
    double probability = 0;
    EXPECT_EQ(svm.Test({0.2, 0.2}, probability), 1);
    EXPECT_EQ(probability, -1);
    // A point far from all training rows falls outside the boundary; for this model type 1 and -1
    // mean inside and outside, not the labels in Y.
    EXPECT_EQ(svm.Test({5, 5}, probability), -1);
}

// The precomputed kernel of Euclidean distances is the RBF kernel with the
// gamma it fits; the support vectors lie in the middle of the training rows.
TEST_F(SvmModelTest, PrecomputedKernelPredictsLikeRbf) {
    ReadTestFile();
    // A gamma of 0 leaves the choice to Train, which writes the fitted value back. The plain RBF
    // model further down needs it to be comparable.
    TAllParams kernel = RbfParams(4, 0);
    kernel.svm_pars.kernel_type = PRECOMPUTED;
    TSVMmodel precomputed;
    ASSERT_TRUE(precomputed.Train(kernel, Y, X));
    ASSERT_GT(kernel.svm_pars.gamma, 0);
    bool shifted = false;
    // At least one support vector must have a row number other than its own position. Otherwise
    // code that confuses the two would pass unnoticed.
    for (int n = 0; n < precomputed.SVCount(); ++n) shifted = shifted || precomputed.GetIndexOfSV(n) != n;
    EXPECT_TRUE(shifted);
    ASSERT_EQ(int(precomputed.SupportVectors.size()), precomputed.SVCount());
    // The nodes of a precomputed kernel hold no features, so the original rows are kept beside the
    // model. Test needs them to compute the distances to a new sample.
    EXPECT_EQ(precomputed.SupportVectors[0], X[precomputed.GetIndexOfSV(0)]);

    TAllParams rbf = RbfParams(4, kernel.svm_pars.gamma);
    TSVMmodel plain;
    ASSERT_TRUE(plain.Train(rbf, Y, X));
    EXPECT_EQ(Predictions(precomputed), Predictions(plain));
    TMemoryStream st;
    precomputed.SaveToStream(st);
    st.SetPosition(0);
    TSVMmodel back;
    // The predictions after this load depend on the kept rows having travelled through the stream
    // as well.
    ASSERT_TRUE(back.LoadFromStream(st));
    EXPECT_EQ(Predictions(back), Predictions(plain));
    // Neither point was chosen from the training rows, so agreement here does not rest on stored
    // distances.
    for (const TDoubleVector& x : {TDoubleVector{0.45, 0.45}, TDoubleVector{0.05, 0.9}}) {
        double p = 0;
        EXPECT_EQ(precomputed.Test(x, p), plain.Test(x, p));
    }
}

TEST_F(SvmModelTest, CumulativeMetricTrains) {
    NoisyClusters();
    // Makes all components positive and adds a constant third one: (-0.2, 1.3) becomes (0.3, 1.4,
    // 1).
    for (TDoubleVector& x : X) x = {std::abs(x[0]) + 0.1, std::abs(x[1]) + 0.1, 1.0};
    TAllParams kernel = RbfParams(8, 0);
    kernel.svm_pars.kernel_type = PRECOMPUTED;
    kernel.metric = 1;
    TSVMmodel svm;
    ASSERT_TRUE(svm.Train(kernel, Y, X));
    EXPECT_EQ(svm.Metric, 1);
    EXPECT_GT(svm.SVCount(), 0);
    double p = 0;
    EXPECT_EQ(svm.Test(X[0], p), Y[0]);
}

TEST_F(SvmModelTest, CrossValidationMatrixRowsSumToTheClassSizes) {
    NoisyClusters();
    TSVMmodel svm;
    svm.params = RbfParams(4, 1);
    svm.BuildProblem(Y, X);
    const TDoubleMatrix cv = svm.CrossValidationMatrix(5, 3);
    ASSERT_EQ(cv.size(), 3u);
    const double sizes[] = {10, 15, 5};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(cv[k].size(), 3u);
        // Every repetition predicts each sample once and the counts are averaged over the three
        // repetitions. Row k therefore adds up to the size of class k, apart from rounding.
        EXPECT_DOUBLE_EQ(cv[k][0] + cv[k][1] + cv[k][2], sizes[k]) << k;
    }
    EXPECT_EQ(svm.classN, 3);
    EXPECT_EQ(svm.CVFolds, 5);
    EXPECT_TRUE(svm.CVReps.empty());
    EXPECT_TRUE(svm.CrossValidationMatrix(5, 0).empty());
    // 100 folds exceed the 30 samples and are lowered to 30, which leaves out one row at a time.
    const TDoubleMatrix loo = svm.CrossValidationMatrix(100, 1);  // one row per fold
    EXPECT_EQ(svm.CVFolds, 30);
    EXPECT_DOUBLE_EQ(loo[1][0] + loo[1][1] + loo[1][2], 15);
}

TEST_F(SvmModelTest, CrossValidationReportsAccuracyOrRegressionFit) {
    NoisyClusters();
    TSVMmodel svm;
    svm.params = RbfParams(4, 1);
    svm.BuildProblem(Y, X);
    // The -1 values show afterwards which results were written: classification touches the
    // accuracy and leaves mse alone, regression does the reverse.
    double accuracy = -1, mse = -1, scc = -1;
    svm.CrossValidation(svm.params.svm_pars, accuracy, mse, scc);
    EXPECT_GT(accuracy, 80);
    EXPECT_EQ(mse, -1);
    svm_parameter svr = svm.params.svm_pars;
    svr.svm_type = EPSILON_SVR;
    accuracy = -1;
    svm.CrossValidation(svr, accuracy, mse, scc);
    EXPECT_EQ(accuracy, -1);
    EXPECT_GE(mse, 0);
    EXPECT_GT(scc, 0.5);
    EXPECT_LE(scc, 1.0);
}

// libsvm divides by the fold count: fewer than two folds never reach it.
TEST_F(SvmModelTest, CrossValidationWithoutFoldsGivesZero) {
    NoisyClusters();
    TSVMmodel svm;
    svm.params = RbfParams();
    svm.BuildProblem(Y, X);
    for (int folds : {0, 1, -3}) {
        svm.params.n_fold = folds;
        // Starting at -1 proves that the zero is really assigned and not left over.
        double accuracy = -1, mse = 0, scc = 0;
        svm.CrossValidation(svm.params.svm_pars, accuracy, mse, scc);
        EXPECT_EQ(accuracy, 0) << folds;
    }
}

TEST_F(SvmModelTest, ModelsReadBackFromStreamsAndFilesPredictAlike) {
    ReadTestFile();
    TAllParams param = RbfParams(4, 2);
    param.svm_pars.probability = 1;
    TSVMmodel svm;
    ASSERT_TRUE(svm.Train(param, Y, X));
    const std::vector<double> expected = Predictions(svm);

    TMemoryStream st;
    svm.SaveToStream(st);
    st.SetPosition(0);
    TSVMmodel fromStream;
    ASSERT_TRUE(fromStream.LoadFromStream(st));
    EXPECT_EQ(Predictions(fromStream), expected);
    double p1 = 0, p2 = 0;
    fromStream.Test({0.45, 0.4}, p1);
    svm.Test({0.45, 0.4}, p2);
    // Exact equality is possible because the stream stores doubles in binary, without a detour
    // through text.
    EXPECT_EQ(p1, p2);

    const QString file = dir.filePath("model.txt");
    ASSERT_TRUE(svm.SaveToFile(file));
    TSVMmodel fromFile;
    ASSERT_TRUE(fromFile.LoadFromFile(file));
    EXPECT_EQ(Predictions(fromFile), expected);
    EXPECT_FALSE(fromFile.LoadFromFile(dir.filePath("missing.txt")));

    // Version 1 holds the text model file itself.
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray model = text.readAll();
    TBytes v1;
    // The text is preceded by its length in bytes, so that the reader knows where the parameter
    // record begins.
    v1.i(1).i(int32_t(model.size()));
    v1.b.append(model);
    // PackedImage takes gamma before C, the reverse of RbfParams, so (2, 4) matches the training
    // values above. Fold count, six grid limits and an empty problem follow.
    v1.add(PackedImage(2, 4)).i(5).d(-5).d(15).d(2).d(-15).d(3).d(2).i(0);
    TMemoryStream old(v1.b);
    TSVMmodel fromV1;
    ASSERT_TRUE(fromV1.LoadFromStream(old));
    EXPECT_EQ(Predictions(fromV1), expected);
    EXPECT_EQ(fromV1.params.svm_pars.C, 4);
}

TEST_F(SvmModelTest, TestSvmSavesBesideTheFileRead) {
    ReadTestFile();
    TSVMmodel svm;
    // TestSVM derives its output name from the file this same object has read, so ReadProblem must
    // come first.
    svm.ReadProblem(dir.filePath("test.svm"), Y, X);
    svm.TestSVM(Y, X);
    EXPECT_TRUE(QFile::exists(dir.filePath("test.svm.testsvm")));
}

TEST_F(SvmModelTest, QMatrixIsTheSignedKernel) {
    TSVMmodel svm;
    // An entry is the product of both labels and the kernel value, so equal labels give a plus
    // sign and rows 0 and 1 a minus.
    const TDoubleMatrix Q = svm.QMatrix({1, -1, 1}, {{0, 0}, {3, 4}, {0, 0}});
    ASSERT_EQ(Q.size(), 3u);
    EXPECT_EQ(Q[0][0], 1);
    EXPECT_EQ(Q[0][2], 1);
    // c = sqrt(4 * 25) / 3, gamma = 9 / 100
    EXPECT_DOUBLE_EQ(Q[0][1], -std::exp(-0.09 * 25));
    // Four of the nine ordered pairs lie 5 apart, so the squares sum to 100 and c is 10 / 3. Gamma
    // is 1 / c² = 0.09, and the entry is -exp(-2.25), about -0.105.
    EXPECT_EQ(Q[1][0], Q[0][1]);
    // All distances are zero here, so c is zero and 1 / c² has no value. The matrix must still
    // come out as ones.
    const TDoubleMatrix same = svm.QMatrix({1, 1}, {{2, 2}, {2, 2}});
    EXPECT_EQ(same, (TDoubleMatrix{{1, 1}, {1, 1}}));
}

}  // namespace
}  // namespace zentrel::test
