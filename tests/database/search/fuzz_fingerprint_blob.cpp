// FingerprintFromBlob over stored fingerprint bytes of any length: the
// floats read back write the same leading bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "database/search/SearchData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray blob(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const zentrel::TSingleVector fingerprint = zentrel::FingerprintFromBlob(blob);
    if (fingerprint.size() != size / 4) std::abort();
    const QByteArray back = zentrel::FingerprintToBlob(fingerprint);
    if (std::memcmp(back.constData(), data, fingerprint.size() * 4) != 0) std::abort();
    return 0;
}
