// The running program reads the instance channel's frames from any program
// of its user. The reader must take any bytes, in any chunks, without
// reading beyond them; every frame it gives reads back the same once
// encoded again.

#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "platform/InstanceFrame.h"

using namespace zentrel;
using zentrel::test::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int chunk = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    TFrameReader reader;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        reader.Append(stream.mid(at, chunk));
        for (;;) {
            TInstanceFrame frame;
            QString error;
            const auto result = reader.Next(frame, error);
            if (result == TFrameReader::TResult::frNeedMore) break;
            if (result == TFrameReader::TResult::frBroken) return 0;
            Check(result == TFrameReader::TResult::frFrame || !error.isEmpty(), "a dropped frame says why");
            if (result != TFrameReader::TResult::frFrame) continue;
            const QByteArray again = EncodeFrame(frame);
            TFrameReader back;
            back.Append(again);
            TInstanceFrame reread;
            Check(back.Next(reread, error) == TFrameReader::TResult::frFrame, "an encoded frame reads back");
            Check(reread.WParam == frame.WParam && reread.Msg == frame.Msg, "fields survive the round trip");
            // A name of invalid UTF-8 grows when written back and may be cut.
            if (frame.Name.toUtf8().size() <= kFrameMaxName) Check(reread.Name == frame.Name, "the name survives");
        }
        Check(reader.Buffered() <= 4 + kFrameMaxBytes, "the reader keeps at most one frame");
    }
    return 0;
}
