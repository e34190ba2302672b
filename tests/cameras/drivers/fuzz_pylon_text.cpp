// A library's error texts as CheckPylon fetches them, with any lengths,
// results and bytes the library reports. The fake library writes no more
// than the length it is given, as the call promises; the fetch must read
// only what it gave, and its text is a prefix of the bytes up to the first
// zero, never longer than either length.
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzCheck.h"
#include "cameras/drivers/BaslerAPI.h"
#include "platform/AnsiCodec.h"

namespace {

struct TReport {
    size_t first = 0;
    size_t reported = 0;
    PYLONC_RESULT firstResult = 0;
    PYLONC_RESULT secondResult = 0;
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    size_t given = 0;  // the length the fetch offered on its second call
} Report;

PYLONC_RESULT FakeCall(char* buffer, size_t* length) {
    if (!buffer) {
        *length = Report.first;
        return Report.firstResult;
    }
    Report.given = *length;
    std::memcpy(buffer, Report.bytes, std::min(*length, Report.count));
    *length = Report.reported;
    return Report.secondResult;
}

size_t TakeSize(const uint8_t*& data, size_t& size) {
    size_t value = 0;
    const size_t n = std::min(size, sizeof value);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    // Mostly small lengths near the text's, sometimes any.
    return (value & 1) ? value : (value >> 1) % 300;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    if (size < 1) return 0;
    const uint8_t results = data[0];
    ++data;
    --size;
    Report = {};
    Report.first = TakeSize(data, size);
    Report.reported = TakeSize(data, size);
    Report.firstResult = (results & 1) ? PYLONC_E_FAIL : PYLONC_E_OK;
    Report.secondResult = (results & 2) ? PYLONC_E_BUFFER_TOO_SMALL : PYLONC_E_OK;
    Report.bytes = data;
    Report.count = size;

    const QString text = FetchPylonText(&FakeCall);
    const size_t limit = std::min({Report.given, Report.reported, Report.count});
    const size_t zero = std::find(data, data + limit, 0) - data;
    if (Report.firstResult != PYLONC_E_OK || Report.secondResult != PYLONC_E_OK) {
        test::Check(text.isEmpty(), "a failed call gives an empty text");
        return 0;
    }
    test::Check(Report.given <= Report.first, "the fetch offers no more than the length asked for");
    test::Check(text == FromAnsi(reinterpret_cast<const char*>(data), qsizetype(zero)),
                "the text is the bytes up to the first zero within both lengths");
    return 0;
}
