// Export of data sets as FCS 3.2 files, and the copy of data sets with
// their current TEXT (WriteTo, SaveAs).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "FcsFiles.h"
#include "TestSupport.h"
#include "fcs/FcsStream.h"
#include "fcs/FcsWrite.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

// Each row is one event in the order of kNames. The fractions are halves, which a float holds
// exactly, so the tests can compare with EXPECT_EQ after a round trip.
const TEvents kEvents{{1, 10.5f, 100}, {2, 20.5f, 200}, {3, 30.5f, 300}, {4, 40.5f, 400}};
const QStringList kNames{"Time", "FSC", "FL1"};

// The DATA segment of data set n as the file holds it.
QByteArray DataBytes(TFCStream& reader, int n) {
    TDataSet& set = *reader.dataset[n];
    QByteArray bytes(static_cast<qsizetype>(set.DataLen()), '\0');
    // DataStart counts from the beginning of its own data set, so Offset must be added to get a
    // position in the file. Without it, data set 1 of a two-set file would return bytes that
    // belong to data set 0.
    reader.SetPosition(set.Offset + set.DataStart());
    reader.Read(bytes.data(), bytes.size());
    return bytes;
}

TEST(FcsExport, AllEventsReadBackEqualAsFloats) {
    QTemporaryDir dir;
    TOpenedFile file(FloatFile("FCS3.1", kNames, kEvents, {{"$P2S", "forward"}}));
    const QString name = dir.filePath("all.fcs");
    // An event count of 0 means all events from the first one on, and an empty parameter list
    // means all parameters in their own order.
    file.Set().SaveAsFCS(name, 0, 0, {}, {});
    TFCStream back(name);
    ASSERT_FALSE(back.badfile);
    EXPECT_EQ(back.Version(0), "3.2");
    EXPECT_EQ(EventsOf(back.dataset[0]->data), kEvents);
    EXPECT_EQ(back.dataset[0]->Text->GetValue("$FIL"), "all.fcs");
    EXPECT_EQ(back.dataset[0]->Text->GetValue("$DATATYPE"), "F");
    EXPECT_EQ(back.ParStain(1), "forward");
    EXPECT_FALSE(QFile::exists(name + ".part"));
}

TEST(FcsExport, OffsetCountNamesAndStains) {
    QTemporaryDir dir;
    TOpenedFile file(FloatFile("FCS3.1", kNames, kEvents, {{"$P1S", "clock"}, {"$P3S", "CD3"}}));
    const QString name = dir.filePath("part.fcs");
    // Starting at event 1 with a count of 2 takes events 1 and 2. The list {2, 0} also sets the
    // order, so event 1 becomes {200, 2}. Names and stains are matched to the exported positions:
    // an empty name keeps "FL1", while an empty stain drops the "CD3" that parameter 2 had.
    file.Set().SaveAsFCS(name, 1, 2, {}, {2, 0}, QStringList{"", "T"}, QStringList{"", "ticks"});
    TFCStream back(name);
    ASSERT_FALSE(back.badfile);
    EXPECT_EQ(EventsOf(back.dataset[0]->data), (TEvents{{200, 2}, {300, 3}}));
    EXPECT_EQ(back.ParName(0), "FL1");
    EXPECT_EQ(back.ParName(1), "T");
    EXPECT_FALSE(back.dataset[0]->Text->ContainsKey("$P1S"));
    EXPECT_EQ(back.ParStain(1), "ticks");
    EXPECT_EQ(back.dataset[0]->Text->GetValue("$PAR"), "2");
}

TEST(FcsExport, SpilloverKeptForExportedParameters) {
    QTemporaryDir dir;
    // The count and the names are followed by the matrix row by row: FL1 is 1,0.1,0.2, FL2 is
    // 0.3,1,0.4 and FL3 is 0.5,0.6,1. Without FL2, its row and its column go, which leaves 1,0.2
    // and 0.5,1.
    const TExtraKeywords spill{{"$SPILLOVER", "3,FL1,FL2,FL3,1,0.1,0.2,0.3,1,0.4,0.5,0.6,1"}};
    TOpenedFile file(FloatFile("FCS3.1", {"FL1", "FL2", "FL3"}, {{1, 2, 3}}, spill));
    const QString two = dir.filePath("two.fcs");
    file.Set().SaveAsFCS(two, 0, 0, {}, {2, 0});
    TFCStream back(two);
    EXPECT_EQ(back.dataset[0]->Text->GetValue("$SPILLOVER"), "2,FL1,FL3,1,0.2,0.5,1");
    // The matrix keeps its own order, FL1 before FL3, although FL3 is now parameter 0. SpillInds
    // links the two orders: matrix entry 0 is parameter 1 and entry 1 is parameter 0.
    EXPECT_EQ(back.dataset[0]->SpillInds, (std::vector<int>{1, 0}));
    const QString one = dir.filePath("one.fcs");
    // With one parameter left there is nothing to spill into, so the keyword is dropped and not
    // written as a 1x1 matrix.
    file.Set().SaveAsFCS(one, 0, 0, {}, {1});
    TFCStream single(one);
    EXPECT_FALSE(single.dataset[0]->Text->ContainsKey("$SPILLOVER"));
}

