// Reading and writing the keyword/value tokens of a TEXT segment.
#include <gtest/gtest.h>

#include "FcsTestSupport.h"
#include "platform/Exceptions.h"

namespace zentrel::test {
namespace {

// Returns the exact bytes written, so tests can check delimiters and encoding as well as values.
QByteArray Written(const TText& text) {
    TMemoryStream stream;
    text.WriteTo(stream);
    return stream.Bytes();
}

struct TTokenCase {
    const char* segment;
    std::vector<std::pair<QString, QString>> keywords;
};

// The first byte of the segment is its delimiter, and a doubled one stands for the character
// itself. Blank tokens before the first keyword and white space after the last add no pair.
TEST(FcsTextSegment, TokensOfHandWrittenSegments) {
    const TTokenCase cases[] = {
        {"/$P1N/FSC//A/", {{"$P1N", "FSC/A"}}},
        {"/  //$P1N/FSC/$P1S/x/ \r\n", {{"$P1N", "FSC"}, {"$P1S", "x"}}},
        {"/A/1/B/2/C/", {{"A", "1"}, {"B", "2"}}},                       // unpaired last token
        {"/A/1/B/2/A/3/", {{"A", "3"}, {"B", "2"}}},                     // repeat keeps place
        {"/ A / 1 /B/ 2/", {{"A", "1"}, {"B", "2"}}},                     // trimmed
        {"|K|a||b|", {{"K", "a|b"}}},                                     // other delimiter
        {"/", {}},
    };
    for (const TTokenCase& c : cases) {
        SCOPED_TRACE(c.segment);
        TReadText read = ReadText(c.segment);
        EXPECT_EQ(read.text->Pairs(), c.keywords);
    }
}

TEST(FcsTextSegment, WritesDelimiterDoubledAndEmptyAsBlank) {
    TReadText read = ReadText("/$P1N/FSC//A/");
    EXPECT_EQ(Written(*read.text), QByteArray("/$P1N/FSC//A/"));
    EXPECT_EQ(read.text->Size(), 13);

    // An empty token is written as a blank, because two delimiters in a row would read back as one
    // escaped character.
    TText text;
    text.Add("$COM", "");
    text.Add("", "x");
    EXPECT_EQ(Written(text), QByteArray("/$COM/ / /x/"));
}

struct TDelimiterCase {
    char delim;  // the TEXT's own delimiter
    std::vector<std::pair<QString, QString>> keywords;
    const char* written;
};

// A key or value that begins or ends with the delimiter would read back
// wrongly: another delimiter, found in none of them, is written instead.
TEST(FcsTextSegment, DelimiterReadsBackUnchanged) {
    // A delimiter inside a value is only doubled, as in x|y. At an edge it can't be: "/" gives way
    // to "|", and where "|" also occurs in the text, to "\". A form feed is replaced by "/" even
    // though no value contains it.
    const TDelimiterCase cases[] = {
        {'/', {{"$P1N", "FSC/A"}}, "/$P1N/FSC//A/"},
        {'/', {{"$OP", "/leading slash"}, {"$COM", "/"}}, "|$OP|/leading slash|$COM|/|"},
        {'/', {{"$COM", "trailing slash/"}}, "|$COM|trailing slash/|"},
        {'/', {{"$COM", "/|"}, {"$SRC", "a/b|c"}}, "\\$COM\\/|\\$SRC\\a/b|c\\"},
        {'|', {{"$FIL", "C:/data/"}, {"$COM", "x|y"}}, "|$FIL|C:/data/|$COM|x||y|"},
        {'|', {{"$SRC", "|pipe"}, {"$FIL", "C:/data/"}}, "\\$SRC\\|pipe\\$FIL\\C:/data/\\"},
        {'\f', {{"$COM", ""}}, "/$COM/ /"},
    };
    for (const TDelimiterCase& c : cases) {
        SCOPED_TRACE(c.written);
        TText text;
        text.Delim = c.delim;
        for (const auto& [key, value] : c.keywords) text.Add(key, value);
        EXPECT_EQ(Written(text), QByteArray(c.written));
        // Size has to agree with the bytes written, including doubled characters and a changed
        // delimiter.
        EXPECT_EQ(text.Size(), qsizetype(strlen(c.written)));
        TReadText read = ReadText(c.written);
        std::vector<std::pair<QString, QString>> expected = c.keywords;
        for (auto& pair : expected) pair.second = pair.second.trimmed();
        EXPECT_EQ(read.text->Pairs(), expected);
    }
}

// The key /k begins with the text's own delimiter, so another is required, but each value contains
// every character from '!' to '~' and none is free. Size depends on the same choice and throws
// too.
TEST(FcsTextSegment, NoFreeDelimiterRefusesToWrite) {
    QString every;
    for (char c = '!'; c < 127; ++c) every += QLatin1Char(c);
    TText text;
    for (QChar c : every) text.Add(QString(c) + u'k', every);
    TMemoryStream stream;
    EXPECT_THROW(text.WriteTo(stream), Exception);
    EXPECT_THROW(text.Size(), Exception);
}

// A repeated keyword replaces the value but keeps the place and spelling of the first one, so $P1N
// changes $p1n and the count stays 2.
TEST(FcsTextSegment, KeywordNamesIgnoreCaseAndKeepTheirSpelling) {
    TReadText read = ReadText("/$p1n/FSC/$tot/3/$P1N/SSC/");
    EXPECT_EQ(read.text->count(), 2);
    EXPECT_EQ(read.text->GetValue("$P1N"), "SSC");
    EXPECT_EQ(read.text->TOT(), 3);
    read.text->Add("$Tot", "4");
    EXPECT_EQ(Written(*read.text), QByteArray("/$p1n/SSC/$tot/4/"));
    EXPECT_TRUE(read.text->Remove("$TOT"));
    EXPECT_EQ(Written(*read.text), QByteArray("/$p1n/SSC/"));
}

TEST(FcsTextSegment, Utf8WhenValidElseWindows1252) {
    TReadText utf8 = ReadText(QByteArray("/$OP/J\xC3\xBCrgen/"));
    EXPECT_EQ(utf8.text->GetValue("$OP"), QString::fromUtf8("J\xC3\xBCrgen"));
    EXPECT_TRUE(utf8.text->Utf8Text);
    EXPECT_EQ(Written(*utf8.text), QByteArray("/$OP/J\xC3\xBCrgen/"));

    // A lone FC byte is not valid UTF-8, so the whole segment is read as Windows-1252, where 80 is
    // the euro sign. Writing uses the same encoding and returns the same bytes.
    TReadText ansi = ReadText(QByteArray("/$OP/J\xFCrgen/$COM/\x80/"));
    EXPECT_EQ(ansi.text->GetValue("$OP"), QString::fromUtf8("J\xC3\xBCrgen"));
    EXPECT_EQ(ansi.text->GetValue("$COM"), QString::fromUtf8("\xE2\x82\xAC"));  // euro sign
    EXPECT_FALSE(ansi.text->Utf8Text);
    EXPECT_EQ(Written(*ansi.text), QByteArray("/$OP/J\xFCrgen/$COM/\x80/"));

    // The flag also decides how the text is written, so setting it converts the output to UTF-8.
    ansi.text->Utf8Text = true;
    EXPECT_EQ(Written(*ansi.text), QByteArray("/$OP/J\xC3\xBCrgen/$COM/\xE2\x82\xAC/"));
}

// The stream has 5 bytes and the caller claims 2^40. EReadError shows that the length was checked
// against the stream, where an attempt to allocate would fail differently.
TEST(FcsTextSegment, LengthBeyondStreamFailsBeforeAllocating) {
    TMemoryStream stream(QByteArray("/A/1/"));
    TStreamTextSource source(stream, 0);
    EXPECT_THROW(TText({}, &source, int64_t(1) << 40, 0), EReadError);
}

// With no source the length of 100 is ignored, and the text starts empty with '/' as its
// delimiter.
TEST(FcsTextSegment, EmptyWithoutSource) {
    TText text({}, nullptr, 100, 3);
    EXPECT_EQ(text.count(), 0);
    EXPECT_EQ(text.Delim, '/');
    EXPECT_EQ(text.Decimate, 3);
}

TEST(FcsTextSegment, AssignAndCloneCopyKeywordsAndDecodedFields) {
    TReadText read = ReadText(ListModeSegment(2, 16, "10"), 40);
    read.text->DeletedPars = {1};
    std::unique_ptr<TText> copy = read.text->Clone();
    EXPECT_EQ(copy->Pairs(), read.text->Pairs());
    EXPECT_EQ(copy->pars.size(), 2u);
    EXPECT_EQ(copy->pars[1].name, "P2");
    EXPECT_EQ(copy->DeletedPars, std::vector<int>{1});
    EXPECT_EQ(copy->NameToIndBefore.value("P2"), 1);
    EXPECT_EQ(copy->tot, 10);
    EXPECT_EQ(copy->DataType, 'I');
    // Assigning null leaves the keywords as they are.
    copy->Assign(nullptr);
    EXPECT_EQ(copy->count(), read.text->count());
}

// Unreadable numbers give 0 instead of an error, offsets may exceed 32 bits, and BTIM takes
// $BEGINDATETIME when its own keyword is absent. Accessors count parameters from 0, so PnG(1)
// reads $P2G and SetPnB(0, 16) writes $P1B.
TEST(FcsTextSegment, TypedKeywords) {
    TText text;
    text.Add("$PAR", " 3");
    text.Add("$TOT", " 12 ");
    text.Add("$BEGINDATA", "5000000000");
    text.Add("$TIMESTEP", "0.01");
    text.Add("$VOL", "x");
    text.Add("$BEGINDATETIME", "2021-03-05T10:00:00");
    text.Add("$P2G", "2.5");
    EXPECT_EQ(text.PAR(), 0);  // read without trimming
    EXPECT_EQ(text.TOT(), 12);
    EXPECT_EQ(text.BEGINDATA(), 5000000000);
    EXPECT_DOUBLE_EQ(text.TIMESTEP(), 0.01);
    EXPECT_EQ(text.VOL(), 0);
    EXPECT_EQ(text.BTIM(), "2021-03-05T10:00:00");  // falls back
    EXPECT_DOUBLE_EQ(text.PnG(1), 2.5);
    text.SetPnB(0, 16);
    text.SetPnV(0, 0.5);
    text.SetSINGLESTAIN("yes");
    EXPECT_EQ(text.GetValue("$P1B"), "16");
    EXPECT_EQ(text.GetValue("$P1V"), "0.5");
    EXPECT_EQ(text.GetValue("SINGLESTAIN"), "yes");
    text.SetPAR(4);
    EXPECT_EQ(text.PAR(), 4);
}

}  // namespace
}  // namespace zentrel::test
