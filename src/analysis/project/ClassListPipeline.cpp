// The feature pipeline of a project: raw rows, column normalisation, the
// feature map and the principal axes.
#include "analysis/project/ClassList.h"

#include "imaging/spots/pcasvd.h"
#include "core/numerics/Metrics.h"
#include "core/numerics/NumericHelpers.h"
#include "core/numerics/NumericTools.h"
#include "core/numerics/SimpleHisto.h"
#include "core/services/ErrorMessages.h"
#include "platform/numerics/Matrices.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <span>

namespace zentrel {

TDoubleMatrix TClassList::GetFeatureMatrix(TDoubleVector* Classes) const {
    TDoubleMatrix M;
    if (Classes) Classes->clear();
    for (int c = 0; c < Count(); ++c)
        for (TSample* s : Items(c)->GetSampleList()) {
            M.push_back(s->FeaturesNew.AsOneVector());
            if (Classes) Classes->push_back(c + 1);
        }
    return M;
}

TDoubleMatrix TClassList::GetFeatureMatrix(std::vector<TSample*>& Samples) const {
    Samples = GetSampleList();
    TDoubleMatrix M;
    for (TSample* s : Samples) M.push_back(s->FeaturesNew.AsOneVector());
    return M;
}

// Each value becomes (value - offset) * norm: with offset 10 and norm 0.5, 14 becomes 2. The
// matrix comes back unchanged when the switch is off or the vectors do not fit the first row's
// length; with the switch on, an empty first row gives an empty matrix.
TDoubleMatrix TClassList::NormalizeMatrix(TDoubleMatrix M) const {
    if (!ClassifierPars.NormalizeColumns) return M;
    if (M.empty() || M[0].empty()) return {};
    const size_t n = M[0].size();
    if (FeatureOffset.size() != n || FeatureNorm.size() != n) return M;
    // A short row is filled with zeros, a long one cut to n.
    for (TDoubleVector& row : M) {
        const size_t m = std::min(n, row.size());
        for (size_t c = 0; c < m; ++c) row[c] = (row[c] - FeatureOffset[c]) * FeatureNorm[c];
        row.resize(n, 0.0);
    }
    return M;
}

namespace {

// A sample's values in row, standardised with offset and norm, read across
// its feature items; a short sample leaves zeros, a long one is cut.
void WriteNormalisedRow(const TFeatureDataList& features, const double* offset, const double* norm,
                        std::span<double> row) {
    // Column reached so far, counted across items. For items of 3 and 4 values and a row of 5, the
    // second item gives only 2 values and c ends at 5.
    size_t c = 0;
    for (int k = 0; k < features.Count() && c < row.size(); ++k) {
        const TDoubleVector& data = features.Items(k).Data;
        const size_t m = std::min(data.size(), row.size() - c);
        for (size_t j = 0; j < m; ++j) row[c + j] = (data[j] - offset[c + j]) * norm[c + j];
        c += m;
    }
    std::fill(row.begin() + static_cast<std::ptrdiff_t>(c), row.end(), 0.0);
}

}  // namespace

bool TClassList::NormalizesRowsOf(size_t columns) const {
    return ClassifierPars.NormalizeColumns && FeatureOffset.size() == columns && FeatureNorm.size() == columns &&
           columns > 0;
}

TDoubleMatrix TClassList::NormalizedFeatureMatrix(const std::vector<TSample*>& Samples) const {
    TDoubleMatrix M(Samples.size());
    const size_t n = Samples.empty() ? 0 : static_cast<size_t>(Samples[0]->FeaturesNew.Size());
    // The fallback still goes through NormalizeMatrix: it leaves the rows raw, or returns no rows
    // at all when the switch is on and the first sample has no features. Callers therefore cannot
    // take one row per sample for granted.
    if (!NormalizesRowsOf(n)) {
        for (size_t i = 0; i < Samples.size(); ++i) M[i] = Samples[i]->FeaturesNew.AsOneVector();
        return NormalizeMatrix(std::move(M));
    }
    for (size_t i = 0; i < Samples.size(); ++i) {
        M[i].resize(n);
        WriteNormalisedRow(Samples[i]->FeaturesNew, FeatureOffset.data(), FeatureNorm.data(), M[i]);
    }
    return M;
}

TRowMatrix TClassList::NormalizedFeatureRows(const std::vector<TSample*>& Samples) const {
    const size_t n = Samples.empty() ? 0 : static_cast<size_t>(Samples[0]->FeaturesNew.Size());
    // Gives the same empty result as NormalizedFeatureMatrix when the first sample has no
    // features.
    if (n == 0 && ClassifierPars.NormalizeColumns) return TRowMatrix();
    TRowMatrix M(Samples.size(), n);
    if (NormalizesRowsOf(n)) {
        for (size_t i = 0; i < Samples.size(); ++i)
            WriteNormalisedRow(Samples[i]->FeaturesNew, FeatureOffset.data(), FeatureNorm.data(), M[i]);
        return M;
    }
    // Left as they are: every row must then be as long as the first.
    for (size_t i = 0; i < Samples.size(); ++i) {
        const TFeatureDataList& features = Samples[i]->FeaturesNew;
        // The block has one row width, and the copy below advances out without a bound, so a row
        // of another length must stop here.
        if (static_cast<size_t>(features.Size()) != n)
            throw Exception(QStringLiteral("NormalizedFeatureRows: row %1 has %2 elements, the first row has %3")
                                .arg(i)
                                .arg(features.Size())
                                .arg(n));
        auto out = M[i].begin();
        for (int k = 0; k < features.Count(); ++k) {
            const TDoubleVector& data = features.Items(k).Data;
            out = std::copy(data.begin(), data.end(), out);
        }
    }
    return M;
}

namespace {

// f of the samples' normalised rows: in one block when every row is
// standardised (all as long as the first), else as vectors of rows.
template <typename F>
auto WithNormalisedRows(const TClassList& p, const std::vector<TSample*>& samples, F f) {
    // Both calls of f must return the same type, because the return type is deduced from each. Raw
    // rows of unequal length can pass through the second branch, which the single block would
    // reject with an exception.
    const size_t n = samples.empty() ? 0 : static_cast<size_t>(samples[0]->FeaturesNew.Size());
    if (p.NormalizesRowsOf(n)) return f(p.NormalizedFeatureRows(samples));
    return f(p.NormalizedFeatureMatrix(samples));
}

}  // namespace

TDoubleVector TClassList::NormalizeVector(const TDoubleVector& v) const {
    if (!ClassifierPars.NormalizeColumns || v.size() != FeatureOffset.size() ||
        v.size() != FeatureNorm.size())
        return v;
    TDoubleVector r(v.size());
    for (size_t c = 0; c < v.size(); ++c) r[c] = (v[c] - FeatureOffset[c]) * FeatureNorm[c];
    return r;
}

namespace {

// One sample's features as a row of the feature matrix, without copying.
struct TFeatureRow {
    const TFeatureDataList* List;
    size_t size() const { return static_cast<size_t>(List->Size()); }

