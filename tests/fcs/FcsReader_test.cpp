// The reader on small files assembled from the FCS layout; the values each
// file holds stand beside it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "FcsFiles.h"
#include "FcsTestSupport.h"
#include "fcs/FcsStream.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

using TRows = std::vector<std::vector<float>>;

// Copies the matrix into nested vectors, one row per event, so that gtest can compare whole files
// with == and print both sides on a mismatch. Cells are compared as exact floats, without a
// tolerance.
TRows Rows(const TNSingleMatrix& m) {
    TRows rows(m.SampleCount(), std::vector<float>(m.FeatureCount()));
    for (int i = 0; i < m.SampleCount(); ++i)
        for (int j = 0; j < m.FeatureCount(); ++j) rows[i][j] = m.GetCell(i, j);
    return rows;
}

// One case: a hand-built file and the rows expected from it. The name also becomes the suffix of
// the generated test, so it has to be unique and may hold only letters, digits and underscores.
struct TGolden {
    const char* name;
    QByteArray file;
    TRows rows;
};

// gtest finds this by argument lookup and prints the case name when a test fails, in place of the
// contents of the struct.
void PrintTo(const TGolden& golden, std::ostream* os) { *os << golden.name; }

class FcsGoldenFiles : public testing::TestWithParam<TGolden> {};

// Besides the values, each case requires that the reader logs nothing. The capture is therefore
// set up before the reader is constructed, since all the reading happens in the constructor.
TEST_P(FcsGoldenFiles, ReadsTheValuesWritten) {
    TErrorCapture errors;
    TMemoryStream stream(GetParam().file);
    TFCStream reader(stream, QStringLiteral("golden.fcs"));
    // ASSERT rather than EXPECT: the lines below index dataset[0], which a failed read need not
    // provide.
    ASSERT_FALSE(reader.badfile);
    ASSERT_EQ(reader.Count(), 1);
    EXPECT_EQ(Rows(reader.dataset[0]->data), GetParam().rows);
    EXPECT_EQ(errors.Text(), "");
}

// Four 10-bit values, high bit first, fill 40 bits, so five bytes carry 1023, 1, 512 and 3 with
// values running across byte boundaries.
const QByteArray kPacked10 = QByteArray::fromHex("FFC0180003");  // 1111111111 0000000001 1000000000 0000000011

INSTANTIATE_TEST_SUITE_P(
    Layouts, FcsGoldenFiles,
    testing::Values(
        TGolden{"FCS20_I16_LittleEndian", FcsFile("FCS2.0", ListText("I", "1,2", {"A:16:1024", "B:16:1024"}, "2"), Le16({1, 2, 300, 4})), {{1, 2}, {300, 4}}},
        TGolden{"FCS30_I16_BigEndian_PerValue", FcsFile("FCS3.0", ListText("I", "2,1", {"A:16:1024", "B:16:1024"}, "2"), Be16({1, 2, 300, 4})), {{1, 2}, {300, 4}}},
        TGolden{"FCS31_I8", FcsFile("FCS3.1", ListText("I", "1,2,3,4", {"A:8:256", "B:8:256"}, "2"), QByteArray::fromHex("05060708")), {{5, 6}, {7, 8}}},
        TGolden{"FCS32_I32_LittleEndian", FcsFile("FCS3.2", ListText("I", "1,2,3,4", {"A:32:0", "B:32:0"}, "1"), Le32({100000, 7})), {{100000, 7}}},
        TGolden{"FCS32_I32_BigEndian_PerValue", FcsFile("FCS3.2", ListText("I", "4,3,2,1", {"A:32:0", "B:32:0"}, "1"), Be32({100000, 7})), {{100000, 7}}},
        TGolden{"ACS_I16", FcsFile("ACS1.0", ListText("I", "1,2", {"A:16:1024"}, "2"), Le16({9, 10})), {{9}, {10}}},
        TGolden{"I10_BitPacked", FcsFile("FCS3.0", ListText("I", "4,3,2,1", {"A:10:1024", "B:10:1024"}, "2"), kPacked10), {{1023, 1}, {512, 3}}},
        TGolden{"RegressionI24", FcsFile("FCS3.0", ListText("I", "1,2,3,4", {"A:24:16777216"}, "2"), QByteArray::fromHex("563412070000")), {{0x123456}, {7}}},
        TGolden{"RegressionI24_BigEndian", FcsFile("FCS3.0", ListText("I", "4,3,2,1", {"A:24:16777216"}, "1"), QByteArray::fromHex("123456")), {{0x123456}}},
        TGolden{"I_Mixed_8_16_32", FcsFile("FCS3.1", ListText("I", "1,2,3,4", {"A:8:256", "B:16:65536", "C:32:0"}, "1"), QByteArray::fromHex("C8") + Le16({60000}) + Le32({100000})), {{200, 60000, 100000}}},
        TGolden{"A_FixedWidth", FcsFile("FCS2.0", ListText("A", "1,2,3,4", {"A:3:1000", "B:5:100000"}, "2"), "042  123  7 9999"), {{42, 123}, {7, 9999}}},
        TGolden{"F_LittleEndian", FcsFile("FCS3.1", ListText("F", "1,2,3,4", {"A:32:1024", "B:32:1024"}, "1"), LeF({1.5f, -2.25f})), {{1.5f, -2.25f}}},
        TGolden{"F_BigEndian", FcsFile("FCS3.0", ListText("F", "4,3,2,1", {"A:32:1024", "B:32:1024"}, "1"), BeF({1.5f, -2.25f})), {{1.5f, -2.25f}}},
        TGolden{"D_LittleEndian", FcsFile("FCS3.1", ListText("D", "1,2,3,4", {"A:64:1024"}, "2"), LeD({0.125, 1e6})), {{0.125f}, {1e6f}}},
        TGolden{"D_BigEndian", FcsFile("FCS3.0", ListText("D", "4,3,2,1", {"A:64:1024"}, "2"), BeD({0.125, 1e6})), {{0.125f}, {1e6f}}},
        TGolden{"Mixed_PnDATATYPE", FcsFile("FCS3.2", ListText("I", "1,2,3,4", {"A:16:1024", "B:32:1024"}, "1", {{"$P2DATATYPE", "F"}}), Le16({7}) + LeF({2.5f})), {{7, 2.5f}}},
        TGolden{"F_NaN_As_Zero", FcsFile("FCS3.1", ListText("F", "1,2,3,4", {"A:32:1024", "B:32:1024"}, "1"), LeF({std::numeric_limits<float>::quiet_NaN(), 3})), {{0, 3}}},
        TGolden{"Timestep_0_01", FcsFile("FCS3.1", ListText("I", "1,2", {"Time:16:1024", "B:16:1024"}, "1", {{"$TIMESTEP", "0.01"}}), Le16({250, 250})), {{2.5f, 250}}},
        TGolden{"No_Timestep", FcsFile("FCS3.1", ListText("I", "1,2", {"Time:16:1024", "B:16:1024"}, "1"), Le16({250, 250})), {{250, 250}}}),
    [](const testing::TestParamInfo<TGolden>& info) { return std::string(info.param.name); });

