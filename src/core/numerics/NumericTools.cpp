/*
 * Reduces, searches and rescales vectors and row-major matrices. Typed entry points forward to
 * templates in the anonymous namespace, so element types share one implementation, and the
 * minimum-maximum searches feed a TRunningMinMax. The range-scaling functions first find the
 * extremes and then map linearly; ScaleToByteMatrix does this on a copy of its input. TScaler
 * works in two steps: Init rescales a matrix column by column and leaves one map in the object,
 * which ScaleCol then applies to a whole matrix.
 */
#include "core/numerics/NumericTools.h"

#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "platform/numerics/Matrices.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace zentrel {

namespace {

template <typename T>
T VectorMax(const std::vector<T>& v) {
    // max_element returns the end iterator for an empty vector, which must not be dereferenced.
    return v.empty() ? T(0) : *std::max_element(v.begin(), v.end());
}

template <typename T>
double Sum(const std::vector<T>& v) {
    double sum = 0.0;
    for (T x : v) sum += x;
    return sum;
}

template <typename Matrix>
int32_t MatrixSize(const Matrix& M, int32_t& Rows, int32_t& Cols) {
    Rows = static_cast<int32_t>(M.size());
    Cols = M.empty() ? 0 : static_cast<int32_t>(M[0].size());
    return Rows * Cols;
}

template <typename T>
bool FirstElement(const std::vector<std::vector<T>>& M, T& Value) {
    for (const std::vector<T>& row : M) {
        if (!row.empty()) {
            Value = row[0];
            return true;
        }
    }
    return false;
}

// Running minimum and maximum; with IgnoreZeros zeros are skipped, and when
// every element is 0 the result stays at the first element, 0.
template <typename T>
class TRunningMinMax {
public:
    explicit TRunningMinMax(bool ignoreZeros) : FIgnoreZeros(ignoreZeros) {}
    // The first accepted value sets both ends, so a later one can pass at most one of the two
    // comparisons. A NaN that comes later fails both and is passed over; one that comes first
    // stays as both ends.
    void Add(T x) {
        if (FIgnoreZeros && x == T(0)) return;
        if (!FStarted) {
            FMin = FMax = x;
            FStarted = true;
        } else if (x < FMin) {
            FMin = x;
        } else if (x > FMax) {
            FMax = x;
        }
    }
    void Result(T& Min, T& Max) const {
        Min = FMin;
        Max = FMax;
    }

private:
    bool FIgnoreZeros;
    bool FStarted = false;
    T FMin = T(0);
    T FMax = T(0);
};

template <typename T>
void MinMaxMatrix(const std::vector<std::vector<T>>& M, T& Min, T& Max, bool IgnoreZeros) {
    TRunningMinMax<T> range(IgnoreZeros);
    for (const std::vector<T>& row : M)
        for (T x : row) range.Add(x);
    range.Result(Min, Max);
}

template <typename T>
void MinMaxRange(const T* first, const T* last, T& Min, T& Max, bool IgnoreZeros) {
    TRunningMinMax<T> range(IgnoreZeros);
    for (const T* p = first; p != last; ++p) range.Add(*p);
    range.Result(Min, Max);
}

// A NaN x comes back as NaN because both comparisons fail, which is why NegativePercentile tests
// for it beforehand. If Lo exceeds Hi, the result is Hi.
template <typename T>
T ClampTo(T x, T Lo, T Hi) {
    return std::min(std::max(x, Lo), Hi);
}

}  // namespace

TDoubleVector AbsVector(const TDoubleVector& v) {
    TDoubleVector result(v.size());
    std::transform(v.begin(), v.end(), result.begin(), [](double x) { return std::fabs(x); });
    return result;
}

// Walks the running sum to the element that crosses the target, then steps back from its right
// edge by the overshoot. For {1, 3} and Fraction 0.5 the target is 2; the sum reaches 4 at element
// 1, giving 1 + 0.5 - 2 / 3, about 0.83.
double QuantilePosition(const TDoubleVector& v, double Fraction) {
    const double target = Fraction * Sum(v);
    double running = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {
        running += v[i];
        // The zero test prevents a division by zero. With Fraction 0 it also passes over leading
        // zeros: {0, 2} gives 0.5, the left edge of element 1.
        if (running >= target && v[i] != 0.0)
            return static_cast<double>(i) + 0.5 - (running - target) / v[i];
    }
    return 0.0;
}

TDoubleVector NormalizeToSum(const TDoubleVector& v, double Total) {
    const double sum = Sum(v);
    if (sum == 0.0) return TDoubleVector(v.size(), 0.0);
    const double factor = Total / sum;
    TDoubleVector result(v.size());
    std::transform(v.begin(), v.end(), result.begin(), [factor](double x) { return x * factor; });
    return result;
}

double NormalizeAbsSum(TDoubleVector& v, double Target) {
    double sum = 0.0;
    for (double x : v) sum += std::fabs(x);
    if (sum == 0.0) return 0.0;
    const double factor = Target / sum;
    for (double& x : v) x *= factor;
    return factor;
}

