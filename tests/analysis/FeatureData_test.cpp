/*
 * Compares the readers and writers of feature data with byte fixtures, so that a change in the
 * stored layout shows up as a failing test. The fixtures are building blocks: the single item also
 * ends the list streams, and the classifier fields are cut to the length an older version carries.
 * Loading old formats can reach beyond the object being read and reorder or tick the registered
 * filters, so the tests that do this run under a fixture that builds the registry anew. Damaged
 * streams must end in EReadError, with list items read before the damage kept.
 */
#include "FeatureTestSupport.h"
#include "analysis/FeatureData.h"
#include "analysis/FeatureRegistry.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

using test::Hex;
using test::Written;

// The parameter length takes 8 bytes and the value count 4, both lowest byte first. The whole item
// is 4 + 8 + 8 + 3 + 4 + 16 = 43 bytes long, which matters where a test cuts it short.
const char* const HistoItem =
    "02 00 00 00              # version 2\n"
    "48 49 53 54 4f 45 51 55  # id HISTOEQU\n"
    "03 00 00 00 00 00 00 00  # 3 parameter bytes\n"
    "01 02 03                 # the parameters\n"
    "02 00 00 00              # 2 values\n"
    "00 00 00 00 00 00 f0 3f  # 1.0\n"
    "00 00 00 00 00 00 00 c0  # -2.0\n";

// The order matters because older versions carry a prefix of these fields: the first three take 16
// bytes, the next four another 21, and the last flag makes 38.
const char* const ClassifierFields =
    "01 00 00 00              # PCAReduction\n"
    "02 00 00 00              # PCACount\n"
    "00 00 00 00 00 c0 57 40  # PCAPercent 95\n"
    "01                       # Reduction\n"
    "00 00 00 00 00 00 d0 3f  # Resolution 0.25\n"
    "00 00 00 00 00 00 e8 3f  # Correlation 0.75\n"
    "07 00 00 00              # MaxParNumber\n"
    "01                       # NormalizeColumns\n";

// Features is a set stored as bits: 5 = 1 + 4 has bits 0 and 2 set, and the clear bit 1 between
// them is fHaralick.
const char* const FeaturesetV5 =
    "05 00 00 00              # version 5\n"
    "02 00 00 00 40 00 00 00  # ScaleDown 2, SquareSize 64\n"
    "05                       # Features: fZernike + fTembrook\n"
    "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00  # ZOrder .. HDistanceMax\n"
    "05 00 00 00 06 00 00 00 07 00 00 00 08 00 00 00  # HDistanceStep .. HScaleStep\n"
    "01 00                    # HistogramEqualization, NormalizeColumns\n"
    "03 00 00 00 04 00 00 00  # PCAReduction, PCACount\n"
    "00 00 00 00 00 80 56 40  # PCAPercent 90\n";

class FeatureStreams : public ::testing::Test {
protected:
    // The registries are global and some loads change their order or ticks, so each test gets a
    // fresh one and leaves none behind.
    void SetUp() override { RegisterFeatureExtractors(); }
    void TearDown() override { UnregisterFeatureExtractors(); }
};

std::unique_ptr<TFeatureData> HistoData() {
    auto fp = std::make_unique<TFeatureData>();
    fp->FeatureID = FeatureIdFromText("HISTOEQU");
    // The length is passed explicitly because the parameters are raw bytes, not text.
    fp->Pars.WriteBuffer("\x01\x02\x03", 3);
    fp->Data = {1.0, -2.0};
    return fp;
}

TEST_F(FeatureStreams, FeatureDataVersion2ByteForByte) {
    EXPECT_EQ(Written(*HistoData()), Hex(HistoItem));
    TMemoryStream st(Hex(HistoItem));
    const auto fp = TFeatureData::CreateFromStream(st);
    EXPECT_TRUE(fp->Equal(*HistoData()));
    EXPECT_EQ(fp->Data, (TDoubleVector{1.0, -2.0}));
    EXPECT_EQ(st.BytesLeft(), 0);
}

