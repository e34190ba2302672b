/*
 * Reads and writes SVM parameter records and whole models, and frees models built here or by
 * libsvm. ReadSvmModel marks a new model as its own, lets ReadModelBody fill it in stream order
 * and has CheckUsable reject what libsvm could not predict with. Arrays are attached to the model
 * as they are read, so FreeSvmModel can release a half-read one. WriteSvmModel writes the same
 * field order with 12-byte nodes and sv_indices, the form read back for versions from 5 on.
 */
#include "analysis/svm/SvmRecords.h"

#include <cstring>
#include <memory>

#include "analysis/svm/SvmNodes.h"
#include "analysis/svm/SvmProblem.h"
#include "core/streams/Streamtools.h"

namespace zentrel {

namespace {

constexpr int OurModel = 2;  // free_sv of a model built by ReadSvmModel

// The raw images of the oldest streams.
constexpr int PackedImageSize = 88;
constexpr int AlignedImageSize = 96;

template <typename T>
T At(const uint8_t* bytes, int offset) {
    T value;
    // Doubles at packed offsets such as 12 are misaligned, so the bytes are copied rather than
    // read through a cast pointer.
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Offsets of the fields after degree: packed, then aligned.
svm_parameter FromImage(const uint8_t* b, bool aligned) {
    // Alignment adds 4 bytes before gamma and 4 more before nu, hence pad and then 2 * pad: gamma
    // lies at 12 or 16, nu at 64 or 72. The 8 bytes after nr_weight, the place of libsvm's two
    // weight pointers, are not read, as stored addresses mean nothing after loading.
    const int pad = aligned ? 4 : 0;
    svm_parameter p{};
    p.svm_type = At<int32_t>(b, 0);
    p.kernel_type = At<int32_t>(b, 4);
    p.degree = At<int32_t>(b, 8);
    p.gamma = At<double>(b, 12 + pad);
    p.coef0 = At<double>(b, 20 + pad);
    p.cache_size = At<double>(b, 28 + pad);
    p.eps = At<double>(b, 36 + pad);
    p.C = At<double>(b, 44 + pad);
    p.nr_weight = At<int32_t>(b, 52 + pad);
    p.nu = At<double>(b, 64 + 2 * pad);
    p.p = At<double>(b, 72 + 2 * pad);
    p.shrinking = At<int32_t>(b, 80 + 2 * pad);
    p.probability = At<int32_t>(b, 84 + 2 * pad);
    return p;
}

// An image carries no weight arrays, so nr_weight must be 0; together with probability this tells
// which layout the bytes have.
bool Plausible(const svm_parameter& p) {
    return p.nr_weight == 0 && (p.probability == 0 || p.probability == 1);
}

TSvmParameterRecord ReadImage(TStream& st) {
    uint8_t bytes[AlignedImageSize] = {};
    CheckCount(st, 1, PackedImageSize);
    st.ReadBuffer(bytes, PackedImageSize);
    TSvmParameterRecord r;
    r.param = FromImage(bytes, false);
    // Read as packed, an aligned image shows the upper half of a little-endian C at offset 52 as
    // nr_weight; for C = 1 that is not 0, so the 8 remaining bytes are fetched and the aligned
    // layout is tried.
    if (Plausible(r.param)) return r;
    CheckCount(st, 1, AlignedImageSize - PackedImageSize);
    st.ReadBuffer(bytes + PackedImageSize, AlignedImageSize - PackedImageSize);
    r.param = FromImage(bytes, true);
    if (!Plausible(r.param)) throw Exception(QStringLiteral("Bad SVM record"));
    r.wideNodes = true;
    return r;
}

TSvmParameterRecord ReadRecord(TStream& st) {
    // Six int32 and seven Doubles, 24 + 56 bytes; weights that may follow are checked separately
    // with 12 bytes per entry.
    CheckCount(st, 1, 80);
    TSvmParameterRecord r;
    svm_parameter& p = r.param;
    p.svm_type = ReadInt32(st);
    p.kernel_type = ReadInt32(st);
    p.degree = ReadInt32(st);
    p.gamma = ReadDouble(st);
    p.coef0 = ReadDouble(st);
    p.cache_size = ReadDouble(st);
    p.eps = ReadDouble(st);
    p.C = ReadDouble(st);
    p.nr_weight = ReadInt32(st);
    p.nu = ReadDouble(st);
    p.p = ReadDouble(st);
    p.shrinking = ReadInt32(st);
    p.probability = ReadInt32(st);
    if (p.nr_weight > 0) {
        CheckCount(st, p.nr_weight, 12);
        r.weight_label.resize(p.nr_weight);
        r.weight.resize(p.nr_weight);
        for (int& v : r.weight_label) v = ReadInt32(st);
        for (double& v : r.weight) v = ReadDouble(st);
    }
    return r;
}

// An optional array: int32 count, then the values. The count must be 0 or
// expected; 0 leaves the array absent.
template <typename T>
T* ReadOptional(TStream& st, int64_t expected) {
    const int32_t count = ReadCount(st, sizeof(T));
    if (count < 1) return nullptr;
    if (count != expected) throw EReadError(QStringLiteral("SVM: array of %1 values where %2 belong")
                                                .arg(count).arg(expected));
    T* values = new T[count];
    for (int32_t i = 0; i < count; ++i)
        values[i] = sizeof(T) == 8 ? T(ReadDouble(st)) : T(ReadInt32(st));
    return values;
}

template <typename T>
void WriteOptional(TStream& st, const T* values, int count) {
    // A null array is written as count 0, which ReadOptional turns back into null.
    WriteInt32(st, values ? count : 0);
    if (!values) return;
    for (int i = 0; i < count; ++i) {
        if constexpr (sizeof(T) == 8) WriteDouble(st, values[i]);
        else WriteInt32(st, values[i]);
    }
}

// Returns the nodes the support vectors use (nodes after the last
// terminator are read and ignored).
int32_t ReadSupportVectors(TStream& st, svm_model& m, bool wide) {
    const int32_t T = ReadCount(st, NodeSize(wide));
    if (T < m.l) throw EReadError(QStringLiteral("SVM: support vector nodes end early"));
    m.SV = new svm_node*[m.l]();
    svm_node* block = new svm_node[T];
    // SV[0] owns the whole block and is set before the nodes are read, so that a failing read
    // cannot leak it.
    m.SV[0] = block;
    for (int32_t k = 0; k < T; ++k) block[k] = ReadNode(st, wide);
    int found = 0;
    int32_t used = 0;
    // The vector after a terminator starts at the next node: indices 1, 2, -1, 1, -1 with l = 2
    // give SV[1] = block + 3 and used = 5.
    while (used < T && found < m.l)
        if (block[used++].index == -1 && ++found < m.l) m.SV[found] = block + used;
    if (found < m.l) throw EReadError(QStringLiteral("SVM: support vector nodes end early"));
    return used;
}

// What prediction reads of a model: a known type and kernel and rho always; label and nSV, adding up
// to l, for classification; for a precomputed kernel the training serial in
// node 0 of every support vector, which indexes the test row.
void CheckUsable(const svm_model& m, int32_t nodes) {
    bool usable = m.rho != nullptr && m.param.svm_type >= C_SVC && m.param.svm_type <= NU_SVR &&
                  m.param.kernel_type >= LINEAR && m.param.kernel_type <= PRECOMPUTED;
    if (m.param.svm_type == C_SVC || m.param.svm_type == NU_SVC) {
        usable = usable && m.label && m.nSV;
        int64_t total = 0;
        for (int k = 0; usable && k < m.nr_class; ++k) {
            // A negative count could otherwise cancel out in the sum; usable in the loop condition
            // also keeps a null nSV from being read.
            usable = m.nSV[k] >= 0;
            total += m.nSV[k];
        }
        usable = usable && total == m.l;
    }
    for (int i = 0; usable && m.param.kernel_type == PRECOMPUTED && i < m.l; ++i)
        usable = m.SV[i][0].index == 0 && m.SV[i][0].value >= 1 && m.SV[i][0].value <= nodes;
    if (!usable) throw EReadError(QStringLiteral("SVM: model record cannot predict"));
}

void ReadModelBody(TStream& st, int v, svm_model& m) {
    TSvmParameterRecord r = ReadSvmParameter(st, v);
    m.param = r.param;
    if (r.param.nr_weight > 0) {
        m.param.weight_label = new int[r.weight_label.size()];
        m.param.weight = new double[r.weight.size()];
        std::copy(r.weight_label.begin(), r.weight_label.end(), m.param.weight_label);
        std::copy(r.weight.begin(), r.weight.end(), m.param.weight);
    }
    CheckCount(st, 2, 4);
    m.nr_class = ReadInt32(st);
    m.l = ReadInt32(st);
    // At least one class and one vector are needed: the array sizes below use nr_class - 1, and
    // SV[0] must exist.
    if (m.nr_class < 1 || m.l < 1) throw EReadError(QStringLiteral("SVM: empty model"));
    CheckCount(st, int64_t(m.nr_class - 1) * m.l, 8);
    // The zeroed pointers let FreeSvmModel delete all rows even when reading stops partway.
    m.sv_coef = new double*[m.nr_class - 1]();
    for (int k = 0; k < m.nr_class - 1; ++k) {
        m.sv_coef[k] = new double[m.l];
        for (int i = 0; i < m.l; ++i) m.sv_coef[k][i] = ReadDouble(st);
    }
    const int32_t nodes = ReadSupportVectors(st, m, r.wideNodes);
    // One value per pair of classes: 3 classes have 3, and libsvm's regression and one-class
    // models, with nr_class 2, have 1.
    const int64_t pairs = int64_t(m.nr_class) * (m.nr_class - 1) / 2;
    m.rho = ReadOptional<double>(st, pairs);
    m.probA = ReadOptional<double>(st, pairs);
    m.probB = ReadOptional<double>(st, pairs);
    // Records before version 5 are read without sv_indices, which stays null.
    if (v >= 5) m.sv_indices = ReadOptional<int>(st, m.l);
    m.label = ReadOptional<int>(st, m.nr_class);
    m.nSV = ReadOptional<int>(st, m.nr_class);
    CheckUsable(m, nodes);
}

}  // namespace

void WriteSvmParameter(TStream& st, const svm_parameter& p) {
    WriteInt32(st, p.svm_type);
    WriteInt32(st, p.kernel_type);
    WriteInt32(st, p.degree);
    WriteDouble(st, p.gamma);
    WriteDouble(st, p.coef0);
    WriteDouble(st, p.cache_size);
    WriteDouble(st, p.eps);
    WriteDouble(st, p.C);
    WriteInt32(st, p.nr_weight);
    WriteDouble(st, p.nu);
    WriteDouble(st, p.p);
    WriteInt32(st, p.shrinking);
    WriteInt32(st, p.probability);
    // All labels come before all weights, the order in which ReadRecord takes them.
    for (int i = 0; i < p.nr_weight; ++i) WriteInt32(st, p.weight_label[i]);
    for (int i = 0; i < p.nr_weight; ++i) WriteDouble(st, p.weight[i]);
}

TSvmParameterRecord ReadSvmParameter(TStream& st, int v) {
    return v <= 4 ? ReadImage(st) : ReadRecord(st);
}

void WriteSvmModel(TStream& st, const svm_model& m) {
    WriteSvmParameter(st, m.param);
    WriteInt32(st, m.nr_class);
    WriteInt32(st, m.l);
    for (int k = 0; k < m.nr_class - 1; ++k)
        for (int i = 0; i < m.l; ++i) WriteDouble(st, m.sv_coef[k][i]);
    // The total node count goes ahead of the rows, since ReadSupportVectors finds the rows only by
    // their terminators.
    int T = 0;
    for (int i = 0; i < m.l; ++i) T += RowLength(m.SV[i]);
    WriteInt32(st, T);
    for (int i = 0; i < m.l; ++i)
        for (int k = 0, n = RowLength(m.SV[i]); k < n; ++k) WriteNode(st, m.SV[i][k]);
    const int pairs = m.nr_class * (m.nr_class - 1) / 2;
    WriteOptional(st, m.rho, pairs);
    WriteOptional(st, m.probA, pairs);
    WriteOptional(st, m.probB, pairs);
    WriteOptional(st, m.sv_indices, m.l);
    WriteOptional(st, m.label, m.nr_class);
    WriteOptional(st, m.nSV, m.nr_class);
}

svm_model* ReadSvmModel(TStream& st, int v) {
    svm_model* m = new svm_model{};
    // Set before reading so that the catch branch frees with delete[] instead of handing the model
    // to libsvm.
    m->free_sv = OurModel;
    try {
        ReadModelBody(st, v, *m);
        return m;
    } catch (const std::exception&) {
        FreeSvmModel(m);
        return nullptr;
    }
}

void FreeSvmModel(svm_model*& model) {
    if (!model) return;
    // libsvm allocates with malloc, so its models must go back to its own free function.
    if (model->free_sv != OurModel) {
        libsvm::svm_free_and_destroy_model(&model);
        model = nullptr;
        return;
    }
    delete[] model->param.weight_label;
    delete[] model->param.weight;
    if (model->sv_coef)
        for (int k = 0; k < model->nr_class - 1; ++k) delete[] model->sv_coef[k];
    delete[] model->sv_coef;
    // The other SV entries point into the block of SV[0] and must not be deleted themselves.
    if (model->SV) delete[] model->SV[0];
    delete[] model->SV;
    delete[] model->rho;
    delete[] model->probA;
    delete[] model->probB;
    delete[] model->sv_indices;
    delete[] model->label;
    delete[] model->nSV;
    delete model;
    model = nullptr;
}

}  // namespace zentrel
