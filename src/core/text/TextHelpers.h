#pragma once
// Texts and numbers in text. Numbers are written and read with "." as the
// decimal separator, whatever the regional settings. ANSI texts are
// Windows-1252 bytes.

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <bitset>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/NumberText.h"  // FloatToAnsi, FloatToText

namespace zentrel {

// A text that is not the number it should be.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A set of character codes 0 to 255; characters above 255 are in no set.
using TCharSet = std::bitset<256>;
TCharSet CharSet(const QString& characters);
// The nine characters a file name may not hold: " * / : < > ? \ |
const TCharSet& ForbiddenFileChars();

// Zeros or blanks put in front until the length is at least n.
QString PadZeros(const QString& text, int n);
QByteArray PadZerosAnsi(const QByteArray& text, int n);
QString PadSpaces(const QString& text, int n);

// Exactly n characters: the text cut or filled up with fill. Without cut a
// longer text stays whole; n = 0 gives the empty text with cut, else the text.
QByteArray FitAnsiString(const QByteArray& text, char fill, int n, bool cut);
// The non-empty runs between separator characters, in order.
std::vector<QByteArray> SplitAnsiString(const QByteArray& text, const TCharSet& separators);

// 0 for a text of only blanks and control characters; otherwise the whole
// text as TextToInt32 reads it (leading blanks allowed, trailing ones not),
// else EConvertError.
int32_t AnsiToInt(const QByteArray& text);
// 0 for an empty text; otherwise the whole text as a number with "." as the
// decimal separator (leading blanks allowed), else EConvertError with the
// text "Error Converting Floting point string".
double ValFloat(const QString& text);
// The same for text that is already single bytes (Latin-1 or ASCII), without
// a conversion: for long lists of numbers.
double ValFloat(QLatin1StringView text);

// The trimmed text is not empty and every character of the text is a digit.
bool IsDigits(const QString& text);
// Every character is a digit (true for an empty text).
bool IsDigitsAnsi(const QByteArray& text);
// False for an empty text, for a character in a non-empty forbidden set, or a
// character outside a non-empty allowed set.
bool ValidChars(const QString& text, const TCharSet& forbidden, const TCharSet& allowed);
// Each character in a non-empty escape set or outside a non-empty allowed set
// replaced by its character code in decimal.
QString EncodeChars(const QString& text, const TCharSet& escape, const TCharSet& allowed);
// The name with the characters a file name may not hold encoded, so a name
// from outside (a plate, a class) stays one file in the folder it is put in.
QString SafeFileName(const QString& name);
// Each UTF-16 code unit as upper-case hex with at least two digits ("AB" gives "4142").
QString HexCodes(const QString& text);
// "2 h 15 m", "1 h", "45 m"; "0 m" for 0.
QString FormatMinutes(int minutes);

}  // namespace zentrel
