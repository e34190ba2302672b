// The scale stream, byte for byte: the version written, the older versions
// read, the renumbering of the types and the refusal of damaged streams.

#include "chart/scales/Scales.h"
#include "core/streams/Streams.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>

namespace zentrel {
namespace {

// Little-endian bytes written by hand.
class Bytes {
public:
    // Returning the object itself lets a stream be written as one chain, in the order of its
    // fields.
    Bytes& I32(int32_t v) { return Raw(v); }
    Bytes& F32(float v) { return Raw(v); }
    Bytes& F64(double v) { return Raw(v); }
    Bytes& U8(uint8_t v) { return Raw(v); }
    // Drops bytes from the end, to make a stream that breaks off inside its last fields.
    Bytes& Cut(int n) {
        FData.chop(n);
        return *this;
    }
    // Returns the array by value, so a chain started on a temporary Bytes may end with this call.
    QByteArray Data() const { return FData; }

private:
    template <typename T>
    Bytes& Raw(T v) {
        // The bytes are copied as they lie in memory, so they are little-endian on a little-endian
        // machine. The stored width is sizeof(T), which is why the public methods fix the type.
        char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        FData.append(raw, sizeof(T));
        return *this;
    }
    QByteArray FData;
};

// Logicle block version 2 for the cytometry axis 262144 with NegRange -100.
Bytes& LogicleBlock(Bytes& b) {
    // The block takes 52 bytes: the version as 4, then T, W, M, A, NegRange and P as 8 each.
    return b.I32(2).F64(262144).F64(1).F64(5.4185399219516).F64(0).F64(-100).F64(4.16825);
}

// The fields after the Logicle block; negdecades only when asked for.
Bytes& Fields(Bytes& b, uint8_t type, bool negdecades) {
    // The order is minval, positivemin1, maxval, NP, decade, then negdecades if present, the type
    // byte, Width, order, a, b, a1, b1 and c. That makes 49 bytes, or 53 with negdecades.
    b.F32(-50).F32(0.25f).F32(1e5f).F32(-10).F32(5);
    if (negdecades) b.F32(2);
    return b.U8(type).F32(3.5f).I32(1).F32(0.5f).F32(0.75f).F32(1.25f).F32(1.5f).F32(100);
}

QByteArray Version7(uint8_t type) {
    // The total is 4 for the version, 52 for the block and 53 for the fields: 109 bytes.
    Bytes b;
    b.I32(7);
    LogicleBlock(b);
    return Fields(b, type, true).Data();
}

// A scale with every field set, so that a reader that skips a field shows.
TScale Prefilled() {
    // The values after the Logicle record differ from those Fields writes, so a field left alone
    // can be told from one that was read.
    TScale s;
    s.Logicle.Setup(1e4, 0, -10, 0.5);
    s.minval = 1;
    s.positivemin1 = 2;
    s.maxval = 3;
    s.NP = -4;
    s.decade = 6;
    s.negdecades = 7;
    s.scaletype = TScaleType::stSqrLN;
    s.Width = 8;
    s.order = 9;
    s.a = 10;
    s.b = 11;
    s.a1 = 12;
    s.b1 = 13;
    s.c = 14;
    return s;
}

TScale Read(const QByteArray& bytes, int64_t* consumed = nullptr) {
    TMemoryStream stream(bytes);
    TScale s = Prefilled();
    s.LoadFromStream(stream);
    // The position shows how far the reader went, which catches bytes skipped or read too many
    // even when the fields look right.
    if (consumed) *consumed = stream.Position();
    return s;
}

// The text of the read error that loading raises; empty when it raises none.
QString ReadErrorOf(TScale& s, TStream& stream) {
    // Just EReadError is caught; another exception fails the test. The scale is passed by
    // reference so that the caller can look at what a failed load left in it.
    try {
        s.LoadFromStream(stream);
    } catch (const EReadError& e) {
        return e.Message();
    }
    return QString();
}

TEST(ScaleStreamTest, WrittenScaleIs109BytesAndReadsBack) {
    TScale s = Prefilled();
    s.Init(TSingleVector{-300, 0, 5, 262144}, 2, 3, TScaleType::stBiExp);
    TMemoryStream out;
    s.SaveToStream(out);
    const QByteArray bytes = out.Bytes();
    ASSERT_EQ(bytes.size(), 109);
    int32_t version, block;
    double T;
    // The version lies at 0, the block's version at 4 and T at 8. The type byte follows at 4 + 52
    // + 6 * 4 = 80, and c fills the last four bytes from 105.
    std::memcpy(&version, bytes.constData(), 4);
    std::memcpy(&block, bytes.constData() + 4, 4);
    std::memcpy(&T, bytes.constData() + 8, 8);
    EXPECT_EQ(version, 7);
    EXPECT_EQ(block, 2);
    EXPECT_EQ(T, 262144.0);
    EXPECT_EQ(bytes[80], 7);  // the type byte
    float c;
    std::memcpy(&c, bytes.constData() + 105, 4);
    EXPECT_EQ(c, s.c);

    TMemoryStream in(bytes);
    TScale back;
    back.LoadFromStream(in);
    EXPECT_EQ(in.Position(), 109);
    // SameAs passes over the derived Logicle values, which are not in the stream. The hash covers
    // them and so shows whether they were worked out again.
    EXPECT_TRUE(back.SameAs(s));
    EXPECT_EQ(back.Hash(), s.Hash());  // the reader rebuilds the derived values
}

TEST(ScaleStreamTest, Version7FieldsFromHandWrittenBytes) {
    int64_t consumed = 0;
    const TScale s = Read(Version7(3), &consumed);
    EXPECT_EQ(consumed, 109);
    EXPECT_EQ(s.Logicle.T, 262144);
    EXPECT_EQ(s.Logicle.NegRange, -100);
    EXPECT_TRUE(s.Logicle.IsBuilt());
    // The result needs coefficients the stream does not hold, so loading must have built the
    // record.
    EXPECT_NEAR(s.Logicle.Transform(1000.0), 2.95227, 1e-5);
    EXPECT_EQ(s.minval, -50);
    EXPECT_EQ(s.positivemin1, 0.25f);
    EXPECT_EQ(s.maxval, 1e5f);
    EXPECT_EQ(s.NP, -10);
    EXPECT_EQ(s.decade, 5);
    EXPECT_EQ(s.negdecades, 2);
    EXPECT_EQ(s.scaletype, TScaleType::stLinLog);
    EXPECT_EQ(s.Width, 3.5f);
    EXPECT_EQ(s.order, 1);
    EXPECT_EQ(s.a, 0.5f);
    EXPECT_EQ(s.b, 0.75f);
    EXPECT_EQ(s.a1, 1.25f);
    EXPECT_EQ(s.b1, 1.5f);
    EXPECT_EQ(s.c, 100);
}

TEST(ScaleStreamTest, TypeByteNumberingByVersion) {
    // Up to version 6 the byte is one higher than the type's number today: 7 meant Hyperlog, now
    // 6, and 8 meant BiExp, now 7. Both 0 and 1 gave Linear. A byte beyond the last type is read
    // as Linear under either numbering.
    struct Case {
        int32_t version;
        uint8_t byte;
        TScaleType type;
    };
    const Case cases[] = {
        {6, 7, TScaleType::stHyperlog}, {7, 7, TScaleType::stBiExp}, {7, 9, TScaleType::stLin},
        {6, 0, TScaleType::stLin},      {6, 1, TScaleType::stLin},   {6, 8, TScaleType::stBiExp},
        {6, 9, TScaleType::stLin},      {8, 6, TScaleType::stHyperlog},  // later versions read as 7
    };
    for (const Case& c : cases) {
        Bytes b;
        b.I32(c.version);
        LogicleBlock(b);
        EXPECT_EQ(Read(Fields(b, c.byte, true).Data()).scaletype, c.type)
            << "version " << c.version << " byte " << int(c.byte);
    }
}

TEST(ScaleStreamTest, VersionsWithoutContentLeaveTheScaleAlone) {
    for (int32_t version : {4, 2, 0, -1}) {
        // Complete content follows the version, so a reader that wrongly went on would find fields
        // to take, and both the position and the hash would show it.
        const QByteArray bytes = Bytes().I32(version).Data() + Version7(1);
        int64_t consumed = 0;
        const TScale s = Read(bytes, &consumed);
        // Just the four bytes of the version are used up. Version 4 belongs to this group although
        // 3 and 5 on either side of it carry fields.
        EXPECT_EQ(consumed, 4) << version;
        EXPECT_EQ(s.Hash(), Prefilled().Hash()) << version;
    }
}

TEST(ScaleStreamTest, Version5HasNoNegativeDecades) {
    Bytes b;
    b.I32(5);
    LogicleBlock(b);
    int64_t consumed = 0;
    const TScale s = Read(Fields(b, 7, false).Data(), &consumed);
    // Version, Logicle block and the 49 bytes of fields without negdecades. Reading four bytes for
    // the absent field would shift the type byte and all that follows.
    EXPECT_EQ(consumed, 4 + 52 + 49);
    EXPECT_EQ(s.negdecades, 7);  // kept
    EXPECT_EQ(s.scaletype, TScaleType::stHyperlog);
    EXPECT_EQ(s.decade, 5);
    EXPECT_EQ(s.Width, 3.5f);
    EXPECT_EQ(s.c, 100);
}

TEST(ScaleStreamTest, Version3HasNoLogicleBlock) {
    Bytes b;
    b.I32(3);
    int64_t consumed = 0;
    // Byte 4 is LinLog in the old numbering, today's 3.
    const TScale s = Read(Fields(b, 4, false).Data(), &consumed);
    EXPECT_EQ(consumed, 4 + 49);
    EXPECT_EQ(s.scaletype, TScaleType::stLinLog);
    EXPECT_EQ(s.minval, -50);
    EXPECT_EQ(s.decade, 5);
    EXPECT_EQ(s.Width, 3.5f);
    EXPECT_EQ(s.order, 1);
    EXPECT_EQ(s.b, 0.75f);
    EXPECT_EQ(s.c, 100);
    // The bytes of a1 are present and must be stepped over, or c would be read from the wrong
    // place; the value itself is not taken.
    EXPECT_EQ(s.a1, 12);  // skipped
    EXPECT_EQ(s.negdecades, 7);
    EXPECT_EQ(s.Logicle.T, Prefilled().Logicle.T);
}

// A short version-3 block used to be taken in part without a word; it is now
// refused like a short block of the later versions.
TEST(ScaleStreamTest, Version3CutShortFailsInsteadOfTakingPartOfIt) {
    Bytes b;
    b.I32(3);
    // One missing byte, the last of c, is enough: the unchanged hash proves that no field was
    // assigned before the length was known.
    TMemoryStream stream(Fields(b, 4, false).Cut(1).Data());
    TScale s = Prefilled();
    EXPECT_EQ(ReadErrorOf(s, stream), "Truncated Scales stream");
    EXPECT_EQ(s.Hash(), Prefilled().Hash());
}

TEST(ScaleStreamTest, CutStreamFailsBeforeTheFields) {
    // The fields take 53 bytes, so the cuts range from one byte missing to a single byte left.
    for (int cut : {1, 30, 52}) {
        TMemoryStream stream(Bytes().I32(7).Data() + Version7(1).mid(4).chopped(cut));
        TScale s = Prefilled();
        EXPECT_EQ(ReadErrorOf(s, stream), "Truncated Scales stream") << cut;
        EXPECT_EQ(s.Logicle.T, 262144);  // read before the failure
        EXPECT_EQ(s.minval, 1);          // none of the later fields
        EXPECT_EQ(s.c, 14);
        // The stream stops at 4 + 52, right after the Logicle block. A failed load can thus leave
        // a scale with a new Logicle record and its old remaining fields.
        EXPECT_EQ(stream.Position(), 56);
    }
}

TEST(ScaleStreamTest, DamagedLogicleBlocks) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
        // Tells a stream that ends too early, an EReadError, from one in a newer format, which
        // raises another kind of Exception.
        bool readError;
    };
    const Case cases[] = {
        {"newer block", Bytes().I32(7).I32(3).F64(1).Data(), "Newer stream format TLogicle", false},
        {"no block version", Bytes().I32(6).U8(2).Data(), "Truncated Scales stream", true},
        {"short block", Bytes().I32(7).I32(2).F64(1).F64(2).Data(), "Truncated Scales stream", true},
        {"short old block", Bytes().I32(7).I32(1).F64(1).F64(2).F64(3).F64(4).Data(),
         "Truncated Scales stream", true},
        {"old block without its sections",
         Bytes().I32(7).I32(0).F64(1).F64(2).F64(3).F64(4).F64(5).U8(1).I32(0).Data(),
         "Truncated Scales stream", true},
    };
    for (const Case& c : cases) {
        TMemoryStream stream(c.bytes);
        TScale s = Prefilled();
        // The handler for EReadError stands before the general one, so a read error is not taken
        // for the other kind.
        try {
            s.LoadFromStream(stream);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EReadError& e) {
            EXPECT_TRUE(c.readError) << c.what;
            EXPECT_EQ(e.Message(), c.message) << c.what;
        } catch (const Exception& e) {
            EXPECT_FALSE(c.readError) << c.what;
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
}

TEST(ScaleStreamTest, OldLogicleBlockDropsItsObsoleteSections) {
    Bytes b;
    // Version 1 has no A: five doubles follow, T, W, M, NegRange and P. A must come out as 0.
    b.I32(7).I32(1).F64(262144).F64(1).F64(5.4185399219516).F64(-100).F64(4.16825);
    for (int section = 0; section < 2; ++section) {
        // A section is a byte, two integers and two arrays, each led by its count. The reader has
        // to follow the counts to find the end: 1 + 8 + 4 + 16 + 4 = 33 bytes here.
        b.U8(1).I32(5).I32(6);
        b.I32(2).F64(1.5).F64(2.5);  // a Double array of two
        b.I32(0);                    // an empty one
    }
    const QByteArray bytes = Fields(b, 7, true).Data();
    TScale s = Prefilled();
    TMemoryStream stream(bytes);
    s.LoadFromStream(stream);
    // Ending exactly at the last byte proves that both sections were stepped over in full.
    EXPECT_EQ(stream.Position(), bytes.size());
    EXPECT_EQ(s.Logicle.A, 0.0);
    EXPECT_EQ(s.Logicle.NegRange, -100);
    EXPECT_TRUE(s.Logicle.IsBuilt());
    EXPECT_EQ(s.scaletype, TScaleType::stBiExp);
    EXPECT_EQ(s.c, 100);
}

TEST(ScaleStreamTest, ObsoleteSectionWithAnImpossibleCountIsRefused) {
    Bytes b;
    b.I32(7).I32(0).F64(1e4).F64(0).F64(4).F64(0).F64(1);
    // The last number claims 2147483647 doubles, about 17 GB. It has to end as a read error and
    // not as an attempt to reserve that much.
    b.U8(0).I32(0).I32(0).I32(0x7FFFFFFF);
    TMemoryStream stream(Fields(b, 1, true).Data());
    TScale s;
    EXPECT_THROW(s.LoadFromStream(stream), EReadError);
}

}  // namespace
}  // namespace zentrel
