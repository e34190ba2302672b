// UnscramblePassword over arbitrary texts; a password that comes back from a
// text of hexadecimal pairs scrambles to the same pairs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/servers/DNS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString password = zentrel::UnscramblePassword(text);
    if (!password.isEmpty() && password.toUtf8().size() * 2 == text.size() &&
        QString::fromUtf8(password.toUtf8()) == password) {
        const QString stored = zentrel::ScramblePassword(password);
        if (zentrel::UnscramblePassword(stored) != password) std::abort();
    }
    return 0;
}
