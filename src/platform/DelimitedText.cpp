#include "platform/DelimitedText.h"

namespace zentrel {

namespace {

// Blanks and control characters; a NUL ends the text as in the original.
bool IsSpace(QChar c) { return c.unicode() >= 1 && c.unicode() <= u' '; }

QString Quoted(const QString& item, QChar quote) {
    QString doubled = item;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

bool NeedsQuotes(const QString& item, QChar delimiter, QChar quote) {
    for (QChar c : item)
        if (c.unicode() <= u' ' || c == delimiter || c == quote) return true;
    return false;
}

// Reads a quoted item starting at the opening quote; a doubled quote stands
// for one quote; an unclosed quote takes the rest of the text.
QString ExtractQuoted(const QString& text, qsizetype end, qsizetype& p, QChar quote) {
    QString item;
    ++p;
    while (p < end) {
        if (text[p] == quote) {
            if (p + 1 < end && text[p + 1] == quote) {
                item += quote;
                p += 2;
                continue;
            }
            ++p;
            break;
        }
        item += text[p++];
    }
    return item;
}

}  // namespace

QString DelimitedText(const QStringList& items, QChar delimiter, QChar quote) {
    // A lone empty item is written as two quotes so that it reads back as one item.
    if (items.size() == 1 && items[0].isEmpty()) return QString(2, quote);
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items)
        parts << (NeedsQuotes(item, delimiter, quote) ? Quoted(item, quote) : item);
    return parts.join(delimiter);
}

QStringList SplitDelimitedText(const QString& text, QChar delimiter, QChar quote) {
    QStringList items;
    const qsizetype nul = text.indexOf(QChar(0));
    const qsizetype end = nul < 0 ? text.size() : nul;
    qsizetype p = 0;
    auto skipSpaces = [&] {
        while (p < end && IsSpace(text[p])) ++p;
    };
    skipSpaces();
    while (p < end) {
        if (text[p] == quote) {
            items << ExtractQuoted(text, end, p, quote);
        } else {
            const qsizetype start = p;
            while (p < end && text[p].unicode() > u' ' && text[p] != delimiter) ++p;
            items << text.mid(start, p - start);
        }
        skipSpaces();
        if (p < end && text[p] == delimiter) {
            if (p + 1 >= end) items << QString();
            ++p;
            skipSpaces();
        }
    }
    return items;
}

}  // namespace zentrel
