#pragma once
// A file stream that reads and writes through one buffer in memory (32 KiB
// by default), so that many small reads or writes cost few system calls.
// Written bytes reach the file when the buffer is needed elsewhere, on
// Flush and on destruction.

#include <vector>

#include "core/streams/Streams.h"

namespace zentrel {

class TBufferedFileStream : public TStream {
public:
    static constexpr int64_t kDefaultBufferSize = 32768;

    TBufferedFileStream(const QString& fileName, TFileMode mode,
                        int64_t bufferSize = kDefaultBufferSize);
    // Writes what is buffered; a failure then is lost, so writers call Flush.
    ~TBufferedFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() const override;
    void SetSize(int64_t newSize) override;

    // Writes the buffered bytes to the file (EWriteError when it cannot).
    void Flush();
    QString FileName() const { return FFile.FileName(); }

private:
    bool InBuffer(int64_t position) const {
        return position >= FStart && position < FStart + FLength;
    }
    void Fill();

    TFileStream FFile;
    std::vector<char> FBuffer;
    int64_t FStart = 0;   // file offset of the buffer's first byte
    int64_t FLength = 0;  // bytes of the buffer in use
    bool FDirty = false;  // the buffer holds bytes not yet written
};

}  // namespace zentrel
