#include "fcs/TextSegment.h"

#include <QByteArrayView>
#include <QStringList>
#include <cstring>

#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }


}  // namespace

std::vector<QByteArray> SplitText(const QByteArray& text, char delim) {
    qsizetype first = 0, last = text.size();
    while (first < last && IsBlankByte(text[first])) ++first;
    while (last > first && IsBlankByte(text[last - 1])) --last;
    while (first < last && text[first] == delim) ++first;
    std::vector<QByteArray> tokens;
    QByteArray token;
    while (first < last) {
        // Copy the run up to the next delimiter in one piece.
        const char* begin = text.constData() + first;
        const void* found = std::memchr(begin, delim, static_cast<size_t>(last - first));
        const qsizetype run = found ? static_cast<const char*>(found) - begin : last - first;
        token.append(begin, run);
        first += run;
        if (first >= last) break;
        if (first + 1 < last && text[first + 1] == delim) {
            token.append(delim);
            first += 2;
        } else {
            tokens.push_back(token);
            token.clear();
            ++first;
        }
    }
    if (!token.isEmpty()) tokens.push_back(token);
    return tokens;
}

QStringList DecodeTokens(const std::vector<QByteArray>& tokens, bool& utf8) {
    utf8 = true;
    for (const QByteArray& token : tokens) utf8 = utf8 && QByteArrayView(token).isValidUtf8();
    QStringList result;
    result.reserve(static_cast<qsizetype>(tokens.size()));
    for (const QByteArray& token : tokens)
        result.append(utf8 ? QString::fromUtf8(token) : FromAnsi(token));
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
