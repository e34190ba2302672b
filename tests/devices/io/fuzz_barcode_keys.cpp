// Drives the barcode listener with key characters and clock steps and checks
// what it promises: every character ends in a delivered code, in Code (the
// code being collected), or is passed on; STX and ETX never stay in a code.
//
// Input: pairs of bytes; the first byte of a pair with its top bit set
// advances the clock by (byte & 0x7F) / 10 seconds and the second is ignored,
// otherwise the pair is one UTF-16 character, low byte first.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "devices/io/BarcodeReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    using test::Check;
    double seconds = 0;
    TBarcode listener([&] { return 46000.0 + seconds / 86400.0; });
    QString delivered;  // every code delivered, each followed by ETX
    TBarcode::TBarcodeEvent subscriber(&listener);
    subscriber.OnBarcode = [&](const QString& code) { delivered += code + TBarcode::ETX; };
    QString passed;
    QString collecting;  // what the listener took since the last STX, ETX or pass
    for (size_t i = 0; i + 1 < size; i += 2) {
        if (data[i] & 0x80) {
            seconds += (data[i] & 0x7F) / 10.0;
            continue;
        }
        const QChar c(char16_t(data[i] | (data[i + 1] << 8)));
        const bool wasCollecting = listener.StartText;
        if (!listener.TakeChar(c)) {
            passed += c;
            Check(c != TBarcode::STX, "STX passed on");
            Check(!listener.StartText, "collecting after a passed character");
            continue;
        }
        if (c == TBarcode::STX) {
            collecting.clear();
            Check(listener.StartText && listener.Code.isEmpty(), "STX starts an empty code");
        } else if (c == TBarcode::ETX) {
            Check(wasCollecting && !listener.StartText, "ETX taken only while collecting");
            Check(delivered.endsWith(collecting + TBarcode::ETX), "ETX delivers the collected code");
            collecting.clear();
        } else {
            collecting += c;
            Check(wasCollecting && listener.StartText, "a character taken only while collecting");
        }
        if (listener.StartText) Check(listener.Code == collecting, "Code holds what was collected");
        Check(!listener.Code.contains(TBarcode::STX) && !listener.Code.contains(TBarcode::ETX),
              "framing characters never in a code");
    }
    return 0;
}