TEST_F(FeatureStreams, ListVersion11RoundTrip) {
    EXPECT_EQ(Written(TFeatureDataList()), Hex("0b 00 00 00 00 00 00 00"));
    TFeatureDataList list;
    list.Add(HistoData());
    // A list is its version, 11, and a 4-byte count, followed by the items exactly as they are
    // written on their own.
    const QByteArray expected = Hex("0b 00 00 00 01 00 00 00") + Hex(HistoItem);
    EXPECT_EQ(Written(list), expected);
    TMemoryStream st(expected);
    TFeatureDataList back;
    back.LoadFromStream(st);
    EXPECT_EQ(back.VersionOld, 11);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_TRUE(back.Items(0).Equal(list.Items(0)));
    // The look-up returns the address of the list's own item, not of a copy, so the pointer is
    // only good while the list keeps that item.
    EXPECT_EQ(back.GetFeatureData(FeatureIdFromText("HISTOEQU")), &back.Items(0));
    EXPECT_EQ(back.GetFeatureData(FeatureIdFromText("other")), nullptr);
}

TEST_F(FeatureStreams, Versions7To10FillTheClassifierParameters) {
    const QByteArray fields = Hex(ClassifierFields);
    // The bytes each version carries after its version number.
    const std::pair<int, int> versions[] = {{7, 16}, {8, 16 + 1 + 8 + 8 + 4}, {9, 38}, {10, 38}};
    for (const auto& [version, length] : versions) {
        QByteArray bytes;
        // Builds the version as four bytes, lowest first: the number itself and three zeros.
        bytes.append(char(version)).append(3, '\0');
        bytes += fields.left(length) + Hex("01 00 00 00") + Hex(HistoItem);
        TMemoryStream st(bytes);
        TClassifierPars cpars;
        // The stream holds 0.25, so a -1 that is still there after loading proves that version 7
        // does not touch this field.
        cpars.Resolution = -1;
        TFeatureDataList list;
        list.LoadFromStream(st, cpars);
        EXPECT_EQ(list.VersionOld, version);
        EXPECT_EQ(list.Count(), 1) << version;
        EXPECT_EQ(cpars.PCAPercent, 95.0) << version;
        EXPECT_EQ(cpars.Resolution, version >= 8 ? 0.25 : -1) << version;
        EXPECT_EQ(cpars.MaxParNumber, version >= 8 ? 7 : 0) << version;
        EXPECT_EQ(cpars.NormalizeColumns, version >= 9) << version;
        // A wrong field length would shift the count and the item behind it; nothing left over
        // shows that the fields were read at their exact size.
        EXPECT_EQ(st.BytesLeft(), 0) << version;
    }
}

TEST_F(FeatureStreams, Version6ConsumesOnlyItsFourBytes) {
    TMemoryStream st(Hex("06 00 00 00 aa bb cc dd"));
    TFeatureDataList list;
    // The list starts filled to show that loading empties it even when the version brings no
    // items.
    list.Add(HistoData());
    list.LoadFromStream(st);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.VersionOld, 6);
    EXPECT_EQ(st.Position(), 4);
}

TEST_F(FeatureStreams, Version1ReordersTheFiltersByItsNestedList) {
    class TRoundFilter : public TFeatureExtractor {
    public:
        TRoundFilter() : TFeatureExtractor(true) {}
        TFeatureID FeatureID() const override { return FeatureIdFromText("ROUNDSQR"); }
    };
    // The fresh registry begins with STANDARD, so a ROUNDSQR filter in first place after the load
    // can only have been moved there by reading the nested list.
    RegisteredFilters()->Add(std::make_unique<TRoundFilter>());
    // Version 1 puts a count and complete nested items between the parameters and the values, then
    // one byte that is read over. The nested item has a version of its own, here 2.
    TMemoryStream st(Hex("01 00 00 00 54 45 53 54 53 56 4d 2a  # version 1, TESTSVM*\n"
                         "00 00 00 00 00 00 00 00              # no parameters\n"
                         "01 00 00 00                          # one nested filter\n"
                         "  02 00 00 00 52 4f 55 4e 44 53 51 52  # ROUNDSQR\n"
                         "  00 00 00 00 00 00 00 00 00 00 00 00  # no parameters, no values\n"
                         "ff                                   # skipped\n"
                         "01 00 00 00 00 00 00 00 00 00 f0 3f  # one value 1.0\n"));
    TFeatureData fp;
    fp.LoadFromStream(st);
    EXPECT_EQ(fp.FeatureName(), "TESTSVM*");
    EXPECT_EQ(fp.Data, TDoubleVector{1.0});
    EXPECT_EQ(st.BytesLeft(), 0);
    EXPECT_EQ(FeatureIdToText(RegisteredFilters()->Items(0).FeatureID()), "ROUNDSQR");
    // Index must be renumbered along with the move, since it is expected to equal the position.
    EXPECT_EQ(RegisteredFilters()->Items(1).Index, 1);
}

