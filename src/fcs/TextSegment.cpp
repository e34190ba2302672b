#include "fcs/TextSegment.h"

#include <QStringDecoder>
#include <QStringList>

#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    return !decoder.hasError();
}

}  // namespace

std::vector<QByteArray> SplitText(const QByteArray& text, char delim) {
    qsizetype first = 0, last = text.size();
    while (first < last && IsBlankByte(text[first])) ++first;
    while (last > first && IsBlankByte(text[last - 1])) --last;
    while (first < last && text[first] == delim) ++first;
    std::vector<QByteArray> tokens;
    QByteArray token;
    for (qsizetype i = first; i < last; ++i) {
        if (text[i] != delim) {
            token.append(text[i]);
        } else if (i + 1 < last && text[i + 1] == delim) {
            token.append(delim);
            ++i;
        } else {
            tokens.push_back(token);
            token.clear();
        }
    }
    if (!token.isEmpty()) tokens.push_back(token);
    return tokens;
}

QStringList DecodeTokens(const std::vector<QByteArray>& tokens, bool& utf8) {
    utf8 = true;
    for (const QByteArray& token : tokens) utf8 = utf8 && IsValidUtf8(token);
    QStringList result;
    result.reserve(static_cast<qsizetype>(tokens.size()));
    for (const QByteArray& token : tokens) {
        if (utf8) {
            QStringDecoder decoder(QStringConverter::Utf8,
                                   QStringConverter::Flag::ConvertInitialBom);
            result.append(decoder(token));
        } else {
            result.append(FromAnsi(token));
        }
    }
    return result;
}

QByteArray EncodeToken(const QString& text, char delim, bool utf8) {
    if (text.isEmpty()) return QByteArray(" ");
    QByteArray bytes = utf8 ? text.toUtf8() : ToAnsi(text);
    QByteArray result;
    result.reserve(bytes.size());
    for (char c : bytes) {
        result.append(c);
        if (c == delim) result.append(c);
    }
    return result;
}

}  // namespace zentrel
