#include "app/alarms/MailText.h"

namespace zentrel {

namespace {

// An encoded word is at most 75 characters: "=?UTF-8?B?" and "?=" leave 63
// for the Base64 text, so at most 45 bytes of UTF-8 go into one.
constexpr qsizetype MaxWordBytes = 45;
// Plain header text longer than this is encoded too, so that its line stays
// far below the 998 characters a mail line may hold.
constexpr qsizetype MaxPlainHeader = 900;
const QByteArray Fold = "\r\n ";

bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool IsPlainAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    }
    return true;
}

bool IsBlankOrControl(QChar c) { return c.isSpace() || IsControl(c); }

// The UTF-8 bytes in pieces of at most MaxWordBytes that end on a character's end.
QList<QByteArray> WholeCharacterPieces(const QByteArray& utf8) {
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = std::min(start + MaxWordBytes, utf8.size());
        // A continuation byte (10xxxxxx) starts no character: step back to one that does.
        while (end < utf8.size() && end > start + 1 && (uint8_t(utf8[end]) & 0xC0) == 0x80) --end;
        pieces.append(utf8.mid(start, end - start));
        start = end;
    }
    return pieces;
}

QByteArray EncodedWords(const QString& text) {
    QList<QByteArray> words;
    for (const QByteArray& piece : WholeCharacterPieces(text.toUtf8()))
        words.append("=?UTF-8?B?" + piece.toBase64() + "?=");
    return words.join(Fold);
}

QByteArray QuotedString(const QString& text) {
    QByteArray quoted = "\"";
    for (const char c : text.toLatin1()) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// Splits at commas and semicolons outside quotes and angle brackets.
QStringList SplitEntries(const QString& text) {
    QStringList entries;
    QString current;
    bool quoted = false;
    bool escaped = false;
    bool angle = false;
    for (const QChar c : text) {
        if (!escaped && !angle && !quoted && (c == u',' || c == u';')) {
            entries.append(current);
            current.clear();
            continue;
        }
        current += c;
        if (escaped) {
            escaped = false;
        } else if (quoted) {
            if (c == u'\\') escaped = true;
            if (c == u'"') quoted = false;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'<') {
            angle = true;
        } else if (c == u'>') {
            angle = false;
        }
    }
    entries.append(current);
    return entries;
}

QString Unquoted(QString name) {
    name = name.trimmed();
    if (name.size() < 2 || !name.startsWith(u'"') || !name.endsWith(u'"')) return name;
    QString plain;
    bool escaped = false;
    for (const QChar c : QStringView(name).mid(1, name.size() - 2)) {
        if (!escaped && c == u'\\') {
            escaped = true;
            continue;
        }
        escaped = false;
        plain += c;
    }
    return plain;
}

TMailAddress ParseEntry(const QString& entry) {
    const qsizetype open = entry.lastIndexOf(u'<');
    const qsizetype close = entry.lastIndexOf(u'>');
    if (open < 0 || close < open) return {QString(), entry.trimmed()};
    return {Unquoted(entry.left(open)), entry.mid(open + 1, close - open - 1).trimmed()};
}

}  // namespace

QString StripControl(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!IsControl(c)) kept += c;
    }
    return kept;
}

QString TrimAddressLine(const QString& line) {
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && IsBlankOrControl(line[first])) ++first;
    while (last > first && IsBlankOrControl(line[last - 1])) --last;
    return line.mid(first, last - first);
}

QByteArray EncodeHeaderText(const QString& text) {
    const QString kept = StripControl(text);
    // A plain text holding "=?" would be read back as an encoded word.
    if (IsPlainAscii(kept) && kept.size() <= MaxPlainHeader && !kept.contains(QStringLiteral("=?")))
        return kept.toLatin1();
    return EncodedWords(kept);
}

QByteArray EncodeDisplayName(const QString& name) {
    const QString kept = StripControl(name).trimmed();
    if (kept.isEmpty()) return {};
    if (IsPlainAscii(kept) && kept.size() <= MaxPlainHeader && !kept.contains(QStringLiteral("=?")))
        return QuotedString(kept);
    return EncodedWords(kept);
}

QList<TMailAddress> ParseAddressList(const QString& text) {
    QList<TMailAddress> addresses;
    for (const QString& entry : SplitEntries(StripControl(text))) {
        const TMailAddress address = ParseEntry(entry);
        if (!address.Address.isEmpty()) addresses.append(address);
    }
    return addresses;
}

QByteArray AddressHeader(const QList<TMailAddress>& addresses) {
    QList<QByteArray> entries;
    for (const TMailAddress& address : addresses) {
        const QByteArray name = EncodeDisplayName(address.Name);
        const QByteArray mailbox = address.Address.toUtf8();
        entries.append(name.isEmpty() ? mailbox : name + " <" + mailbox + '>');
    }
    return entries.join("," + Fold);
}

}  // namespace zentrel
