/*
 * Formats a double with std::to_chars, tidies the exponent in the resulting bytes, and decodes
 * those bytes for the QString form.
 */
#include "core/TextHelpers.h"

#include <charconv>

#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

// "1.5e-05" -> "1.5E-5", "2.5e+20" -> "2.5E20", "inf" -> "INF".
QByteArray TidyExponent(QByteArray text) {
    text = text.toUpper();
    const qsizetype e = text.indexOf('E');
    if (e < 0) return text;
    QByteArray mantissa = text.left(e);
    QByteArray exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith('-');
    // The sign goes first so that the zeros behind it can be stripped: "-05" becomes "05", then
    // "5".
    if (negative || exponent.startsWith('+')) exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith('0')) exponent.remove(0, 1);
    return mantissa + 'E' + (negative ? "-" : "") + exponent;
}

}  // namespace

QByteArray FloatToAnsi(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                std::chars_format::general, 15);
    // to_chars writes no terminating null, so the length comes from result.ptr.
    return TidyExponent(QByteArray(buffer, result.ptr - buffer));
}

QString FloatToText(double value) {
    return FromAnsi(FloatToAnsi(value));
}

}  // namespace zentrel
