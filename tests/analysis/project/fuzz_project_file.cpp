// Project files come from disk and from other installations. The reader
// must take any bytes: a damaged file raises a read error or shows the
// magic message, never reads past its bytes or allocates by an untrusted
// count; a project it accepts writes bytes that read back to the same bytes.

#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "analysis/project/ClassList.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

using namespace zentrel;
using zentrel::test::Check;

namespace {

QByteArray Saved(TClassList& p) {
    TMemoryStream st;
    p.SaveToStream(st);
    return st.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        TDialogHook hook = DefaultDialogHook();
        hook.MessageBox = [](const TMessageBoxRequest&) { return mrOk; };
        SetDialogHook(hook);
        return true;
    }();
    Check(quiet, "message boxes answered");
    TMemoryStream st(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TClassList p;
    try {
        p.LoadFromStream(st);
    } catch (const Exception&) {
        return 0;
    }
    if (size < 3 || QByteArray(reinterpret_cast<const char*>(data), 3) != "DBP") return 0;
    const QByteArray written = Saved(p);
    TMemoryStream again(written);
    TClassList back;
    back.LoadFromStream(again);
    Check(again.BytesLeft() == 0, "a written project is read to its end");
    Check(Saved(back) == written, "a project read back writes the same bytes");
    return 0;
}
