/*
 * Finds feature columns that correlate and merges them into groups, described by a feature map of
 * column indices and signs. CorrelationMatrix feeds a TMatrixElementList, whose CreateMap picks
 * disjoint pairs, strongest first. Reduce repeats this on the merged columns and composes the
 * maps, so the result always refers to the original columns. MapFeatureVector and ApplyFeatureMap
 * turn rows into one value per group, and the stream functions store and restore a map.
 */
#include "analysis/FerruxToolsFeatureMap.h"

#include "core/streams/Streamtools.h"
#include "platform/Exceptions.h"
#include "platform/numerics/Matrices.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace zentrel {

namespace {

// The columns of M, each as a vector of n values.
TDoubleMatrix ColumnsOf(const TDoubleMatrix& M) {
    CheckRectangular(M, "CorrelationMatrix");
    return TransposeDoubleMatrix(M);
}

TDoubleMatrix ColumnsOf(const TRowMatrix& M) {
    // Same layout as the transposed matrix above: the outer index is the column, the inner one the
    // row.
    TDoubleMatrix columns(M.Columns(), TDoubleVector(M.size()));
    for (size_t r = 0; r < M.size(); ++r) {
        const std::span<const double> row = M[r];
        for (size_t c = 0; c < row.size(); ++c) columns[c][r] = row[c];
    }
    return columns;
}

// Works on columns, so features[i] is one feature over all n samples. The diagonal stays 0. Only
// pairs with j > i are computed and then mirrored.
TDoubleMatrix CorrelationOfColumns(const TDoubleMatrix& features) {
    const size_t m = features.size(), n = m ? features[0].size() : 0;
    TDoubleVector mean(m), sd(m);
    for (size_t i = 0; i < m; ++i) MeanAndSD(features[i], mean[i], sd[i]);
    TDoubleMatrix result(m, TDoubleVector(m, 0.0));
    for (size_t i = 0; i < m; ++i) {
        for (size_t j = i + 1; j < m; ++j) {
            const double scale = sd[i] * sd[j];
            // A constant column has no deviation to divide by; its entries stay 0, as if
            // uncorrelated.
            if (scale == 0) continue;
            double sum = 0;
            for (size_t k = 0; k < n; ++k) sum += (features[i][k] - mean[i]) * (features[j][k] - mean[j]) / scale;
            result[i][j] = result[j][i] = sum / static_cast<double>(n);
        }
    }
    return result;
}

}  // namespace

TDoubleMatrix CorrelationMatrix(const TDoubleMatrix& M) {
    if (M.empty()) return {};
    return CorrelationOfColumns(ColumnsOf(M));
}

TDoubleMatrix CorrelationMatrix(const TRowMatrix& M) {
    if (M.empty()) return {};
    return CorrelationOfColumns(ColumnsOf(M));
}

TMatrixElement MatrixElement(double Value, int32_t Row, int32_t Col) {
    TMatrixElement e;
    e.Value = Value;
    e.Row = Row;
    e.Col = Col;
    return e;
}

// Keeps only the entries below the diagonal, so Row is greater than Col in each element and each
// pair of columns occurs once. FItems holds pointers into cm, whose rows must therefore not grow
// or be reallocated after this.
TMatrixElementList::TMatrixElementList(const TDoubleMatrix& M, double CutOff)
    : cmsize(static_cast<int>(M.size())), cutoff(CutOff) {
    CheckRectangular(M, "TMatrixElementList");
    if (!M.empty() && M[0].size() != M.size())
        throw Exception(QStringLiteral("TMatrixElementList: the matrix is not square"));
    cm.resize(M.size());
    for (int i = 0; i < cmsize; ++i) {
        cm[i].reserve(static_cast<size_t>(i));
        for (int j = 0; j < i; ++j) cm[i].push_back(MatrixElement(M[i][j], i, j));
    }
    for (auto& row : cm)
        for (auto& element : row)
            if (element.Value >= CutOff) FItems.push_back(&element);
}

void TMatrixElementList::SortByValue() {
    // Strongest first by magnitude, because CreateMap takes pairs greedily from the front.
    std::sort(FItems.begin(), FItems.end(),
              [](PMatrixElement a, PMatrixElement b) { return std::fabs(a->Value) > std::fabs(b->Value); });
}

