/*
 * Does the arithmetic of two-dimensional points, turns them into text and moves vectors of them to
 * and from a stream. Polar rests on PointLength and PointPhi, TurnBack on Turn, and both text
 * functions on CoordinatesToStr, so a change in one of these shows in its callers. The stream
 * writer and reader share one fixed record layout and must be changed together.
 */
#include "imaging/geometry/Points.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/streams/Streamtools.h"
#include "core/text/TextHelpers.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// Being 64-bit, it makes count * kRecordSize a 64-bit product that no Int32 count can overflow.
constexpr int64_t kRecordSize = 24;

// Round to a multiple of 10^digits, halves to even; -0 becomes 0.
double RoundToDigits(double value, int digits) {
    // Negative digits keep decimals: 3.14159 with -2 gives 314.159, then 314, then 3.14. Positive
    // ones drop them: 1234 with 2 gives 1200.
    const double factor = std::pow(10.0, digits);
    return std::nearbyint(value / factor) * factor + 0.0;
}

QString CoordinatesToStr(double x, double y, int digits, bool noBrackets) {
    const QString text =
        FloatToText(RoundToDigits(x, digits)) + ',' + FloatToText(RoundToDigits(y, digits));
    return noBrackets ? text : '(' + text + ')';
}

}  // namespace

void TPointDouble::Assign(int32_t ind, double x, double y) {
    Index = ind;
    X = x;
    Y = y;
}

TPointDouble TPointDouble::Shift(double NewOX, double NewOY) const {
    return TPointDouble(X - NewOX, Y - NewOY);
}

TPointDouble TPointDouble::Turn(double alfa) const {
    const double c = std::cos(alfa);
    const double s = std::sin(alfa);
    return TPointDouble(X * c - Y * s, X * s + Y * c);
}

TPointDouble TPointDouble::TurnBack(double alfa) const { return Turn(-alfa); }

// The result holds a length and an angle, so the other operations on Cartesian points do not apply
// to it.
TPointDouble TPointDouble::Polar() const { return TPointDouble(PointLength(*this), PointPhi(*this)); }

double TPointDouble::Dist(const TPointDouble& p) const { return std::hypot(X - p.X, Y - p.Y); }

TPoint TPointDouble::Round() const {
    // The qualified name is needed: inside the struct a plain Round would find this member instead
    // of the rounding function.
    return TPoint{static_cast<int32_t>(zentrel::Round(X)), static_cast<int32_t>(zentrel::Round(Y))};
}

TPointDouble TPointDouble::Minus(const TPointDouble& p) const { return *this - p; }

TPointDouble operator+(const TPointDouble& a, const TPointDouble& b) {
    return TPointDouble(a.X + b.X, a.Y + b.Y);
}

TPointDouble operator-(const TPointDouble& a, const TPointDouble& b) {
    return TPointDouble(a.X - b.X, a.Y - b.Y);
}

TPointF operator+(const TPointDouble& a, const TPointF& b) {
    return TPointF{static_cast<float>(a.X + b.X), static_cast<float>(a.Y + b.Y)};
}

TPointF operator+(const TPointF& a, const TPointDouble& b) { return b + a; }

TPointF operator-(const TPointDouble& a, const TPointF& b) {
    return TPointF{static_cast<float>(a.X - b.X), static_cast<float>(a.Y - b.Y)};
}

// Subtraction does not commute, so unlike the sum above this cannot call the overload with swapped
// arguments.
TPointF operator-(const TPointF& a, const TPointDouble& b) {
    return TPointF{static_cast<float>(a.X - b.X), static_cast<float>(a.Y - b.Y)};
}

TPointDouble operator*(double factor, const TPointDouble& p) {
    return TPointDouble(factor * p.X, factor * p.Y);
}

TPointDouble operator/(const TPointDouble& p, double divisor) {
    return TPointDouble(p.X / divisor, p.Y / divisor);
}

TPointDouble PointDouble(double X, double Y) { return TPointDouble(X, Y); }

double PointLength(const TPointDouble& p) {
    const double a = std::abs(p.X);
    const double b = std::abs(p.Y);
    const double larger = std::max(a, b);
    // Without this the ratio below would be 0 / 0.
    if (larger == 0.0) return 0.0;
    const double ratio = std::min(a, b) / larger;
    // The larger side is factored out so that no large number is squared: (3e200, 4e200) gives
    // ratio 0.75 and 4e200 * 1.25 = 5e200, where 3e200 squared would overflow.
    return larger * std::sqrt(1.0 + ratio * ratio);
}

double PointPhi(const TPointDouble& p) {
    const double phi = std::atan2(p.Y, p.X);
    // atan2 gives negative angles below the X axis; (0, -1) comes as -pi/2 and leaves as 3*pi/2.
    return phi < 0.0 ? phi + 2.0 * std::numbers::pi : phi;
}

double AngleBetween(const TPointDouble& a, const TPointDouble& b) {
    const double lengths = PointLength(a) * PointLength(b);
    if (lengths == 0.0) return 0.0;
    const double sine = (a.X * b.Y - a.Y * b.X) / lengths;
    // Rounding can push the sine slightly past 1, where asin gives NaN. As the arcsine ends at a
    // right angle, vectors 120 degrees apart give 60.
    return std::asin(std::clamp(sine, -1.0, 1.0));
}

QString PointToStr(const TPointDouble& p, int Digits, bool NoBrackets) {
    return CoordinatesToStr(p.X, p.Y, Digits, NoBrackets);
}

QString PointFToStr(const TPointF& p, int Digits, bool NoBrackets) {
    return CoordinatesToStr(p.X, p.Y, Digits, NoBrackets);
}

void WritePointDoubleVector(TStream& Stream, const TPointDoubleVector& V) {
    WriteInt32(Stream, static_cast<int32_t>(V.size()));
    if (V.empty()) return;
    // Filled with zeros so that bytes 4 to 7 of each record, which no copy below touches, go out
    // as 0.
    std::vector<uint8_t> records(V.size() * kRecordSize, 0);
    uint8_t* record = records.data();
    for (const TPointDouble& p : V) {
        std::memcpy(record, &p.Index, 4);
        std::memcpy(record + 8, &p.X, 8);
        std::memcpy(record + 16, &p.Y, 8);
        record += kRecordSize;
    }
    Stream.WriteBuffer(records.data(), static_cast<int64_t>(records.size()));
}

void ReadPointDoubleVector(TStream& Stream, TPointDoubleVector& V) {
    V.clear();
    const int32_t count = ReadInt32(Stream);
    // Checked before the buffer is allocated, so a damaged count cannot ask for a huge block. A
    // count of 2 needs 48 bytes left.
    if (count < 0 || count * kRecordSize > Stream.BytesLeft())
        throw EReadError(QStringLiteral("Stream Read Error"));
    std::vector<uint8_t> records(static_cast<size_t>(count * kRecordSize));
    if (count > 0 && Stream.Read(records.data(), count * kRecordSize) != count * kRecordSize)
        throw EReadError(QStringLiteral("Stream Read Error"));
    // Points are built aside and moved into V last, so V stays empty if a read fails.
    TPointDoubleVector points(static_cast<size_t>(count));
    const uint8_t* record = records.data();
    for (TPointDouble& p : points) {
        std::memcpy(&p.Index, record, 4);
        std::memcpy(&p.X, record + 8, 8);
        std::memcpy(&p.Y, record + 16, 8);
        record += kRecordSize;
    }
    V = std::move(points);
}

}  // namespace zentrel
