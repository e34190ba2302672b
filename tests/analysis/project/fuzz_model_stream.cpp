// The database model stream of a project: any bytes give the model part or
// a read error, never a read past the bytes or an allocation by an
// untrusted count; what is accepted writes back and reads back the same.

#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "analysis/project/ClassList.h"
#include "platform/Exceptions.h"

using namespace zentrel;
using zentrel::test::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream st(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TClassList p;
    try {
        p.LoadFromDBStream(st);
    } catch (const Exception&) {
        return 0;
    }
    TMemoryStream written;
    p.SaveToDBStream(written);
    written.SetPosition(0);
    TClassList back;
    back.LoadFromDBStream(written);
    Check(written.BytesLeft() == 0, "a written model stream is read to its end");
    Check(back.Hash() == p.Hash(), "a model stream read back has the same hash");
    return 0;
}
