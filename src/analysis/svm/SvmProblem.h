#pragma once
// A libsvm problem that owns its memory: the label array, one node block
// holding every row, and the row array pointing into the block.
//
// A sample becomes a node row: one node per feature value that is not NaN,
// index = column + 1 in column order, then a terminator of index -1.

#include <vector>

#include "analysis/svm/libsvm.h"
#include "core/streams/Streams.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// Appends the nodes of one sample and its terminator to nodes.
void AppendNodes(const TDoubleVector& x, std::vector<svm_node>& nodes);
// The node row of one sample.
std::vector<svm_node> NodeRow(const TDoubleVector& x);
// Nodes of a row up to and including its terminator.
int RowLength(const svm_node* row);

class TSvmProblem {
public:
    TSvmProblem() = default;
    TSvmProblem(const TSvmProblem&) = delete;
    TSvmProblem& operator=(const TSvmProblem&) = delete;

    // Takes labels, the node block and where each row starts in the block.
    void Assign(TDoubleVector y, std::vector<svm_node> nodes, const std::vector<size_t>& rowStarts);
    // Frees labels, block and rows; l becomes 0.
    void Clear();

    int l() const { return prob.l; }
    const svm_problem* Get() const { return &prob; }
    const svm_node* Row(int i) const { return prob.x[i]; }
    double Label(int i) const { return prob.y[i]; }

    // Labels and rows of yy and Xx; no labels leave the problem empty. A row
    // longer than the first raises EInvalidProblem (the block is sized by it).
    void Build(const TDoubleVector& yy, const TDoubleMatrix& Xx);

    // l, then when l > 0 the raw labels, the nodes per row b and l * b
    // nodes of 12 bytes. b is the longest row's node count; shorter rows
    // (samples with NaN values) are padded with terminators.
    void SaveToStream(TStream& st) const;
    // The same form; nodes of 16 bytes (index, 4 padding bytes, value) when
    // wideNodes. Every count is checked against the bytes left and every row
    // must end within its b nodes, else EReadError.
    void LoadFromStream(TStream& st, bool wideNodes);

private:
    svm_problem prob{};
    TDoubleVector labels;
    std::vector<svm_node> block;
    std::vector<svm_node*> rows;
};

class EInvalidProblem : public Exception {
public:
    using Exception::Exception;
};

}  // namespace zentrel
