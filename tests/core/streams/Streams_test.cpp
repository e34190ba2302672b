/*
 * Checks the memory stream and the file stream through the interface they share: reading, writing,
 * seeking, resizing and copying. Both allow a position past the end; a later write there fills the
 * gap with zeros. Read returns the number of bytes it got, while ReadBuffer and WriteBuffer raise
 * when they cannot handle the whole block. File tests close one stream, by ending its scope,
 * before they open the same file again.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/streams/Streams.h"

using namespace zentrel;

namespace {

QByteArray ReadAll(TStream& stream, int64_t count) {
    QByteArray bytes(count, '\0');
    // Cuts the array to the bytes actually read, so the comparisons also check the count that Read
    // returned.
    bytes.resize(stream.Read(bytes.data(), count));
    return bytes;
}

}  // namespace

TEST(MemoryStream, ReadsWhatIsThereAndStopsAtTheEnd) {
    TMemoryStream stream(QByteArray("abcdef"));
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(ReadAll(stream, 4), QByteArray("abcd"));
    EXPECT_EQ(ReadAll(stream, 4), QByteArray("ef"));
    EXPECT_EQ(stream.Position(), 6);
    EXPECT_EQ(ReadAll(stream, 4), QByteArray());
    stream.SetPosition(100);
    EXPECT_EQ(ReadAll(stream, 1), QByteArray());
    // Size 6 minus position 100: the bytes left turn negative and are not held at 0.
    EXPECT_EQ(stream.BytesLeft(), -94);
}

TEST(MemoryStream, WritePastTheEndFillsTheGapWithZeros) {
    TMemoryStream stream;
    stream.Write("ab", 2);
    stream.SetPosition(4);
    stream.Write("c", 1);
    EXPECT_EQ(stream.Size(), 5);
    // The length 5 is needed because the literal contains zero bytes, at which it would otherwise
    // end.
    EXPECT_EQ(stream.Bytes(), QByteArray("ab\0\0c", 5));
    stream.SetPosition(1);
    stream.Write("XY", 2);
    EXPECT_EQ(stream.Bytes(), QByteArray("aXY\0c", 5));
    EXPECT_EQ(stream.Position(), 3);
}

TEST(MemoryStream, SeekAndSize) {
    TMemoryStream stream(QByteArray("0123456789"));
    // Size 10 and offset -3 give 7, two further on is 9, and 1 from the start is 1. From there -2
    // would lead to -1, which raises.
    EXPECT_EQ(stream.Seek(-3, TSeekOrigin::soEnd), 7);
    EXPECT_EQ(stream.Seek(2, TSeekOrigin::soCurrent), 9);
    EXPECT_EQ(stream.Seek(1, TSeekOrigin::soBeginning), 1);
    EXPECT_THROW(stream.Seek(-2, TSeekOrigin::soCurrent), EStreamError);
    stream.SetPosition(8);
    stream.SetSize(5);
    // Position 8 lies beyond the new size and is moved back to the new end.
    EXPECT_EQ(stream.Position(), 5);
    EXPECT_EQ(stream.Bytes(), QByteArray("01234"));
    stream.SetSize(7);
    EXPECT_EQ(stream.Bytes(), QByteArray("01234\0\0", 7));
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, ReadBufferInsistsOnTheWholeBlock) {
    TMemoryStream stream(QByteArray("abc"));
    char buffer[4];
    try {
        stream.ReadBuffer(buffer, 4);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    // Goes back to the start explicitly, so the test does not depend on where the failed read left
    // the position.
    stream.SetPosition(0);
    stream.ReadBuffer(buffer, 3);
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("abc"));
}

TEST(MemoryStream, CopyFromCopiesAPartOrTheWholeSource) {
    TMemoryStream source(QByteArray("hello world"));
    TMemoryStream target;
    source.SetPosition(6);
    EXPECT_EQ(target.CopyFrom(source, 3), 3);
    EXPECT_EQ(target.Bytes(), QByteArray("wor"));
    // A count of 0 means the whole source from its beginning: all 11 bytes are copied although its
    // position stood at 9.
    EXPECT_EQ(target.CopyFrom(source, 0), 11);
    EXPECT_EQ(target.Bytes(), QByteArray("worhello world"));
    EXPECT_THROW(target.CopyFrom(source, 5), EReadError);  // source is at its end
}

TEST(FileStream, WritesReadsAndReopens) {
    QTemporaryDir dir;
    const QString name = dir.filePath("data.bin");
    {
        TFileStream file(name, TFileMode::fmCreate);
        file.WriteBuffer("abcdef", 6);
        EXPECT_EQ(file.Size(), 6);
        // The file has 6 bytes, so bytes 6 and 7 become the zeros of the gap and "Z" lands at 8.
        file.SetPosition(8);
        file.WriteBuffer("Z", 1);
        EXPECT_EQ(file.Position(), 9);
    }
    TFileStream file(name, TFileMode::fmOpenRead);
    EXPECT_EQ(file.Size(), 9);
    file.SetPosition(2);
    // Asks for 20 bytes from position 2 and gets the 7 that remain.
    EXPECT_EQ(ReadAll(file, 20), QByteArray("cdef\0\0Z", 7));
    EXPECT_EQ(ReadAll(file, 1), QByteArray());
    EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);
}

TEST(FileStream, CreateEmptiesAnExistingFileAndSetSizeCuts) {
    QTemporaryDir dir;
    const QString name = dir.filePath("data.bin");
    TMemoryStream(QByteArray("old content")).SaveToFile(name);
    {
        TFileStream file(name, TFileMode::fmCreate);
        // fmCreate cuts an existing file to nothing, so none of "old content" is left behind
        // "new".
        EXPECT_EQ(file.Size(), 0);
        file.WriteBuffer("new", 3);
    }
    TFileStream file(name, TFileMode::fmOpenReadWrite);
    file.SetPosition(3);
    file.SetSize(2);
    EXPECT_EQ(file.Position(), 2);
    TMemoryStream copy;
    // The position stands at the end, so "ne" can only come out if LoadFromStream starts at the
    // beginning of the source.
    copy.LoadFromStream(file);
    EXPECT_EQ(copy.Bytes(), QByteArray("ne"));
}

TEST(FileStream, MissingFileOrFolderRaisesWithTheName) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.bin");
    try {
        TFileStream file(missing, TFileMode::fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        // Only the start is compared, as the text after the name may differ from system to system.
        EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" + missing + "\". ")) << e.what();
    }
    // fmCreate creates the file but not the folders above it.
    EXPECT_THROW(TFileStream(dir.filePath("no/such/folder.bin"), TFileMode::fmCreate),
                 EFCreateError);
    TMemoryStream stream;
    EXPECT_THROW(stream.LoadFromFile(missing), EFOpenError);
}

TEST(MemoryStream, FileRoundTrip) {
    QTemporaryDir dir;
    const QString name = dir.filePath("copy.bin");
    // The first byte is zero, so the length has to be given.
    const QByteArray bytes("\x00\x01\xff\x7f", 4);
    TMemoryStream(bytes).SaveToFile(name);
    TMemoryStream loaded;
    loaded.LoadFromFile(name);
    EXPECT_EQ(loaded.Bytes(), bytes);
    // Loading leaves the position at the start, ready for reading.
    EXPECT_EQ(loaded.Position(), 0);
}
