// Fuzzes the FCS reader with the events loaded: HEADER, TEXT, the chain of
// data sets and every event layout. Input: byte 0 decimation, byte 1 the
// parameter selection and the first cell, the rest the file.
#include <cstddef>
#include <cstdint>

#include "fcs/FcsStream.h"

using namespace zentrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int decimate = static_cast<int8_t>(data[0]) * 13;
    QStringList selection;
    if (data[1] & 1) selection = {"FSC", "SSC", "Time", "P2"};
    const int firstCell = data[1] >> 1;
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2)));
    try {
        TFCStream reader(stream, QStringLiteral("fuzz.fcs"), selection, decimate, true, {}, firstCell);
        for (TDataSet* set : reader.dataset) {
            set->data.DoubleMatrix();
            set->AnalysisLen();
        }
    } catch (const Exception&) {
    }
    return 0;
}
