// Imaging profile files over arbitrary bytes: whatever a file holds, the
// record read from it is written and read back unchanged.

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>

#include "app/instrument/Profile.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir dir;
    const QString file = dir.filePath("profile.ini"), copy = dir.filePath("copy.ini");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    out.write(reinterpret_cast<const char*>(data), qsizetype(size));
    out.close();
    QFile::remove(copy);
    zentrel::TProfile read;
    read.LoadFromFile(file);
    read.SaveToFile(copy);
    zentrel::TProfile back;
    back.LoadFromFile(copy);
    if (!(back == read)) std::abort();
    return 0;
}
