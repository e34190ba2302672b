/*
 * Checks the FCS writer by comparing what it puts into a memory stream or a temporary file with
 * hand-made bytes, keywords and offsets. A full run sets the keywords in TEXT, calls BeginData to
 * place the DATA segment, passes events to WriteData and closes with EndData, which settles the
 * event count and the final offsets. Two tests read the result back through TFCStream and so check
 * writer and reader together. The tests of ranges, inherited text and copied parameters look at
 * keywords alone and write no events.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FcsFiles.h"
#include "core/services/Syslogger.h"
#include "FcsTestSupport.h"
#include "fcs/FcsDateTime.h"
#include "fcs/FcsStream.h"
#include "fcs/FcsWrite.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

// A fixed creation time keeps $BEGINDATETIME, and with it the compared bytes, the same on each
// run.
TDateTime Created() { return EncodeDateTime(2024, 3, 5, 10, 20, 30); }

struct FcsWriter : testing::Test {
    // Decides the offset in $BEGINDATETIME: 5 March is still winter time in Berlin, hence +01:00
    // in the expected text.
    TTimeZone zone{"Europe/Berlin"};
    TMemoryStream stream;
};

TEST_F(FcsWriter, TwoParametersThreeEventsByteForByte) {
    {
        TFCSWrite writer(stream, QStringLiteral("3.2"), Created());
        writer.Text->SetPAR(2);
        writer.SetValue(QStringLiteral("$P1N"), QStringLiteral("FSC"));
        writer.SetValue(QStringLiteral("$P1B"), QStringLiteral("32"));
        // The slash is also the TEXT delimiter, so it must come out doubled, as A//B, or a reader
        // would end the name after A.
        writer.SetValue(QStringLiteral("$P2N"), QStringLiteral("A/B"));
        writer.SetValue(QStringLiteral("$P2B"), QStringLiteral("32"));
        writer.BeginData();
        writer.WriteData(TSingleVector{1, 2});
        writer.WriteData(TSingleVector{3, 4});
        writer.WriteData(TSingleVector{5.5f, -1});
        writer.EndData(0);
    }
    const QByteArray text =
        "/$BEGINDATA/768/$ENDDATA/791/$BEGINANALYSIS/0/$ENDANALYSIS/0/$BEGINSTEXT/0/$ENDSTEXT/0/"
        "$NEXTDATA/0/$MODE/L/$BYTEORD/1,2,3,4/$DATATYPE/F/$PAR/2/$TOT/3/"
        "$BEGINDATETIME/2024-03-05T10:20:30+01:00/$P1N/FSC/$P1B/32/$P2N/A//B/$P2B/32/";
    // HEADER gives each offset eight right-aligned characters. TEXT is 226 bytes long and starts
    // at 256, so it ends at 255 + 226 = 481; the five blanks before that number fit only three
    // digits. The six 4-byte floats of DATA run from 768 to 768 + 24 - 1 = 791.
    const QByteArray expected = QByteArray("FCS3.2         256     " + QByteArray::number(255 + text.size()) +
                                           "     768     791       0       0")
                                    .leftJustified(256, ' ') +
                                text.leftJustified(768 - 256, ' ') + LeF({1, 2, 3, 4, 5.5f, -1});
    EXPECT_EQ(stream.Bytes().toStdString(), expected.toStdString());
}

TEST_F(FcsWriter, OffsetsFollowTheTextLength) {
    TFCSWrite writer(stream, QStringLiteral("3.2"), Created());
    // Pad the TEXT to exactly 1000 bytes with one comment keyword.
    const int64_t bare = writer.Text->Size() + 6;  // "$COM/" + "/"
    // The filler has no slash, which would be doubled and push the text past 1000 bytes.
    writer.SetValue(QStringLiteral("$COM"), QString(1000 - bare, u'x'));
    ASSERT_EQ(writer.Text->Size(), 1000);
    writer.BeginData();
    // TEXT ends at 256 + 1000 - 1 = 1255. The next multiple of 256 is 1280, and DATA starts one
    // block further on, at 1536; in the byte test 481 leads to 512 and then 768 in the same way.
    EXPECT_EQ(writer.textstop, 1255);
    EXPECT_EQ(writer.datastart, 1536);
}

TEST_F(FcsWriter, NoEventsGiveAnEmptyDataSegment) {
    TFCSWrite writer(stream, QStringLiteral("3.2"), Created());
    writer.Text->SetPAR(65);
    for (int n = 0; n < 65; ++n) writer.Text->SetPnB(n, 32);
    writer.BeginData();
    writer.EndData(0);
    // Stop offsets are inclusive, so an empty segment ends one byte before it starts.
    EXPECT_EQ(writer.datastop, writer.datastart - 1);
    EXPECT_EQ(writer.GetValue(QStringLiteral("$TOT")), "0");
    const QByteArray header = stream.Bytes().left(58);
    // The DATA fields follow ten bytes of version and blanks and two 8-byte TEXT fields: 10 + 16 =
    // 26.
    EXPECT_EQ(header.mid(26, 16), OffsetField(writer.datastart) + OffsetField(writer.datastart - 1));
}

TEST(FcsWriterHeader, LargeDataOffsetsAreWrittenAsZero) {
    TMemoryStream stream;
    // Eight characters hold at most 99999999. The end offset needs nine digits, so both DATA
    // fields become 0, although the start alone would fit.
    WriteFCSHeader(stream, QStringLiteral("3.2"), 256, 1000, 99999000, 100000000, 0, 0);
    EXPECT_EQ(stream.Bytes(), "FCS3.2         256    1000       0       0       0       0");
}

TEST_F(FcsWriter, EventCountIsCountedOrGiven) {
    // Zero makes EndData use its own count, 3 here; the 10 is written as given, though only three
    // events were.
    for (auto [given, written] : {std::pair{0, "3"}, std::pair{10, "10"}}) {
        TMemoryStream out;
        TFCSWrite writer(out, QStringLiteral("3.2"), Created());
        writer.BeginData();
        for (int i = 0; i < 3; ++i) writer.WriteData(1.0f);
        writer.EndData(given);
        EXPECT_EQ(writer.GetValue(QStringLiteral("$TOT")), written);
    }
}

TEST_F(FcsWriter, RangesAreAtLeast1024) {
    TFCSWrite writer(stream, QStringLiteral("3.2"), Created());
    // The calls keep the largest value of each column, here 7 and 2000.5, for SetRanges to turn
    // into $PnR.
    writer.GetRanges(TSingleVector{5, 2000.5f});
    writer.GetRanges(TSingleVector{7, 10});
    writer.SetRanges();
    EXPECT_EQ(writer.Text->PnR(0), "1024");
    EXPECT_EQ(writer.Text->PnR(1), "2000");  // 2000.5 to the even neighbour
}

// A range beyond 64-bit integers is written in full, not converted with
// overflow.
TEST_F(FcsWriter, RegressionHugeRangeIsWrittenWhole) {
    TFCSWrite writer(stream, QStringLiteral("3.2"), Created());
    // The float nearest to 1e20 is 100000002004087734272, past the 64-bit limit of about 9.2e18.
    // The second column shows that the sign counts: -1e30 is below the minimum, however large its
    // magnitude.
    writer.GetRanges(TSingleVector{1e20f, -1e30f});
    writer.SetRanges();
    EXPECT_EQ(writer.Text->PnR(0), "100000002004087734272");
    EXPECT_EQ(writer.Text->PnR(1), "1024");
}

TEST_F(FcsWriter, RegressionTextGrownLateMovesTheEventsBehindIt) {
    QTemporaryDir logDir;
    QStringList logged;
    StartSyslogger(logDir.path());
    Syslog().SetOnLog([&](const QString& line) { logged << line; });
    TFCSWrite writer(stream, QStringLiteral("3.2"), Created());
    writer.FileName = QStringLiteral("late.fcs");
    writer.Text->SetPAR(1);
    writer.Text->SetPnB(0, 32);
    writer.Text->SetPnN(0, QStringLiteral("X"));
    // Places the events by the short TEXT of this moment. The 2000 characters added later run past
    // that start, so EndData has to move events already written.
    writer.BeginData();
    for (int i = 0; i < 100; ++i) writer.WriteData(float(i));
    writer.SetValue(QStringLiteral("$COM"), QString(2000, u'c'));
    writer.EndData(0);
    EXPECT_GT(writer.datastart, writer.textstop);
    EXPECT_EQ(writer.datastart % 256, 0);
    // The hook fills the list by reference, so logging ends before the list is read.
    StopSyslogger();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].endsWith(QStringLiteral("Warning: late.fcs Text overlaps Data: the data moved to byte %1")
                                       .arg(writer.datastart)));

    stream.SetPosition(0);
    TFCStream reader(stream, QStringLiteral("late.fcs"));
    ASSERT_FALSE(reader.badfile);
    EXPECT_EQ(reader.dataset[0]->Text->GetValue(QStringLiteral("$COM")).size(), 2000);
    TSingleVector expected(100);
    for (int i = 0; i < 100; ++i) expected[i] = float(i);
    // The values 0 to 99 are exact as floats, so events moved by even one byte would show here.
    EXPECT_EQ(reader.dataset[0]->data.GetFeature(0), expected);
}

TEST(FcsWriterFile, WriterThenReaderGiveTheSameMatrix) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("table.fcs"));
    const TSingleMatrix table{{1, 0.5f, 3}, {4, 5, 6.25f}, {7, 8, 1e6f}};
    {
        TFCSWrite writer(name, QStringLiteral("3.2"), Created());
        writer.Text->SetPAR(3);
        for (int n = 0; n < 3; ++n) {
            writer.Text->SetPnN(n, QStringLiteral("P%1").arg(n + 1));
            writer.Text->SetPnB(n, 32);
            writer.Text->SetPnE(n, QStringLiteral("0,0"));
        }
        // The matrix overload is used without BeginData or EndData. The block then destroys the
        // writer before the reader opens the same file.
        writer.WriteData(table);
    }
    TFCStream reader(name);
    ASSERT_FALSE(reader.badfile);
    EXPECT_EQ(reader.dataset[0]->Text->FIL(), "table.fcs");
    // The reader keeps one row per parameter, the table one per event. The values are exact in 32
    // bits, so strict equality holds.
    EXPECT_EQ(reader.dataset[0]->data.Transpose().Mat(), table);
}

TEST_F(FcsWriter, InheritTextKeepsTheDescriptionAndDropsTheLayout) {
    TText source;
    for (auto [k, v] : {std::pair{"$TOT", "5"}, {"$P1N", "FSC"}, {"$SPILLOVER", "1,a,1"}, {"$CYT", "Box"},
                        {"$PK1", "3"}, {"$ORIGINALITY", "Original"}})
        source.SetValue(QString::fromLatin1(k), QString::fromLatin1(v));
    TFCSWrite writer(stream, QStringLiteral("3.2"), Created());
    // Keywords tied to the old events or parameters must not reach the new file, where they would
    // describe data that is not there.
    writer.InheritText(source);
    EXPECT_EQ(writer.GetValue(QStringLiteral("$CYT")), "Box");
    EXPECT_EQ(writer.GetValue(QStringLiteral("$TOT")), "0");
    EXPECT_EQ(writer.GetValue(QStringLiteral("$ORIGINALITY")), "DataModified");
    for (const char* gone : {"$P1N", "$SPILLOVER", "$PK1"})
        EXPECT_FALSE(writer.Text->ContainsKey(QString::fromLatin1(gone))) << gone;
}

TEST_F(FcsWriter, WriteParWidths) {
    TFCSWrite writer(stream, QStringLiteral("3.2"), Created());
    struct TCase {
        char type;
        const char* bits;
        int expected;
    };
    // Integer widths are rounded up, 10 to 16 and 4 to 8, and a missing one becomes 32. F and D
    // get 32 and 64 whatever the text says, and A keeps its 7.
    for (TCase c : {TCase{'I', "10", 16}, {'I', "", 32}, {'I', "4", 8}, {'F', "12", 32}, {'D', "", 64}, {'A', "7", 7}}) {
        TPar32 par;
        par.DataType = c.type;
        par.par31.NumberOfBits = QString::fromLatin1(c.bits);
        writer.WritePar(0, par);
        EXPECT_EQ(writer.Text->PnB(0), c.expected) << c.type << c.bits;
    }
}

}  // namespace

namespace {

TEST_F(FcsWriter, ParameterKeywordsCopiedAndMadeFloat) {
    TText source;
    for (auto [k, v] : {std::pair{"$PAR", "2"}, {"$P1N", "FSC"}, {"$P2N", "Time"}, {"$p2b", "16"}, {"$P2E", "4,1"},
                        {"$P2DATATYPE", "I"}, {"P2DISPLAY", "LOG"}, {"$P2R", "1024"}})
        source.SetValue(QString::fromLatin1(k), QString::fromLatin1(v));
    source.UpdateNameToIndBefore();
    TFCSWrite writer(stream, QStringLiteral("3.2"), Created());
    // Indices count from 0 and keywords from 1, so this copies $P2 to $P1. The copy is made float:
    // 16 bits and the scale 4,1 become 32 and 0,0, and the integer data type is dropped.
    writer.CopyPar(source, 1, 0);
    EXPECT_EQ(writer.Text->PnN(0), "Time");
    EXPECT_EQ(writer.Text->PnB(0), 32);
    EXPECT_EQ(writer.Text->PnE(0), "0,0");
    EXPECT_EQ(writer.Text->PnR(0), "1024");
    EXPECT_FALSE(writer.Text->ContainsKey(QStringLiteral("$P1DATATYPE")));
    EXPECT_EQ(writer.GetValue(QStringLiteral("P1DISPLAY")), "LOG");

    writer.LinearTime();
    EXPECT_EQ(writer.Text->PnD(0), "Linear,0,1024");
    EXPECT_EQ(writer.GetValue(QStringLiteral("P1DISPLAY")), "LIN");
    double step = 0;
    // Without $TIMESTEP the answer is -1, even with a parameter named Time; with it, the
    // parameter's index is returned and step is filled.
    EXPECT_EQ(writer.TimeInTicks(step), -1);
    writer.Text->SetTIMESTEP(0.01);
    EXPECT_EQ(writer.TimeInTicks(step), 0);
    EXPECT_EQ(step, 0.01);
}

}  // namespace
