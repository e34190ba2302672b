// Samples are read from plate streams, plate files and the instrument's state
// file. The reader must take any bytes, with and without images: a damaged
// stream raises the stream read error, never reads past its bytes or
// allocates by an untrusted count or image size; a sample read with its
// image writes bytes that read and write back to the same bytes.

#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "analysis/plates/Sample.h"
#include "platform/Exceptions.h"

using namespace zentrel;
using zentrel::test::Check;

namespace {

QByteArray Written(const TSample& s) {
    TMemoryStream st;
    s.SaveToStream(st);
    return st.Bytes();
}

QByteArray ReadAndWrite(const QByteArray& bytes) {
    TSample s;
    TMemoryStream st(bytes);
    s.LoadFromStream(st, true);
    return Written(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        TSample s;
        TMemoryStream st(bytes);
        s.LoadFromStream(st, false);
        Check(st.Position() <= st.Size(), "the reader stays inside the stream");
        Written(s);
    } catch (const EStreamError&) {
    }
    QByteArray once;
    try {
        once = ReadAndWrite(bytes);
    } catch (const EStreamError&) {
        return 0;
    }
    Check(ReadAndWrite(once) == once, "a sample written and read back writes the same bytes");
    return 0;
}
