/*
 * Pads, splits, parses and encodes short texts, with character sets held as bit tables indexed by
 * character code. The three padding functions share PadFront, SafeFileName is EncodeChars with the
 * forbidden file characters, and the QString form of ValFloat converts to bytes and leaves the
 * parsing to the other form. Number texts that cannot be read raise EConvertError instead of
 * giving a default. Nothing is kept between calls except the set in ForbiddenFileChars.
 */
#include "core/text/TextHelpers.h"

#include <charconv>
#include <limits>

#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

bool InSet(const TCharSet& set, QChar c) {
    // The range check must come first: test raises std::out_of_range for a position of 256 or
    // more.
    return c.unicode() < 256 && set.test(c.unicode());
}

bool IsBlankOrControl(char16_t c) { return c <= u' '; }

template <typename Text>
Text PadFront(const Text& text, int n, char fill) {
    // A text that is already long enough is returned whole, never cut; "7" with n = 3 gets 3 - 1 =
    // 2 fill characters and becomes "007".
    if (text.size() >= n) return text;
    return Text(n - text.size(), fill) + text;
}

}  // namespace

TCharSet CharSet(const QString& characters) {
    TCharSet set;
    for (QChar c : characters)
        if (c.unicode() < 256) set.set(c.unicode());
    return set;
}

const TCharSet& ForbiddenFileChars() {
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const TCharSet set = CharSet(QStringLiteral("\"*/:<>?\\|"));
    return set;
}

QString PadZeros(const QString& text, int n) { return PadFront(text, n, '0'); }

QByteArray PadZerosAnsi(const QByteArray& text, int n) { return PadFront(text, n, '0'); }

QString PadSpaces(const QString& text, int n) { return PadFront(text, n, ' '); }

QByteArray FitAnsiString(const QByteArray& text, char fill, int n, bool cut) {
    if (n <= 0) return cut ? QByteArray() : text;
    if (text.size() > n && !cut) return text;
    QByteArray fitted = text.left(n);
    // left gives the whole text when it is shorter than n, so "AB" with n = 5 gets three fill
    // characters and a cut text gets none.
    return fitted + QByteArray(n - fitted.size(), fill);
}

std::vector<QByteArray> SplitAnsiString(const QByteArray& text, const TCharSet& separators) {
    std::vector<QByteArray> parts;
    QByteArray run;
    for (char c : text) {
        // Where char is signed, a byte above 127 is negative; without the cast it would become a
        // huge index and test would raise.
        if (separators.test(static_cast<unsigned char>(c))) {
            if (!run.isEmpty()) parts.push_back(run);
            run.clear();
        } else {
            run.append(c);
        }
    }
    // The last run has no separator after it, so the loop has not stored it yet.
    if (!run.isEmpty()) parts.push_back(run);
    return parts;
}

int32_t AnsiToInt(const QByteArray& text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
        return 0;
    std::string_view digits(text.constData(), static_cast<size_t>(text.size()));
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    const std::optional<int32_t> value = TextToInt32(digits);
    if (!value)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FromAnsi(text)));
    return *value;
}

double ValFloat(const QString& text) {
    if (text.isEmpty()) return 0.0;
    // The view passed on only points into this array, which therefore has to live until the
    // parsing is done.
    const QByteArray bytes = text.toLatin1();
    return ValFloat(QLatin1StringView(bytes));
}

double ValFloat(QLatin1StringView bytes) {
    if (bytes.isEmpty()) return 0.0;
    const char* first = bytes.data();
    const char* last = first + bytes.size();
    while (first < last && *first == ' ') ++first;
    // One sign at most: "+" is skipped here, "-" is read by from_chars.
    if (first < last && *first == '+') {
        ++first;
        // Without this check "+-5" would be read as -5, because from_chars accepts the minus left
        // after the plus.
        if (first < last && *first == '-')
            throw EConvertError(QStringLiteral("Error Converting Floting point string"));
    }
    // from_chars also reads words such as "inf" and "nan"; limiting the characters keeps them out.
    const bool onlyNumberCharacters = std::all_of(first, last, [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    });
    double value = 0.0;
    auto [end, error] = std::from_chars(first, last, value);
    // A text of blanks alone ends here with first == last and raises, unlike in AnsiToInt. "1.5.2"
    // stops at the second point, so end != last, and "1e999" is out of range.
    if (!onlyNumberCharacters || first == last ||
        error != std::errc() || end != last)
        throw EConvertError(QStringLiteral("Error Converting Floting point string"));
    return value;
}

bool IsDigits(const QString& text) {
    // all_of is true for an empty range, so an empty text has to be turned away here.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return IsBlankOrControl(c.unicode()); }))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsDigitsAnsi(const QByteArray& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ValidChars(const QString& text, const TCharSet& forbidden, const TCharSet& allowed) {
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        // An empty set means no restriction. A character above 255 passes any forbidden set but
        // fails a non-empty allowed set.
        if (forbidden.any() && InSet(forbidden, c)) return false;
        if (allowed.any() && !InSet(allowed, c)) return false;
    }
    return true;
}

QString EncodeChars(const QString& text, const TCharSet& escape, const TCharSet& allowed) {
    QString encoded;
    for (QChar c : text) {
        // With ":" in the escape set, "a:b" becomes "a58b".
        const bool replace = (escape.any() && InSet(escape, c)) || (allowed.any() && !InSet(allowed, c));
        if (replace)
            encoded += QString::number(c.unicode());
        else
            encoded += c;
    }
    return encoded;
}

QString SafeFileName(const QString& name) { return EncodeChars(name, ForbiddenFileChars(), {}); }

QString HexCodes(const QString& text) {
    QString hex;
    for (QChar c : text)
        hex += QStringLiteral("%1").arg(static_cast<uint>(c.unicode()), 2, 16, QLatin1Char('0'));
    return hex.toUpper();
}

QString FormatMinutes(int minutes) {
    // Both parts below are left out when they are zero, which would give an empty text for 0.
    if (minutes == 0) return QStringLiteral("0 m");
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    QString text;
    if (hours >= 1) text += QString::number(hours) + QStringLiteral(" h ");
    if (rest != 0) text += QString::number(rest) + QStringLiteral(" m");
    // Full hours leave a blank at the end: 120 gives "2 h ", trimmed to "2 h".
    return text.trimmed();
}

}  // namespace zentrel
