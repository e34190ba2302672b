/*
 * Checks the byte layout of the instance channel's frames and how a reader rebuilds them from a
 * stream cut at any place. Frames are encoded, in some cases damaged by hand, and passed through
 * ReadAll, which feeds a TFrameReader piece by piece and gathers frames and errors in a
 * TReadOutcome. One test compares the encoder with literal bytes; the round trips show that
 * encoder and reader agree with each other. No socket or event loop takes part.
 */
#include "platform/InstanceFrame.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace zentrel;

namespace {

// Writes the length in little-endian order whatever the machine's own order is, so 5 becomes 05 00
// 00 00.
QByteArray LengthPrefix(uint32_t length) {
    char bytes[4];
    qToLittleEndian(length, bytes);
    return QByteArray(bytes, 4);
}

struct TReadOutcome {
    std::vector<TInstanceFrame> frames;
    QStringList errors;
    // Errors alone do not set this: a dropped frame leaves an error and reading goes on, while a
    // broken stream ends it.
    bool broken = false;
};

// Feeds the stream in pieces of chunk bytes, the last one possibly shorter: 10 bytes in chunks of
// 7 arrive as 7 and 3. Once the reader reports a broken stream, the rest is not handed over.
TReadOutcome ReadAll(const QByteArray& stream, int chunk) {
    TReadOutcome outcome;
    TFrameReader reader;
    for (int at = 0; at < stream.size() && !outcome.broken; at += chunk) {
        reader.Append(stream.mid(at, chunk));
        // One piece can complete several frames, so the reader is asked until it needs more. A
        // dropped frame gives an error but neither a frame nor a break, and the loop goes on to
        // the next.
        for (;;) {
            TInstanceFrame frame;
            QString error;
            const auto result = reader.Next(frame, error);
            if (result == TFrameReader::TResult::frNeedMore) break;
            if (result == TFrameReader::TResult::frFrame) outcome.frames.push_back(frame);
            if (!error.isEmpty()) outcome.errors << error;
            if (result == TFrameReader::TResult::frBroken) {
                outcome.broken = true;
                break;
            }
        }
    }
    return outcome;
}

}  // namespace

TEST(InstanceFrame, EncodesTheDocumentedBytes) {
    // The fixed fields take 1 + 4 + 4 + 4 + 8 + 8 + 2 = 31 bytes. With the two of the name that
    // makes 33, or 0x21, and the four length bytes do not count themselves.
    const QByteArray bytes = EncodeFrame({TFrameKind::fkSend, 0x01020304, 5, 0x8066, -1, 12, "Ab"});
    const QByteArray expected = QByteArray::fromHex(
        "21000000"            // 33 bytes follow
        "02"                  // send
        "04030201"            // serial
        "05000000"            // target window
        "66800000"            // message 32870
        "ffffffffffffffff"    // wParam -1
        "0c00000000000000"    // lParam 12
        "0200" "4162");       // name "Ab"
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(InstanceFrame, FramesReadBackWhateverTheChunksOfTheStream) {
    // The cases include the ends of the 64-bit range, an empty name, a name beyond ASCII and one
    // exactly at the limit.
    const std::vector<TInstanceFrame> sent{
        {TFrameKind::fkFind, 1, 0, 0, 0, 0, "TStealth"},
        {TFrameKind::fkPost, 2, 0, 0, 7, 12, "VelmarMessage"},
        {TFrameKind::fkAnswer, 3, 0, 0, INT64_MIN, INT64_MAX, {}},
        {TFrameKind::fkMessage, 0, 0, 0xC000, 1, 0, QString::fromUtf8("Zähler")},
        {TFrameKind::fkSend, 4, 9, 0, 0, 0, QString(kFrameMaxName, u'x')},
    };
    QByteArray stream;
    for (const auto& frame : sent) stream += EncodeFrame(frame);
    // Chunks of 1 and 3 bytes split even the four-byte length, so the reader must keep partial
    // input between calls.
    for (int chunk : {1, 3, 31, 4096}) {
        const TReadOutcome outcome = ReadAll(stream, chunk);
        ASSERT_EQ(outcome.frames.size(), sent.size()) << "chunk " << chunk;
        EXPECT_TRUE(outcome.errors.isEmpty());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(outcome.frames[i].Kind, sent[i].Kind);
            EXPECT_EQ(outcome.frames[i].Serial, sent[i].Serial);
            EXPECT_EQ(outcome.frames[i].Target, sent[i].Target);
            EXPECT_EQ(outcome.frames[i].Msg, sent[i].Msg);
            EXPECT_EQ(outcome.frames[i].WParam, sent[i].WParam);
            EXPECT_EQ(outcome.frames[i].LParam, sent[i].LParam);
            EXPECT_EQ(outcome.frames[i].Name, sent[i].Name);
        }
    }
}

