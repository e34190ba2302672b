#pragma once
// The byte level of a TEXT segment: splitting the bytes behind the delimiter
// into tokens (a doubled delimiter is one literal delimiter byte), choosing
// a delimiter the tokens can be written with, and joining them.

#include <QByteArray>
#include <QString>
#include <vector>

namespace zentrel {

std::vector<QByteArray> SplitText(const QByteArray& text, char delim);
// Text of the tokens: UTF-8 when all of them are valid UTF-8, else
// Windows-1252. utf8 tells which was used.
QStringList DecodeTokens(const std::vector<QByteArray>& tokens, bool& utf8);
// The token's bytes in the chosen encoding; an empty text gives one blank.
QByteArray EncodeToken(const QString& text, bool utf8);
// The delimiter to write the tokens with. The preferred one when every token
// reads back unchanged with it, by us and by other readers: it is printable,
// begins and ends no token, and stands doubled inside them. Otherwise the
// first printable byte ('|', '\\', '!' ... before the rest) that occurs in
// no token. 0 when none is free.
char ChooseDelimiter(const std::vector<QByteArray>& tokens, char preferred);
// The segment: the delimiter, then each token with its delimiter bytes
// doubled, followed by the delimiter.
QByteArray JoinTokens(const std::vector<QByteArray>& tokens, char delim);

}  // namespace zentrel
