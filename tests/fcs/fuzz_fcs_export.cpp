// Fuzzes the processing and copying of read data sets: any bytes read as
// FCS, then the display matrix (compensated and clipped when byte 0 says
// so), the export into memory and the copy with WriteTo into memory; both
// results are read again. Input: byte 0 flags, the rest the file.
#include <cstddef>
#include <cstdint>

#include "fcs/FcsStream.h"
#include "platform/Dialogs.h"

using namespace zentrel;

namespace {

void ReadAgain(const TMemoryStream& written) {
    TMemoryStream again(written.Bytes());
    TFCStream reader(again, QStringLiteral("again.fcs"));
    for (TDataSet* set : reader.dataset) set->data.DoubleMatrix();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TDialogHook quiet = [] {
        TDialogHook hook = DefaultDialogHook();
        hook.MessageBox = [](const TMessageBoxRequest&) { return mrOk; };
        SetDialogHook(hook);
        return hook;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    try {
        TFCStream reader(stream, QStringLiteral("fuzz.fcs"));
        if (reader.badfile) return 0;
        for (int n = 0; n < reader.Count(); ++n) {
            TDataSet& set = *reader.dataset[n];
            set.ApplySpillover = flags & 1;
            set.CropOutliers = flags & 2;
            set.GetDataMatrix();
            TMemoryStream exported;
            set.SaveAsFCStoStream(exported, QStringLiteral("out.fcs"), flags >> 4, flags >> 6, {}, {});
            ReadAgain(exported);
            TMemoryStream copied;
            set.WriteTo(copied, n + 1 < reader.Count());
            ReadAgain(copied);
        }
    } catch (const Exception&) {
    }
    return 0;
}
