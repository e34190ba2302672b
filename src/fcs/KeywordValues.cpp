/*
 * Converts between keyword text and numbers, with TryStrToInt64 as the one integer parser under
 * both families. The strict functions turn its false result into an exception, while the lenient
 * ones trim first and turn it into 0.
 */
#include "fcs/KeywordValues.h"

#include <charconv>
#include <limits>

#include "core/text/TextHelpers.h"

namespace zentrel {

namespace {

EConvertError NotAnInteger(const QString& text) {
    return EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

}  // namespace

bool TryStrToInt64(const QString& text, int64_t& value) {
    QByteArray bytes = text.toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (first != last && *first == '+') ++first;
    if (first == last || *first == '+') return false;
    // For "12ab" value already holds 12 although the result is false, so callers must test the
    // result before they use value.
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last &&
           !text.contains(QChar(u'?'));  // characters outside Latin-1 became '?'
}

int64_t StrToInt64(const QString& text) {
    int64_t value = 0;
    if (!TryStrToInt64(text, value)) throw NotAnInteger(text);
    return value;
}

int32_t StrToInt(const QString& text) {
    int64_t value = StrToInt64(text);
    // Checked in 64 bits before narrowing, so "2147483648" raises instead of becoming negative.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw NotAnInteger(text);
    return static_cast<int32_t>(value);
}

int64_t Int64Of(const QString& value) {
    int64_t result = 0;
    return TryStrToInt64(TrimText(value), result) ? result : 0;
}

int32_t IntOf(const QString& value) {
    // Going through 64 bits exposes values too wide for an int: "4294967297" gives 0 here, where a
    // bare cast would give 1.
    int64_t result = Int64Of(value);
    return result < std::numeric_limits<int32_t>::min() || result > std::numeric_limits<int32_t>::max()
               ? 0
               : static_cast<int32_t>(result);
}

double DoubleOf(const QString& value) {
    try {
        return ValFloat(TrimText(value));
    } catch (const EConvertError&) {
        return 0.0;
    }
}

QString DoubleText(double value) { return FloatToText(value); }

}  // namespace zentrel

namespace zentrel {

QString TrimText(const QString& text) {
    // Both loops stop at first == last, so a text of nothing but blanks comes out empty.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= u' ') ++first;
    while (last > first && text[last - 1].unicode() <= u' ') --last;
    return text.mid(first, last - first);
}

}  // namespace zentrel
