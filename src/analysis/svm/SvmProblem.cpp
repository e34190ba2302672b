/*
 * Turns samples into the sparse node rows libsvm reads, and saves and loads them. Build and
 * LoadFromStream both gather the nodes in one flat vector with start offsets and pass them to
 * Assign, which converts the offsets to pointers once the block has its final place. A row has no
 * stored length, so RowLength and libsvm depend on the terminator of index -1.
 */
#include "analysis/svm/SvmProblem.h"

#include <algorithm>
#include <cmath>

#include "analysis/svm/SvmNodes.h"
#include "core/streams/Streamtools.h"

namespace zentrel {

void AppendNodes(const TDoubleVector& x, std::vector<svm_node>& nodes) {
    for (size_t j = 0; j < x.size(); ++j)
        if (!std::isnan(x[j])) nodes.push_back({static_cast<int>(j + 1), x[j]});
    // {1.5, NaN, 2} becomes (1, 1.5), (3, 2), (-1, 0): the columns after a skipped one keep their
    // numbers, and an all-NaN sample is just the terminator.
    nodes.push_back({-1, 0.0});
}

std::vector<svm_node> NodeRow(const TDoubleVector& x) {
    std::vector<svm_node> nodes;
    nodes.reserve(x.size() + 1);
    AppendNodes(x, nodes);
    return nodes;
}

int RowLength(const svm_node* row) {
    int n = 0;
    while (row[n].index != -1) ++n;
    return n + 1;
}

void TSvmProblem::Assign(TDoubleVector y, std::vector<svm_node> nodes,
                         const std::vector<size_t>& rowStarts) {
    Clear();
    labels = std::move(y);
    block = std::move(nodes);
    rows.resize(rowStarts.size());
    // Pointers are taken only after the nodes have moved into block; growing block later would
    // invalidate them.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = block.data() + rowStarts[i];
    prob.l = static_cast<int>(labels.size());
    prob.y = labels.data();
    prob.x = rows.data();
}

void TSvmProblem::Clear() {
    prob = {};
    labels.clear();
    block.clear();
    rows.clear();
}

void TSvmProblem::Build(const TDoubleVector& yy, const TDoubleMatrix& Xx) {
    Clear();
    if (yy.empty()) return;
    const size_t width = Xx.empty() ? 0 : Xx[0].size();
    std::vector<svm_node> nodes;
    nodes.reserve(yy.size() * (width + 1));
    std::vector<size_t> starts(yy.size());
    for (size_t i = 0; i < yy.size(); ++i) {
        if (i >= Xx.size() || Xx[i].size() > width)
            throw EInvalidProblem(QStringLiteral("SVM: sample %1 does not fit the first row's %2 values")
                                      .arg(i).arg(width));
        starts[i] = nodes.size();
        AppendNodes(Xx[i], nodes);
    }
    Assign(yy, std::move(nodes), starts);
}

void TSvmProblem::SaveToStream(TStream& st) const {
    WriteInt32(st, prob.l);
    if (prob.l <= 0) return;
    for (int i = 0; i < prob.l; ++i) WriteDouble(st, prob.y[i]);
    int b = 0;
    for (int i = 0; i < prob.l; ++i) b = std::max(b, RowLength(prob.x[i]));
    WriteInt32(st, b);
    for (int i = 0; i < prob.l; ++i) {
        const int n = RowLength(prob.x[i]);
        // With rows of 4 and 3 nodes b is 4, and the shorter row gets a second terminator.
        for (int k = 0; k < b; ++k) WriteNode(st, k < n ? prob.x[i][k] : svm_node{-1, 0.0});
    }
}

void TSvmProblem::LoadFromStream(TStream& st, bool wideNodes) {
    Clear();
    CheckCount(st, 1, 4);
    const int32_t l = ReadInt32(st);
    if (l < 1) return;
    CheckCount(st, l, 8);
    TDoubleVector y(l);
    for (double& v : y) v = ReadDouble(st);
    // Item size 0 checks only the sign here, since the real size l * b is checked below in 64
    // bits.
    const int32_t b = ReadCount(st, 0);
    if (b < 1) throw EReadError(QStringLiteral("Stream Read Error"));
    CheckCount(st, int64_t(l) * b, NodeSize(wideNodes));
    std::vector<svm_node> nodes(size_t(l) * b);
    for (svm_node& node : nodes) node = ReadNode(st, wideNodes);
    std::vector<size_t> starts(l);
    for (int32_t i = 0; i < l; ++i) {
        starts[i] = size_t(i) * b;
        const auto row = nodes.begin() + starts[i];
        // Without a terminator inside its b nodes, a row would be read on into the next one or
        // past the block.
        if (std::none_of(row, row + b, [](const svm_node& n) { return n.index == -1; }))
            throw EReadError(QStringLiteral("SVM: problem row %1 has no end").arg(i));
    }
    Assign(std::move(y), std::move(nodes), starts);
}

}  // namespace zentrel
