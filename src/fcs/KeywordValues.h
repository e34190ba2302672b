#pragma once
// Numbers in keyword values. The strict forms raise EConvertError with the
// runtime's integer-conversion text; the lenient forms give 0 for a text
// that is not a number. Doubles use "." whatever the locale.

#include <QString>
#include <cstdint>

namespace zentrel {

// A whole decimal integer with an optional sign; no blanks.
bool TryStrToInt64(const QString& text, int64_t& value);
int64_t StrToInt64(const QString& text);
int32_t StrToInt(const QString& text);

int32_t IntOf(const QString& value);
int64_t Int64Of(const QString& value);
double DoubleOf(const QString& value);
QString DoubleText(double value);

}  // namespace zentrel

namespace zentrel {

// The text without the characters at or below the blank at both ends.
QString TrimText(const QString& text);

}  // namespace zentrel