TDoubleVector NormalizeBySum(const TDoubleVector& v) {
    TDoubleVector result = v;
    // The absolute value keeps each element's sign when the sum is negative: {-1, -3} becomes
    // {-0.25, -0.75}, whereas NormalizeToSum with Total 1 would give {0.25, 0.75}.
    const double sum = std::fabs(Sum(v));
    if (sum == 0.0) return result;
    for (double& x : result) x /= sum;
    return result;
}

float SingleVectorMax(const TSingleVector& v) { return VectorMax(v); }

double DoubleVectorMax(const TDoubleVector& v) { return VectorMax(v); }

double DoubleMatrixMax(const TDoubleMatrix& M) {
    if (M.empty() || M[0].empty()) return 0.0;
    double result = DoubleVectorMax(M[0]);
    for (size_t r = 1; r < M.size(); ++r) result = std::max(result, DoubleVectorMax(M[r]));
    return result;
}

TIntVector SelectInRange(const TIntVector& v, int32_t Lo, int32_t Hi) {
    TIntVector result;
    std::copy_if(v.begin(), v.end(), std::back_inserter(result),
                 [Lo, Hi](int32_t x) { return Lo <= x && x <= Hi; });
    return result;
}

int32_t NextPowerOfTwo(int32_t n) {
    constexpr int32_t largest = int32_t(1) << 30;
    // Tested before the loop, because doubling past 2^30 would overflow the signed result.
    if (n > largest)
        throw Exception(QStringLiteral("NextPowerOfTwo: no 32-bit power of two reaches %1").arg(n));
    int32_t result = 1;
    while (result < n) result *= 2;
    return result;
}

// Ascending order puts the most negative value at Percent 0 and the one nearest zero at 100. For
// {-4, 2, -1, -3} and 50 the list is {-4, -3, -1}, the position 1 and the result -3.
float NegativePercentile(const TSingleVector& v, double Percent) {
    TSingleVector negatives;
    // NaN fails x < 0 and is left out, so the sort below has a consistent order to work with.
    std::copy_if(v.begin(), v.end(), std::back_inserter(negatives), [](float x) { return x < 0.0f; });
    if (negatives.empty()) return 0.0f;
    std::sort(negatives.begin(), negatives.end());
    const int64_t last = static_cast<int64_t>(negatives.size()) - 1;
    const double position = static_cast<double>(last) * Percent / 100.0;
    // A Percent outside 0..100 (or not a number) keeps to the ends of the list.
    const double kept = std::isnan(position) ? 0.0 : ClampTo(position, 0.0, static_cast<double>(last));
    const int64_t index = Round(kept);
    return negatives[static_cast<size_t>(index)];
}

int32_t MatrixSizeD(const TDoubleMatrix& M, int32_t& Rows, int32_t& Cols) { return MatrixSize(M, Rows, Cols); }
int32_t MatrixSizeS(const TSingleMatrix& M, int32_t& Rows, int32_t& Cols) { return MatrixSize(M, Rows, Cols); }
int32_t MatrixSizeBool(const TBoolMatrix& M, int32_t& Rows, int32_t& Cols) { return MatrixSize(M, Rows, Cols); }
int32_t MatrixSizeByte(const TByteMatrix& M, int32_t& Rows, int32_t& Cols) { return MatrixSize(M, Rows, Cols); }
int32_t MatrixSizeInt(const TIntMatrix& M, int32_t& Rows, int32_t& Cols) { return MatrixSize(M, Rows, Cols); }

bool FirstElementD(const TDoubleMatrix& M, double& Value) { return FirstElement(M, Value); }
bool FirstElementI(const TIntMatrix& M, int32_t& Value) { return FirstElement(M, Value); }

void MinMaxDoubleMatrix(const TDoubleMatrix& M, double& Min, double& Max, bool IgnoreZeros) {
    MinMaxMatrix(M, Min, Max, IgnoreZeros);
}

void MinMaxIntMatrix(const TIntMatrix& M, int32_t& Min, int32_t& Max, bool IgnoreZeros) {
    MinMaxMatrix(M, Min, Max, IgnoreZeros);
}

void MinMaxIntVector(const TIntVector& v, int32_t& Min, int32_t& Max, bool IgnoreZeros) {
    MinMaxRange(v.data(), v.data() + v.size(), Min, Max, IgnoreZeros);
}

void MinMaxSingleVector(const TSingleVector& v, float& Min, float& Max, bool IgnoreZeros) {
    MinMaxRange(v.data(), v.data() + v.size(), Min, Max, IgnoreZeros);
}

void MinMaxSingleBuffer(const float* Buffer, int32_t N, float& Min, float& Max, bool IgnoreZeros) {
    // A null buffer or a negative N counts as empty, so nothing is read and both results are 0.
    const int32_t count = Buffer ? std::max(N, 0) : 0;
    MinMaxRange(Buffer, Buffer + count, Min, Max, IgnoreZeros);
}

