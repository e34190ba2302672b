/*
 * Turns the raw bytes of a TEXT segment into tokens and back. Reading goes through SplitText and
 * then DecodeTokens, which reports the encoding it used; writing goes through EncodeToken,
 * ChooseDelimiter and JoinTokens. The delimiter must be chosen after encoding, because the choice
 * looks at the bytes that will be written.
 */
#include "fcs/TextSegment.h"

#include <QByteArrayView>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }


}  // namespace

// Blanks around the whole segment and all leading delimiters are dropped first. With '/' the bytes
// "/A/x//y/B/" give "A", "x/y" and "B".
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
        // A pair stands for one literal byte and the token goes on behind it. A delimiter that is
        // the last byte has no partner and closes the token.
        if (first + 1 < last && text[first + 1] == delim) {
            token.append(delim);
            first += 2;
        } else {
            tokens.push_back(token);
            token.clear();
            ++first;
        }
    }
    // The last token may lack its closing delimiter; it is kept unless it is empty.
    if (!token.isEmpty()) tokens.push_back(token);
    return tokens;
}

QStringList DecodeTokens(const std::vector<QByteArray>& tokens, bool& utf8) {
    utf8 = true;
    // One invalid token switches the whole list to the 8-bit code page, so keywords and values are
    // never decoded differently. An empty list counts as UTF-8.
    for (const QByteArray& token : tokens) utf8 = utf8 && QByteArrayView(token).isValidUtf8();
    QStringList result;
    result.reserve(static_cast<qsizetype>(tokens.size()));
    for (const QByteArray& token : tokens)
        result.append(utf8 ? QString::fromUtf8(token) : FromAnsi(token));
    return result;
}

QByteArray EncodeToken(const QString& text, bool utf8) {
    // Written empty, the token would put two delimiters side by side, which SplitText reads as one
    // literal delimiter.
    if (text.isEmpty()) return QByteArray(" ");
    return utf8 ? text.toUtf8() : ToAnsi(text);
}

char ChooseDelimiter(const std::vector<QByteArray>& tokens, char preferred) {
    // A token that begins with the delimiter joins the one before it when
    // read (its doubled first byte reads as a literal), and other readers
    // drop a doubled delimiter at the end of the segment: such a delimiter
    // is only written where no token begins or ends with it.
    const auto printable = [](char c) { return c > ' ' && c < 127; };
    const bool keep = printable(preferred) &&
                      std::none_of(tokens.begin(), tokens.end(), [&](const QByteArray& token) {
                          return token.startsWith(preferred) || token.endsWith(preferred);
                      });
    if (keep) return preferred;
    // Only bytes below 128 are recorded, since each candidate is plain ASCII. For the tokens "a/"
    // and "b" with '/' preferred, '/' is refused and marked as used, so '|' is returned.
    std::array<bool, 128> used{};
    for (const QByteArray& token : tokens)
        for (char c : token)
            if (static_cast<unsigned char>(c) < used.size()) used[static_cast<unsigned char>(c)] = true;
    std::string candidates = "/|\\!^~";
    for (char c = '!'; c < 127; ++c) candidates += c;
    for (char c : candidates)
        if (!used[static_cast<unsigned char>(c)]) return c;
    return 0;
}

QByteArray JoinTokens(const std::vector<QByteArray>& tokens, char delim) {
    // A lower bound, one closing delimiter per token plus the leading one; doubled bytes make the
    // array grow beyond it.
    qsizetype size = 1;
    for (const QByteArray& token : tokens) size += token.size() + 1;
    QByteArray result;
    result.reserve(size);
    result.append(delim);
    for (const QByteArray& token : tokens) {
        for (char c : token) {
            result.append(c);
            if (c == delim) result.append(c);
        }
        result.append(delim);
    }
    return result;
}

}  // namespace zentrel
