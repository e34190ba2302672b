// The legacy "ServerCache.bin" reader over arbitrary bytes, with the
// migration into a server list that follows it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>

#include "FuzzProfile.h"
#include "database/servers/ConnectionList.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zentrel::test::StartFuzzProfile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString fileName = zentrel::AnalysisDataFolder() + "ServerCache.bin";
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    // The data must be flushed to disk before the list opens the same file by name.
    file.close();
    zentrel::TConnectionList list;
    // The program's own exception is an accepted answer to damaged bytes; a different one escapes
    // and ends the run.
    try {
        list.LoadFromFile(fileName);
    } catch (const zentrel::Exception&) {
        return 0;
    }
    // An index of -1 is allowed, and it is the only value that passes for an empty list.
    if (list.ItemIndex() < -1 || list.ItemIndex() >= list.Count()) std::abort();
    for (int i = 0; i < list.Count(); ++i) {
        list.GetHost(i);
        list.GetPort(i);
        list.GetUser(i);
        list.GetPassword(i);
        list.GetDataBase(i);
    }
    return 0;
}
