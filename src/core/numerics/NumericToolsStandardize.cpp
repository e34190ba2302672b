// Standardisation of matrix columns and rows (part of NumericTools).

#include "core/numerics/NumericTools.h"

#include "platform/Exceptions.h"
#include "platform/numerics/Matrices.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// The two ways differ only in rounding: multiplying by the stored reciprocal rounds twice,
// dividing by the SD once. Exchanging them can change the last digits of results.
enum class TZStore { MultiplyByFactor, DivideBySD };

// Held in doubles whatever the working type, so a float mean or factor passes through exactly;
// Store converts to the caller's element type.
struct TZResult {
    double Mean;
    double Factor;
};

// Standardises one series of n >= 1 values read by get(i) and written by
// set(i, x); sums, mean and SD are kept in Acc.
template <typename Acc, typename Get, typename Set>
TZResult StandardizeSeries(size_t n, Get get, Set set, TZStore store) {
    // Handled apart because the divisor n - 1 would be 0.
    if (n == 1) {
        const Acc mean = get(0);
        set(0, Acc(0));
        return {mean, 1.0};
    }
    Acc sum = 0;
    for (size_t i = 0; i < n; ++i) sum += get(i);
    const Acc mean = sum / static_cast<Acc>(n);
    // Second pass, around the finished mean. For {2, 4, 6} the mean is 4, the squares sum to 8,
    // the SD is sqrt(8 / 2) = 2 and the factor 0.5, so the series becomes {-1, 0, 1}.
    Acc squares = 0;
    for (size_t i = 0; i < n; ++i) {
        const Acc d = get(i) - mean;
        squares += d * d;
    }
    const Acc sd = std::sqrt(squares / static_cast<Acc>(n - 1));
    // Written as a negation so that a NaN SD, as from a series holding a NaN, also leaves the
    // values alone; the returned mean is then NaN too.
    if (!(sd > 0)) return {mean, 1.0};
    const Acc factor = Acc(1) / sd;
    // Overwriting in place works because the mean and SD are already fixed and each element is
    // read before it is written.
    for (size_t i = 0; i < n; ++i) {
        const Acc d = get(i) - mean;
        set(i, store == TZStore::DivideBySD ? d / sd : d * factor);
    }
    return {mean, factor};
}

// Reads element c of each row without a bounds check, so callers must first have established equal
// row lengths and a valid c.
template <typename Acc, typename T>
TZResult StandardizeColumn(std::vector<std::vector<T>>& M, size_t c, TZStore store) {
    return StandardizeSeries<Acc>(
        M.size(), [&M, c](size_t r) { return static_cast<Acc>(M[r][c]); },
        [&M, c](size_t r, Acc x) { M[r][c] = static_cast<T>(x); }, store);
}

template <typename Acc, typename T>
TZResult StandardizeRow(std::vector<T>& row, TZStore store) {
    return StandardizeSeries<Acc>(
        row.size(), [&row](size_t i) { return static_cast<Acc>(row[i]); },
        [&row](size_t i, Acc x) { row[i] = static_cast<T>(x); }, store);
}

// True when M has no element to standardise; raises when its rows differ in length.
template <typename T>
bool NothingToStandardize(const std::vector<std::vector<T>>& M, const char* routine) {
    // Callers return at once on true, before sizing their outputs, so Means and Factors keep
    // whatever the caller passed in.
    if (M.empty() || M[0].empty()) return true;
    CheckRectangular(M, routine);
    return false;
}

void CheckIndex(int32_t index, size_t count, const char* routine, const char* what) {
    if (index < 0 || static_cast<size_t>(index) >= count) {
        // Both uses of %2 are filled, the second with a plural s: "StandardizeRowsIdx: row 5 is
        // outside the matrix of 3 rows".
        throw Exception(QStringLiteral("%1: %2 %3 is outside the matrix of %4 %2s")
                            .arg(QLatin1String(routine), QLatin1String(what))
                            .arg(index)
                            .arg(count));
    }
}

// Writes by index, so both vectors must already be sized beyond k; the callers assign them before
// their loops.
template <typename Out>
void Store(std::vector<Out>& Means, std::vector<Out>& Factors, size_t k, const TZResult& z) {
    Means[k] = static_cast<Out>(z.Mean);
    Factors[k] = static_cast<Out>(z.Factor);
}