// Takes an element out of the chain in constant time. Elements below the cutoff were never linked
// and have null neighbours, so unlinking them, or one element twice, changes nothing. Row must be
// greater than col, or at() throws.
void TMatrixElementList::Unlink(int row, int col) {
    TMatrixElement& e = cm.at(static_cast<size_t>(row)).at(static_cast<size_t>(col));
    if (e.prev) e.prev->next = e.next;
    if (e.next) e.next->prev = e.prev;
    e.prev = nullptr;
    e.next = nullptr;
}

// Removes all other pairs that share column r or c, with r > c. The three loops keep the larger
// index first, as cm holds only that half. For r = 3, c = 1 and five columns they unlink (3,0),
// (1,0), (3,2), (2,1), (4,1) and (4,3), but not (3,1) itself.
void TMatrixElementList::UnlinkNeighbours(int r, int c) {
    for (int k = 0; k < c; ++k) {
        Unlink(r, k);
        Unlink(c, k);
    }
    for (int k = c + 1; k < r; ++k) {
        Unlink(r, k);
        Unlink(k, c);
    }
    for (int k = r + 1; k < cmsize; ++k) {
        Unlink(k, c);
        Unlink(k, r);
    }
}

namespace {

int32_t SignOf(double value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

}  // namespace

TFeatureMap TMatrixElementList::CreateMap() {
    TFeatureMap map;
    if (FItems.empty()) {
        // Nothing reaches the cutoff, so each column becomes a group of its own.
        for (int i = 0; i < cmsize; ++i) map.push_back({{i, 1}});
        return map;
    }
    SortByValue();
    // The chain must be linked after sorting, since it takes over the order of FItems.
    for (size_t i = 0; i < FItems.size(); ++i) {
        FItems[i]->prev = i > 0 ? FItems[i - 1] : nullptr;
        FItems[i]->next = i + 1 < FItems.size() ? FItems[i + 1] : nullptr;
    }
    std::vector<bool> used(static_cast<size_t>(cmsize), false);
    for (PMatrixElement e = FItems.front(); e; e = e->next) {
        // The neighbours go before the loop reads e->next, so the next element shares no column
        // with any pair taken so far. With 0.95 for (1,0), 0.9 for (2,1) and 0.85 for (3,2), the
        // first pair removes the second, and the groups are {0,1} and {2,3}.
        UnlinkNeighbours(e->Row, e->Col);
        map.push_back({{e->Col, 1}, {e->Row, SignOf(e->Value)}});
        used[static_cast<size_t>(e->Col)] = used[static_cast<size_t>(e->Row)] = true;
    }
    // Columns without a partner follow the pairs as single groups, so no column is lost.
    for (int j = 0; j < cmsize; ++j)
        if (!used[static_cast<size_t>(j)]) map.push_back({{j, 1}});
    return map;
}

namespace {

// One value per group of the row v; an empty map gives v as it is.
template <typename Row>
TDoubleVector MapRow(const Row& v, const TFeatureMap& map) {
    if (map.empty()) return TDoubleVector(v.begin(), v.end());
    TDoubleVector result;
    result.reserve(map.size());
    for (const TFeatureMapGroup& group : map) {
        double sum = 0;
        for (const TFeatureMapItem& item : group) {
            // A map may come from a stream or belong to another feature set, so each index is
            // checked against this row.
            if (item.ind < 0 || static_cast<size_t>(item.ind) >= v.size())
                throw Exception(QStringLiteral("MapFeatureVector: column %1 of the feature map lies outside the %2 values")
                                    .arg(item.ind)
                                    .arg(v.size()));
            sum += v[static_cast<size_t>(item.ind)] * item.sign;
        }
        // The signed mean of the group: values 4 and -2 with signs 1 and -1 give (4 + 2) / 2 = 3.
        result.push_back(group.size() > 1 ? sum / static_cast<double>(group.size()) : sum);
    }
    return result;
}

// Every row of M mapped.
template <typename Matrix>
TDoubleMatrix MapRows(const Matrix& M, const TFeatureMap& map) {
    TDoubleMatrix result;
    result.reserve(M.size());
    for (size_t r = 0; r < M.size(); ++r) result.push_back(MapRow(M[r], map));
    return result;
}

template <typename Matrix>
TFeatureMap Reduce(const Matrix& M, double CutOff) {
    const TDoubleMatrix C = CorrelationMatrix(M);
    TMatrixElementList list(C, CutOff);
    TFeatureMap map = list.CreateMap();
    // Goes on only if a pair was merged and at least two groups remain. Each round then has fewer
    // columns than the one before, which ends the recursion.
    if (map.size() < C.size() && map.size() > 1) {
        const TFeatureMap map2 = ReduceByCorrelation(ApplyFeatureMap(M, map), CutOff);
        // The indices in map2 count groups of map, so they must be translated back to columns of
        // M.
        if (map2.size() < map.size()) map = ComposeFeatureMaps(map, map2);
    }
    return map;
}

}  // namespace

TFeatureMap ReduceByCorrelation(const TDoubleMatrix& M, double CutOff) { return Reduce(M, CutOff); }

TFeatureMap ReduceByCorrelation(const TRowMatrix& M, double CutOff) { return Reduce(M, CutOff); }

TDoubleVector MapFeatureVector(const TDoubleVector& v, const TFeatureMap& map) { return MapRow(v, map); }

TDoubleMatrix ApplyFeatureMap(const TDoubleMatrix& M, const TFeatureMap& map) {
    if (map.empty()) return M;
    return MapRows(M, map);
}

TDoubleMatrix ApplyFeatureMap(const TRowMatrix& M, const TFeatureMap& map) { return MapRows(M, map); }

namespace {

// The product of two signs. Signs read from a stream may be any int32; their
// product wraps around as 32-bit arithmetic does instead of overflowing.
int32_t WrappedProduct(int32_t a, int32_t b) { return static_cast<int32_t>(int64_t(a) * b); }

}  // namespace

// Replaces each group index of inner by the columns of that outer group, multiplying the signs.
// With outer groups {0 +, 2 -} and {1 +}, the inner group {0 +, 1 -} becomes {0 +, 2 -, 1 -}. The
// composed group is averaged over its columns with equal weight, which differs from applying both
// maps in turn when the outer groups differ in size.
TFeatureMap ComposeFeatureMaps(const TFeatureMap& outer, const TFeatureMap& inner) {
    TFeatureMap result;
    result.reserve(inner.size());
    for (const TFeatureMapGroup& group : inner) {
        TFeatureMapGroup composed;
        for (const TFeatureMapItem& g : group) {
            if (g.ind < 0 || static_cast<size_t>(g.ind) >= outer.size())
                throw Exception(QStringLiteral("ComposeFeatureMaps: group %1 of the inner map is not in the outer map")
                                    .arg(g.ind));
            for (const TFeatureMapItem& item : outer[static_cast<size_t>(g.ind)])
                composed.push_back({item.ind, WrappedProduct(item.sign, g.sign)});
        }
        result.push_back(std::move(composed));
    }
    return result;
}

// The layout is the group count, then for each group its item count and 8 bytes per item, index
// before sign. Two groups of two items and one item take 4 + 20 + 12 = 36 bytes.
void WriteFeatureMap(TStream& stream, const TFeatureMap& map) {
    WriteInt32(stream, static_cast<int32_t>(map.size()));
    for (const TFeatureMapGroup& group : map) {
        WriteInt32(stream, static_cast<int32_t>(group.size()));
        for (const TFeatureMapItem& item : group) {
            WriteInt32(stream, item.ind);
            WriteInt32(stream, item.sign);
        }
    }
}

namespace {

// An int32 read whole, or nothing when fewer than 4 bytes are left.
bool ReadWholeInt32(TStream& stream, int32_t& value) {
    // On a short stream value is left untouched and nothing is consumed.
    if (stream.BytesLeft() < 4) return false;
    stream.ReadBuffer(&value, sizeof(value));
    return true;
}

}  // namespace

void ReadFeatureMap(TStream& stream, TFeatureMap& map) {
    map.clear();
    int32_t groups = 0;
    // Each group needs at least 4 bytes for its own count, so 100 bytes left allow at most 25
    // groups. The test comes before resize so that a damaged count cannot demand a huge
    // allocation. The map stays empty, which MapRow takes as no mapping.
    if (!ReadWholeInt32(stream, groups) || groups <= 0 || groups > stream.BytesLeft() / 4) return;
    map.resize(static_cast<size_t>(groups));
    for (TFeatureMapGroup& group : map) {
        int32_t count = 0;
        // The product is formed in 64 bits, as a large count times 8 would overflow an int32.
        // Stopping here leaves this group and those after it empty, while the number of groups
        // stays.
        if (!ReadWholeInt32(stream, count) || count < 0 || int64_t(count) * 8 > stream.BytesLeft()) return;
        group.resize(static_cast<size_t>(count));
        for (TFeatureMapItem& item : group) {
            // The results need no test, because the bytes of the whole group were confirmed above.
            ReadWholeInt32(stream, item.ind);
            ReadWholeInt32(stream, item.sign);
        }
    }
}

}  // namespace zentrel
