// Small files as other writers make them, and damaged ones, opened by name
// as the program opens them: what each gives, or the reason it is refused.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cctype>
#include <optional>

#include "FcsFiles.h"
#include "FcsTestSupport.h"
#include "fcs/FcsStream.h"

namespace zentrel::test {
namespace {

// One row of the table below. The trailing defaults let a row stop at the last field it needs, and
// an empty refusal means that the file must open.
struct TAwkwardFile {
    const char* what;
    QByteArray bytes;
    TEvents events;                 // what the file gives, unless refused
    QStringList names = {};         // the decoded parameter names, when given
    // Handed to the reader as it is. In the table -5 asks for five events: 20 events give a step
    // of 4.
    int decimate = 0;
    std::vector<int> ids = {};      // the event IDs, when given
    bool cutShort = false;          // "Bad FCS File" reported
    QString refusal = {};           // refused with this reason
    // -1 keeps the parameters as they were read.
    int deleted = -1;               // parameter deleted before the spillover is taken
    // Unset means that the spillover is not looked at, which differs from expecting an empty list.
    std::optional<std::vector<int>> spillInds = {};
};

// GoogleTest finds this by argument lookup and prints the description instead of a dump of the
// object's bytes.
void PrintTo(const TAwkwardFile& file, std::ostream* os) { *os << file.what; }

// There is no "$PnN" here, so the reader has to make up the names; the table expects nn0 and nn1.
QByteArray NoNames() {
    return Segment({{"$DATATYPE", "I"}, {"$MODE", "L"}, {"$BYTEORD", "1,2"}, {"$PAR", "2"}, {"$TOT", "2"},
                    {"$P1B", "16"}, {"$P1R", "1024"}, {"$P2B", "16"}, {"$P2R", "1024"}});
}

QByteArray LowerCaseNames() {
    return Segment({{"$datatype", "I"}, {"$mode", "L"}, {"$byteord", "1,2"}, {"$par", "2"}, {"$tot", "2"},
                    {"$p1n", "FSC"}, {"$p1b", "16"}, {"$p1r", "1024"},
                    {"$P2n", "SSC"}, {"$p2B", "16"}, {"$p2r", "1024"}});
}

// Ranges 1000 and 50000 on 16 bits: masks 1023 and 65535.
QByteArray TwoRanges(const char* byteord, const QByteArray& data) {
    // A range that is no power of two is rounded up before masking: 1000 becomes 1024, so 28470 &
    // 1023 = 822, while under 65535 the same 28470 comes through whole.
    return FcsFile("FCS3.0", ListText("I", byteord, {"A:16:1000", "B:16:50000"}, "2"), data);
}

// 80 bytes of DATA, 20 events (i, 100 + i), and "$TOT" claiming 10^13.
QByteArray ClaimsTenTrillion() {
    QByteArray data;
    for (unsigned i = 0; i < 20; ++i) data += Le16({i, 100 + i});
    return FcsFile("FCS3.1", ListText("I", "1,2", {"A:16:1024", "B:16:1024"}, "10000000000000"), data);
}

// FITC and PE are parameters 2 and 3. Once parameter 0 is deleted they move to 1 and 2, and the
// spillover indices have to follow.
QByteArray SpilloverOnTheLastTwo() {
    return FcsFile("FCS3.1", ListText("F", "1,2,3,4", {"FSC:32:1024", "SSC:32:1024", "FITC:32:1024", "PE:32:1024"}, "1",
                                      {{"$SPILLOVER", "2,FITC,PE,1,0.1,0.2,1"}}),
                   LeF({1, 2, 3, 4}));
}

// A HEADER whose TEXT runs from start to stop, in a file of 300 bytes.
QByteArray HeaderOnly(qint64 textStart, qint64 textStop) {
    // The padding keeps the file longer than the HEADER and the offsets used, so the refusal comes
    // from the offsets and not from a short file.
    return HeaderBytes("FCS3.1", textStart, textStop, 0, 0).leftJustified(300, ' ');
}

// In the first row channel 512 of 1024 is half the scale: 4 decades from 1 give 10^2 = 100, and 2
// decades from 0.5 give 10 * 0.5 = 5. The false count is settled by the 80 bytes present, hence
// events 0, 4, 8, 12 and 16 with their original numbers as IDs. In the 32-bit row 0x12345 & 0x3FF
// = 0x345, while the two parameters with range 0 are still cut, to 0x123456 and 0x3F. The two rows
// on own ranges must agree although their byte orders differ.
const TAwkwardFile kAwkwardFiles[] = {
    {"blanks around the amplification numbers",
     FcsFile("FCS3.0", ListText("I", "1,2", {"A:16:1024", "B:16:1024"}, "1", {{"$P1E", "4 ,1"}, {"$P2E", "2 , 0.5"}}),
             Le16({512, 512})),
     {{100, 5}}},
    {"only the magic", "FCS", {}, {}, 0, {}, false, "is cut short: 3 of its 58 bytes"},
    {"HEADER cut short", HeaderBytes("FCS3.1", 256, 300, 0, 0).left(40), {}, {}, 0, {}, false, "is cut short"},
    {"TEXT ending before it begins", HeaderOnly(256, 100), {}, {}, 0, {}, false, "ends before it begins"},
    {"TEXT inside the HEADER", HeaderOnly(0, 0), {}, {}, 0, {}, false, "begins inside the HEADER"},
    {"spillover after deleting a parameter", SpilloverOnTheLastTwo(), {{1, 2, 3, 4}}, {}, 0, {}, false, {}, 0,
     std::vector<int>{1, 2}},
    {"negative decimation over a false count", ClaimsTenTrillion(),
     {{0, 100}, {4, 104}, {8, 108}, {12, 112}, {16, 116}}, {}, -5, {0, 4, 8, 12, 16}, true},
    {"own ranges, whole events", TwoRanges("1,2", Le16({28470, 28470, 1023, 50001})),
     {{822, 28470}, {1023, 50001}}},
    {"own ranges, value by value", TwoRanges("2,1", Be16({28470, 28470, 1023, 50001})),
     {{822, 28470}, {1023, 50001}}},
    {"own ranges, 32 bits", FcsFile("FCS3.1", ListText("I", "1,2,3,4", {"A:32:1024", "B:32:0", "PRISM:32:0"}, "1"),
                                    Le32({0x12345, 0x7123456, 0x1FF})),
     {{0x345, 0x123456, 0x3F}}},
    {"no parameter names", FcsFile("FCS2.0", NoNames(), Le16({1, 2, 3, 4})), {{1, 2}, {3, 4}},
     {"nn0", "nn1"}},
    {"lower-case keyword names", FcsFile("FCS3.0", LowerCaseNames(), Le16({1, 2, 3, 4})), {{1, 2}, {3, 4}},
     {"FSC", "SSC"}},
};

class FcsAwkwardFiles : public testing::TestWithParam<TAwkwardFile> {};

TEST_P(FcsAwkwardFiles, ReadByName) {
    const TAwkwardFile& c = GetParam();
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("awkward.fcs"));
    TMemoryStream(c.bytes).SaveToFile(name);
    // Created before the reader, because the reason for a refusal is reported while the reader is
    // being constructed.
    TErrorCapture errors;
    TFCStream reader(name, {}, c.decimate);
    // Opened by name, a refused file raises nothing: the reader is flagged bad, holds no data set
    // and the reason is reported. The same bytes read from a stream raise an exception with that
    // reason, so both ways are checked.
    if (!c.refusal.isEmpty()) {
        EXPECT_TRUE(reader.badfile);
        EXPECT_EQ(reader.Count(), 0);
        EXPECT_TRUE(errors.Text().contains(c.refusal)) << errors.Text().toStdString();
        TMemoryStream stream(c.bytes);
        try {
            TFCStream fromStream(stream, name);
            ADD_FAILURE() << "read from a stream without an error";
        } catch (const Exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.refusal)) << e.what();
        }
        return;
    }
    // Stops the test here, since dataset[0] below exists only if the file was read.
    ASSERT_FALSE(reader.badfile) << errors.Text().toStdString();
    ASSERT_EQ(reader.Count(), 1);
    TDataSet& set = *reader.dataset[0];
    EXPECT_EQ(EventsOf(set.data), c.events);
    for (int i = 0; i < c.names.size(); ++i) EXPECT_EQ(set.ParName(i), c.names[i]);
    if (!c.ids.empty()) {
        EXPECT_EQ(set.data.IDs, c.ids);
    }
    EXPECT_EQ(errors.Text().contains("Bad FCS File"), c.cutShort) << errors.Text().toStdString();
    if (c.spillInds) {
        // Done after the events and names were compared, so those checks see the parameters as
        // they were in the file.
        if (c.deleted >= 0) set.Text->DeleteParam(c.deleted);
        std::vector<std::vector<double>> matrix;
        std::vector<int> inds;
        set.Text->GetSpillover(matrix, inds);
        EXPECT_EQ(inds, *c.spillInds);
    }
}

// GoogleTest accepts only letters, digits and underscores in a case name, and the names must
// differ within the suite. "HEADER cut short" becomes "HEADER_cut_short", so two descriptions must
// not differ in punctuation alone.
std::string CaseName(const testing::TestParamInfo<TAwkwardFile>& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, FcsAwkwardFiles, testing::ValuesIn(kAwkwardFiles), CaseName);

}  // namespace
}  // namespace zentrel::test
