// The "Servers.dat" reader over arbitrary bytes. Whatever it reads must
// write and read back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/streams/Streams.h"
#include "database/servers/Servers.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zentrel::TMemoryStream input(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    zentrel::TServers servers;
    try {
        servers.LoadFromStream(input);
    } catch (const zentrel::Exception&) {
        return 0;
    }
    zentrel::TMemoryStream written;
    servers.SaveToStream(written);
    written.SetPosition(0);
    zentrel::TServers again;
    again.LoadFromStream(written);
    zentrel::TMemoryStream rewritten;
    again.SaveToStream(rewritten);
    if (rewritten.Bytes() != written.Bytes()) std::abort();
    return 0;
}
