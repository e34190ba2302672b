#pragma once
// A user profile of its own for tests of the server list: the settings
// module and the device constants run on folders in a temporary directory,
// so "Servers.dat" and "hosts.txt" start absent. Byte writers build the
// stored formats by hand.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

namespace zentrel::test {

// Starts the settings module and the device constants on its own folders
// and stops them when it goes.
class TTestProfile {
public:
    TTestProfile();
    ~TTestProfile();
    // The program folder of the run, where "ServerCache.bin" lies.
    QString ProgramFolder() const;

private:
    QTemporaryDir FDir;
};

class TProfileTest : public ::testing::Test {
protected:
    static QByteArray ReadBytes(const QString& fileName);
    static void WriteBytes(const QString& fileName, const QByteArray& bytes);
    QString ProgramFolder() const { return Profile.ProgramFolder(); }

    TTestProfile Profile;
};

// Little-endian pieces of the stored formats.
QByteArray Int32Bytes(int32_t value);
QByteArray Utf16String(const QString& text);                 // count of UTF-16 units, units
QByteArray Utf16List(const QStringList& lines);              // presence byte 1, count, strings
QByteArray AnsiString(const QByteArray& bytes);              // count of bytes, bytes
QByteArray AnsiList(const QList<QByteArray>& items);         // count, byte strings

}  // namespace zentrel::test