// After the conversion the text must describe linear data, or a later user would amplify the
// values twice: $P1E turns into 0.0,0.0, while the four decades live on in PnD and logpar. The
// accessors count parameters from 0, the keywords from 1.
TEST(FcsReader, LogAmplifiedIntegerBecomesLinear) {
    // $P1E 4,1 with $P1R 1024: v -> 1 * 10^(4 v / 1024). 1024 itself lies
    // outside the 10-bit range mask, 768 gives 10^3.
    QByteArray text = ListText("I", "1,2", {"A:16:1024"}, "3", {{"$P1E", "4,1"}});
    // 0 gives 10^0 = 1 and 512 gives 10^(4 * 512 / 1024) = 100.
    TMemoryStream stream(FcsFile("FCS3.0", text, Le16({0, 512, 768})));
    TFCStream reader(stream, QStringLiteral("log.fcs"));
    const TDataSet& set = *reader.dataset[0];
    EXPECT_EQ(set.data.GetFeature(0), (TSingleVector{1, 100, 1000}));
    EXPECT_EQ(set.Text->PnE(0), "0.0,0.0");
    EXPECT_EQ(set.Text->PnD(0), "Logarithmic,4,0.1");
    EXPECT_TRUE(set.logpar[0]);
}

// An event takes 1 + 2 + 1 bytes, and the unselected A still has to be stepped over. The first
// event, 01 E8 03 03, gives B = 1000 and C = 3. The selection names C before B, yet the columns
// come out in file order.
TEST(FcsReader, SelectionReadsParametersFromTheirFilePlaces) {
    QByteArray text = ListText("I", "1,2", {"A:8:256", "B:16:65536", "C:8:256"}, "2");
    TMemoryStream stream(FcsFile("FCS3.0", text, QByteArray::fromHex("01") + Le16({1000}) + QByteArray::fromHex("03") +
                                                     QByteArray::fromHex("04") + Le16({2000}) + QByteArray::fromHex("06")));
    TFCStream reader(stream, QStringLiteral("sel.fcs"), {QStringLiteral("C"), QStringLiteral("B")});
    EXPECT_EQ(Rows(reader.dataset[0]->data), (TRows{{1000, 3}, {2000, 6}}));
    EXPECT_EQ(reader.ParName(0), QStringLiteral("B"));
}