TEST_F(FeatureStreams, OldFeaturesetBecomesTableIdsAndChecksEqualisation) {
    TMemoryStream st(Hex(FeaturesetV5));
    TClassifierPars cpars;
    TFeatureDataList list;
    list.LoadFromStream(st, cpars);
    EXPECT_EQ(list.VersionOld, 5);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).FeatureName(), "Zernike ");
    EXPECT_EQ(list.Items(1).FeatureName(), "TestTest");
    EXPECT_EQ(list.Items(1).Pars.Size(), 0);
    EXPECT_EQ(cpars.PCAReduction, 3);
    EXPECT_EQ(cpars.PCACount, 4);
    EXPECT_EQ(cpars.PCAPercent, 90.0);
    // The old record has no bytes for Resolution and Correlation, so 0.5 and 0.9 do not come from
    // the stream.
    EXPECT_EQ(cpars.Resolution, 0.5);
    EXPECT_EQ(cpars.Correlation, 0.9);
    EXPECT_TRUE(cpars.NormalizeColumns) << "the old record's own flag is not used";
    // The equalization flag of the old record has no place in the list; it ends up as the tick of
    // the registered filter, a side effect outside both arguments.
    EXPECT_TRUE(RegisteredFilters()->Extractor("HISTOEQU")->Checked);
    EXPECT_EQ(st.BytesLeft(), 0);
}

TEST(OldFormats, FeaturesetByteForByteAndOlderVersions) {
    TMemoryStream st(Hex(FeaturesetV5));
    TFeatureset set;
    set.LoadFromStream(st);
    EXPECT_TRUE(set.Features.Contains(TFeature::fTembrook));
    EXPECT_FALSE(set.Features.Contains(TFeature::fHaralick));
    EXPECT_EQ(set.HScaleStep, 8);
    EXPECT_EQ(Written(set), Hex(FeaturesetV5));

    // Version 3 has neither NormalizeColumns nor the PCA fields.
    QByteArray v3 = Hex(FeaturesetV5).left(4 + 8 + 1 + 32 + 1);
    // Only the lowest byte of the version needs changing. The prefix is 46 bytes long and ends
    // after HistogramEqualization; the added ee must stay unread.
    v3[0] = 3;
    TMemoryStream st3(v3 + Hex("ee"));
    TFeatureset old;
    old.LoadFromStream(st3);
    EXPECT_TRUE(old.HistogramEqualization);
    EXPECT_EQ(old.PCACount, 0);
    EXPECT_EQ(st3.BytesLeft(), 1);
}

TEST(OldFormats, ClassifierParsByteForByte) {
    const QByteArray bytes = Hex("01 00 00 00") + Hex(ClassifierFields);
    TClassifierPars cpars;
    TMemoryStream st(bytes);
    cpars.LoadFromStream(st);
    EXPECT_EQ(cpars.PCAReduction, 1);
    EXPECT_EQ(cpars.Correlation, 0.75);
    EXPECT_TRUE(cpars.Reduction);
    EXPECT_EQ(Written(cpars), bytes);
}

TEST(OldFormats, FeatureVectorsVersions1And2) {
    const QByteArray v2 = Hex("02 00 00 00  01 00 00 00 00 00 00 00 00 00 f0 3f  # Zernike 1.0\n"
                              "00 00 00 00                                      # no Haralick\n"
                              "01 00 00 00 00 00 00 00 00 00 00 c0              # Tembrook -2.0\n");
    TFeatureVectors vectors;
    TMemoryStream st(v2);
    vectors.LoadFromStream(st);
    EXPECT_EQ(vectors.AsOneVector(), (TDoubleVector{1.0, -2.0}));
    // Writing the clone rather than the original checks the copy and the writer in one step.
    EXPECT_EQ(Written(*vectors.Clon()), v2);

    TMemoryStream st1(Hex("01 00 00 00  01 00 00 00 00 00 00 00 00 00 f0 3f  # Zernike 1.0\n"
                          "01 00 00 00 00 00 00 00 00 00 00 c0              # Haralick -2.0\n"));
    vectors.LoadFromStream(st1);
    EXPECT_EQ(vectors.HaralickSize(), 1);
    // The same object held one Tembrook value from the version 2 stream. Version 1 has no such
    // section, so loading must clear the old one instead of leaving it.
    EXPECT_EQ(vectors.TembrookSize(), 0);
    // Growing a section fills it with zeros, which then come last in the joined vector.
    vectors.SetTembrookSize(2);
    EXPECT_EQ(vectors.AsOneVector(), (TDoubleVector{1.0, -2.0, 0, 0}));
}

