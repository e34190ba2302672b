#pragma once
// The byte level of a TEXT segment: splitting the bytes behind the delimiter
// into tokens (a doubled delimiter is one literal delimiter byte), and
// writing one token with its delimiter bytes doubled.

#include <QByteArray>
#include <QString>
#include <vector>

namespace zentrel {

std::vector<QByteArray> SplitText(const QByteArray& text, char delim);
// Text of the tokens: UTF-8 when all of them are valid UTF-8, else
// Windows-1252. utf8 tells which was used.
QStringList DecodeTokens(const std::vector<QByteArray>& tokens, bool& utf8);
// The token's bytes in the chosen encoding with each delimiter byte doubled;
// an empty text gives one blank.
QByteArray EncodeToken(const QString& text, char delim, bool utf8);

}  // namespace zentrel
