/*
 * Sends requests over a local socket and waits for replies by blocking reads. Find and Send number
 * a request, write it and let AwaitAnswer look for the answer with that serial; Post stops after
 * writing. ReadFrames puts arriving frames into FFrames, which AwaitAnswer and WaitMessage share,
 * each taking out its own kind and leaving the rest for the other. Connect must succeed first, as
 * Write refuses without a connection.
 */
#include "platform/InstanceLink.h"

#include <QElapsedTimer>

namespace zentrel {

bool TInstanceLink::Connect(const QString& socketPath, int timeoutMs) {
    FSocket.connectToServer(socketPath);
    return FSocket.waitForConnected(timeoutMs);
}

bool TInstanceLink::Write(const TInstanceFrame& frame) {
    if (!Connected()) return false;
    const QByteArray bytes = EncodeFrame(frame);
    if (FSocket.write(bytes) != bytes.size()) return false;
    // waitForBytesWritten also returns false when nothing is left to write, so an empty write
    // buffer counts as success. This wait has its own limit of one second, apart from the callers'
    // timeoutMs.
    return FSocket.waitForBytesWritten(1000) || FSocket.bytesToWrite() == 0;
}

// True means that bytes came in, not that a whole frame did, so the callers search FFrames again
// and loop. Dropped frames are passed over; a broken stream ends the connection.
bool TInstanceLink::ReadFrames(int timeoutMs) {
    if (!FSocket.waitForReadyRead(timeoutMs)) return false;
    FReader.Append(FSocket.readAll());
    for (;;) {
        TInstanceFrame frame;
        QString error;
        const auto result = FReader.Next(frame, error);
        if (result == TFrameReader::TResult::frNeedMore) return true;
        if (result == TFrameReader::TResult::frBroken) {
            FSocket.abort();
            return false;
        }
        if (result == TFrameReader::TResult::frFrame) FFrames.push_back(std::move(frame));
    }
}

std::optional<LRESULT> TInstanceLink::AwaitAnswer(uint32_t serial, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The queue is searched before reading, since one read can bring several frames. A late
        // answer to an earlier request has another serial and is not mistaken for this one.
        for (auto it = FFrames.begin(); it != FFrames.end(); ++it) {
            if (it->Kind != TFrameKind::fkAnswer || it->Serial != serial) continue;
            const LRESULT result = it->WParam;
            FFrames.erase(it);
            return result;
        }
        // Each read gets what is left of the whole time: with 500 ms given and 200 gone, it waits
        // at most 300.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !ReadFrames(static_cast<int>(left))) return std::nullopt;
    }
}

std::optional<LRESULT> TInstanceLink::Find(const QString& className, int timeoutMs) {
    const uint32_t serial = ++FSerial;
    if (!Write({TFrameKind::fkFind, serial, 0, 0, 0, 0, className})) return std::nullopt;
    return AwaitAnswer(serial, timeoutMs);
}

std::optional<LRESULT> TInstanceLink::Send(HWND target, unsigned msg, WPARAM wParam, LPARAM lParam,
                                           const QString& name, int timeoutMs) {
    const uint32_t serial = ++FSerial;
    if (!Write({TFrameKind::fkSend, serial, target, msg, wParam, lParam, name})) return std::nullopt;
    return AwaitAnswer(serial, timeoutMs);
}

bool TInstanceLink::Post(HWND target, unsigned msg, WPARAM wParam, LPARAM lParam, const QString& name) {
    return Write({TFrameKind::fkPost, ++FSerial, target, msg, wParam, lParam, name});
}

std::optional<TInstanceFrame> TInstanceLink::WaitMessage(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Searching from the front hands out posted messages in the order they arrived, including
        // those read while a Find or Send was waiting.
        for (auto it = FFrames.begin(); it != FFrames.end(); ++it) {
            if (it->Kind != TFrameKind::fkMessage) continue;
            TInstanceFrame frame = std::move(*it);
            FFrames.erase(it);
            return frame;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !ReadFrames(static_cast<int>(left))) return std::nullopt;
    }
}

}  // namespace zentrel
