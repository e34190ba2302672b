/*
 * Reads, writes and tries out sparse SVM problems. ParseSparseProblem turns text into labels Y and
 * dense rows X, and ReadProblem feeds it a file while noting the name in TestFileName. TestSVM
 * trains on such data and builds its output name from that field, so ReadProblem comes first.
 * CreateTestFile writes a small problem in the same text format, and QMatrix works on labels and
 * rows without a file.
 */
#include <QFile>
#include <cmath>
#include <limits>

#include "analysis/svm/SvmKernel.h"
#include "analysis/svm/SvmRecords.h"
#include "analysis/svm/svmface.h"

namespace zentrel {

namespace {

double Number(const QByteArray& field) { return ValFloat(QString::fromLatin1(field)); }

}  // namespace

void ParseSparseProblem(const QByteArray& text, TDoubleVector& Y, TDoubleMatrix& X) {
    Y.clear();
    X.clear();
    static const TCharSet separators = CharSet(QStringLiteral(" \t:\r"));
    std::vector<std::vector<QByteArray>> lines;
    for (const QByteArray& line : text.split('\n')) {
        std::vector<QByteArray> fields = SplitAnsiString(line, separators);
        if (!fields.empty()) lines.push_back(std::move(fields));
    }
    // The width m comes from the last index of each line, which relies on ascending indices. "1
    // 1:0.5 3:2" has 5 fields, so pairs is 2 and fields[3] gives 3.
    int m = 0;
    for (const std::vector<QByteArray>& fields : lines)
        if (const size_t pairs = (fields.size() - 1) / 2; pairs >= 1) m = std::max(m, AnsiToInt(fields[2 * pairs - 1]));
    // Multiplied in 64 bits so that the product cannot wrap, and checked before the dense rows are
    // allocated.
    if (int64_t(m) * int64_t(lines.size()) > MaxProblemValues)
        throw EConvertError(QStringLiteral("SVM: a problem of %1 x %2 values is too large").arg(lines.size()).arg(m));
    for (const std::vector<QByteArray>& fields : lines) {
        Y.push_back(Number(fields[0]));
        // A feature that the line leaves out stays NaN, not 0: the example line becomes 0.5, NaN,
        // 2.
        TDoubleVector row(m, std::numeric_limits<double>::quiet_NaN());
        for (size_t k = 1; k + 1 < fields.size(); k += 2) {
            const int index = AnsiToInt(fields[k]);
            const double value = Number(fields[k + 1]);
            if (index >= 1 && index <= m) row[index - 1] = value;
        }
        X.push_back(std::move(row));
    }
}

void TSVMmodel::ReadProblem(const QString& fname, TDoubleVector& Y, TDoubleMatrix& X) {
    TestFileName = fname;
    QFile file(fname);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fname, file.errorString()));
    ParseSparseProblem(file.readAll(), Y, X);
}

void TSVMmodel::TestSVM(const TDoubleVector& Y, const TDoubleMatrix& X) {
    TSvmProblem prob;
    prob.Build(Y, X);
    svm_parameter param = DefaultSvmParameter();
    if (param.gamma == 0 && !X.empty() && !X[0].empty()) param.gamma = 1.0 / double(X[0].size());
    // The support vectors of a libsvm model point into the training problem, so prob has to
    // outlive trained.
    svm_model* trained = libsvm::svm_train(prob.Get(), &param);
    if (!trained) return;
    libsvm::svm_save_model(QFile::encodeName(TestFileName + QStringLiteral(".testsvm")).constData(), trained);
    FreeSvmModel(trained);
}

void TSVMmodel::CreateTestFile(const QString& fname) {
    struct TBlock {
        int label, x0, y0;
    };
    // Each block is a 3 x 3 grid in tenths, 45 lines in all. The -1 block spans 0.4 to 0.6 in both
    // features amid four +1 corners, so no straight line separates the classes.
    static constexpr TBlock blocks[] = {{1, 1, 1}, {1, 7, 1}, {-1, 4, 4}, {1, 1, 7}, {1, 7, 7}};
    QByteArray text;
    for (const TBlock& b : blocks)
        for (int i = 0; i <= 2; ++i)
            for (int j = 0; j <= 2; ++j)
                text += QByteArray::number(b.label) + " 1:" + QByteArray::number((i + b.x0) / 10.0, 'g', 15) +
                        " 2:" + QByteArray::number((j + b.y0) / 10.0, 'g', 15) + "\n";
    QFile file(fname);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fname, file.errorString()));
}

TDoubleMatrix TSVMmodel::QMatrix(const TDoubleVector& y, const TDoubleMatrix& X) {
    if (!Dist) Dist = KernelDistance(Metric);
    // Surplus labels or rows are ignored, which keeps both indices below within range.
    const size_t n = std::min(y.size(), X.size());
    const TKernelDistances k = KernelDistances(TDoubleMatrix(X.begin(), X.begin() + n), Dist);
    TDoubleMatrix Q(n, TDoubleVector(n));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) Q[i][j] = y[i] * y[j] * RbfOfDistance(k.d[i][j], k.gamma);
    return Q;
}

}  // namespace zentrel
