#pragma once
// Windows-1252 ("ANSI") text, the encoding of strings in the program's binary
// files and streams. Characters that the code page cannot hold become '?'.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zentrel {

QByteArray ToAnsi(const QString& text);
// The characters of text that the code page cannot hold, each once, in the
// order they first appear (a character outside the BMP counts as one); empty
// when ToAnsi(text) keeps every character. The one test of "representable".
QStringList NotInAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);
QString FromAnsi(const char* bytes, qsizetype length);

}  // namespace zentrel
