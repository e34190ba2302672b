// The content of a plate dropped on an instrument window over arbitrary
// bytes: a plate comes back only from a JSON object with two texts, and it
// survives writing and reading again unchanged.

#include <QMimeData>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/instrument/PlateDrag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<zentrel::TPlateDragObj> plate = zentrel::TPlateDragObj::Parse(bytes);
    if (!plate) return 0;
    QMimeData again;
    plate->WriteTo(again);
    const std::optional<zentrel::TPlateDragObj> read = zentrel::TPlateDragObj::ReadFrom(&again);
    if (!read || read->PlateName != plate->PlateName || read->Barcode != plate->Barcode) std::abort();
    return 0;
}
