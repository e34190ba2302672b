// The readers of the hotel bays' date and time texts over arbitrary text.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "devices/hotel/BaySchedule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    zentrel::ReadBayDate(text);
    zentrel::ReadBayTime(text);
    zentrel::ReadBayDateTime(text);
    return 0;
}
