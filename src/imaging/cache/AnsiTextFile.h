#pragma once
// Text files in the system's 8-bit code page (Windows-1252), each line ended
// by CR LF, as the program's text exports are written.

#include <QStringList>

#include "core/streams/Streams.h"
#include "platform/AnsiCodec.h"

namespace zentrel {

// Creates or overwrites the file; raises EFCreateError or EWriteError.
inline void SaveAnsiLines(const QString& fileName, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += ToAnsi(line) + "\r\n";
    TFileStream file(fileName, TFileMode::fmCreate);
    file.WriteBuffer(bytes.constData(), bytes.size());
}

}  // namespace zentrel
