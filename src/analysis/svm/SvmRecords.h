#pragma once
// The parameter and model records of the support-vector streams.
//
// Parameter record: int32 svm_type, kernel_type, degree; Double gamma,
// coef0, cache_size, eps, C; int32 nr_weight; Double nu, p; int32 shrinking,
// probability; then nr_weight raw int32 weight_label and nr_weight raw
// Doubles weight. Streams of versions 1 to 4 hold instead a raw image of an
// older record: 88 bytes packed (two 4-byte pointers in place of the weight
// arrays) or 96 bytes with Doubles on 8-byte boundaries, the latter going
// with 16-byte nodes.
//
// Model record: parameter record, nr_class, l, nr_class - 1 rows of l
// Doubles (sv_coef), the node count T and the nodes of every support vector
// with its terminator, then rho, probA, probB, sv_indices, label and nSV,
// each as an int32 count (0 when absent) and its values.

#include <vector>

#include "analysis/svm/libsvm.h"
#include "core/streams/Streams.h"

namespace zentrel {

// A parameter record read from a stream, with its weight arrays.
struct TSvmParameterRecord {
    svm_parameter param{};
    std::vector<int> weight_label;
    std::vector<double> weight;
    bool wideNodes = false;  // the 96-byte form: its nodes take 16 bytes
};

void WriteSvmParameter(TStream& st, const svm_parameter& param);
// The record in the form of stream version v. A raw image is read as 88
// bytes, else as 96 when nr_weight is not 0 or probability is neither 0 nor
// 1; when the 96-byte reading shows the same, Exception("Bad SVM record").
TSvmParameterRecord ReadSvmParameter(TStream& st, int v);

void WriteSvmModel(TStream& st, const svm_model& model);
// A model of the program's own making (free_sv = 2), or nullptr when the
// record is damaged: fewer than one class or support vector, counts that do
// not fit the model or the bytes left, a node run without its terminator.
svm_model* ReadSvmModel(TStream& st, int v);
// Frees a model of either origin and sets the pointer to nullptr: those of
// ReadSvmModel array by array, the library's through the library.
void FreeSvmModel(svm_model*& model);

}  // namespace zentrel
