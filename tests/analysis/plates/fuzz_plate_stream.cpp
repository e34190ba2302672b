// Plates are read from plate files, plate-folder files and the instrument's
// state file. The reader must take any bytes: a damaged stream raises the
// stream read error, never reads past its bytes or allocates by an
// untrusted count or image size; a plate read back writes bytes that read
// and write back to the same bytes, unless a sample's diameter is larger
// than the plate's largest colony diameter: the reader takes such a
// diameter as one of the old pixel measure and scales it each time.

#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "analysis/plates/Plate.h"
#include "platform/Exceptions.h"

using namespace zentrel;
using zentrel::test::Check;

namespace {

bool Rescales(const TPlate& p) {
    for (const auto& s : p)
        if (s->xydr.D > p.Parameters.MaxDiameter && p.DPM > 0) return true;
    return false;
}

QByteArray ReadAndWrite(const QByteArray& bytes, bool& rescales) {
    TPlate p;
    TMemoryStream in(bytes);
    p.LoadFromStream(in);
    Check(in.Position() <= in.Size(), "the reader stays inside the stream");
    rescales = Rescales(p);
    TMemoryStream out;
    p.SaveToStream(out, false);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray once;
    bool rescales = false;
    try {
        once = ReadAndWrite(bytes, rescales);
    } catch (const EStreamError&) {
        return 0;
    }
    if (rescales) return 0;
    Check(ReadAndWrite(once, rescales) == once, "a plate written and read back writes the same bytes");
    return 0;
}