    // f(c, data) for every feature item in order, c the column of its first
    // value.
    template <typename F>
    void ForEachItem(F f) const {
        size_t c = 0;
        for (int i = 0; i < List->Count(); ++i) {
            const TDoubleVector& data = List->Items(i).Data;
            f(c, data);
            c += data.size();
        }
    }
};

}  // namespace

// Means and inverse standard deviations of the feature matrix's columns,
// read row by row from the samples: the sums in one pass, the squared
// deviations in a second, each column summed in row order as
// StandardizeColumns does, so the results are the same to the last bit.
void TClassList::SetNormalizationVectors() {
    fSaved = false;
    std::vector<TFeatureRow> rows;
    for (int c = 0; c < Count(); ++c)
        for (TSample* s : Items(c)->GetSampleList()) rows.push_back({&s->FeaturesNew});
    if (rows.empty() || rows[0].size() == 0) return;
    // The passes below index sum, squares and FeatureOffset by column without checks, so all rows
    // must be as long as the first from here on.
    CheckRectangular(rows, "StandardizeColumns");
    const size_t columns = rows[0].size();
    const double n = static_cast<double>(rows.size());
    TDoubleVector sum(columns, 0.0), squares(columns, 0.0);
    for (const TFeatureRow& row : rows)
        row.ForEachItem([&](size_t c, const TDoubleVector& data) {
            double* s = sum.data() + c;
            for (size_t j = 0; j < data.size(); ++j) s[j] += data[j];
        });
    FeatureOffset.assign(columns, 0.0);
    FeatureNorm.assign(columns, 1.0);
    // One row has no deviation and would divide by n - 1 = 0. Its own values become the offsets
    // and the norms stay 1, so it normalises to zeros.
    if (rows.size() == 1) {
        rows[0].ForEachItem([&](size_t c, const TDoubleVector& data) {
            std::copy(data.begin(), data.end(), FeatureOffset.begin() + static_cast<std::ptrdiff_t>(c));
        });
        return;
    }
    for (size_t c = 0; c < columns; ++c) FeatureOffset[c] = sum[c] / n;
    for (const TFeatureRow& row : rows)
        row.ForEachItem([&](size_t c, const TDoubleVector& data) {
            const double* offset = FeatureOffset.data() + c;
            double* q = squares.data() + c;
            for (size_t j = 0; j < data.size(); ++j) {
                const double d = data[j] - offset[j];
                q[j] += d * d;
            }
        });
    for (size_t c = 0; c < columns; ++c) {
        // Sample deviation: a column of 2, 4, 6 has mean 4 and squares 8, so sd is sqrt(8 / 2) = 2
        // and the norm 0.5.
        const double sd = std::sqrt(squares[c] / (n - 1.0));
        // A column with no spread keeps norm 1, which avoids a division by zero.
        if (sd > 0) FeatureNorm[c] = 1.0 / sd;
    }
}

// Scores each group of the map by the class pair it separates best, then returns the best groups
// in falling score order, so the mapped columns change order too. The map must not be empty, which
// BuildFeatureMap ensures by calling it with more than 2 groups.
TFeatureMap TClassList::RankedMap(const TFeatureMap& map) const {
    const size_t groups = map.size();
    TDoubleMatrix mean(static_cast<size_t>(Count()), TDoubleVector(groups, 0.0));
    TDoubleMatrix sd = mean;
    for (int c = 0; c < Count(); ++c) {
        const TDoubleMatrix rows = WithNormalisedRows(*this, Items(c)->GetSampleList(),
                                                      [&map](const auto& M) { return ApplyFeatureMap(M, map); });
        if (rows.empty()) continue;
        for (size_t g = 0; g < groups; ++g) {
            TDoubleVector column;
            for (const auto& r : rows) column.push_back(g < r.size() ? r[g] : 0.0);
            MeanAndSD(column, mean[static_cast<size_t>(c)][g], sd[static_cast<size_t>(c)][g]);
        }
    }
    std::vector<std::pair<double, size_t>> score(groups);
    for (size_t g = 0; g < groups; ++g) {
        double best = 0.0;
        for (int c1 = 0; c1 < Count(); ++c1)
            for (int c2 = c1 + 1; c2 < Count(); ++c2) {
                // The score is the distance of the means over the summed deviations: means 1 and 4
                // with deviations 0.5 and 1 give 3 / 1.5 = 2. Pairs with no spread are skipped to
                // avoid dividing by zero.
                const double s = sd[size_t(c1)][g] + sd[size_t(c2)][g];
                if (s > 0) best = std::max(best, std::fabs(mean[size_t(c1)][g] - mean[size_t(c2)][g]) / s);
            }
        score[g] = {best, g};
    }
    // Stable, so groups with equal scores keep their order in the map.
    std::stable_sort(score.begin(), score.end(), [](auto& a, auto& b) { return a.first > b.first; });
    // A positive MaxParNumber fixes the count; otherwise groups are kept while they reach
    // Resolution, so scores 2.0, 1.6, 0.9 with Resolution 1.5 keep 2.
    size_t keep = 0;
    if (ClassifierPars.MaxParNumber > 0) {
        keep = static_cast<size_t>(ClassifierPars.MaxParNumber);
    } else {
        while (keep < groups && score[keep].first >= ClassifierPars.Resolution) ++keep;
        // No group reaches the limit: tell the user and keep the whole map rather than none of it.
        if (keep == 0) {
            ShowInfo(QStringLiteral("Max Resolution ") + QString::number(score[0].first) +
                     QStringLiteral(" less then reguired ") + QString::number(ClassifierPars.Resolution));
            return map;
        }
    }
    TFeatureMap ranked;
    for (size_t i = 0; i < keep; ++i) ranked.push_back(map[score[i].second]);
    return ranked;
}

// Works on normalised rows, so the normalisation vectors must be set first, and DoPCA must come
// after it because it applies this map. With Reduction off the map ends empty.
void TClassList::BuildFeatureMap() {
    FeatureMap.clear();
    if (!ClassifierPars.Reduction) return;
    FeatureMap = WithNormalisedRows(*this, GetSampleList(), [this](const auto& M) {
        return ReduceByCorrelation(M, ClassifierPars.Correlation);
    });
    const int groups = static_cast<int>(FeatureMap.size());
    if (groups > 2 && (ClassifierPars.MaxParNumber == 0 || ClassifierPars.MaxParNumber < groups))
        FeatureMap = RankedMap(FeatureMap);
}

TDoubleMatrix TClassList::ReducedRows(const std::vector<TSample*>& samples) const {
    if (!ClassifierPars.Reduction) return NormalizedFeatureMatrix(samples);
    return WithNormalisedRows(*this, samples, [this](const auto& M) { return ApplyFeatureMap(M, FeatureMap); });
}

// PC is emptied first and stays empty without samples or when fewer than two components result.
// DoAnyway can fill it even with PCAReduction 0, and then the parameters are left alone.
void TClassList::DoPCA(bool DoAnyway) {
    PC.clear();
    const std::vector<TSample*> samples = GetSampleList();
    if ((ClassifierPars.PCAReduction != 0 || DoAnyway) && !samples.empty()) {
        const TPca pca = WithNormalisedRows(*this, samples, [this](const auto& M) {
            return ClassifierPars.Reduction ? TPca(ApplyFeatureMap(M, FeatureMap), 0, 0) : TPca(M, 0, 0);
        });
        if (pca.Count() > 1) PC = pca.evects;
        const TDoubleVector& e = pca.evals;
        const double s = std::accumulate(e.begin(), e.end(), 0.0);
        auto& p = ClassifierPars;
        // Mode 1 takes the count and derives the percentage: eigenvalues 6, 3, 1 with a count of 2
        // give 90.
        if (p.PCAReduction == 1) {
            p.PCACount = std::min(static_cast<int32_t>(PC.size()), p.PCACount);
            if (s > 0)
                p.PCAPercent = 100 * std::accumulate(e.begin(), e.begin() + std::clamp<int32_t>(p.PCACount, 0, int32_t(e.size())), 0.0) / s;
        } else if (p.PCAReduction == 2) {
            // Mode 2 takes the percentage and derives the count: for 85, eigenvalues 6, 3, 1 give
            // 60, then 90, so the count is 2. The bound on the count ends the loop if rounding
            // keeps the sum just short of 100.
            p.PCACount = 1;
            if (s > 0 && !e.empty()) {
                double f = e[0] / s;
                while (p.PCAPercent > 100 * f && p.PCACount < static_cast<int32_t>(e.size())) {
                    f += e[static_cast<size_t>(p.PCACount)] / s;
                    ++p.PCACount;
                }
            }
        }
    }
    fSaved = false;
}

// The rows are normalised with the project's vectors but the feature map is not applied; PC and
// the parameters are left as they are.
void TClassList::DoPCA(const TPlateList& PlateList) {
    const TPca pca =
        WithNormalisedRows(*this, PlateList.GetSampleList(), [](const auto& M) { return TPca(M, 0, 0); });
    TestPC = pca.Count() >= 2 ? pca.evects : TDoubleMatrix{};
    fSaved = false;
}

// With projection on, the smallest of three numbers wins: 12 mapped columns, a PCACount of 5 and 3
// axes give 3.
int TClassList::FeatureFinalCount() const {
    const int n = ClassifierPars.Reduction ? static_cast<int>(FeatureMap.size()) : RawFeatureCount();
    if (ClassifierPars.PCAReduction <= 0) return n;
    return std::min(static_cast<int>(PC.size()), std::min(ClassifierPars.PCACount, n));
}

// v must already be normalised and mapped like the rows the axes came from; nothing is subtracted
// here.
TDoubleVector TClassList::PCAVector(const TDoubleVector& v) const {
    // Without reduction the final count is that of the raw or mapped
    // columns, which may exceed the axes there are.
    const int n = std::clamp(FeatureFinalCount(), 0, static_cast<int>(PC.size()));
    TDoubleVector r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) r[size_t(i)] = DotProduct(v, PC[size_t(i)]);
    return r;
}

