/*
 * Turns a TInstanceFrame into bytes and back, field by field in one fixed order that EncodeFrame
 * and DecodeFrame must share. TFrameReader gathers stream bytes in FBuffer, cuts off one
 * length-prefixed frame per call and passes it to DecodeFrame without the prefix.
 */
#include "platform/InstanceFrame.h"

#include <QtEndian>

namespace zentrel {

namespace {

template <typename T>
void Put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Reads one field and moves p past it without a bounds check; DecodeFrame checks the size of the
// fixed fields first.
template <typename T>
T Take(const char*& p) {
    const T value = qFromLittleEndian<T>(p);
    p += sizeof(T);
    return value;
}

// The range test relies on the kinds being numbered without gaps from fkFind to fkMessage.
bool KnownKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(TFrameKind::fkFind) && kind <= static_cast<uint8_t>(TFrameKind::fkMessage);
}

}  // namespace

QByteArray EncodeFrame(const TInstanceFrame& frame) {
    QByteArray name = frame.Name.toUtf8().left(kFrameMaxName);
    QByteArray out;
    // The length leaves out its own 4 bytes: a 5-byte name gives 31 + 5 = 36, and 40 bytes in the
    // result.
    Put<uint32_t>(out, static_cast<uint32_t>(kFrameFieldBytes + name.size()));
    Put<uint8_t>(out, static_cast<uint8_t>(frame.Kind));
    Put<uint32_t>(out, frame.Serial);
    Put<int32_t>(out, frame.Target);
    Put<uint32_t>(out, frame.Msg);
    Put<int64_t>(out, frame.WParam);
    Put<int64_t>(out, frame.LParam);
    Put<uint16_t>(out, static_cast<uint16_t>(name.size()));
    out.append(name);
    return out;
}

std::optional<TInstanceFrame> DecodeFrame(const QByteArray& bytes, QString& error) {
    if (bytes.size() < kFrameFieldBytes) {
        error = QStringLiteral("a frame of %1 bytes is shorter than its %2 bytes of fields")
                    .arg(bytes.size()).arg(kFrameFieldBytes);
        return std::nullopt;
    }
    const char* p = bytes.constData();
    const auto kind = Take<uint8_t>(p);
    if (!KnownKind(kind)) {
        error = QStringLiteral("unknown frame kind %1").arg(kind);
        return std::nullopt;
    }
    TInstanceFrame frame;
    frame.Kind = static_cast<TFrameKind>(kind);
    frame.Serial = Take<uint32_t>(p);
    frame.Target = Take<int32_t>(p);
    frame.Msg = Take<uint32_t>(p);
    frame.WParam = Take<int64_t>(p);
    frame.LParam = Take<int64_t>(p);
    const auto nameLength = Take<uint16_t>(p);
    // The name must fill the rest exactly, so surplus bytes are refused as well as missing ones.
    if (nameLength != bytes.size() - kFrameFieldBytes) {
        error = QStringLiteral("the name of %1 bytes does not fill the frame's %2 remaining bytes")
                    .arg(nameLength).arg(bytes.size() - kFrameFieldBytes);
        return std::nullopt;
    }
    frame.Name = QString::fromUtf8(p, nameLength);
    return frame;
}

TFrameReader::TResult TFrameReader::Next(TInstanceFrame& frame, QString& error) {
    if (FBuffer.size() < 4) return TResult::frNeedMore;
    const auto length = qFromLittleEndian<uint32_t>(FBuffer.constData());
    // Checked before waiting for the body, so a huge length cannot make the buffer grow towards
    // it. The next frame's start is then unknown, so the buffered bytes are discarded.
    if (length > static_cast<uint32_t>(kFrameMaxBytes)) {
        error = QStringLiteral("a frame announces %1 bytes, more than the largest frame (%2)")
                    .arg(length).arg(kFrameMaxBytes);
        FBuffer.clear();
        return TResult::frBroken;
    }
    // Nothing has been consumed yet, so a later call reads the same length again once more bytes
    // are appended.
    if (FBuffer.size() < 4 + static_cast<qsizetype>(length)) return TResult::frNeedMore;
    const QByteArray bytes = FBuffer.mid(4, length);
    // Removed before decoding, so a bad frame is skipped and the next call starts at the frame
    // after it.
    FBuffer.remove(0, 4 + length);
    auto decoded = DecodeFrame(bytes, error);
    if (!decoded) return TResult::frDropped;
    frame = std::move(*decoded);
    return TResult::frFrame;
}

}  // namespace zentrel
