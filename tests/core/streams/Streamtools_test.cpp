/*
 * Pins down the binary format of the stream helpers and how the readers treat short or damaged
 * input. Tables of lambdas run the writers against expected bytes and the readers against bytes
 * written by hand, so an error made alike in writer and reader would still show. Names with Read
 * return the value, names with Load fill a variable that may hold old content. The readers differ
 * on purpose in the tables at the end of the data: some raise, some give an empty value and
 * LoadInt32 keeps what it had. The last part covers the text form in hex digits.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/streams/Streamtools.h"

using namespace zentrel;

namespace {

// The digits are often given as several adjacent literals, which the compiler joins; each piece is
// one field such as a count or a row.
QByteArray Hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// Runs a writer on an empty stream, so the result is exactly what that writer put there.
QByteArray Written(const std::function<void(TStream&)>& write) {
    TMemoryStream stream;
    write(stream);
    return stream.Bytes();
}

// A stream whose reads fail as a broken disk would.
class TFailingStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    // Replaces just the reading. The size stays the real one, so a reader that looks at the bytes
    // left first still gets as far as the failing read.
    int64_t Read(void*, int64_t) override { throw EReadError("disk gone"); }
};

// The message of the error that reading raises, or "" when it raises none.
QString ReadFailure(const QByteArray& bytes, const std::function<void(TStream&)>& read) {
    // Catches the program's own Exception and its descendants; an error of another kind would
    // escape and fail the test.
    TMemoryStream stream(bytes);
    try {
        read(stream);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

}  // namespace

// Numbers are stored with the low byte first, so 0x01020304 becomes 04030201. Strings, arrays and
// lists start with a 32-bit count, nested ones have a further count for each row, and an empty one
// consists of its count alone.
TEST(Streamtools, WritersPutTheExactBytes) {
    struct Case {
        const char* name;
        std::function<void(TStream&)> write;
        // Lower-case digits, as toHex() produces them.
        const char* hex;
    };
    // Some rows show more than their name says. The Ansi form uses Windows-1252: the euro sign
    // becomes 80, and a Chinese character that it lacks becomes 3f, a question mark. The Unicode
    // count is in 16-bit units, so two characters have count 2 and take 4 bytes. The list that may
    // be absent has a leading byte, 00 for none and 01 for present. WriteIntList stores just the
    // low 32 bits, so 0x100000002 is written as 2.
    const Case cases[] = {
        {"Int32", [](TStream& s) { WriteInt32(s, -2); }, "feffffff"},
        {"Int32 order", [](TStream& s) { WriteInt32(s, 0x01020304); }, "04030201"},
        {"Int64", [](TStream& s) { WriteInt64(s, 0x0102030405060708); }, "0807060504030201"},
        {"Point", [](TStream& s) { WritePoint(s, {1, -1}); }, "01000000ffffffff"},
        {"Double", [](TStream& s) { WriteDouble(s, 1.0); }, "000000000000f03f"},
        {"DateTime", [](TStream& s) { WriteDateTime(s, -2.5); }, "00000000000004c0"},
        {"Single", [](TStream& s) { WriteSingle(s, 1.0f); }, "0000803f"},
        {"Byte", [](TStream& s) { WriteByte(s, 0xAB); }, "ab"},
        {"Boolean", [](TStream& s) { WriteByte(s, true); }, "01"},
        {"AnsiString", [](TStream& s) { WriteAnsiString(s, "Hi"); }, "020000004869"},
        {"AnsiString empty", [](TStream& s) { WriteAnsiString(s, ""); }, "00000000"},
        {"StringAsAnsi", [](TStream& s) { WriteStringAsAnsi(s, QString::fromUtf8("\u20ac\u00e9\u4e2d")); },
         "03000000" "80e93f"},
        {"UnicodeString", [](TStream& s) { WriteUnicodeString(s, QString::fromUtf8("A\u20ac")); },
         "02000000" "4100ac20"},
        {"UnicodeString empty", [](TStream& s) { WriteUnicodeString(s, ""); }, "00000000"},
        {"PointArray", [](TStream& s) { WritePointArray(s, {{1, 2}, {3, 4}}); },
         "02000000" "0100000002000000" "0300000004000000"},
        {"SingleArray", [](TStream& s) { WriteSingleArray(s, {1.0f, -2.0f}); },
         "02000000" "0000803f000000c0"},
        {"DoubleArray", [](TStream& s) { WriteDoubleArray(s, {2.0}); },
         "01000000" "0000000000000040"},
        {"DoubleArray empty", [](TStream& s) { WriteDoubleArray(s, {}); }, "00000000"},
        {"Int32Array", [](TStream& s) { WriteInt32Array(s, {7, -1}); }, "02000000" "07000000ffffffff"},
        {"PointArrays", [](TStream& s) { WritePointArrays(s, {{}, {{5, 6}}}); },
         "02000000" "00000000" "01000000" "0500000006000000"},
        {"Int32Matrix", [](TStream& s) { WriteInt32Matrix(s, {{1}, {2, 3}}); },
         "02000000" "0100000001000000" "020000000200000003000000"},
        {"DoubleMatrix", [](TStream& s) { WriteDoubleMatrix(s, {{1.0}}); },
         "01000000" "01000000" "000000000000f03f"},
        {"AnsiStringList", [](TStream& s) { WriteAnsiStringList(s, {"a", QString::fromUtf8("\u00fc")}); },
         "02000000" "0100000061" "01000000fc"},
        {"StringListOrNil none", [](TStream& s) { WriteStringListOrNil(s, std::nullopt); }, "00"},
        {"StringListOrNil", [](TStream& s) { WriteStringListOrNil(s, QStringList{"ab", ""}); },
         "01" "02000000" "0200000061006200" "00000000"},
        {"IntList", [](TStream& s) { WriteIntList(s, {1, intptr_t(0x100000002)}); },
         "02000000" "01000000" "02000000"},
    };
    // The name is added to the message because a failing row could not be told from its line
    // number.
    for (const Case& c : cases) EXPECT_EQ(Written(c.write).toHex(), QByteArray(c.hex)) << c.name;
}

TEST(Streamtools, ScalarsReadBack) {
    // The fields in order are an integer, a point, a double, a single, one byte and a date, 4 + 8
    // + 8 + 4 + 1 + 8 = 33 bytes together.
    TMemoryStream s(Hex("feffffff" "01000000ffffffff" "000000000000f03f" "0000803f" "02" "00000000000004c0"));
    EXPECT_EQ(ReadInt32(s), -2);
    EXPECT_EQ(ReadPoint(s), (TPoint{1, -1}));
    double d = 0;
    LoadDouble(s, d);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(ReadSingle(s), 1.0f);
    EXPECT_TRUE(ReadByte(s) != 0) << "any non-zero byte is a true Boolean";
    TDateTime t = 0;
    LoadDateTime(s, t);
    EXPECT_EQ(t, -2.5);
    // No bytes are left, so each reader took exactly the width of its type.
    EXPECT_EQ(s.BytesLeft(), 0);
}

TEST(Streamtools, ShortScalarsAtTheEnd) {
    TMemoryStream two(Hex("3412"));
    // The bytes 34 12 are the two low ones of the integer, and the rest counts as zero.
    EXPECT_EQ(ReadInt32(two), 0x1234) << "missing high bytes are 0";

    TMemoryStream empty;
    EXPECT_EQ(ReadSingle(empty), 0.0f) << "ReadSingle at the end gives 0";
    // Starts with a value other than 0, so the check proves that LoadSingle writes to the variable
    // even when nothing was read.
    float f = 5.0f;
    LoadSingle(empty, f);
    EXPECT_EQ(f, 0.0f);

    int32_t value = 0x11223344;
    LoadInt32(empty, value);
    EXPECT_EQ(value, 0x11223344) << "LoadInt32 reading nothing keeps the variable";
    TMemoryStream one(Hex("ff"));
    LoadInt32(one, value);
    // The single byte ff is the lowest one and replaces 44 in 0x11223344; the three bytes above it
    // stay.
    EXPECT_EQ(value, 0x112233ff) << "LoadInt32 keeps the bytes it did not read";
}

TEST(Streamtools, StringsReadBackAndAreCutToTheBytesLeft) {
    // The count says 10 but 4 bytes follow, and the string is cut to those 4 without an error.
    TMemoryStream ansi(Hex("0a000000" "80e9" "4142"));
    EXPECT_EQ(ReadAnsiString(ansi), QString::fromUtf8("\u20ac\u00e9AB"));

    // The count says 10 units and 5 bytes follow. Two whole units are read and the odd byte stays
    // in the stream, where the next read finds too little for a count and gives an empty string.
    TMemoryStream unicode(Hex("0a000000" "4100ac20" "42"));
    EXPECT_EQ(ReadUnicodeString(unicode), QString::fromUtf8("A\u20ac"));
    EXPECT_EQ(ReadUnicodeString(unicode), QString()) << "one byte left: count cannot be read";

    // Seven bytes hold three whole units of 2 bytes.
    TMemoryStream seven(Hex("0a000000" "41004200430044"));
    EXPECT_EQ(ReadUnicodeString(seven).size(), 3);

    TMemoryStream end;
    EXPECT_EQ(ReadUnicodeString(end), QString());
    // Old text must not survive a read at the end of the stream.
    QString text = "old";
    LoadUnicodeString(end, text);
    EXPECT_EQ(text, QString());
}

TEST(Streamtools, ArraysAndListsRoundTrip) {
    // The stream has no type marks, so the values must be read back in the order in which they
    // were written.
    TMemoryStream s;
    // Includes an empty row between filled ones, which must come back as a row and not be skipped.
    const TPointArrays points{{{1, 2}, {3, 4}}, {}, {{-5, 6}}};
    const TIntMatrix ints{{1, 2, 3}, {}, {-4}};
    const TDoubleMatrix doubles{{1.5, -2.25}, {}};
    // These characters exist in Windows-1252 and so survive the Ansi form; the Chinese one goes
    // into the Unicode list instead.
    const QStringList ansiLines{"one", "", QString::fromUtf8("dr\u00e9i")};
    const QStringList unicodeLines{QString::fromUtf8("\u4e2d"), "x"};
    WritePointArrays(s, points);
    WriteInt32Matrix(s, ints);
    WriteDoubleMatrix(s, doubles);
    WriteSingleArray(s, {0.5f, 3.0f});
    WriteInt32Array(s, {9, 8});
    WriteAnsiStringList(s, ansiLines);
    WriteStringListOrNil(s, unicodeLines);
    WriteStringListOrNil(s, std::nullopt);
    WriteIntList(s, {-1, 0, 42});
    s.SetPosition(0);

    // Filled beforehand, so the comparison also shows that loading replaces the old rows and does
    // not append to them.
    TPointArrays p{{{9, 9}}};
    LoadPointArrays(s, p);
    EXPECT_EQ(p, points);
    TIntMatrix i;
    LoadInt32Matrix(s, i);
    EXPECT_EQ(i, ints);
    EXPECT_EQ(ReadDoubleMatrix(s), doubles);
    EXPECT_EQ(ReadSingleArray(s), (TSingleVector{0.5f, 3.0f}));
    EXPECT_EQ(ReadInt32Array(s), (TIntVector{9, 8}));
    QStringList lines{"stale"};
    LoadAnsiStringList(s, lines);
    EXPECT_EQ(lines, ansiLines);
    EXPECT_EQ(ReadStringListOrNil(s), std::optional<QStringList>(unicodeLines));
    EXPECT_EQ(ReadStringListOrNil(s), std::nullopt);
    std::vector<intptr_t> list{7};
    LoadIntList(s, list);
    // The -1 was stored in 32 bits and must come back with its sign in the wider type.
    EXPECT_EQ(list, (std::vector<intptr_t>{-1, 0, 42}));
    EXPECT_EQ(s.BytesLeft(), 0);
}

TEST(Streamtools, BoolArraysReadAnyNonZeroByteAsTrue) {
    TMemoryStream s(Hex("03000000" "000102" "02000000" "ff00"));
    EXPECT_EQ(ReadBoolArray(s), (TBoolVector{false, true, true}));
    // Longer than the stored array: loading must shrink it to two items as well as set their
    // values.
    TBoolVector loaded{true, true, true, true};
    LoadBoolArray(s, loaded);
    EXPECT_EQ(loaded, (TBoolVector{true, false}));
}

TEST(Streamtools, DoubleArraysNearTheEnd) {
    // ReadDoubleArray treats a missing count as an empty array and leaves the position alone.
    // LoadDoubleArray raises in the same situation, as the table of read errors shows.
    TMemoryStream three(Hex("010000"));
    EXPECT_TRUE(ReadDoubleArray(three).empty());
    EXPECT_EQ(three.Position(), 0) << "fewer than 4 bytes left: nothing is read";

    // Three rows are announced. The first takes its count and one double, after which 2 bytes
    // remain, too few for the count of a second or third row.
    TMemoryStream rows(Hex("03000000" "01000000" "000000000000f03f" "0000"));
    EXPECT_EQ(ReadDoubleMatrix(rows), (TDoubleMatrix{{1.0}, {}, {}}))
        << "rows past the end come back empty";

    TMemoryStream unchecked(Hex("02000000" "000000000000f03f" "0000000000000040"));
    TDoubleVector values{5.0};
    LoadDoubleArrayUnchecked(unchecked, values);
    EXPECT_EQ(values, (TDoubleVector{1.0, 2.0}));
    // No count at all, a count of 0 and a count of -2 give an empty array without an error, and
    // the old 5.0 is gone.
    const char* emptyCases[] = {"", "00000000", "feffffff"};
    for (const char* hex : emptyCases) {
        TMemoryStream s(Hex(hex));
        values = {5.0};
        LoadDoubleArrayUnchecked(s, values);
        EXPECT_TRUE(values.empty()) << hex;
    }
}

namespace {

struct TReadErrorCase {
    const char* name;
    // A std::string and not a plain pointer, because one case puts its digits together at run
    // time.
    std::string hex;
    std::function<void(TStream&)> read;
};

// The error must have exactly this text. A reader that raises nothing gives an empty string from
// ReadFailure and so fails as well.
void ExpectReadErrors(std::initializer_list<TReadErrorCase> cases) {
    for (const TReadErrorCase& c : cases)
        EXPECT_EQ(ReadFailure(Hex(c.hex.c_str()), c.read), "Stream Read Error") << c.name;
}

}  // namespace

// Every reader that must refuse its input raises "Stream Read Error".
TEST(Streamtools, ReadErrors) {
    // The cases that are too large sit just beyond the limit where they can. Ten doubles need 80
    // bytes and 79 follow (two digits for each byte), and two doubles need 16 bytes where 8
    // follow. In the nested cases the outer count is readable, and a row or line inside is what
    // runs past the end.
    ExpectReadErrors({
        {"ReadInt32 at the end", "", [](TStream& s) { ReadInt32(s); }},
        {"ReadPoint at the end", "", [](TStream& s) { ReadPoint(s); }},
        {"ReadDouble at the end", "", [](TStream& s) { ReadDouble(s); }},
        {"LoadDouble at the end", "", [](TStream& s) { double d; LoadDouble(s, d); }},
        {"ReadByte at the end", "", [](TStream& s) { ReadByte(s); }},
        {"LoadByte at the end", "", [](TStream& s) { uint8_t b; LoadByte(s, b); }},
        {"ReadAnsiString no count", "", [](TStream& s) { ReadAnsiString(s); }},
        {"ReadDoubleArray count 10, 79 bytes left", "0a000000" + std::string(2 * 79, '0'),
         [](TStream& s) { ReadDoubleArray(s); }},
        {"LoadDoubleArray at the end", "", [](TStream& s) { TDoubleVector v; LoadDoubleArray(s, v); }},
        {"LoadDoubleArray count too large", "020000000000000000000000",
         [](TStream& s) { TDoubleVector v; LoadDoubleArray(s, v); }},
        {"ReadSingleArray count too large", "02000000000000", [](TStream& s) { ReadSingleArray(s); }},
        {"ReadInt32Array no count", "", [](TStream& s) { ReadInt32Array(s); }},
        {"LoadPointArray count too large", "01000000" "00000000", [](TStream& s) { TPointArray v; LoadPointArray(s, v); }},
        {"ReadBoolArray count too large", "03000000" "0101", [](TStream& s) { ReadBoolArray(s); }},
        {"LoadBoolArray no count", "", [](TStream& s) { TBoolVector v; LoadBoolArray(s, v); }},
        {"LoadPointArrays no row count", "", [](TStream& s) { TPointArrays v; LoadPointArrays(s, v); }},
        {"LoadPointArrays row past the end", "02000000" "00000000",
         [](TStream& s) { TPointArrays v; LoadPointArrays(s, v); }},
        {"LoadInt32Matrix bad row", "01000000" "05000000" "01000000",
         [](TStream& s) { TIntMatrix v; LoadInt32Matrix(s, v); }},
        {"ReadDoubleMatrix no row count", "", [](TStream& s) { ReadDoubleMatrix(s); }},
        {"LoadAnsiStringList line past the end", "02000000" "00000000",
         [](TStream& s) { QStringList l; LoadAnsiStringList(s, l); }},
        {"ReadStringListOrNil no presence byte", "", [](TStream& s) { ReadStringListOrNil(s); }},
    });
}

// A count from the stream is never trusted: negative counts, and counts whose
// items cannot fit in the bytes left (nested arrays, lists and the unchecked
// double array included), are refused before storage is sized for them.
TEST(Streamtools, UntrustedCountsAreRefusedRegression) {
    // With the low byte first, ffffff7f is 2147483647, the largest 32-bit count, 00000080 is the
    // smallest, -2147483648, and f0ffffff is -16. A string whose positive count is too large is
    // cut instead, so the two string cases use negative counts.
    ExpectReadErrors({
        {"ReadAnsiString negative count", "ffffffff41", [](TStream& s) { ReadAnsiString(s); }},
        {"ReadUnicodeString negative count", "feffffff4100", [](TStream& s) { ReadUnicodeString(s); }},
        {"ReadDoubleArray negative count", "ffffffff", [](TStream& s) { ReadDoubleArray(s); }},
        {"LoadSingleArray huge count", "ffffff7f", [](TStream& s) { TSingleVector v; LoadSingleArray(s, v); }},
        {"ReadInt32Array negative count", "00000080", [](TStream& s) { ReadInt32Array(s); }},
        {"LoadDoubleArrayUnchecked count too large", "ffffff7f" "0000",
         [](TStream& s) { TDoubleVector v; LoadDoubleArrayUnchecked(s, v); }},
        {"LoadPointArrays huge row count", "ffffff7f" "00000000",
         [](TStream& s) { TPointArrays v; LoadPointArrays(s, v); }},
        {"LoadInt32Matrix negative row count", "ffffffff", [](TStream& s) { TIntMatrix v; LoadInt32Matrix(s, v); }},
        {"ReadDoubleMatrix huge row count", "ffffff7f" "00",
         [](TStream& s) { ReadDoubleMatrix(s); }},
        {"LoadDoubleMatrix negative row count", "f0ffffff", [](TStream& s) { TDoubleMatrix v; LoadDoubleMatrix(s, v); }},
        {"LoadAnsiStringList huge count", "ffffff7f" "00000000",
         [](TStream& s) { QStringList l; LoadAnsiStringList(s, l); }},
        {"LoadAnsiStringList negative count", "ffffffff", [](TStream& s) { QStringList l; LoadAnsiStringList(s, l); }},
        {"ReadStringListOrNil huge count", "01" "ffffff7f", [](TStream& s) { ReadStringListOrNil(s); }},
        {"LoadIntList huge count", "ffffff7f" "01000000", [](TStream& s) { std::vector<intptr_t> l; LoadIntList(s, l); }},
        {"LoadIntList negative count", "ffffffff", [](TStream& s) { std::vector<intptr_t> l; LoadIntList(s, l); }},
    });
}

TEST(Streamtools, FailedReadsLeaveTheDestinationEmpty) {
    // The same 8 bytes serve three readers: a count of 5, then 4 bytes. Five rows or lines would
    // need at least 4 bytes each for their own counts, and five doubles would need 40, so each
    // reader refuses.
    TMemoryStream s(Hex("05000000" "01000000"));
    TIntMatrix matrix{{1}};
    EXPECT_THROW(LoadInt32Matrix(s, matrix), EReadError);
    // The old row must be gone: after an error the caller finds an empty value, not old or
    // half-loaded data.
    EXPECT_TRUE(matrix.empty());
    // The failed read has moved the position, so the next reader starts over from the count.
    s.SetPosition(0);
    TDoubleVector values{1.0};
    EXPECT_THROW(LoadDoubleArray(s, values), EReadError);
    EXPECT_TRUE(values.empty());
    s.SetPosition(0);
    QStringList lines{"x"};
    EXPECT_THROW(LoadAnsiStringList(s, lines), EReadError);
    EXPECT_TRUE(lines.empty());
}

// Which readers pass a failing stream's own error on, and which turn it into
// their own text.
TEST(Streamtools, StreamErrorsPassThroughOrAreConverted) {
    struct Case {
        const char* name;
        std::function<void(TStream&)> read;
        // Either "disk gone", the stream's own text, or the text that the reader puts in its
        // place. LoadInt32 has a wording of its own.
        const char* message;
    };
    const Case cases[] = {
        {"ReadInt32", [](TStream& s) { ReadInt32(s); }, "disk gone"},
        {"ReadDouble", [](TStream& s) { ReadDouble(s); }, "disk gone"},
        {"ReadAnsiString", [](TStream& s) { ReadAnsiString(s); }, "disk gone"},
        {"ReadInt32Array", [](TStream& s) { ReadInt32Array(s); }, "disk gone"},
        {"LoadInt32", [](TStream& s) { int32_t v; LoadInt32(s, v); }, "Stream Read Error (integer)"},
        {"ReadSingle", [](TStream& s) { ReadSingle(s); }, "Stream Read Error"},
        {"LoadSingle", [](TStream& s) { float v; LoadSingle(s, v); }, "Stream Read Error"},
        {"ReadUnicodeString", [](TStream& s) { ReadUnicodeString(s); }, "Stream Read Error"},
        {"LoadUnicodeString", [](TStream& s) { QString v; LoadUnicodeString(s, v); }, "Stream Read Error"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh stream with 16 bytes in it, so a reader that asks for the bytes
        // left does not take it for an empty one.
        TFailingStream stream(QByteArray(16, '\1'));
        try {
            c.read(stream);
            // ADD_FAILURE, unlike FAIL, does not leave the function, so the remaining cases still
            // run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
    }
}

// A stream that claims more bytes than it delivers: the short block is noticed.
TEST(Streamtools, ShortBlockReadIsDetected) {
    class TShortStream : public TMemoryStream {
    public:
        using TMemoryStream::TMemoryStream;
        // Claims 100 bytes more than there are, which lets a count pass the check against the
        // bytes left and moves the shortage to the read itself.
        int64_t Size() const override { return TMemoryStream::Size() + 100; }
    };
    // Three integers need 12 bytes. The stream claims 108 after the count but delivers 8, so the
    // block comes back short.
    TShortStream s(Hex("03000000" "0100000002000000"));
    TIntVector values{1};
    EXPECT_THROW(values = ReadInt32Array(s), EReadError);
    // The error leaves the expression before the assignment, so the variable keeps its old value.
    EXPECT_EQ(values, (TIntVector{1}));
    // Eight characters seem to fit, so the string is not cut to the bytes left as in the test
    // above; the short read then has to raise.
    TShortStream text(Hex("08000000" "4142"));
    EXPECT_THROW(ReadAnsiString(text), EReadError);
}

TEST(Streamtools, HexText) {
    // Each 16-bit unit becomes four upper-case digits with the low byte first: "A" is 0041 and
    // gives 4100, the euro sign is 20AC and gives AC20.
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"A", "4100"},
        {"AB", "41004200"},
        {QString::fromUtf8("\u20ac"), "AC20"},
        {QString::fromUtf8("Profil \u00fc/\u4e2d"), "500072006F00660069006C002000FC002F002D4E"},
    };
    for (const auto& [text, hex] : cases) {
        EXPECT_EQ(StringToHex(text), hex) << text.toStdString();
        EXPECT_EQ(HexToString(hex), text) << text.toStdString();
        // Upper case is what StringToHex writes, but lower-case digits must be read as well.
        EXPECT_EQ(HexToString(hex.toLower()), text) << text.toStdString();
    }
    // Digits are taken in groups of four, so 4100 gives "A" and the remaining 42 is half a
    // character.
    EXPECT_EQ(HexToString("410042"), "A") << "a partial group is dropped";
    // The second group is zz00. What follows the bad group is not read either.
    EXPECT_EQ(HexToString("4100zz004200"), "A") << "the conversion stops at a non-digit";
    // A general number parser would accept the sign in "+100"; here it counts as a non-digit and
    // ends the conversion at once.
    EXPECT_EQ(HexToString("+1003000"), "");
}

// Each reader on a small hand-written fixture; it must consume the whole of it.
TEST(Streamtools, ReadersDecodeHandWrittenBytes) {
    struct Case {
        const char* name;
        const char* hex;
        // Returns whether the decoded value is the expected one. The comparison sits in the lambda
        // because the result type differs from case to case.
        std::function<bool(TStream&)> decodes;
    };
    const Case cases[] = {
        {"LoadPointArray", "02000000" "01000000ffffffff" "0300000004000000", [](TStream& s) {
             // Most of the Load cases with old content use it to show that loading replaces it.
             TPointArray v{{9, 9}};
             LoadPointArray(s, v);
             return v == TPointArray{{1, -1}, {3, 4}};
         }},
        {"LoadSingleArray", "02000000" "0000803f000000c0", [](TStream& s) {
             TSingleVector v{9};
             LoadSingleArray(s, v);
             return v == TSingleVector{1.0f, -2.0f};
         }},
        {"ReadSingleArray empty", "00000000", [](TStream& s) { return ReadSingleArray(s).empty(); }},
        {"LoadDoubleArray", "01000000" "0000000000000040", [](TStream& s) {
             TDoubleVector v{9};
             LoadDoubleArray(s, v);
             return v == TDoubleVector{2.0};
         }},
        {"ReadInt32Array", "02000000" "07000000ffffffff",
         [](TStream& s) { return ReadInt32Array(s) == TIntVector{7, -1}; }},
        {"LoadPointArrays", "02000000" "00000000" "01000000" "0500000006000000", [](TStream& s) {
             TPointArrays v;
             LoadPointArrays(s, v);
             return v == TPointArrays{{}, {{5, 6}}};
         }},
        {"LoadInt32Matrix no rows", "00000000", [](TStream& s) {
             // A row count of 0 is valid and must still clear the old row.
             TIntMatrix v{{1}};
             LoadInt32Matrix(s, v);
             return v.empty();
         }},
        {"LoadDoubleMatrix", "01000000" "01000000" "000000000000f03f", [](TStream& s) {
             TDoubleMatrix v;
             LoadDoubleMatrix(s, v);
             return v == TDoubleMatrix{{1.0}};
         }},
        {"LoadAnsiStringList", "02000000" "0100000061" "01000000fc", [](TStream& s) {
             QStringList l;
             LoadAnsiStringList(s, l);
             return l == QStringList{"a", QString::fromUtf8("\u00fc")};
         }},
        {"LoadAnsiStringList at the end", "", [](TStream& s) {
             // With no byte left the list comes back empty and no error is raised, although a
             // count that can be read but does not fit raises one.
             QStringList l{"x"};
             LoadAnsiStringList(s, l);
             return l.isEmpty();
         }},
        {"ReadStringListOrNil", "01" "02000000" "0200000061006200" "00000000",
         [](TStream& s) { return ReadStringListOrNil(s) == QStringList{"ab", ""}; }},
        {"ReadStringListOrNil without count", "02",
         [](TStream& s) { return ReadStringListOrNil(s) == QStringList{}; }},
        {"LoadIntList", "02000000" "01000000" "feffffff", [](TStream& s) {
             // The second item feffffff must be read as a signed 32-bit number, -2, before it is
             // widened to intptr_t.
             std::vector<intptr_t> l;
             LoadIntList(s, l);
             return l == std::vector<intptr_t>{1, -2};
         }},
        {"LoadIntList at the end", "", [](TStream& s) {
             // As with the Ansi list, a missing count clears the list and is not an error.
             std::vector<intptr_t> l{5};
             LoadIntList(s, l);
             return l.empty();
         }},
        {"LoadUnicodeString", "02000000" "4100ac20", [](TStream& s) {
             QString text = "old";
             LoadUnicodeString(s, text);
             return text == QString::fromUtf8("A\u20ac");
         }},
    };
    // The row with 02 and nothing after it gives an empty list and not std::nullopt: any non-zero
    // first byte means that a list is present, and its missing count is read as no lines.
    for (const Case& c : cases) {
        TMemoryStream stream(Hex(c.hex));
        EXPECT_TRUE(c.decodes(stream)) << c.name;
        // Catches a reader that returns the right value but stops early, which would shift
        // whatever is read next from the same stream.
        EXPECT_EQ(stream.BytesLeft(), 0) << c.name;
    }
}