TDoubleMatrix TClassList::PCAMatrix(const TDoubleMatrix& M) const {
    TDoubleMatrix R;
    for (const auto& row : M) R.push_back(PCAVector(row));
    return R;
}

namespace {
// M itself (moved, not copied) when there is no projection.
TDoubleMatrix Projected(const TClassList& p, TDoubleMatrix M) {
    if (p.ClassifierPars.PCAReduction > 0) return p.PCAMatrix(M);
    return M;
}
}  // namespace

TDoubleMatrix TClassList::FeatureMatrix(const TPlateList& PlateList) const {
    return Projected(*this, ReducedRows(PlateList.GetSampleList()));
}

TDoubleMatrix TClassList::FeatureMatrix(TDoubleVector& Classes) const {
    Classes.clear();
    std::vector<TSample*> samples;
    for (int c = 0; c < Count(); ++c)
        for (TSample* s : Items(c)->GetSampleList()) {
            samples.push_back(s);
            Classes.push_back(c + 1);
        }
    return Projected(*this, ReducedRows(samples));
}

TDoubleMatrix TClassList::FeatureMatrix(std::vector<TSample*>& Samples) const {
    Samples = GetSampleList();
    return Projected(*this, ReducedRows(Samples));
}

// Normalises, maps and projects in the order FeatureMatrix does; a change to one must be made to
// the other, or single vectors no longer compare with the trained rows.
TDoubleVector TClassList::FeatureVector(const TDoubleVector& v) const {
    TDoubleVector r = NormalizeVector(v);
    if (ClassifierPars.Reduction) r = MapFeatureVector(r, FeatureMap);
    return ClassifierPars.PCAReduction > 0 ? PCAVector(r) : r;
}

// Histogram of the distances between all pairs of normalised samples, before the map and the axes.
// Work and memory grow with the square of the sample count: 4 give 6 distances, 1000 give 499500.
TDoubleVector TClassList::NeigboughDistribution() const {
    const TDoubleMatrix M = NormalizedFeatureMatrix(GetSampleList());
    if (M.empty()) return {};
    TDoubleVector d;
    float lo = FLT_MAX, hi = 0;
    for (size_t i = 0; i < M.size(); ++i)
        for (size_t j = i + 1; j < M.size(); ++j) {
            // Narrowed to float before use, so the extremes stored in d equal lo and hi exactly.
            const float x = static_cast<float>(EuclideanDistance(M[i], M[j]));
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            d.push_back(x);
        }
    TSimplehistogram h(lo, hi, 256);
    h.AddValues(d);
    return h.Yvalue;
}

}  // namespace zentrel
