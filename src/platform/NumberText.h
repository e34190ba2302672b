#pragma once
// Numbers in the program's number format: "." as the decimal separator
// whatever the regional settings, the shortest general float form with up to
// 15 significant digits, and integers as the runtime's text-to-integer
// conversion reads them.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zentrel {

// The shortest general form with up to 15 significant digits: fixed notation
// unless the decimal exponent is below -4 or 15 and above; the exponent is
// written as "E", a "-" only for negative exponents and no leading zeros
// (1E-5, 2.5E20).
QByteArray FloatToAnsi(double value);
QString FloatToText(double value);

// The whole text as a 32-bit integer: an optional sign, then decimal digits,
// or hexadecimal digits after "$" or "0x". Hexadecimal numbers take all 32
// bits, so "$FFFFFFFF" is -1; a sign after "$" is no number. Nothing for a
// text that is not wholly such a number or is out of range.
std::optional<int32_t> TextToInt32(std::string_view text);

}  // namespace zentrel
