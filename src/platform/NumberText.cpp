/*
 * Converts doubles to text and text to 32-bit integers with std::to_chars and std::from_chars,
 * which ignore the locale, so regional settings have no effect. On the way out FloatToAnsi formats
 * and TidyExponent rewrites the exponent; FloatToText only converts that result. On the way in
 * TextToInt32 strips sign and prefix, then passes the digits to Digits with the limit that fits
 * the case.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <limits>

#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

// "1.5e-05" -> "1.5E-5", "2.5e+20" -> "2.5E20", "inf" -> "INF".
QByteArray TidyExponent(QByteArray text) {
    text = text.toUpper();
    const qsizetype e = text.indexOf('E');
    // Fixed notation, INF and NAN hold no E and are finished here.
    if (e < 0) return text;
    QByteArray mantissa = text.left(e);
    QByteArray exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith('-');
    if (negative || exponent.startsWith('+')) exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith('0')) exponent.remove(0, 1);
    return mantissa + 'E' + (negative ? "-" : "") + exponent;
}

// Unsigned digits of the base, all of the text; nothing when empty or above max.
std::optional<uint64_t> Digits(std::string_view digits, int base, uint64_t max) {
    // A sign here is a second one or follows the prefix, as in "--5" or "$-1", so the text is
    // refused.
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // from_chars stops at the first character that is no digit of the base, so "12a" leaves end
    // short of the text's end.
    if (error != std::errc() || end != digits.data() + digits.size() || value > max)
        return std::nullopt;
    return value;
}

}  // namespace

QByteArray FloatToAnsi(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                std::chars_format::general, 15);
    return TidyExponent(QByteArray(buffer, result.ptr - buffer));
}

QString FloatToText(double value) { return FromAnsi(FloatToAnsi(value)); }

std::optional<int32_t> TextToInt32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::optional<uint64_t> magnitude;
    if (text.starts_with('$') || text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(text.front() == '$' ? 1 : 2);
        magnitude = Digits(text, 16, std::numeric_limits<uint32_t>::max());
        if (!magnitude) return std::nullopt;
        // All 32 bits count, as in the two's complement of the number.
        const auto bits = static_cast<uint32_t>(*magnitude);
        // Unsigned subtraction wraps, so "-$1" gives the bits FFFFFFFF, which is -1.
        return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    // The negative side reaches one further: 2147483648 is accepted after "-" and refused without
    // it.
    const uint64_t limit = uint64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
    magnitude = Digits(text, 10, limit);
    if (!magnitude) return std::nullopt;
    // Negated in 64 bits, because 2147483648 does not fit an int32_t before its sign is applied.
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(*magnitude)
                                         : static_cast<int64_t>(*magnitude));
}

}  // namespace zentrel
