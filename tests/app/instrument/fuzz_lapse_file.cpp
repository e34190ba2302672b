// The time-lapse state record over arbitrary bytes: whatever it reads, the
// record written from it reads back whole with the same fields.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/instrument/LapseInfo.h"
#include "core/streams/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    TMemoryStream in(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TLapseInfo read;
    try {
        read.LoadFromStream(in);
    } catch (const std::exception&) {
    }
    TMemoryStream out;
    read.SaveToStream(out);
    out.SetPosition(0);
    TLapseInfo back;
    back.LoadFromStream(out);  // raises, and so fails the target, when it does not read whole
    const bool same = back.TestMode == read.TestMode && back.Interval == read.Interval &&
                      back.Count == read.Count && back.LastRun == read.LastRun && back.Save == read.Save &&
                      back.SaveColonies == read.SaveColonies && (back.PlateInfo != nullptr) == (read.PlateInfo != nullptr) &&
                      std::memcmp(&back.StartTime, &read.StartTime, sizeof(double)) == 0 &&
                      std::memcmp(&back.StopTime, &read.StopTime, sizeof(double)) == 0;
    if (!same) std::abort();
    return 0;
}
