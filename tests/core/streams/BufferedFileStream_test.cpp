/*
 * Drives a file stream through very small buffers of 8 and 16 bytes, so that short tests already
 * cross buffer borders. Writes are checked through the same stream and then again from the closed
 * file.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <numeric>

#include "core/streams/BufferedFileStream.h"

using namespace zentrel;

namespace {

QByteArray FileBytes(const QString& name) {
    TMemoryStream m;
    m.LoadFromFile(name);
    return m.Bytes();
}

TEST(BufferedFileStream, SmallWritesAndSeeksReachTheFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("b.bin"));
    {
        // The inner scope closes the stream before the file is read back by name.
        TBufferedFileStream s(name, TFileMode::fmCreate, 8);
        s.WriteBuffer("abc", 3);
        s.SetPosition(10);  // gap of zeros
        s.WriteBuffer("0123456789ABCDEF", 16);  // larger than the buffer
        s.SetPosition(1);
        s.WriteBuffer("X", 1);
        // 10 bytes up to the gap's end plus 16 make 26; the later write at position 1 overwrites
        // and adds nothing.
        EXPECT_EQ(s.Size(), 26);
        char back[3] = {};
        s.SetPosition(0);
        s.ReadBuffer(back, 3);
        EXPECT_EQ(QByteArray(back, 3), "aXc");
    }
    EXPECT_EQ(FileBytes(name), QByteArray("aXc") + QByteArray(7, '\0') + "0123456789ABCDEF");
}

TEST(BufferedFileStream, ReadsAcrossBufferBordersAndStopsAtTheEnd) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("r.bin"));
    QByteArray content(100, '\0');
    // Each byte equals its offset, so a read from a wrong place shows up in the content.
    std::iota(content.begin(), content.end(), char(0));
    TMemoryStream(content).SaveToFile(name);
    TBufferedFileStream s(name, TFileMode::fmOpenRead, 16);
    QByteArray got(7, '\0');
    s.SetPosition(12);
    ASSERT_EQ(s.Read(got.data(), 7), 7);  // crosses the first buffer's end
    EXPECT_EQ(got, content.mid(12, 7));
    QByteArray rest(50, '\0');
    s.SetPosition(90);
    EXPECT_EQ(s.Read(rest.data(), 50), 10);
    EXPECT_EQ(s.Position(), 100);
}

}  // namespace
