/*
 * Gives streams their all-or-nothing transfers and chunked copying, and implements them over a
 * growable block of memory and over a POSIX file descriptor. Read and Write may move fewer bytes
 * than asked and return the number; ReadBuffer and WriteBuffer turn a short count into an
 * exception, and copying, loading and saving build on them. Both streams keep their place in
 * FPosition. The file stream hands it to pread and pwrite, so the descriptor's own offset plays no
 * part.
 */
#include "core/streams/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace zentrel {

namespace {

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
    int64_t base = 0;
    switch (origin) {
        case TSeekOrigin::soBeginning: base = 0; break;
        case TSeekOrigin::soCurrent: base = position; break;
        case TSeekOrigin::soEnd: base = size; break;
    }
    int64_t target = 0;
    // Both an overflowing sum and a negative target raise: base 10 with offset -11 gives -1. A
    // target past the end is accepted.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        throw EStreamError(QStringLiteral("Invalid stream position %1").arg(offset));
    return target;
}

constexpr int64_t kCopyChunk = 1 << 16;

}  // namespace

void TStream::ReadBuffer(void* buffer, int64_t count) {
    // A count of 0 returns without calling Read, so an empty transfer cannot fail, even at the end
    // of the stream.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

// A count of 0 or less copies the whole source from its start; a positive count copies from the
// source's current position. The target is written where it stands in both cases.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count <= 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(count, kCopyChunk)));
    int64_t copied = 0;
    while (copied < count) {
        // At most 65536 bytes go at a time: 150000 are copied as 65536, 65536 and 18928.
        int64_t n = std::min<int64_t>(count - copied, kCopyChunk);
        // A source that ends early raises EReadError here, and the chunks already copied stay in
        // the target.
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        copied += n;
    }
    return copied;
}

TMemoryStream::TMemoryStream(const QByteArray& bytes) : FData(bytes.begin(), bytes.end()) {}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // Negative when the position lies past the end, which then reads as 0 bytes. With size 10 and
    // position 8, a request for 5 yields 2.
    int64_t available = std::min(count, static_cast<int64_t>(FData.size()) - FPosition);
    if (available <= 0) return 0;
    std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(available));
    FPosition += available;
    return available;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    int64_t end = FPosition + count;
    // Grows only when the write ends past the data, and then also covers a gap left by seeking:
    // size 4, position 10 and 2 bytes give size 12.
    if (end > static_cast<int64_t>(FData.size())) FData.resize(static_cast<size_t>(end));
    std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    FPosition = SeekTarget(offset, origin, FPosition, Size());
    return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize) {
    if (newSize < 0) throw EStreamError(QStringLiteral("Invalid stream size %1").arg(newSize));
    FData.resize(static_cast<size_t>(newSize));
    FPosition = std::min(FPosition, newSize);
}

void TMemoryStream::Clear() {
    FData.clear();
    // clear() alone would keep the memory allocated; this asks for it to be given back.
    FData.shrink_to_fit();
    FPosition = 0;
}

QByteArray TMemoryStream::Bytes() const {
    return QByteArray(reinterpret_cast<const char*>(FData.data()), Size());
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    // Rewound first because Size() counts the whole stream; reading that many bytes from a later
    // position would fall short and raise.
    stream.SetPosition(0);
    int64_t count = stream.Size();
    SetSize(count);
    if (count > 0) stream.ReadBuffer(FData.data(), count);
    FPosition = 0;
}

// Writes all bytes whatever FPosition is, at the target's current position, so the contents can be
// added behind earlier output.
void TMemoryStream::SaveToStream(TStream& stream) const {
    if (!FData.empty()) stream.WriteBuffer(FData.data(), Size());
}

void TMemoryStream::LoadFromFile(const QString& fileName) {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const QString& fileName) const {
    // An existing file is emptied as soon as it is opened here, before the first byte is written.
    TFileStream file(fileName, TFileMode::fmCreate);
    SaveToStream(file);
}

TFileStream::TFileStream(const QString& fileName, TFileMode mode) : FFileName(fileName) {
    const QByteArray path = fileName.toLocal8Bit();
    // O_CLOEXEC keeps the descriptor from being inherited by programs this process executes.
    int flags = O_CLOEXEC;
    switch (mode) {
        // The only mode that makes a missing file; it also allows reading, so what was written can
        // be read back.
        case TFileMode::fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        case TFileMode::fmOpenRead: flags |= O_RDONLY; break;
        case TFileMode::fmOpenWrite: flags |= O_WRONLY; break;
        case TFileMode::fmOpenReadWrite: flags |= O_RDWR; break;
    }
    FHandle = ::open(path.constData(), flags, 0666);
    if (FHandle >= 0) return;
    // errno is turned into text at once, before building the message can change it.
    const QString cause = ErrnoText(errno);
    if (mode == TFileMode::fmCreate)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, cause));
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, cause));
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    // The step adds done to the buffer address and reads at FPosition; Transfer advances both by
    // the same amount. An interrupted call returns its -1 so that Transfer repeats it, while other
    // errors raise here.
    return Transfer(count, [&](int64_t done) {
        ssize_t n = ::pread(FHandle, static_cast<char*>(buffer) + done,
                            static_cast<size_t>(count - done), FPosition);
        if (n < 0 && errno != EINTR)
            throw EReadError(QStringLiteral("Stream read error on \"%1\": %2")
                                 .arg(FFileName, ErrnoText(errno)));
        return n;
    });
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    return Transfer(count, [&](int64_t done) {
        ssize_t n = ::pwrite(FHandle, static_cast<const char*>(buffer) + done,
                             static_cast<size_t>(count - done), FPosition);
        if (n < 0 && errno != EINTR)
            throw EWriteError(QStringLiteral("Stream write error on \"%1\": %2")
                                  .arg(FFileName, ErrnoText(errno)));
        return n;
    });
}

// Repeats the step because pread and pwrite may move less than asked: for 100 bytes, steps of 60,
// -1 and 40 still return 100. A step of 0, such as at the end of the file, ends the loop with a
// short count. If a step raises, FPosition keeps the progress made before it.
int64_t TFileStream::Transfer(int64_t count, const std::function<ssize_t(int64_t)>& step) {
    int64_t done = 0;
    while (done < count) {
        ssize_t n = step(done);
        if (n < 0) continue;  // interrupted by a signal
        if (n == 0) break;
        done += n;
        FPosition += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    // Size() is evaluated for every origin, so each seek queries the file and raises if that
    // fails.
    FPosition = SeekTarget(offset, origin, FPosition, Size());
    return FPosition;
}

int64_t TFileStream::Size() const {
    struct stat info {};
    if (::fstat(FHandle, &info) != 0)
        throw EStreamError(QStringLiteral("Cannot get the size of \"%1\": %2")
                               .arg(FFileName, ErrnoText(errno)));
    return static_cast<int64_t>(info.st_size);
}

void TFileStream::SetSize(int64_t newSize) {
    if (newSize < 0) throw EStreamError(QStringLiteral("Invalid stream size %1").arg(newSize));
    if (::ftruncate(FHandle, newSize) != 0)
        throw EStreamError(QStringLiteral("Cannot set the size of \"%1\" to %2: %3")
                               .arg(FFileName).arg(newSize).arg(ErrnoText(errno)));
    // Shrinking pulls the position back to the new end: at 500, a cut to 200 leaves 200. Growing
    // leaves it alone.
    FPosition = std::min(FPosition, newSize);
}

}  // namespace zentrel
