// BlobToBitmap over arbitrary stored bytes, for each format text: the first
// byte chooses the format, the rest is the blob.

#include <cstddef>
#include <cstdint>

#include "database/connection/BlobImages.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const formats[] = {"BMP", " png ", "JPG", "GIF", ""};
    if (size == 0) return 0;
    const char* format = formats[data[0] % std::size(formats)];
    const QByteArray blob(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        zentrel::BlobToBitmap(format, blob);
    } catch (const zentrel::Exception&) {
    }
    return 0;
}
