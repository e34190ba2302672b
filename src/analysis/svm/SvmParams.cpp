/*
 * Keeps an SVM parameter set whose weight pointers lead into its own vectors, and moves it to and
 * from a stream. Copying, SetWeights and loading all end in Bind, which points svm_pars at the
 * vectors again; changing the vectors without it would leave stale pointers. The parameter record
 * itself is handled by WriteSvmParameter and ReadSvmParameter.
 */
#include "analysis/svm/SvmParams.h"

#include "analysis/svm/SvmNodes.h"
#include "analysis/svm/SvmRecords.h"
#include "core/streams/Streamtools.h"

namespace zentrel {

namespace {

constexpr int32_t ParamsMarker = 100;

void WriteGrid(TStream& st, const TCGamma& cg) {
    for (double v : {cg.c_begin, cg.c_end, cg.c_step, cg.g_begin, cg.g_end, cg.g_step}) WriteDouble(st, v);
}

TCGamma ReadGrid(TStream& st) {
    CheckCount(st, 6, 8);
    TCGamma cg;
    for (double* v : {&cg.c_begin, &cg.c_end, &cg.c_step, &cg.g_begin, &cg.g_end, &cg.g_step})
        *v = ReadDouble(st);
    return cg;
}

}  // namespace

TAllParams::TAllParams(const TAllParams& other)
    : svm_pars(other.svm_pars), metric(other.metric), n_fold(other.n_fold), cg(other.cg),
      FWeightLabel(other.FWeightLabel), FWeight(other.FWeight), FWideNodes(other.FWideNodes) {
    // The copied svm_pars still points at the arrays of other.
    Bind();
}

TAllParams& TAllParams::operator=(const TAllParams& other) {
    if (this == &other) return *this;
    svm_pars = other.svm_pars;
    metric = other.metric;
    n_fold = other.n_fold;
    cg = other.cg;
    FWeightLabel = other.FWeightLabel;
    FWeight = other.FWeight;
    FWideNodes = other.FWideNodes;
    Bind();
    return *this;
}

void TAllParams::SetWeights(std::vector<int> labels, std::vector<double> weights) {
    // Both arrays must have nr_weight entries: 3 labels with 2 weights get 0 as the third weight,
    // and surplus weights are dropped.
    weights.resize(labels.size());
    FWeightLabel = std::move(labels);
    FWeight = std::move(weights);
    Bind();
}

void TAllParams::Bind() {
    svm_pars.nr_weight = static_cast<int>(FWeightLabel.size());
    svm_pars.weight_label = FWeightLabel.empty() ? nullptr : FWeightLabel.data();
    svm_pars.weight = FWeight.empty() ? nullptr : FWeight.data();
}

void TAllParams::SaveToStream(TStream& st) const {
    WriteInt32(st, ParamsMarker);
    WriteSvmParameter(st, svm_pars);
    WriteInt32(st, metric);
    WriteInt32(st, n_fold);
    WriteGrid(st, cg);
}

void TAllParams::LoadFromStream(TStream& st, int Version) {
    CheckCount(st, 1, 4);
    const bool marked = ReadInt32(st) >= ParamsMarker;
    // An unmarked stream starts with svm_type, which libsvm numbers from 0 to 4, so the four bytes
    // are handed back for the record reader.
    if (!marked) st.Seek(-4, TSeekOrigin::soCurrent);
    TSvmParameterRecord r = ReadSvmParameter(st, Version);
    if (marked) {
        CheckCount(st, 1, 4);
        metric = ReadInt32(st);
    }
    CheckCount(st, 1, 4);
    n_fold = ReadInt32(st);
    cg = ReadGrid(st);
    svm_pars = r.param;
    FWideNodes = r.wideNodes;
    // This must follow the assignment of svm_pars, whose nr_weight and pointers it replaces with
    // those of the vectors.
    SetWeights(std::move(r.weight_label), std::move(r.weight));
}

svm_parameter DefaultSvmParameter() {
    svm_parameter p{};
    p.svm_type = C_SVC;
    p.kernel_type = RBF;
    p.degree = 3;
    p.cache_size = 100;
    p.eps = 1e-3;
    p.C = 1;
    p.nu = 0.5;
    p.p = 0.1;
    p.shrinking = 1;
    return p;
}

}  // namespace zentrel
