// Plate lists are read from classification projects and the database; the
// colony list "SCV.txt" from export folders. Both readers must take any
// bytes: the list reader raises the stream read error for damage and never
// reads past its bytes; the colony list reader refuses a damaged file with a
// conversion error, and the lines it reads write back to lines that read the
// same.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "analysis/plates/ExportTexts.h"
#include "analysis/plates/PlateList.h"
#include "core/text/TextHelpers.h"
#include "platform/Exceptions.h"

using namespace zentrel;
using zentrel::test::Check;

namespace {

void ReadList(const QByteArray& bytes) {
    TPlateList list;
    TMemoryStream in(bytes);
    try {
        list.LoadFromStream(in);
    } catch (const EStreamError&) {
        return;
    }
    Check(in.Position() <= in.Size(), "the list reader stays inside the stream");
    Check(list.Hash().size() == 32, "a list read back has a hash");
}

bool Finite(const TSampleCoords& c) {
    return std::isfinite(c.X) && std::isfinite(c.Y) && std::isfinite(c.D) && std::isfinite(c.R);
}

QByteArray Written(const TScvRecords& records) {
    QByteArray text = "header\r\ncolumns\r\n";
    for (const TSampleCoords& c : records) text += ScvLine(c) + "\r\n";
    return text;
}

void ReadColonyList(const QByteArray& bytes) {
    TScvRecords records;
    try {
        records = ReadScvRecords(bytes);
    } catch (const EConvertError&) {
        return;
    }
    std::erase_if(records, [](const TSampleCoords& c) { return !Finite(c); });
    const QByteArray once = Written(records);
    Check(Written(ReadScvRecords(once)) == once, "colony lines written and read back write the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReadList(bytes);
    ReadColonyList(bytes);
    return 0;
}
