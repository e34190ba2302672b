// Problems in libsvm's sparse text come from files. ReadProblem must take
// any bytes: a field that is no number raises EConvertError, any other text
// gives one label and one row of the same length per non-empty line.

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "analysis/svm/svmface.h"
#include "core/streams/Streams.h"

using namespace zentrel;

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString name = dir.filePath("problem.svm");
    TMemoryStream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))).SaveToFile(name);
    TSVMmodel svm;
    TDoubleVector Y;
    TDoubleMatrix X;
    try {
        svm.ReadProblem(name, Y, X);
    } catch (const EConvertError&) {
        return 0;
    }
    Check(X.size() == Y.size(), "one row per label");
    for (const TDoubleVector& row : X) Check(row.size() == X[0].size(), "rows of one length");
    return 0;
}
