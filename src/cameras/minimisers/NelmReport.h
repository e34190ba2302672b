#pragma once
// The report of NelderMead: Russian text, its characters stored as code page
// 1251 bytes (most blanks between Russian words are non-breaking spaces, byte
// 160), lines ended by CR LF. Real numbers are
// fixed-point text of width 9 with 5 decimals, integers plain decimal text.
// Vectors are 1-based: entry 0 is not written.

#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

class TStream;

// Code page 1251 bytes of text: ASCII, Cyrillic and the non-breaking space;
// other characters become '?'.
QByteArray ToCodePage1251(const QString& text);

class TNelmReport {
public:
    // A null stream writes nothing.
    explicit TNelmReport(TStream* stream) : FStream(stream) {}

    void Header(int freeCount, double step, double tolerance, int callLimit,
                const TDoubleVector& start);
    // freeIndexes lists the 1-based indexes of the free variables.
    void Iteration(int iteration, int calls, const TDoubleMatrix& vertices,
                   const TDoubleVector& values, const std::vector<int>& freeIndexes);
    void Closing(int iteration, double measure, int calls, double bestValue,
                 const TDoubleVector& result);

private:
    void Line(const QString& text);
    TStream* FStream;
};

}  // namespace zentrel
