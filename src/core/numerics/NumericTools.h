#pragma once
// The program's numeric utilities over vectors and row-major matrices:
// maxima and minimum-maximum searches, normalisations, quantile positions,
// standardisation of columns and rows, linear rescaling, bilinear sampling and
// a small column scaler. Pure functions except those that work in place.
//
// Routines that take the number of columns from the first row need rows of
// equal length and raise Exception when a row differs; routines given row or
// column lists raise Exception for an index outside the matrix.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

// A value range of Singles with its negative part: the smallest and largest
// value, a low negative value NP, a linear width and the numbers of decades
// above (PosD) and below (NegD) 1. Scales are made from it.
struct TMinMax {
    float Minimum = 0.0f;
    float Maximum = 0.0f;
    float NP = 0.0f;
    float Width = 0.0f;
    float PosD = 0.0f;
    float NegD = 0.0f;
};

// ---- vectors ----

TDoubleVector AbsVector(const TDoubleVector& v);

// The fractional position at which the running sum of v reaches Fraction of
// its total, element i spanning [i - 0.5, i + 0.5]; 0 when none reaches it.
double QuantilePosition(const TDoubleVector& v, double Fraction);

// v scaled to sum to Total; all zeros when v sums to 0.
TDoubleVector NormalizeToSum(const TDoubleVector& v, double Total);

// Scales v in place so that its absolute values sum to Target and returns the
// factor; leaves v unchanged and returns 0 when that sum is 0.
double NormalizeAbsSum(TDoubleVector& v, double Target);

// A copy of v divided by the absolute value of its sum; unchanged when it is 0.
TDoubleVector NormalizeBySum(const TDoubleVector& v);

float SingleVectorMax(const TSingleVector& v);  // 0 when empty
double DoubleVectorMax(const TDoubleVector& v);  // 0 when empty

// 0 without rows or with an empty first row; else the largest row maximum,
// an empty later row counting as 0.
double DoubleMatrixMax(const TDoubleMatrix& M);

// The elements with Lo <= x <= Hi, in their order.
TIntVector SelectInRange(const TIntVector& v, int32_t Lo, int32_t Hi);

// 1 for n <= 0, else the smallest power of two >= n. Raises Exception when
// that power does not fit in a 32-bit integer (n above 2^30).
int32_t NextPowerOfTwo(int32_t n);

// The Percent percentile of the negative elements of v (sorted ascending,
// element Round((count - 1) * Percent / 100), kept inside the list); 0 when
// there is none.
float NegativePercentile(const TSingleVector& v, double Percent);

// ---- sizes and first elements ----

// Rows * Cols with Cols the length of the first row; 0, 0 and 0 without rows.
int32_t MatrixSizeD(const TDoubleMatrix& M, int32_t& Rows, int32_t& Cols);
int32_t MatrixSizeS(const TSingleMatrix& M, int32_t& Rows, int32_t& Cols);
int32_t MatrixSizeBool(const TBoolMatrix& M, int32_t& Rows, int32_t& Cols);
int32_t MatrixSizeByte(const TByteMatrix& M, int32_t& Rows, int32_t& Cols);
int32_t MatrixSizeInt(const TIntMatrix& M, int32_t& Rows, int32_t& Cols);

// True with the first element of the first non-empty row; False (Value
// untouched) when there is none.
bool FirstElementD(const TDoubleMatrix& M, double& Value);
bool FirstElementI(const TIntMatrix& M, int32_t& Value);

// ---- minimum and maximum ----
// Min and Max start at the first element and take every element; with
// IgnoreZeros they start at the first non-zero element and skip zeros (and
// stay 0 when every element is 0). Empty input gives 0 and 0.

void MinMaxDoubleMatrix(const TDoubleMatrix& M, double& Min, double& Max, bool IgnoreZeros);
void MinMaxIntMatrix(const TIntMatrix& M, int32_t& Min, int32_t& Max, bool IgnoreZeros);
void MinMaxIntVector(const TIntVector& v, int32_t& Min, int32_t& Max, bool IgnoreZeros);
void MinMaxSingleVector(const TSingleVector& v, float& Min, float& Max, bool IgnoreZeros);
void MinMaxSingleBuffer(const float* Buffer, int32_t N, float& Min, float& Max, bool IgnoreZeros);

// ---- standardisation (z-scores with the sample SD, divisor n - 1) ----
// A series of one value gets its value as mean, factor 1 and becomes 0; a
// series without spread is left unchanged with factor 1; else it becomes
// (x - mean) / SD with factor 1 / SD. An empty matrix is left alone.

// Every column, in doubles; Means and Factors get one entry per column.
void StandardizeColumns(TDoubleMatrix& M, TDoubleVector& Means, TDoubleVector& Factors);
// The listed columns (as many as the matrix has columns), arithmetic in doubles.
void StandardizeColumnsIdx(TSingleMatrix& M, TDoubleVector& Means, TDoubleVector& Factors,
                           const TIntVector& Columns);
// Every column, in singles.
void StandardizeColumnsS(TSingleMatrix& M, TSingleVector& Means, TSingleVector& Factors);
void StandardizeColumnsS(TSingleMatrix& M);
// Every row, in singles.
void StandardizeRowsS(TSingleMatrix& M, TSingleVector& Means, TSingleVector& Factors);
void StandardizeRowsS(TSingleMatrix& M);
// The listed rows, arithmetic in doubles.
void StandardizeRowsIdx(TSingleMatrix& M, TDoubleVector& Means, TDoubleVector& Factors,
                        const TIntVector& Rows);

// ---- rescaling ----

// Maps v linearly onto [Lo, Hi] in place: Factor = (Hi - Lo) / (Max - Min).
// Without spread every element and Factor become Max clamped to [Lo, Hi].
void ScaleVectorToRangeS(TSingleVector& v, float Lo, float Hi, float& Factor, float& Min);

// Maps M linearly onto [Lo, Hi] in place; without spread every element
// becomes Max clamped to [Lo, Hi].
void ScaleMatrixToRange(TDoubleMatrix& M, double Lo, double Hi);

// A copy of M scaled onto 0..255 and rounded (ties to even) into bytes; empty
// when M has no rows or an empty first row.
TByteMatrix ScaleToByteMatrix(const TDoubleMatrix& M);

// Bilinear interpolation at (X, Y) in a square Side x Side byte image stored
// row by row (pixel (x, y) at x + Side * y); Default outside [0, Side - 1]
// (and for a coordinate that is not a number).
double BilinearSample(const uint8_t* Pixels, int32_t Side, double X, double Y, double Default);

// ---- column scaler ----

// One linear map x -> Offset + Factor * (x - DataMin).
struct TScaler {
    float Factor = 0.0f;
    float Offset = 0.0f;
    float DataMin = 0.0f;

    // Maps each column of Mat with spread onto [amin, amax] in place. Keeps the
    // last column's minimum, the factor of the last column with spread and
    // Offset = amin.
    void Init(TSingleMatrix& Mat, float amin, float amax);
    // Applies the kept map to every element of Mat in place.
    void ScaleCol(TSingleMatrix& Mat) const;
};

}  // namespace zentrel