TEST(FcsExport, TimeIsWrittenInTicks) {
    TOpenedFile file(FloatFile("FCS3.1", kNames, kEvents, {{"$TIMESTEP", "0.5"}}));
    EXPECT_EQ(file.Set().data.GetFeature(0), (TSingleVector{0.5f, 1, 1.5f, 2}));
    TMemoryStream out;
    // The matrix holds seconds but the file must hold ticks, because reading multiplies by
    // "$TIMESTEP" again. Written unchanged, the 0.5 s of event 0 would come back as 0.25 s.
    file.Set().SaveAsFCStoStream(out, "time.fcs", 0, 0, {}, {});
    TOpenedFile opened(out.Bytes());
    TFCStream& back = *opened.reader;
    const QByteArray raw = DataBytes(back, 0);
    float first = 0;
    std::memcpy(&first, raw.constData() + 3 * 4, 4);  // event 1, parameter 0
    EXPECT_EQ(first, 2);  // 1 s at 0.5 s per tick: the value read, doubled
    EXPECT_EQ(back.dataset[0]->data.GetFeature(0), (TSingleVector{0.5f, 1, 1.5f, 2}));
}

TEST(FcsExport, SourceTextIsInheritedAndCompleted) {
    QTemporaryDir dir;
    TOpenedFile file(FloatFile("FCS3.1", kNames, kEvents));
    TText source;
    source.SetValue("$CYT", "Sorter");
    source.SetValue("$PAR", "1");
    source.SetValue("$P1N", "Clock");
    source.SetValue("$P1B", "16");
    const QString name = dir.filePath("source.fcs");
    // The source TEXT wins where it describes an exported parameter, so parameter 0 becomes
    // "Clock". It has no "$P2N", so "FSC" comes from the data set. Keywords that describe the
    // stored bytes are not inherited: "$P1B" is 32 for the floats written, whatever the source
    // says.
    file.Set().SaveAsFCS(name, 0, 0, {}, {0, 1}, std::nullopt, std::nullopt, &source);
    TFCStream back(name);
    const TText& text = *back.dataset[0]->Text;
    EXPECT_EQ(text.GetValue("$CYT"), "Sorter");
    EXPECT_EQ(back.ParName(0), "Clock");
    EXPECT_EQ(back.ParName(1), "FSC");
    EXPECT_EQ(text.GetValue("$P1B"), "32");
    // Neither the source TEXT nor the data set has a date or time keyword, so these values can
    // only have been filled in by the export.
    EXPECT_FALSE(text.GetValue("$BEGINDATETIME").isEmpty());
    EXPECT_FALSE(text.GetValue("$DATE").isEmpty());
    EXPECT_FALSE(text.GetValue("$ETIM").isEmpty());
    EXPECT_EQ(text.GetValue("$FIL"), "source.fcs");
}

TEST(FcsExport, NoEventLeavesNoFile) {
    QTemporaryDir dir;
    TOpenedFile file(FloatFile("FCS3.1", kNames, kEvents));
    const QString name = dir.filePath("none.fcs");
    // The filter rejects all events, and an export that would be empty creates no file at all.
    file.Set().SaveAsFCS(name, 0, 0, [](int64_t) { return false; }, {});
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_FALSE(QFile::exists(name + ".part"));
    const QString some = dir.filePath("some.fcs");
    file.Set().SaveAsFCS(some, 0, 0, [](int64_t e) { return e % 2 == 1; }, {});
    // The filter receives the event index in the data set, so the odd ones, 1 and 3, remain. The
    // temporary reader lives until the end of the full expression, long enough for EventsOf to
    // copy the values out.
    EXPECT_EQ(EventsOf(TFCStream(some).dataset[0]->data), (TEvents{kEvents[1], kEvents[3]}));
}