// The smallest element lands on Lo and the largest on Hi: {2, 4, 6} onto [0, 1] gets Min 2 and
// Factor 0.25 and becomes {0, 0.5, 1}. With spread, a caller can undo the map, up to rounding, by
// (x - Lo) / Factor + Min.
void ScaleVectorToRangeS(TSingleVector& v, float Lo, float Hi, float& Factor, float& Min) {
    float max = 0.0f;
    MinMaxSingleVector(v, Min, max, false);
    if (Min != max) {
        Factor = (Hi - Lo) / (max - Min);
        for (float& x : v) x = Factor * (x - Min) + Lo;
    } else {
        // Here Factor is the fill value and not a slope, so the map cannot be undone from it. A
        // vector of 7s onto [0, 1] becomes all 1, with Factor 1 and Min 7.
        Factor = ClampTo(max, Lo, Hi);
        std::fill(v.begin(), v.end(), Factor);
    }
}

// The extremes are those of the whole matrix, so elements of different rows and columns stay
// comparable, unlike in TScaler::Init, which treats each column separately.
void ScaleMatrixToRange(TDoubleMatrix& M, double Lo, double Hi) {
    double min = 0.0;
    double max = 0.0;
    MinMaxDoubleMatrix(M, min, max, false);
    if (min != max) {
        const double factor = (Hi - Lo) / (max - min);
        for (TDoubleVector& row : M)
            for (double& x : row) x = factor * (x - min) + Lo;
    } else {
        const double value = ClampTo(max, Lo, Hi);
        for (TDoubleVector& row : M) std::fill(row.begin(), row.end(), value);
    }
}

TByteMatrix ScaleToByteMatrix(const TDoubleMatrix& M) {
    if (M.empty() || M[0].empty()) return {};
    // The result takes its width from the first row, so a longer later row would be written past
    // the end of its output row.
    CheckRectangular(M, "ScaleToByteMatrix");
    TDoubleMatrix scaled = M;
    // Values 10, 20 and 30 become 0, 127.5 and 255, and the rounding below makes the middle one
    // 128. A uniform matrix of 300 becomes all 255.
    ScaleMatrixToRange(scaled, 0.0, 255.0);
    TByteMatrix result(scaled.size(), TByteVector(scaled[0].size()));
    for (size_t r = 0; r < scaled.size(); ++r)
        std::transform(scaled[r].begin(), scaled[r].end(), result[r].begin(), RoundToByte);
    return result;
}

double BilinearSample(const uint8_t* Pixels, int32_t Side, double X, double Y, double Default) {
    const double last = static_cast<double>(Side) - 1.0;
    // Written as a negated condition so that a NaN coordinate, which fails each comparison, also
    // returns Default. A Side of 0 makes last -1, so no coordinate passes and Pixels is not read.
    if (!(X >= 0.0 && X <= last && Y >= 0.0 && Y <= last)) return Default;
    const int32_t x0 = static_cast<int32_t>(X);
    const int32_t y0 = static_cast<int32_t>(Y);
    // On the last column or row the neighbour is the pixel itself, which keeps the read inside the
    // image; its weight is 0 there anyway.
    const int32_t x1 = x0 == Side - 1 ? x0 : x0 + 1;
    const int32_t y1 = y0 == Side - 1 ? y0 : y0 + 1;
    const double a = X - x0;
    const double b = Y - y0;
    auto p = [Pixels, Side](int32_t x, int32_t y) { return static_cast<double>(Pixels[x + Side * y]); };
    // The four weights sum to 1. At X = 1.25, Y = 0 the result is 0.75 of pixel (1, 0) plus 0.25
    // of pixel (2, 0).
    return p(x0, y0) * (1 - a) * (1 - b) + p(x1, y0) * a * (1 - b) + p(x0, y1) * (1 - a) * b +
           p(x1, y1) * a * b;
}

void TScaler::Init(TSingleMatrix& Mat, float amin, float amax) {
    CheckRectangular(Mat, "TScaler.Init");
    const size_t columns = Mat.empty() ? 0 : Mat[0].size();
    for (size_t c = 0; c < columns; ++c) {
        DataMin = std::numeric_limits<float>::max();
        // lowest() is the most negative float; min() would be the smallest positive normal one and
        // would fail for columns of negative values.
        float max = std::numeric_limits<float>::lowest();
        for (const TSingleVector& row : Mat) {
            DataMin = std::min(DataMin, row[c]);
            max = std::max(max, row[c]);
        }
        // A column without spread keeps its values, which avoids dividing by zero, and Factor
        // keeps what it held before.
        if (max > DataMin) {
            Factor = (amax - amin) / (max - DataMin);
            for (TSingleVector& row : Mat) row[c] = amin + Factor * (row[c] - DataMin);
        }
    }
    Offset = amin;
}

// Does not clamp, so values outside the range seen by Init map outside [amin, amax]. After Init on
// the single column {2, 4, 6} with 0 and 1, a raw 8 becomes 0 + 0.25 * (8 - 2) = 1.5.
void TScaler::ScaleCol(TSingleMatrix& Mat) const {
    for (TSingleVector& row : Mat)
        for (float& x : row) x = Offset + Factor * (x - DataMin);
}

}  // namespace zentrel
