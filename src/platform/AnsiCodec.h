#pragma once
// Windows-1252 ("ANSI") text, the encoding of strings in the program's binary
// files and streams. Characters that the code page cannot hold become '?'.

#include <QByteArray>
#include <QString>

namespace zentrel {

QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);
QString FromAnsi(const char* bytes, qsizetype length);

}  // namespace zentrel