// A failing export leaves the file that was there and no partial file.
TEST(FcsExport, FailedExportLeavesTargetUntouched) {
    QTemporaryDir dir;
    TOpenedFile file(FloatFile("FCS3.1", kNames, kEvents));
    const QString name = dir.filePath("keep.fcs");
    WriteFile(name, "previous");
    // Events 0 and 1 pass before the throw, so the export fails midway and not at its first event.
    const TEventFilter failing = [](int64_t e) -> bool {
        if (e == 2) throw Exception("disk full");
        return true;
    };
    EXPECT_THROW(file.Set().SaveAsFCS(name, 0, 0, failing, {}), Exception);
    EXPECT_EQ(ReadFile(name), "previous");
    EXPECT_FALSE(QFile::exists(name + ".part"));
    TFCStream source(QStringLiteral("/nonexistent"));
    // A reader whose file could not be opened has nothing to copy. SaveAs reports that by
    // returning false, while a failure during an export arrives as an exception.
    EXPECT_FALSE(source.SaveAs(name));
}

TEST(FcsExport, ToStreamKeepsTheTextOfTheDataSet) {
    TOpenedFile file(FloatFile("FCS3.1", kNames, kEvents, {{"$CYT", "Counter"}, {"$NEXTDATA", "12345"}}));
    TMemoryStream out;
    // The name only supplies "$FIL", reduced to its last path part, since the bytes go to the
    // stream. The inherited "$NEXTDATA" of 12345 belongs to the source's layout and must become 0
    // in an output with a single data set.
    file.Set().SaveAsFCStoStream(out, "/some/where/out.fcs", 0, 0, {}, {1, 2});
    TOpenedFile back(out.Bytes());
    ASSERT_EQ(back.reader->Count(), 1);
    EXPECT_EQ(back.Set().Text->GetValue("$CYT"), "Counter");
    EXPECT_EQ(back.Set().Text->GetValue("$FIL"), "out.fcs");
    EXPECT_EQ(back.Set().Text->GetValue("$NEXTDATA"), "0");
    EXPECT_EQ(EventsOf(back.Set().data), (TEvents{{10.5f, 100}, {20.5f, 200}, {30.5f, 300}, {40.5f, 400}}));
}

TEST(FcsExport, WriteToCopiesDataBytes) {
    TOpenedFile file(FloatFile("FCS3.1", kNames, kEvents));
    // With 0 the comment is empty and the TEXT has hardly changed. With 700 it no longer fits
    // before the old DATA start, so the DATA has to move while its bytes stay identical.
    for (int grow : {0, 700}) {
        SCOPED_TRACE(grow);
        file.Set().Text->SetValue("$COM", QString(grow, 'x'));
        TMemoryStream out;
        file.Set().WriteTo(out);
        TOpenedFile back(out.Bytes());
        ASSERT_EQ(back.reader->Count(), 1);
        EXPECT_EQ(DataBytes(*back.reader, 0), DataBytes(*file.reader, 0));
        EXPECT_EQ(EventsOf(back.Set().data), kEvents);
        EXPECT_EQ(back.Set().Text->GetValue("$COM").size(), grow);
        // A copy keeps the version of its source, unlike SaveAsFCS, which writes 3.2.
        EXPECT_EQ(back.Set().Version, "3.1");
        EXPECT_EQ(back.Set().Text->GetValue("$NEXTDATA"), "0");
        if (grow > 0) {
            EXPECT_GT(back.Set().DataStart(), file.Set().DataStart());
        }
    }
}

// Two data sets linked by "$NEXTDATA"; the first one's TEXT padded to a
// fixed width so its length is known.
QByteArray TwoDataSets() {
    const QByteArray first = FloatFile("FCS3.1", kNames, kEvents, {{"$NEXTDATA", "NNNNNNNN"}});
    QByteArray linked = first;
    linked.replace("NNNNNNNN", QByteArray::number(first.size()).rightJustified(8, '0'));
    // The offsets in a data set's HEADER count from that HEADER, so the second file can be
    // appended as it is.
    return linked + FloatFile("FCS3.1", {"A", "B"}, {{7, 8}, {9, 10}});
}

