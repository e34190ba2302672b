// Fuzzes the TEXT segment reader (with a parameter selection and decimation
// taken from the first bytes), the date and time parsers and the spillover
// subset. Input: byte 0 decimation, byte 1 selection, byte 2 DATA length,
// the rest the segment from its delimiter on.
#include <cstddef>
#include <cstdint>

#include "fcs/Fcs.h"
#include "fcs/FcsDateTime.h"
#include "fcs/StreamTextSource.h"

using namespace zentrel;

namespace {

void ExerciseText(TText& text) {
    std::vector<std::vector<double>> matrix;
    std::vector<int> inds;
    text.GetSpillover(matrix, inds);
    text.DataDoNotNeedConversion();
    text.ParOfParNames();
    if (text.ParCount() > 0) text.ParSomeName(0);
    text.CompleteDateTime(EncodeDateTime(2021, 3, 5, 10, 0, 0));
    TMemoryStream out;
    text.WriteTo(out);
}

void ExerciseDates(const QString& value) {
    TDateTime result = 0;
    QString zone;
    uint16_t h, m, s, ms;
    DecodeFcsTime(value, h, m, s, ms);
    IsoToDateTime(value);
    ParseIsoDateTime(value, result, zone);
    ParseDateKeyword(value, result);
    ParseTimeKeyword(value, result);
    try {
        FcsDateTimeToDateTime(value, value);
    } catch (const Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int decimate = static_cast<int8_t>(data[0]) * 37;
    const bool select = data[1] & 1;
    const int64_t dataLength = int64_t(data[2]) * 16;
    QByteArray segment(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
    TMemoryStream stream(segment);
    TStreamTextSource source(stream, dataLength);
    try {
        QStringList selection;
        if (select) selection = {"FSC", "SSC", "Time", "P2"};
        TText text(selection, &source, segment.size(), decimate);
        ExerciseText(text);
        for (const auto& pair : text.Pairs()) {
            ExerciseDates(pair.second);
            TText::SpilloverSubset(pair.second, selection);
        }
    } catch (const Exception&) {
    }
    return 0;
}