TEST(FcsReader, TwoDataSetsAndABrokenSecond) {
    QByteArray second = FcsFile("FCS3.0", ListText("I", "1,2", {"A:16:1024"}, "1"), Le16({5}));
    // Puts next straight behind a first file and points $NEXTDATA at it. The offset is the length
    // of the first file, which is known only once that file is built, hence the placeholder of
    // eight zeros that is overwritten with eight digits.
    auto chain = [](const QByteArray& next) {
        // "$NEXTDATA" of fixed width so the offset does not change the TEXT length.
        QByteArray first = FcsFile("FCS3.0", ListText("I", "1,2", {"A:16:1024"}, "1", {{"$NEXTDATA", "00000000"}}), Le16({4}));
        return first.replace("$NEXTDATA/00000000", "$NEXTDATA/" + QByteArray::number(first.size()).rightJustified(8, '0')) + next;
    };
    TMemoryStream both(chain(second));
    TFCStream reader(both, QStringLiteral("two.fcs"));
    ASSERT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.dataset[1]->data.GetCell(0, 0), 5);
    // With nothing appended, the chain is as long as the first file, and that is where the second
    // data set begins.
    EXPECT_EQ(reader.dataset[1]->Offset, chain({}).size());

    // Swapping one digit for another keeps the length of TEXT, so the offsets in the header still
    // hold and only the parameter count is wrong.
    QByteArray broken = second;
    broken.replace("$PAR/1", "$PAR/9");  // more parameters than keywords
    TMemoryStream withBroken(chain(broken));
    TFCStream partial(withBroken, QStringLiteral("two.fcs"));
    // A second data set that fails is dropped, while the first one stays usable and the file is
    // not marked bad.
    EXPECT_EQ(partial.Count(), 1);
    EXPECT_FALSE(partial.badfile);
}

// Event i holds the value i, so a value that was read tells which file position it came from.
// Range 65536 gives a 16-bit mask, which leaves counts up to 65536 events unchanged.
QByteArray CountingFile(int events) {
    QByteArray data;
    for (int i = 0; i < events; ++i) data += Le16({unsigned(i)});
    return FcsFile("FCS3.1", ListText("I", "1,2", {"A:16:65536"}, QByteArray::number(events)), data);
}

TEST(FcsReader, DecimationKeepsEventsSpreadWithTheirFilePositions) {
    struct TCase {
        int decimate, events, kept, step;
    };
    // A negative decimate is the number of events to keep: -1000 of 10000 takes every tenth. A
    // positive n keeps one event in n + 1: 1 of 10 events keeps five, at step 2.
    for (TCase c : {TCase{-1000, 10000, 1000, 10}, TCase{1, 10, 5, 2}}) {
        TMemoryStream stream(CountingFile(c.events));
        // The last argument is the number given to the first event. IDs then follow file positions
        // and not row numbers: with step 10, row 999 has ID 100 + 9990 = 10090.
        TFCStream reader(stream, QStringLiteral("d.fcs"), {}, c.decimate, true, {}, 100);
        const TNSingleMatrix& m = reader.dataset[0]->data;
        ASSERT_EQ(m.SampleCount(), c.kept) << c.decimate;
        // The second row shows the step, and the last row shows that it holds to the end of the
        // file.
        for (int i : {0, 1, c.kept - 1}) {
            EXPECT_EQ(m.IDs[i], 100 + i * c.step) << c.decimate;
            EXPECT_EQ(m.GetCell(i, 0), i * c.step) << c.decimate;
        }
    }
}

TEST(FcsReader, RegressionDataCutShortKeepsTheEventsRead) {
    TErrorCapture errors;
    // Four events of two 16-bit values make 16 bytes of DATA. Cutting 6 leaves 10, and the 2 bytes
    // after the second event are not turned into a row.
    QByteArray file = FcsFile("FCS3.1", ListText("I", "1,2", {"A:16:1024", "B:16:1024"}, "4"), Le16({1, 2, 3, 4, 5, 6, 7, 8}));
    file.chop(6);  // two events and a half remain
    TMemoryStream stream(file);
    TFCStream reader(stream, QStringLiteral("short.fcs"));
    ASSERT_EQ(reader.Count(), 1);
    EXPECT_EQ(Rows(reader.dataset[0]->data), (TRows{{1, 2}, {3, 4}}));
    // EventCount follows the rows that were read, while the $TOT keyword keeps the 4 written in
    // the file.
    EXPECT_EQ(reader.dataset[0]->EventCount(), 2);
    EXPECT_EQ(reader.dataset[0]->Text->GetValue(QStringLiteral("$TOT")), "4");
    EXPECT_TRUE(errors.Text().contains("File size is smaller then it is supposed to be"));
    EXPECT_TRUE(errors.Text().contains("Bad FCS File"));
}

