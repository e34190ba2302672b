/*
 * Converts text to and from single bytes through one table for 0x80..0x9F, read forwards by index
 * and backwards by search; other bytes equal their code points. NotInAnsi relies on the same
 * reverse lookup as ToAnsi, so both agree on what is lost.
 */
#include "platform/AnsiCodec.h"

#include <array>

namespace zentrel {

namespace {

// Unicode code points of bytes 0x80..0x9F; 0 marks the five unassigned bytes,
// which map to the C1 control character of the same value as Windows does.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t ByteToUnicode(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return b;
    char16_t c = kHighTable[b - 0x80];
    return c ? c : b;
}

char UnicodeToByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (unsigned i = 0; i < kHighTable.size(); ++i) {
        // An unassigned slot stands for its own control code: slot 1 holds 0, so U+0081 becomes
        // byte 0x81.
        if (kHighTable[i] == c || (kHighTable[i] == 0 && c == 0x80 + i))
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

QByteArray ToAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    // Works on UTF-16 units, so a character outside the BMP becomes two '?'.
    for (QChar c : text) out.append(UnicodeToByte(c.unicode()));
    return out;
}

QStringList NotInAnsi(const QString& text) {
    QStringList missing;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // '?' is also the lookup's failure mark, so a real '?' must be let through first; a
        // surrogate pair counts as missing without a lookup.
        if (!pair && (c == u'?' || UnicodeToByte(c) != '?')) continue;
        const QString character = text.mid(i, pair ? 2 : 1);
        if (!missing.contains(character)) missing << character;
        if (pair) ++i;
    }
    return missing;
}

QString FromAnsi(const char* bytes, qsizetype length) {
    QString out;
    out.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        out.append(QChar(ByteToUnicode(static_cast<unsigned char>(bytes[i]))));
    return out;
}

QString FromAnsi(const QByteArray& bytes) {
    return FromAnsi(bytes.constData(), bytes.size());
}

}  // namespace zentrel
