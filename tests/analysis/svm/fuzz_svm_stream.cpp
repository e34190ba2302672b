// Support-vector models are read from project files and database blobs.
// The reader must take any bytes: a damaged stream gives false and a
// cleared model, never a read past its bytes or an allocation by an
// untrusted count; a model it accepts writes back to bytes that read back
// to the same bytes, and the real library can predict with it.
//
// Version 1 streams carry a libsvm text model that goes to libsvm's own
// file loader; that loader is the library's, not ours, so those inputs are
// left to the unit tests.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/svm/svmface.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

QByteArray Saved(const TSVMmodel& svm) {
    TMemoryStream st;
    svm.SaveToStream(st);
    return st.Bytes();
}

void Predict(TSVMmodel& svm) {
    double probability = 0;
    for (const TDoubleVector& x : {TDoubleVector{0.5, -1.0, 2.0}, TDoubleVector(40, 0.25)}) {
        try {
            svm.Test(x, probability);
        } catch (const Exception&) {  // a distance of vectors of other lengths
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = LoadSvmLibrary();
    Check(loaded, "libsvm.so.3 loads");
    int32_t version = 0;
    if (size >= 4) std::memcpy(&version, data, 4);
    if (version == 1) return 0;

    TMemoryStream st(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TSVMmodel svm;
    if (!svm.LoadFromStream(st)) {
        Check(svm.model == nullptr && svm.problem.l() == 0, "a failed load clears the model");
        return 0;
    }
    Predict(svm);
    const QByteArray written = Saved(svm);
    TMemoryStream again(written);
    TSVMmodel back;
    Check(back.LoadFromStream(again), "a written model reads back");
    Check(Saved(back) == written, "a model read back writes the same bytes");
    return 0;
}
