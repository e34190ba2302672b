// Decoding the event-data description of a read TEXT.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "FcsTestSupport.h"
#include "core/text/TextHelpers.h"

namespace zentrel::test {
namespace {

using TOrder = std::array<int, 8>;

// One 32-bit parameter and one event, so 4 bytes of DATA match the description and only type and
// byte order vary.
QByteArray WithByteOrder(const char* dataType, const char* order) {
    return Segment({{"$DATATYPE", dataType}, {"$MODE", "L"}, {"$BYTEORD", order}, {"$PAR", "1"},
                    {"$TOT", "1"}, {"$P1N", "A"}, {"$P1B", "32"}});
}

// ByteOrd always has eight places. A shorter order is repeated with an offset until they are full:
// 2,1 becomes 2,1,4,3,6,5,8,7. Type D is the exception, where 4,3,2,1 means that all eight bytes
// are reversed. An order of three entries does not divide eight, so the remaining places stay 0.
TEST(FcsTextDecode, ByteOrder) {
    struct {
        const char* dataType;
        const char* order;
        TOrder expected;
        bool little;
    } cases[] = {
        {"F", "4,3,2,1", {4, 3, 2, 1, 8, 7, 6, 5}, false},
        {"I", "2,1", {2, 1, 4, 3, 6, 5, 8, 7}, false},
        {"I", "1,2", {1, 2, 3, 4, 5, 6, 7, 8}, true},
        {"D", "1,2,3,4", {1, 2, 3, 4, 5, 6, 7, 8}, true},
        {"d", "4,3,2,1", {8, 7, 6, 5, 4, 3, 2, 1}, false},
        {"I", "1234", {1, 2, 3, 4, 5, 6, 7, 8}, true},
        {"I", "3,1,2", {3, 1, 2, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dataType) + " " + c.order);
        TReadText read = ReadText(WithByteOrder(c.dataType, c.order), 4);
        EXPECT_EQ(read.text->ByteOrd, c.expected);
        EXPECT_EQ(read.text->LittleEndian, c.little);
        EXPECT_EQ(read.text->ByteCount, 8);
    }
    EXPECT_EQ(ReadText(WithByteOrder("I", "1234"), 4).text->DataType, 'I');
    // An entry that is not a number raises an error instead of falling back to a default order.
    EXPECT_THROW(ReadText(WithByteOrder("I", "1,x"), 4), EConvertError);
}

// The mask is the next power of two at or above the range, less one: 1000 rounds up to 1024 and
// gives 1023. Zero, blank and unreadable ranges give 24 bits. 4611686018427387905 is 2^62 + 1,
// whose next power, 2^63, does not fit int64_t, so the mask stops at the largest value.
TEST(FcsTextDecode, RangeGivesMask) {
    struct {
        const char* range;
        int64_t mask;
    } cases[] = {
        {"1024", 1023},
        {"1000", 1023},
        {"0", (1 << 24) - 1},
        {" ", (1 << 24) - 1},
        {"x", (1 << 24) - 1},
        {"1", 0},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"4611686018427387905", std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        // The extra $P1R comes after the 1024 that ListModeSegment writes and replaces it.
        TReadText read = ReadText(ListModeSegment(1, 16, "1", {{"$P1R", c.range}}), 2);
        EXPECT_EQ(read.text->pars[0].mask, c.mask);
    }
}

TEST(FcsTextDecode, ParameterFields) {
    TReadText read = ReadText(
        ListModeSegment(3, 16, "10",
                        {{"$P3N", " "}, {"$P1E", "4,1"}, {"$P2E", " "}, {"$P1G", " 2.5 "},
                         {"$P2G", "x"}, {"P1DISPLAY", "log"}, {"$P2DATATYPE", "f"},
                         {"#P1Label", "CD3"}, {"#P2Label", "NA"}}),
        60);
    const std::vector<TPar>& pars = read.text->pars;
    ASSERT_EQ(pars.size(), 3u);
    // A blank name is replaced by "nn" and the index counted from 0, so the third parameter
    // becomes nn2.
    EXPECT_EQ(pars[2].name, "nn2");
    EXPECT_EQ(pars[0].decade, 4);
    EXPECT_EQ(pars[0].intersect, 1);
    // A blank $PnE means no amplification, and an unreadable gain falls back to 1, but an
    // unreadable $PnE throws, as the last check shows.
    EXPECT_EQ(pars[1].decade, 0);
    EXPECT_EQ(pars[1].intersect, 1);
    EXPECT_EQ(pars[0].gain, 2.5);
    EXPECT_EQ(pars[1].gain, 1);
    EXPECT_TRUE(pars[0].DisplayLog);
    EXPECT_FALSE(pars[1].DisplayLog);
    EXPECT_EQ(pars[1].DataType, 'F');
    // One parameter whose type differs from $DATATYPE is enough to set this.
    EXPECT_TRUE(read.text->MixedDataType);
    EXPECT_EQ(read.text->GetValue("$P1S"), "CD3");  // label becomes the long name
    // The label NA is not taken over as a name.
    EXPECT_EQ(read.text->GetValue("$P2S"), "");
    EXPECT_THROW(ReadText(ListModeSegment(1, 16, "1", {{"$P1E", "x"}}), 2), EConvertError);
}

TEST(FcsTextDecode, WidthsAndBitPacking) {
    // Two 10-bit values need 20 bits, so 3 bytes hold a packed event, against 4 when each value
    // has two bytes of its own. Only the DATA length tells the layouts apart: 300 bytes for 100
    // events mean packed, 400 mean whole bytes.
    TReadText small = ReadText(ListModeSegment(2, 10, "100"), 100 * 3);
    EXPECT_EQ(small.text->pars[0].bytes, 2);
    EXPECT_TRUE(small.bitPacked);
    TReadText whole = ReadText(ListModeSegment(2, 10, "100"), 100 * 4);
    EXPECT_FALSE(whole.bitPacked);
    TReadText histogram = ReadText(ListModeSegment(2, 10, "100", {{"$MODE", "H"}}), 0);
    EXPECT_FALSE(histogram.bitPacked);

    // The zero width of the second parameter comes out as 32 bits, which makes events of 8 bytes,
    // and 80 bytes then give 10 events.
    TReadText mixed = ReadText(ListModeSegment(2, 16, "0", {{"$P2B", "0"}, {"$P1B", "32"}}), 80);
    EXPECT_EQ(mixed.text->pars[1].bits, 32);
    EXPECT_EQ(mixed.text->tot, 10);  // no $TOT: from the DATA length
    EXPECT_EQ(mixed.text->OriginalTotal, 0);
}

// The keywords are still kept and $PAR is still read, but without $DATATYPE no parameter is
// decoded and no error is raised.
TEST(FcsTextDecode, MissingDataTypeDecodesNothing) {
    TReadText read = ReadText(Segment({{"$MODE", "L"}, {"$PAR", "1"}, {"$P1N", "A"}}));
    EXPECT_EQ(read.text->count(), 3);
    EXPECT_EQ(read.text->DataType, 0);
    EXPECT_TRUE(read.text->pars.empty());
    EXPECT_EQ(read.text->par_count_before, 1);
}

// Compares the whole message, since several causes share one exception type. A segment that reads
// without error is reported as a failure too.
void ExpectFailure(const QByteArray& segment, const QString& message, int64_t dataLength = 0) {
    try {
        ReadText(segment, dataLength);
        ADD_FAILURE() << "no error for " << segment.constData();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

TEST(FcsTextDecode, Failures) {
    // $MODE is absent here, which has its own message, while a missing $PAR below gives the
    // general one.
    ExpectFailure(Segment({{"$DATATYPE", "I"}, {"$PAR", "1"}, {"$P1N", "A"}, {"$P1B", "8"}}),
                  "FCS Error: Cannot get mandatory pars");
    ExpectFailure(ListModeSegment(2, 16, "1", {{"$P2N", "P1"}}), "Duplicate par name P1");
    ExpectFailure(Segment({{"$DATATYPE", "I"}, {"$MODE", "L"}}), "Error reading a dataset");
    ExpectFailure(ListModeSegment(2, 16, "1", {{"$TOT", "many"}}), "'many' is not a valid integer value");
}

// The segment describes one parameter, so a count of two billion must be refused before anything
// is sized by it. A blank $PAR beside a keyword numbered two billion ends the same way.
TEST(FcsTextDecode, RegressionParCountBeyondKeywordsIsRefused) {
    ExpectFailure(ListModeSegment(1, 16, "1", {{"$PAR", "2000000000"}}), "Error reading a dataset");
    ExpectFailure(ListModeSegment(1, 16, "1", {{"$PAR", " "}, {"$P2000000000N", "X"}}),
                  "Error reading a dataset");
}

// With $TOT 0 the event count comes from dividing the DATA length by the event width, so a width
// of zero can't be allowed through. Negative widths are refused as well.
TEST(FcsTextDecode, RegressionZeroWidthEventIsRefused) {
    ExpectFailure(ListModeSegment(2, 0, "0"), "Error reading a dataset", 100);
    ExpectFailure(ListModeSegment(2, 16, "1", {{"$P1B", "-16"}}), "Error reading a dataset", 100);
}

// Unlike the failures above, this does not throw: the text is read and a flag on the source
// reports the case.
TEST(FcsTextDecode, VariableLengthAsciiIsNotImplemented) {
    TReadText read = ReadText(ListModeSegment(1, 16, "1", {{"$DATATYPE", "A"}, {"$P1B", "*"}}), 10);
    EXPECT_TRUE(read.notImplemented);
}

// 4 keeps one event in five, so 1000 become 200. -300 keeps 300, and -5000 asks for more than
// there are and keeps all. $TOT is rewritten to the kept count, while OriginalTotal still holds
// the count of the file.
TEST(FcsTextDecode, Decimation) {
    struct {
        int decimate;
        int64_t tot;
        const char* written;
    } cases[] = {{4, 200, "200"}, {-300, 300, "300"}, {-5000, 1000, "1000"}, {0, 1000, "1000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimate);
        TReadText read = ReadText(ListModeSegment(1, 16, "1000"), 2000, {}, c.decimate);
        EXPECT_EQ(read.text->tot, c.tot);
        EXPECT_EQ(read.text->OriginalTotal, 1000);
        EXPECT_EQ(read.text->GetValue("$TOT"), c.written);
    }
}

// The selection is applied in file order and the unknown name is ignored. P3 becomes parameter 2,
// taking its $P3S along as $P2S, and no $P3N is left behind. Rows and columns 1 and 3 of the
// spillover remain: 1,0.2 and 0.5,1. NameToIndBefore still gives the place in the file, which is
// needed to find the bytes of an event.
TEST(FcsTextDecode, SelectionRenumbersAndCutsSpillover) {
    TReadText read = ReadText(
        ListModeSegment(3, 16, "10",
                        {{"$P3S", "CD4"}, {"$SPILLOVER", "3,P1,P2,P3,1,0.1,0.2,0.3,1,0.4,0.5,0.6,1"}}),
        60, {"P3", "P1", "nope"});
    TText& text = *read.text;
    EXPECT_EQ(text.par_count_before, 3);
    EXPECT_EQ(text.par_Count_after, 2);
    EXPECT_EQ(text.GetValue("$PAR"), "2");
    EXPECT_EQ(text.GetValue("$P1N"), "P1");
    EXPECT_EQ(text.GetValue("$P2N"), "P3");
    EXPECT_EQ(text.GetValue("$P2S"), "CD4");
    EXPECT_FALSE(text.ContainsKey("$P3N"));
    EXPECT_EQ(text.GetValue("$SPILLOVER"), "2,P1,P3,1,0.2,0.5,1");
    EXPECT_EQ(text.NameToIndAfter.value("P3"), 1);
    EXPECT_EQ(text.NameToIndBefore.value("P3"), 2);
    ASSERT_EQ(text.pars.size(), 2u);
    EXPECT_EQ(text.pars[1].name, "P3");
}

TEST(FcsTextDecode, TimeAndPrismParameters) {
    TReadText read = ReadText(
        ListModeSegment(3, 16, "1", {{"$P2N", "TIME"}, {"$P3N", "PRISM"}, {"$TIMESTEP", "0.01"}}), 6);
    // The two fields count differently: TIME is the second parameter and TimePar is 2, counted
    // from 1, whereas PRISM is the third and prizmpar is also 2, counted from 0.
    EXPECT_EQ(read.text->TimePar, 2);
    EXPECT_EQ(read.text->prizmpar, 2);
    EXPECT_EQ(read.text->timestep, 0.01);
}

// True for little-endian values of one width. A second width or a swapped byte order makes it
// false.
TEST(FcsTextDecode, DataDoNotNeedConversion) {
    TReadText plain = ReadText(ListModeSegment(2, 16, "1", {{"$BYTEORD", "1,2"}}), 4);
    EXPECT_TRUE(plain.text->DataDoNotNeedConversion());
    EXPECT_EQ(plain.text->BytesPerPar, 2);
    EXPECT_EQ(plain.text->Mask, 1023);
    TReadText uneven = ReadText(ListModeSegment(2, 16, "1", {{"$P2B", "8"}}), 4);
    EXPECT_FALSE(uneven.text->DataDoNotNeedConversion());
    TReadText swapped = ReadText(ListModeSegment(2, 16, "1", {{"$BYTEORD", "2,1"}}), 4);
    EXPECT_FALSE(swapped.text->DataDoNotNeedConversion());
}

}  // namespace
}  // namespace zentrel::test
