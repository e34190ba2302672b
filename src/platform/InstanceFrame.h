#pragma once
// The frames of the instance channel, the local socket over which a second
// copy of the program and outside programs reach the running copy's windows
// (docs/instance-channel.md gives the byte layout).
//
// A frame is a 32-bit little-endian length followed by that many bytes:
// kind, serial, target window, message number, wParam, lParam and a name of
// up to 255 UTF-8 bytes. TFrameReader cuts frames out of a byte stream: a
// length beyond the largest frame is a broken stream (the connection is
// dropped); a frame too short for its fields, or with a name longer than the
// frame, is dropped alone and the stream goes on.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/Messages.h"

namespace zentrel {

enum class TFrameKind : uint8_t {
    fkFind = 1,     // name: a window class; answer: its handle or 0
    fkSend = 2,     // a message to target (or a registered name); answer: its result
    fkPost = 3,     // as fkSend, no answer
    fkAnswer = 4,   // wParam: the result of the request numbered serial
    fkMessage = 5,  // a message posted back to the peer (an answer to its sender)
};

struct TInstanceFrame {
    TFrameKind Kind = TFrameKind::fkSend;
    uint32_t Serial = 0;
    HWND Target = 0;
    uint32_t Msg = 0;
    int64_t WParam = 0;
    int64_t LParam = 0;
    QString Name;  // a class name (find) or a registered message's name
};

constexpr int kFrameFieldBytes = 1 + 4 + 4 + 4 + 8 + 8 + 2;
constexpr int kFrameMaxName = 255;
constexpr int kFrameMaxBytes = kFrameFieldBytes + kFrameMaxName;

// The frame with its length prefix; a name longer than 255 UTF-8 bytes is cut.
QByteArray EncodeFrame(const TInstanceFrame& frame);
// The fields of one frame's bytes (without the length prefix); none with
// the cause in error when they do not form a frame.
std::optional<TInstanceFrame> DecodeFrame(const QByteArray& bytes, QString& error);

class TFrameReader {
public:
    enum class TResult { frNeedMore, frFrame, frDropped, frBroken };
    void Append(const QByteArray& bytes) { FBuffer.append(bytes); }
    // The next frame of the bytes appended so far: frFrame with frame set,
    // frDropped (one bad frame skipped, cause in error), frBroken (the
    // stream cannot go on, cause in error) or frNeedMore.
    TResult Next(TInstanceFrame& frame, QString& error);
    qsizetype Buffered() const { return FBuffer.size(); }

private:
    QByteArray FBuffer;
};

}  // namespace zentrel
