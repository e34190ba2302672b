/*
 * Starts the settings module and then the constants on folders below one temporary directory,
 * stops them in reverse order, and builds byte arrays whose strings and lists carry their counts
 * in front, so that tests can compose stored files independently of the writer under test.
 */
#include "ServersTestSupport.h"

#include <QDir>
#include <QFile>

#include "core/services/DefaultIniFile.h"
#include "database/constants/Constants1.h"

namespace zentrel::test {

TTestProfile::TTestProfile() {
    QDir(FDir.path()).mkpath("program");
    StartDefaultIniFile({FDir.path() + "/program/zentrel", FDir.path() + "/roaming", QString(), FDir.path() + "/docs", QString()});
    StartConstants1();
}

// The modules stop while their folders still exist, because FDir is a member and is removed only
// after this body has run.
TTestProfile::~TTestProfile() {
    StopConstants1();
    StopDefaultIniFile();
}

QString TTestProfile::ProgramFolder() const { return FDir.path() + "/program/"; }

QByteArray TProfileTest::ReadBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void TProfileTest::WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    // ASSERT_TRUE leaves only this helper, which must return void for it; the calling test goes
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Int32Bytes(int32_t value) {
    QByteArray bytes(4, '\0');
    // Lowest byte first, so 5000 (0x1388) becomes 88 13 00 00. The unsigned cast keeps the shift
    // free of sign bits.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    return bytes;
}

QByteArray Utf16String(const QString& text) {
    QByteArray bytes = Int32Bytes(static_cast<int32_t>(text.size()));
    for (QChar c : text) bytes += static_cast<char>(c.unicode() & 0xFF), bytes += static_cast<char>(c.unicode() >> 8);
    return bytes;
}

QByteArray Utf16List(const QStringList& lines) {
    QByteArray bytes("\x01", 1);
    bytes += Int32Bytes(static_cast<int32_t>(lines.size()));
    for (const QString& line : lines) bytes += Utf16String(line);
    return bytes;
}

QByteArray AnsiString(const QByteArray& text) { return Int32Bytes(static_cast<int32_t>(text.size())) + text; }

QByteArray AnsiList(const QList<QByteArray>& items) {
    QByteArray bytes = Int32Bytes(static_cast<int32_t>(items.size()));
    for (const QByteArray& item : items) bytes += AnsiString(item);
    return bytes;
}

}  // namespace zentrel::test