// The file is bad, yet Count is 1, unlike a missing file, which gives 0. Callers therefore have to
// look at badfile and not at the count alone.
TEST(FcsReader, WrongMagicMarksTheFileBad) {
    TErrorCapture errors;
    TMemoryStream stream(QByteArray("XYZ3.0    ").leftJustified(300, ' '));
    TFCStream reader(stream, QStringLiteral("x.fcs"));
    EXPECT_TRUE(reader.badfile);
    EXPECT_EQ(reader.Count(), 1);
    EXPECT_EQ(errors.Text(), "ERROR: File x.fcs does not look like FCS file!\n");
}

TEST(FcsReader, RegressionHugeCountInASmallFileAllocatesNothingLarge) {
    TErrorCapture errors;
    // $TOT claims two billion events of 4 bytes, about 8 GB, while DATA holds a single event.
    QByteArray file = FcsFile("FCS3.1", ListText("I", "1,2", {"A:16:1024", "B:16:1024"}, "2000000000"), Le16({1, 2}));
    // Keeps the premise honest: with less than 1 KB of input, only the claimed count could ask for
    // a large matrix.
    ASSERT_LT(file.size(), 1024);
    TMemoryStream stream(file);
    TFCStream reader(stream, QStringLiteral("big.fcs"));
    EXPECT_EQ(reader.dataset[0]->data.SampleCount(), 1);
    EXPECT_EQ(reader.dataset[0]->data.GetCell(0, 1), 2);
    EXPECT_TRUE(errors.Text().contains("Bad FCS File"));
}

// Covers both places an offset can come from: DATA offsets in the keywords, here too large for 32
// bits, and TEXT offsets in the header, 5000 to 6000 in a file of 300 bytes.
TEST(FcsReader, RegressionSegmentsPastTheEndAreRefused) {
    QByteArray text = ListText("I", "1,2", {"A:16:1024"}, "1", {{"$BEGINDATA", "9000000000000"}, {"$ENDDATA", "9000000000001"}});
    QByteArray dataPastEnd = FcsFile("FCS3.1", text, {});
    QByteArray textPastEnd = HeaderBytes("FCS3.1", 5000, 6000, 0, 0).leftJustified(300, ' ');
    for (const QByteArray& file : {dataPastEnd, textPastEnd}) {
        TMemoryStream stream(file);
        // Given a stream, the constructor lets the exception out. Given a file name, as below, it
        // ends with badfile set and no data sets.
        EXPECT_THROW(TFCStream(stream, QStringLiteral("far.fcs")), Exception);
    }
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("far.fcs"));
    TMemoryStream(dataPastEnd).SaveToFile(name);
    TFCStream byName(name);
    EXPECT_TRUE(byName.badfile);
    EXPECT_EQ(byName.Count(), 0);
}

TEST(FcsReader, MissingFileIsBad) {
    TFCStream reader(QStringLiteral("/nonexistent/none.fcs"));
    EXPECT_TRUE(reader.badfile);
    EXPECT_EQ(reader.Count(), 0);
}

}  // namespace

namespace {

TEST(FcsReader, NamesSegmentsAndProgress) {
    QByteArray text = ListText("I", "1,2", {"FSC:16:1024", "SSC:16:1024"}, "2",
                               {{"$P1S", "Forward"}, {"$BEGINANALYSIS", "0"}, {"$ENDANALYSIS", "0"}});
    TMemoryStream stream(FcsFile("FCS3.1", text, Le16({1, 2, 3, 4})));
    std::vector<float> progress;
    TFCStream reader(stream, QStringLiteral("n.fcs"), {}, 0, true, [&](float f) { progress.push_back(f); });
    EXPECT_EQ(reader.ParCount(), 2);
    EXPECT_EQ(reader.ParName_Stain(0), "FSC Forward");
    EXPECT_EQ(reader.ParName_Stain(1), "SSC");
    EXPECT_EQ(reader.Version(0), "3.1");
    EXPECT_EQ(reader.Version(1), "");
    const TDataSet& set = *reader.dataset[0];
    // TEXT starts at byte 256 in these files and DATA follows it directly.
    EXPECT_EQ(set.DataStart(), 256 + text.size());
    EXPECT_EQ(set.DataLen(), 8);
    // Both ends of a segment are inclusive, so its length is end - begin + 1.
    EXPECT_EQ(set.AnalysisLen(), 1);  // 0 .. 0
    ASSERT_FALSE(progress.empty());
    // Progress is a fraction, and neither the first nor the last report reaches 0 or 1. A caller
    // can't wait for 1 as the sign of completion.
    EXPECT_GT(progress.front(), 0.0f);
    EXPECT_LT(progress.back(), 1.0f);
}

}  // namespace
