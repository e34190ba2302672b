// The plate hotel's reply parsers over arbitrary lines.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "devices/hotel/CytomatProtocol.h"

// The bytes are read as Latin-1, so every byte becomes one character and none is rejected. The
// results are discarded: the run looks for crashes, not wrong values, with one reply code looked
// up in three tables.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    zentrel::IsQueueReply(line, QStringLiteral("ch:bs"));
    zentrel::ParseStatusByte(line);
    zentrel::ParseTemperatureReply(line);
    zentrel::CytomatCodeText(zentrel::TCytomatCodeTable::ctCommandError, zentrel::ReplyCode(line));
    zentrel::CytomatCodeText(zentrel::TCytomatCodeTable::ctError, zentrel::ReplyCode(line));
    zentrel::CytomatCodeText(zentrel::TCytomatCodeTable::ctWarning, zentrel::ReplyCode(line));
    return 0;
}