// Each copy's "$NEXTDATA" is the real distance to the next copy, also when
// a TEXT grew and moved what follows.
TEST(FcsExport, SaveAsWritesEveryDataSetWithRealNextData) {
    QTemporaryDir dir;
    const QString source = dir.filePath("two.fcs");
    WriteFile(source, TwoDataSets());
    TFCStream reader(source);
    ASSERT_EQ(reader.Count(), 2);
    // Only the first TEXT grows, but that also shifts the second data set, so the old "$NEXTDATA"
    // would point into the middle of the first one.
    reader.dataset[0]->Text->SetValue("$COM", QString(900, 'c'));
    const QString copy = dir.filePath("copy.fcs");
    ASSERT_TRUE(reader.SaveAs(copy));
    EXPECT_FALSE(QFile::exists(copy + ".part"));
    TFCStream back(copy);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(EventsOf(back.dataset[0]->data), kEvents);
    EXPECT_EQ(EventsOf(back.dataset[1]->data), (TEvents{{7, 8}, {9, 10}}));
    for (int n = 0; n < 2; ++n) EXPECT_EQ(DataBytes(back, n), DataBytes(reader, n));
    // The first data set begins at byte 0, so its distance to the next one is also the absolute
    // offset of the second.
    EXPECT_EQ(back.dataset[1]->Offset, back.dataset[0]->OffsetToNextDataSet());
    EXPECT_GT(back.dataset[1]->Offset, reader.dataset[1]->Offset);
    EXPECT_EQ(back.dataset[1]->Text->GetValue("$NEXTDATA"), "0");
    EXPECT_EQ(back.dataset[0]->Text->GetValue("$COM").size(), 900);
}

// TEXT and DATA just below byte 99,999,999 on a sparse file: the TEXT grows,
// the move pushes the DATA's end past what the HEADER can hold, so the
// offsets go into the TEXT only.
TEST(FcsExport, MovePastHeaderLimitKeepsOffsetsInText) {
    QTemporaryDir dir;
    const QString source = dir.filePath("far.fcs");
    const QByteArray text = "/$DATATYPE/F/$MODE/L/$BYTEORD/1,2,3,4/$PAR/1/$TOT/64/$P1N/A/$P1B/32/$P1R/1024/$NEXTDATA/0/";
    // A HEADER offset field has eight characters, so 99,999,999 is the largest value it can hold.
    // The DATA ends at 99999744 + 255, exactly on that limit, and a move by a single byte passes
    // it.
    const qint64 dataStart = 99999744;  // 256 bytes of DATA end at 99,999,999
    TSingleVector values(64);
    for (int e = 0; e < 64; ++e) values[e] = float(e);
    const QByteArray data(reinterpret_cast<const char*>(values.data()), 256);
    const qint64 textStart = dataStart - text.size();
    {
        // The inner block closes the file, and so flushes it, before the reader opens it by name.
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(HeaderBytes("FCS3.1", textStart, dataStart - 1, dataStart, dataStart + 255));
        // Seeking past the end leaves a gap, so close to 100 MB need not be written.
        out.seek(textStart);
        out.write(text + data);
    }
    TFCStream reader(source);
    ASSERT_FALSE(reader.badfile);
    EXPECT_EQ(reader.dataset[0]->data.GetFeature(0), values);
    reader.dataset[0]->Text->SetValue("$COM", "ccccc");
    const QString copy = dir.filePath("far_copy.fcs");
    ASSERT_TRUE(reader.SaveAs(copy));
    QFile header(copy);
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    // The version takes 10 bytes and the two TEXT offsets 8 each, so the DATA offsets are the 16
    // bytes from 26 on. Zero in both sends a reader to "$BEGINDATA" and "$ENDDATA".
    EXPECT_EQ(header.read(58).mid(26, 16), QByteArray("       0       0"));
    header.close();
    TFCStream back(copy);
    ASSERT_FALSE(back.badfile);
    const int64_t moved = back.dataset[0]->DataStart();
    EXPECT_GT(moved, dataStart);
    EXPECT_EQ(back.dataset[0]->Text->GetValue("$ENDDATA").toLongLong(), moved + 255);
    EXPECT_EQ(back.dataset[0]->data.GetFeature(0), values);
    // This adds more than 300 bytes to a TEXT that ended 256 bytes below the limit. A reader finds
    // the TEXT through the HEADER alone, so it has no fallback like the DATA's, and the save must
    // fail.
    reader.dataset[0]->Text->SetValue("$COM", QString(300, 'c'));
    EXPECT_THROW(reader.SaveAs(copy), Exception);  // the TEXT itself would end past the limit
    EXPECT_FALSE(QFile::exists(copy + ".part"));
    EXPECT_EQ(TFCStream(copy).dataset[0]->data.GetFeature(0), values);  // the earlier copy stays
}

}  // namespace
