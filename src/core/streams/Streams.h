#pragma once
// Byte streams with a position: the base TStream, a stream in memory and a
// stream on a file. Read and Write move as many bytes as they can and return
// that number; ReadBuffer and WriteBuffer insist on the whole block and raise
// EReadError / EWriteError otherwise. A position past the end is allowed: a
// read there gives no bytes, a write there first fills the gap with zeros.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <vector>

#include "platform/Exceptions.h"

namespace zentrel {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A file that cannot be opened or created.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to count bytes at the position; returns how many were read.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes at the position; returns how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position; returns the new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size() const = 0;
    // Cuts or extends the stream; a position beyond the new end moves to it.
    virtual void SetSize(int64_t newSize) = 0;

    int64_t Position() const { return FPosition; }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    // Size minus position; negative when the position lies past the end.
    int64_t BytesLeft() const { return Size() - FPosition; }

    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source at its position; count 0 or less copies the
    // whole source from its beginning. Returns the number of bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);

protected:
    int64_t FPosition = 0;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(const QByteArray& bytes);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override { return static_cast<int64_t>(FData.size()); }
    void SetSize(int64_t newSize) override;

    void Clear();
    uint8_t* Memory() { return FData.data(); }
    const uint8_t* Memory() const { return FData.data(); }
    QByteArray Bytes() const;

    // Replaces the content with the whole of the other stream; position 0.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

private:
    std::vector<uint8_t> FData;
};

enum class TFileMode { fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite };

class TFileStream : public TStream {
public:
    // fmCreate creates the file or empties an existing one; the open modes need
    // an existing file. Failures raise EFCreateError or EFOpenError.
    TFileStream(const QString& fileName, TFileMode mode);
    ~TFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override;
    void SetSize(int64_t newSize) override;

    QString FileName() const { return FFileName; }

private:
    // Repeats step (bytes done so far -> bytes moved, 0 at the end, negative
    // when interrupted) until count bytes are moved or the file ends.
    int64_t Transfer(int64_t count, const std::function<ssize_t(int64_t)>& step);

    QString FFileName;
    int FHandle = -1;
};

}  // namespace zentrel
