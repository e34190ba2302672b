/*
 * Saves the classifier to a binary stream or to libsvm's text file and reads both back. A stream
 * carries the version first, then the settings and matrices, the model behind a flag, the
 * parameters and the problem; loading walks the same order and skips the fields that the version
 * did not have yet. Damage is reported by exceptions, which LoadFromStream turns into false.
 */
#include <QFile>
#include <QTemporaryFile>

#include "analysis/svm/SvmNodes.h"
#include "analysis/svm/SvmRecords.h"
#include "analysis/svm/svmface.h"
#include "core/streams/Streamtools.h"

namespace zentrel {

namespace {

int32_t ReadChecked(TStream& st) {
    CheckCount(st, 1, 4);
    return ReadInt32(st);
}

// A libsvm text model held in a stream: through a private temporary file.
svm_model* LoadTextModel(TStream& st, int32_t size) {
    CheckCount(st, size, 1);
    QByteArray text(size, '\0');
    st.ReadBuffer(text.data(), size);
    QTemporaryFile file;
    // libsvm opens the file by its name, so the text must be flushed out of Qt's buffer first. The
    // file object has to live until the load returns, since its destructor removes the file.
    if (!file.open() || file.write(text) != size || !file.flush())
        throw EWriteError(QStringLiteral("SVM: cannot write a temporary model file"));
    return libsvm::svm_load_model(QFile::encodeName(file.fileName()).constData());
}

}  // namespace

bool TSVMmodel::SaveToFile(const QString& name) const {
    return libsvm::svm_save_model(QFile::encodeName(name).constData(), model) == 0;
}

bool TSVMmodel::LoadFromFile(const QString& name) {
    Clear();
    model = libsvm::svm_load_model(QFile::encodeName(name).constData());
    return model != nullptr;
}

void TSVMmodel::SaveToStream(TStream& st) const {
    WriteInt32(st, StreamVersion);
    WriteInt32(st, Metric);
    WriteInt32(st, nFold);
    WriteInt32(st, nRep);
    WriteDoubleMatrix(st, cvmatrix);
    WriteDoubleMatrix(st, SupportVectors);
    WriteInt32(st, model ? 1 : 0);
    if (model) WriteSvmModel(st, *model);
    params.SaveToStream(st);
    problem.SaveToStream(st);
}

void TSVMmodel::LoadModelFlag(TStream& st, int v) {
    // In version 1 this number is the byte length of a text model, so 1200 means 1200 bytes
    // follow; later versions use it only as a present flag.
    const int32_t b = ReadChecked(st);
    if (b <= 0) return;
    if (v == 1) {
        model = LoadTextModel(st, b);
        return;
    }
    model = ReadSvmModel(st, v);
    if (!model) throw EReadError(QStringLiteral("SVM: damaged model record"));
}

bool TSVMmodel::LoadFromStream(TStream& st) {
    Clear();
    try {
        const int32_t v = ReadChecked(st);
        if (v < 1 || v > StreamVersion) throw EReadError(QStringLiteral("SVM: unknown stream version %1").arg(v));
        if (v > 5) Metric = ReadChecked(st);
        if (v > 2) {
            if (v > 3) {
                nFold = ReadChecked(st);
                nRep = ReadChecked(st);
            }
            cvmatrix = ReadDoubleMatrix(st);
            if (v > 6) SupportVectors = ReadDoubleMatrix(st);
        }
        LoadModelFlag(st, v);
        params.LoadFromStream(st, v);
        // The parameters must be read first: their record tells whether the problem's nodes take
        // 16 bytes.
        problem.LoadFromStream(st, params.WideNodes());
        return true;
    } catch (const std::exception&) {
        Clear();
        return false;
    }
}

}  // namespace zentrel
