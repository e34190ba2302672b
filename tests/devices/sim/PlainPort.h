#pragma once
// A simulated line spoken to by a test through a plain port, without a
// driver: no receive thread, reads wait up to 10 s.

#include "platform/serial/ComPort.h"

namespace zentrel::test {

inline void OpenPlainPort(TComPort& port, const QString& path) {
    port.SetSyncMethod(TSyncMethod::smNone);
    port.SetReadTotalTimeout(10000);
    port.SetPort(path);
    port.Open();
}

}  // namespace zentrel::test