// Counts and lengths that cannot fit the bytes left raise the read error
// before anything is allocated or read.
TEST_F(FeatureStreams, DamagedCountsRaiseTheReadError) {
    // Lengths and counts are signed, so ff ff ff ff is -1 and must be refused as well as a huge
    // one. The value count 0fffffff would need 2147483640 bytes at 8 bytes a value.
    const char* const damaged[] = {
        "02 00 00 00 48 49 53 54 4f 45 51 55 ff ff ff ff ff ff ff 7f  # huge parameter length",
        "02 00 00 00 48 49 53 54 4f 45 51 55 fe ff ff ff ff ff ff ff  # negative parameter length",
        "02 00 00 00 48 49 53 54 4f 45 51 55 04 00 00 00 00 00 00 00 01 02  # 4 bytes, 2 left",
        "02 00 00 00 48 49 53 54 4f 45 51                            # id cut short",
        "02 00 00 00 48 49 53 54 4f 45 51 55 00 00 00 00 00 00 00 00 ff ff ff 0f  # huge value count",
        "01 00 00 00 48 49 53 54 4f 45 51 55 00 00 00 00 00 00 00 00 ff ff ff 7f  # huge nested count",
        "01 00 00 00 48 49 53 54 4f 45 51 55 00 00 00 00 00 00 00 00 ff ff ff ff  # negative nested count",
    };
    for (const char* bytes : damaged) {
        TMemoryStream st(Hex(bytes));
        TFeatureData fp;
        EXPECT_THROW(fp.LoadFromStream(st), EReadError) << bytes;
    }
    // The counts are 2147483647, -1 and 2, while the bytes that follow hold just one item.
    for (const char* list : {"0b 00 00 00 ff ff ff 7f", "0b 00 00 00 ff ff ff ff", "0b 00 00 00 02 00 00 00"}) {
        TMemoryStream st(Hex(list) + Hex(HistoItem));
        TFeatureDataList items;
        EXPECT_THROW(items.LoadFromStream(st), EReadError) << list;
    }
}

TEST_F(FeatureStreams, ItemsReadBeforeAnErrorStayInTheList) {
    // The second item stops after 30 of its 43 bytes. Its values begin at byte 27, so the cut
    // falls three bytes into the first of them, long after the first item was complete.
    const QByteArray bytes = Hex("0b 00 00 00 02 00 00 00") + Hex(HistoItem) + Hex(HistoItem).left(30);
    TMemoryStream st(bytes);
    TFeatureDataList list;
    EXPECT_THROW(list.LoadFromStream(st), EReadError);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(FeatureStreams, DeeplyNestedVersion1ListsAreRefused) {
    // Each level: version 1, an id, no parameters and one nested item.
    QByteArray bytes;
    for (int level = 0; level < 20; ++level)
        bytes += Hex("01 00 00 00 41 41 41 41 41 41 41 41 00 00 00 00 00 00 00 00 01 00 00 00");
    // To close, a level needs its skipped byte and a 4-byte value count, 100 bytes for all twenty.
    // With 800 zeros a lack of bytes cannot be what raises the error.
    bytes += QByteArray(20 * 40, '\0');
    TMemoryStream st(bytes);
    TFeatureData fp;
    EXPECT_THROW(fp.LoadFromStream(st), EReadError);
}

TEST(FeatureDataList, CopyIsDeep) {
    TFeatureDataList list;
    list.Add(HistoData());
    TFeatureDataList copy;
    copy.Copy(list);
    // Clearing the values of the source after copying would empty the copy too if both shared one
    // item.
    list.Items(0).Data.clear();
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.Items(0).Data.size(), 2u);
    EXPECT_EQ(copy.IndexOf(FeatureIdFromText("HISTOEQU")), 0);
    EXPECT_EQ(copy.IndexOf(FeatureIdFromText("none")), -1);
}

}  // namespace
}  // namespace zentrel