template <typename Acc, typename Out>
void StandardizeAllColumns(TSingleMatrix& M, std::vector<Out>& Means, std::vector<Out>& Factors,
                           const char* routine) {
    if (NothingToStandardize(M, routine)) return;
    const size_t columns = M[0].size();
    Means.assign(columns, 0);
    Factors.assign(columns, 0);
    for (size_t c = 0; c < columns; ++c)
        Store(Means, Factors, c, StandardizeColumn<Acc>(M, c, TZStore::DivideBySD));
}

template <typename Acc, typename Out>
void StandardizeAllRows(TSingleMatrix& M, std::vector<Out>& Means, std::vector<Out>& Factors,
                        const char* routine) {
    if (NothingToStandardize(M, routine)) return;
    Means.assign(M.size(), 0);
    Factors.assign(M.size(), 0);
    for (size_t r = 0; r < M.size(); ++r)
        Store(Means, Factors, r, StandardizeRow<Acc>(M[r], TZStore::DivideBySD));
}

}  // namespace

// For a column with spread the original values can be recovered, up to rounding, as x / Factor +
// Mean.
void StandardizeColumns(TDoubleMatrix& M, TDoubleVector& Means, TDoubleVector& Factors) {
    if (NothingToStandardize(M, "StandardizeColumns")) return;
    const size_t columns = M[0].size();
    Means.assign(columns, 0.0);
    Factors.assign(columns, 0.0);
    for (size_t c = 0; c < columns; ++c)
        Store(Means, Factors, c, StandardizeColumn<double>(M, c, TZStore::MultiplyByFactor));
}

void StandardizeColumnsIdx(TSingleMatrix& M, TDoubleVector& Means, TDoubleVector& Factors,
                           const TIntVector& Columns) {
    if (NothingToStandardize(M, "StandardizeColumnsIdx")) return;
    const size_t columns = M[0].size();
    // List entries beyond the matrix's column count are ignored, and their indexes are not checked
    // either.
    const size_t count = std::min(columns, Columns.size());
    // The indexes are checked before the first write, so a bad one raises with M, Means and
    // Factors unchanged.
    for (size_t k = 0; k < count; ++k) CheckIndex(Columns[k], columns, "StandardizeColumnsIdx", "column");
    Means.assign(count, 0.0);
    Factors.assign(count, 0.0);
    // Outputs follow list positions, not column numbers: with Columns {2, 0}, Means[0] belongs to
    // column 2. A column listed twice is standardised again, and its second entry describes the
    // already standardised values.
    for (size_t k = 0; k < count; ++k)
        Store(Means, Factors, k, StandardizeColumn<double>(M, Columns[k], TZStore::MultiplyByFactor));
}

void StandardizeColumnsS(TSingleMatrix& M, TSingleVector& Means, TSingleVector& Factors) {
    StandardizeAllColumns<float>(M, Means, Factors, "StandardizeColumnsS");
}

void StandardizeColumnsS(TSingleMatrix& M) {
    TSingleVector means, factors;
    StandardizeColumnsS(M, means, factors);
}

void StandardizeRowsS(TSingleMatrix& M, TSingleVector& Means, TSingleVector& Factors) {
    StandardizeAllRows<float>(M, Means, Factors, "StandardizeRowsS");
}

void StandardizeRowsS(TSingleMatrix& M) {
    TSingleVector means, factors;
    StandardizeRowsS(M, means, factors);
}

void StandardizeRowsIdx(TSingleMatrix& M, TDoubleVector& Means, TDoubleVector& Factors,
                        const TIntVector& Rows) {
    if (NothingToStandardize(M, "StandardizeRowsIdx")) return;
    // As with columns, the check runs ahead of any change. The list is not cut to the row count
    // here, so repeated rows can make it longer than the matrix, and each repeat works on the
    // values left by the one before.
    for (int32_t r : Rows) CheckIndex(r, M.size(), "StandardizeRowsIdx", "row");
    Means.assign(Rows.size(), 0.0);
    Factors.assign(Rows.size(), 0.0);
    for (size_t k = 0; k < Rows.size(); ++k)
        Store(Means, Factors, k, StandardizeRow<double>(M[Rows[k]], TZStore::DivideBySD));
}

}  // namespace zentrel
