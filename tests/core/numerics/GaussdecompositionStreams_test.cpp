// The component record and the list stream, byte for byte against records
// written by hand from the layout, and the readers on damaged input.

#include "core/numerics/Gaussdecomposition.h"

#include <gtest/gtest.h>

#include "core/streams/Streams.h"
#include "platform/Exceptions.h"

namespace zentrel {
namespace {

// fromHex skips characters that are not hex digits, so the spaces in the records merely separate
// fields.
QByteArray Hex(const char* digits) { return QByteArray::fromHex(digits); }

// B0 0.5, A 2, B 10, C 1.5, Band (1, 20), Count 100, Average 9.5, Variance 4,
// PValue 0.25, Name "ab", Ban, not Allow, Below.
const QByteArray Version2Record = Hex(
    "02000000"
    "000000000000e03f 0000000000000040 0000000000002440 000000000000f83f"
    "0000803f 0000a041"
    "0000000000005940 0000000000002340 0000000000001040 000000000000d03f"
    "02000000 6100 6200"
    "01 00 01");

// The same as version 1: no Allow and Below bytes.
const QByteArray Version1Record = Hex(
    "01000000"
    "000000000000e03f 0000000000000040 0000000000002440 000000000000f83f"
    "0000803f 0000a041"
    "0000000000005940 0000000000002340 0000000000001040 000000000000d03f"
    "02000000 6100 6200"
    "01");

// A new component as a version 2 record.
const QByteArray ZeroRecord = Hex("02000000") + QByteArray(72, '\0') + Hex("00000000 00 00 00");

// Holds the same values as the two handwritten records. Allow stays at its default, false, so a
// change here needs the same change in the bytes.
TGaussPars Sample() {
    TGaussPars p;
    p.B0 = 0.5;
    p.A = 2;
    p.B = 10;
    p.C = 1.5;
    p.Band = {1, 20};
    p.Count = 100;
    p.Average = 9.5;
    p.Variance = 4;
    p.PValue = 0.25;
    p.Name = "ab";
    p.Ban = true;
    p.Below = true;
    return p;
}

QByteArray Saved(const TGaussPars& p) {
    TMemoryStream st;
    p.SaveToStream(st);
    return st.Bytes();
}

TEST(GaussStreamsTest, RecordIsWrittenAsVersion2) {
    // The fixed part is 4 bytes of version, 32 for four doubles, 8 for the two band floats, 32 for
    // four more doubles, 4 for the name length and 3 flags, 83 in all. The length counts UTF-16
    // characters, each 2 bytes, so "ab" adds 4.
    ASSERT_EQ(Version2Record.size(), 83 + 2 * 2);
    EXPECT_EQ(Saved(Sample()).toHex(), Version2Record.toHex());
    EXPECT_EQ(Saved(TGaussPars()).toHex(), ZeroRecord.toHex());
    EXPECT_EQ(ZeroRecord.size(), 83);
}

TEST(GaussStreamsTest, RecordsOfBothVersionsReadBack) {
    TMemoryStream st(Version2Record);
    TGaussPars p;
    // Set against the stored value, so that the flag must be overwritten by the load.
    p.Allow = true;
    p.LoadFromStream(st);
    EXPECT_EQ(p, Sample());
    EXPECT_EQ(st.Position(), st.Size());

    TMemoryStream old(Version1Record);
    TGaussPars q;
    // A version 1 record has no bytes for these two flags, so the loader has to leave them as they
    // were. They are set to the sample's values afterwards so that the comparison covers the other
    // fields.
    q.Allow = true;
    q.Below = false;
    q.LoadFromStream(old);
    EXPECT_EQ(old.Position(), 81 + 4);
    EXPECT_TRUE(q.Allow) << "kept";
    EXPECT_FALSE(q.Below) << "kept";
    q.Below = true;
    q.Allow = false;
    EXPECT_EQ(q, Sample());
}

TEST(GaussStreamsTest, ListStream) {
    TGaussList list;
    list.Items = {Sample(), TGaussPars()};
    list.Base = {1, 2};
    TMemoryStream st;
    list.SaveToStream(st);
    // A 32-bit 1, the little-endian item count 2, and then the records with nothing between them.
    const QByteArray expected = Hex("01000000 02000000") + Version2Record + ZeroRecord;
    EXPECT_EQ(st.Bytes().toHex(), expected.toHex()) << "the base is not stored";

    TGaussList back;
    // Five old items show that loading replaces the list and does not append to it.
    back.Items.resize(5, Sample());
    TMemoryStream in(expected);
    back.LoadFromStream(in);
    EXPECT_EQ(back.Items, list.Items);
    EXPECT_TRUE(back.Base.empty());
}

TEST(GaussStreamsTest, ListItemCountBeyondTheBytesLeftIsAReadError) {
    // One record follows, but the count claims 2^31 - 1 of them: refused
    // before anything is allocated.
    TMemoryStream st(Hex("01000000 ffffff7f") + ZeroRecord);
    TGaussList list;
    EXPECT_THROW(list.LoadFromStream(st), EReadError);
    // The count is signed, so these bytes read as -1.
    TMemoryStream negative(Hex("01000000 ffffffff"));
    EXPECT_THROW(list.LoadFromStream(negative), EReadError);
    // The shortest record is version 1 with an empty name, 81 bytes. Two of them need 162, and 83
    // are left.
    TMemoryStream two(Hex("01000000 02000000") + ZeroRecord);
    EXPECT_THROW(list.LoadFromStream(two), EReadError) << "two records need 162 bytes at least";
}

TEST(GaussStreamsTest, RecordCutInTheBandIsAReadError) {
    // The band fills bytes 36 to 43: the cuts fall before it, inside its first float, and one byte
    // before its end.
    for (const int cut : {36, 38, 43}) {
        TMemoryStream st(Version2Record.left(cut));
        TGaussPars p;
        EXPECT_THROW(p.LoadFromStream(st), EReadError) << cut;
    }
}

TEST(GaussStreamsTest, RecordCutShortIsAReadError) {
    // The cuts leave no version, half of the first double, nothing after the band, no name length,
    // and a complete name without its flags.
    for (const int cut : {0, 11, 44, 76, 84}) {
        TMemoryStream st(Version2Record.left(cut));
        TGaussPars p;
        EXPECT_THROW(p.LoadFromStream(st), EReadError) << cut;
    }
}

}  // namespace
}  // namespace zentrel
