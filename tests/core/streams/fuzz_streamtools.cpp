// Feeds arbitrary bytes to every stream reader. A reader may raise the stream
// error; it must never crash, read outside its storage or allocate without bound.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/streams/Streamtools.h"

using namespace zentrel;

namespace {

const std::function<void(TStream&)> kReaders[] = {
    [](TStream& s) { ReadInt32(s); },
    [](TStream& s) { int32_t v = 0; LoadInt32(s, v); },
    [](TStream& s) { ReadPoint(s); },
    [](TStream& s) { ReadDouble(s); },
    [](TStream& s) { ReadSingle(s); },
    [](TStream& s) { ReadByte(s); },
    [](TStream& s) { TDateTime t = 0; LoadDateTime(s, t); },
    [](TStream& s) { ReadAnsiString(s); },
    [](TStream& s) { ReadUnicodeString(s); },
    [](TStream& s) { TPointArray v; LoadPointArray(s, v); },
    [](TStream& s) { ReadSingleArray(s); },
    [](TStream& s) { ReadDoubleArray(s); },
    [](TStream& s) { TDoubleVector v; LoadDoubleArray(s, v); },
    [](TStream& s) { ReadInt32Array(s); },
    [](TStream& s) { ReadBoolArray(s); },
    [](TStream& s) { TDoubleVector v; LoadDoubleArrayUnchecked(s, v); },
    [](TStream& s) { TPointArrays v; LoadPointArrays(s, v); },
    [](TStream& s) { TIntMatrix v; LoadInt32Matrix(s, v); },
    [](TStream& s) { ReadDoubleMatrix(s); },
    [](TStream& s) { QStringList l; LoadAnsiStringList(s, l); },
    [](TStream& s) { ReadStringListOrNil(s); },
    [](TStream& s) { std::vector<intptr_t> l; LoadIntList(s, l); },
};

}  // namespace

// The first byte picks the order of readers, so that a sequence of different
// reads over one stream is explored as well as every reader on its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t readerCount = std::size(kReaders);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    for (size_t first = 0; first < readerCount; ++first) {
        TMemoryStream stream(bytes);
        for (size_t k = 0; k < 3; ++k) {
            try {
                kReaders[(first + k * data[0]) % readerCount](stream);
            } catch (const Exception&) {
                break;
            }
        }
    }
    HexToString(QString::fromLatin1(bytes));
    return 0;
}
