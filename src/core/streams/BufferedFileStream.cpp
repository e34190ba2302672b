/*
 * One buffer serves reading and writing in turn. It mirrors FLength bytes of the file from offset
 * FStart, and FDirty tells that they still have to be written. FPosition is the caller's offset;
 * the inner file is positioned separately before each transfer. Transfers too large to gain from
 * the buffer go straight to the file, after pending bytes are flushed.
 */
#include "core/streams/BufferedFileStream.h"

#include <algorithm>
#include <cstring>

namespace zentrel {

TBufferedFileStream::TBufferedFileStream(const QString& fileName, TFileMode mode,
                                         int64_t bufferSize)
    : FFile(fileName, mode), FBuffer(static_cast<size_t>(std::max<int64_t>(bufferSize, 1))) {}

TBufferedFileStream::~TBufferedFileStream() {
    try {
        Flush();
    } catch (const EStreamError&) {
    }
}

void TBufferedFileStream::Flush() {
    if (!FDirty) return;
    // Cleared before the write, so bytes whose write raised are not tried again by a later flush
    // or the destructor.
    FDirty = false;
    FFile.SetPosition(FStart);
    FFile.WriteBuffer(FBuffer.data(), FLength);
}

void TBufferedFileStream::Fill() {
    Flush();
    FStart = FPosition;
    FFile.SetPosition(FStart);
    FLength = FFile.Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
}

int64_t TBufferedFileStream::Read(void* buffer, int64_t count) {
    char* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        if (!InBuffer(FPosition)) {
            // With 100 bytes left in a 32768-byte buffer, a read of 40000 copies those 100 and
            // then fetches 39900 directly.
            if (count - done >= static_cast<int64_t>(FBuffer.size())) {
                Flush();
                FFile.SetPosition(FPosition);
                const int64_t got = FFile.Read(out + done, count - done);
                FPosition += got;
                return done + got;
            }
            Fill();
            if (FLength == 0) break;
        }
        const int64_t n = std::min(count - done, FStart + FLength - FPosition);
        std::memcpy(out + done, FBuffer.data() + (FPosition - FStart), static_cast<size_t>(n));
        done += n;
        FPosition += n;
    }
    return done;
}

int64_t TBufferedFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const int64_t capacity = static_cast<int64_t>(FBuffer.size());
    // Only a write that continues the pending bytes and still fits is added to them. With 32760 of
    // 32768 bytes pending, 16 more cause a flush and start a new buffer.
    const bool appends = FDirty && FPosition == FStart + FLength && FLength + count <= capacity;
    if (!appends) {
        Flush();
        // Drops the old contents, read or written, so that later reads cannot return bytes this
        // write replaces.
        FLength = 0;
        FStart = FPosition;
        if (count >= capacity) {
            FFile.SetPosition(FPosition);
            const int64_t written = FFile.Write(buffer, count);
            FPosition += written;
            return written;
        }
    }
    std::memcpy(FBuffer.data() + FLength, buffer, static_cast<size_t>(count));
    FLength += count;
    FDirty = true;
    FPosition += count;
    return count;
}

int64_t TBufferedFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == TSeekOrigin::soBeginning ? 0
                   : origin == TSeekOrigin::soCurrent ? FPosition
                                                      : Size();
    FPosition = std::max<int64_t>(base + offset, 0);
    return FPosition;
}

int64_t TBufferedFileStream::Size() const {
    // Pending bytes may reach past the end of the file: 30 of them from offset 90 make a 100-byte
    // file count as 120.
    return std::max(FFile.Size(), FDirty ? FStart + FLength : 0);
}

void TBufferedFileStream::SetSize(int64_t newSize) {
    Flush();
    FLength = 0;
    FFile.SetSize(newSize);
    FPosition = std::min(FPosition, newSize);
}

}  // namespace zentrel
