/*
 * Reads the connection time-outs from the settings and holds one current set for the whole
 * program. Reading does not make the values current: the result has to be passed to
 * SetMysqlTimeouts.
 */
#include "database/connection/MysqlTimeouts.h"

#include <mutex>

#include "platform/IniFile.h"

namespace zentrel {

namespace {

std::mutex timeoutsLock;
TMysqlTimeouts current;  // under timeoutsLock

// Reading with 0 as the default lets one test cover a missing key, zero and negatives.
unsigned Seconds(const TIniFile& settings, const char* key, unsigned fallback) {
    const int value = settings.ReadInteger(QStringLiteral("Database"), QString::fromLatin1(key), 0);
    return value > 0 ? static_cast<unsigned>(value) : fallback;
}

}  // namespace

TMysqlTimeouts ReadMysqlTimeouts(const TIniFile& settings) {
    const TMysqlTimeouts defaults;
    return {Seconds(settings, "ConnectTimeout", defaults.Connect), Seconds(settings, "ReadTimeout", defaults.Read),
            Seconds(settings, "WriteTimeout", defaults.Write)};
}

void SetMysqlTimeouts(const TMysqlTimeouts& timeouts) {
    std::lock_guard guard(timeoutsLock);
    current = timeouts;
}

// Returns a copy, so the caller holds a consistent set after the lock is released.
TMysqlTimeouts MysqlTimeouts() {
    std::lock_guard guard(timeoutsLock);
    return current;
}

}  // namespace zentrel
