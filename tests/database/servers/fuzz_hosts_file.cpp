// "hosts.txt" over arbitrary bytes: the alias look-ups and a change read and
// rewrite the file; the parsed lines survive writing and parsing again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>

#include "FuzzProfile.h"
#include "database/servers/DNS.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zentrel::test::StartFuzzProfile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = zentrel::ParseHostsText(bytes);
    // The raw bytes may change when written back, but parsing the written text must give the same
    // lines.
    if (zentrel::ParseHostsText(zentrel::HostsText(lines)) != lines) std::abort();
    QFile file(zentrel::HostsFileName());
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(bytes);
    // Closing flushes the buffered bytes, so the look-ups below read the complete file.
    file.close();
    const QString host = lines.isEmpty() ? QStringLiteral("dbserver") : lines.front().section(u'=', 0, 0);
    zentrel::TDNS::GetNick(host);
    zentrel::TDNS::GetNames(host);
    zentrel::TDNS::GetHost(QStringLiteral("lab"));
    zentrel::TDNS::AddRecord(host, QStringLiteral("lab"));
    const QString trimmed = host.trimmed();
    // A blank host, or one equal to the alias in any letter case, makes no record and is left
    // unchecked. A first line " db1 =x" gives the host " db1 ", and "db1" must then resolve to
    // "lab".
    const bool recorded = !trimmed.isEmpty() && trimmed.compare(QStringLiteral("lab"), Qt::CaseInsensitive) != 0;
    if (recorded && zentrel::TDNS::GetNick(trimmed) != QStringLiteral("lab")) std::abort();
    zentrel::TDNS::Delete(QStringLiteral("lab"));
    return 0;
}