// The encoder shortens the name and still writes a consistent frame, so the reader returns the cut
// name without a fault.
TEST(InstanceFrame, ANameBeyondTheLimitIsCut) {
    const QByteArray bytes = EncodeFrame({TFrameKind::fkPost, 1, 0, 0, 0, 0, QString(400, u'n')});
    const TReadOutcome outcome = ReadAll(bytes, 4096);
    ASSERT_EQ(outcome.frames.size(), 1u);
    EXPECT_EQ(outcome.frames[0].Name, QString(kFrameMaxName, u'n'));
}

// A bad frame whose length is known is dropped alone and the next one reads;
// a length beyond the largest frame breaks the stream.
TEST(InstanceFrame, BadFramesAreDroppedOrBreakTheStream) {
    const QByteArray good = EncodeFrame({TFrameKind::fkPost, 9, 0, 0, 1, 2, "Next"});
    QByteArray unknownKind = EncodeFrame({TFrameKind::fkPost, 1, 0, 0, 0, 0, {}});
    // Byte 4 is the first after the length and holds the kind.
    unknownKind[4] = 9;
    QByteArray nameTooLong = EncodeFrame({TFrameKind::fkPost, 1, 0, 0, 0, 0, "ab"});
    // The name's length is the last two of the fixed bytes, so its low byte is at 4 + 31 - 2 = 33.
    // Raising it from 2 to 3 claims a byte the frame lacks, while the outer length stays true and
    // the next frame can be found.
    nameTooLong[4 + kFrameFieldBytes - 2] = 3;
    struct TCase {
        const char* what;
        QByteArray bytes;
        bool broken;
        const char* error;
    };
    const std::vector<TCase> cases{
        {"short", LengthPrefix(5) + QByteArray(5, '\2'), false, "shorter than its 31 bytes"},
        {"empty", LengthPrefix(0), false, "a frame of 0 bytes"},
        {"unknown kind", unknownKind, false, "unknown frame kind 9"},
        {"name beyond the frame", nameTooLong, false, "the name of 3 bytes"},
        {"oversized", LengthPrefix(kFrameMaxBytes + 1) + QByteArray(300, 'x'), true, "more than the largest frame"},
        {"a gigabyte announced", LengthPrefix(1u << 30), true, "more than the largest frame"},
    };
    for (const TCase& c : cases) {
        // The good frame follows each bad one directly, so it reads only if exactly the bad bytes
        // were skipped. Far less than the announced gigabyte ever arrives, so that error has to
        // come from the length alone.
        const TReadOutcome outcome = ReadAll(c.bytes + good, 7);
        ASSERT_EQ(outcome.errors.size(), 1) << c.what;
        EXPECT_TRUE(outcome.errors[0].contains(c.error)) << c.what << ": " << outcome.errors[0].toStdString();
        EXPECT_EQ(outcome.broken, c.broken) << c.what;
        // After a break there is no known start of a next frame, so the good one is not expected.
        if (c.broken) continue;
        ASSERT_EQ(outcome.frames.size(), 1u) << c.what;
        EXPECT_EQ(outcome.frames[0].Name, "Next") << c.what;
    }
}
