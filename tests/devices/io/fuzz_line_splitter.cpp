// Feeds arbitrary bytes, cut into deliveries of arbitrary sizes, through the
// line port's receive algorithm and checks what it promises: lines hold no CR
// or LF, and the lines with their CRs plus the rest give back the input
// without its LFs.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "devices/io/USimplePort.h"
#include "platform/AnsiCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    if (size == 0) return 0;
    const size_t step = 1 + data[0] % 16;
    const QString input = FromAnsi(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString buf;
    QString joined;
    const TOnReply collect = [&](const QString& line) {
        if (line.contains(u'\r') || line.contains(u'\n')) std::abort();
        joined += line + u'\r';
    };
    for (qsizetype at = 0; at < input.size(); at += qsizetype(step))
        TakeLineChars(buf, QStringView(input).mid(at, qsizetype(step)), collect);
    QString expected = input;
    expected.remove(u'\n');
    if (joined + buf != expected) std::abort();
    return 0;
}
