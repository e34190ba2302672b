/*
 * Exercises feature extractors alone and in lists, from the id and the typed parameters up to
 * running a chain over an image. Parameters are stored as given, brought into range by Init, and
 * converted to their type when written to a stream. Lists pair their members with stored feature
 * data by id and order, and work with the checked members when filtering, extracting or comparing.
 * Tests that need the global registries use a fixture that creates and frees them around each
 * test; the others build their own small lists. The helper extractor with one parameter of every
 * type serves as the common subject.
 */
#include "FeatureTestSupport.h"
#include "analysis/FeatureData.h"
#include "analysis/FeatureExtractorList.h"
#include "analysis/FeatureRegistry.h"
#include "analysis/HistoEqualization.h"
#include "analysis/svmtest.h"
#include "core/streams/Streamtools.h"
#include "imaging/images/ULumoBitmap.h"
#include "platform/IniFile.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

using test::Hex;
using test::TParExtractor;

// Filters and extractors registered for one test, freed after it.
class Registries : public ::testing::Test {
protected:
    // Members are pointed to from list widgets and read by SaveToIni, so they have to exist for
    // the whole test.
    void SetUp() override { RegisterFeatureExtractors(); }
    void TearDown() override { UnregisterFeatureExtractors(); }
};

// A filter of any id, for ordering tests.
class TNamedFilter : public TFeatureExtractor {
public:
    // The id goes through the same packing as anywhere else: a short one is filled up with stars
    // and a long one is cut after eight characters.
    explicit TNamedFilter(const char* id) : TFeatureExtractor(true), FId(FeatureIdFromText(id)) {}
    TFeatureID FeatureID() const override { return FId; }

private:
    TFeatureID FId;
};

TEST(FeatureId, PacksEightCharactersLowestFirst) {
    EXPECT_EQ(FeatureIdFromText("TESTSVM"), FeatureIdFromText("TESTSVM*"));
    EXPECT_EQ(FeatureIdToText(FeatureIdFromText("TESTSVM")), "TESTSVM*");
    EXPECT_EQ(FeatureIdFromText("ABCDEFGHIJ"), FeatureIdFromText("ABCDEFGH"));
    // A trailing blank is a real character of the id, so this one is already eight long and gets
    // no star.
    EXPECT_EQ(FeatureIdToText(FeatureIdFromText("Zernike ")), "Zernike ");
    EXPECT_EQ(FeatureIdFromText("HISTOEQU"), 0x5551454F54534948ull);  // "H" in the lowest byte
    EXPECT_EQ(FeatureIdToText(FeatureIdFromText("")), "********");
}

TEST(CheckPar, BringsValuesIntoTheirRange) {
    struct Case {
        const char* what;
        bool emptyModes;
        int n;
        QVariant value;
        QVariant expected;
    };
    // The number n picks the parameter of the helper: 0 Flag, 1 Count with bounds 5 and 1000, 2
    // Scale without bounds, 3 Mode with the list A to D. The middle entry is the one at 4 / 2 = 2,
    // counted from 0, hence C. A match in another case is returned as it was given, not in the
    // spelling of the list.
    const Case cases[] = {
        {"value not in the list takes the middle entry", false, 3, "X", "C"},
        {"list entries compare without case", false, 3, "b", "b"},
        {"an empty list gives the empty text", true, 3, "A", ""},
        {"below the minimum", false, 1, 2, 5},
        {"above the maximum", false, 1, 2000, 1000},
        {"within the bounds", false, 1, 17, 17},
        {"no bounds", false, 2, -1e9, -1e9},
        {"Booleans are not bounded", false, 0, true, true},
    };
    for (const Case& c : cases) {
        TParExtractor x(QStringLiteral("PARTEST"), c.emptyModes);
        EXPECT_EQ(x.CheckPar(c.n, c.value), c.expected) << c.what;
    }
}

TEST(CheckPar, InitStoresOnlyChangedValues) {
    TParExtractor x;
    // SetParValue takes the 2 although it is below the minimum; the correction to 5 happens in
    // Init.
    x.SetParValue(1, 2);
    EXPECT_TRUE(x.Init(32));
    EXPECT_EQ(x.Width(), 32);
    EXPECT_EQ(x.GetParValue(1), QVariant(5));
    EXPECT_EQ(x.GetParValue(3), QVariant("C"));  // unassigned is not in the list
    EXPECT_FALSE(x.GetParValue(2).isValid());     // no bounds: stays unassigned
}

TEST(ParameterStream, WritesEachParameterByItsType) {
    TParExtractor x;
    x.SetParValue(0, true);
    x.SetParValue(1, 300);
    x.SetParValue(2, 0.5);
    x.SetParValue(3, "D");
    TFeatureData fp;
    x.CopyParsTo(fp);
    EXPECT_EQ(fp.FeatureID, FeatureIdFromText("PARTEST"));
    // The values follow one another without names or type marks, so a reader must know the same
    // parameters in the same order. 300 is 0x012c, written lowest byte first; the text is a 4-byte
    // count of UTF-16 units and then the units, with no terminator.
    EXPECT_EQ(fp.Pars.Bytes(), Hex("01          # Flag\n"
                                   "2c 01 00 00 # Count 300\n"
                                   "00 00 00 3f # Scale 0.5\n"
                                   "01 00 00 00 44 00 # Mode: one UTF-16 unit"));
    TParExtractor y;
    // Reading starts at the stream's current position, so it is put back to the first parameter.
    fp.Pars.SetPosition(0);
    y.LoadFromStream(fp.Pars);
    EXPECT_TRUE(y.SamePars(fp));
    EXPECT_EQ(y.GetParValue(3), QVariant("D"));
}

TEST(ParameterStream, IniTextThatDoesNotConvertRaisesWhereUsed) {
    TParExtractor x;
    // Text is accepted for an integer parameter because values from an INI file arrive as text.
    // The failure comes later, when the value has to become four bytes.
    x.SetParValue(1, "twelve");
    TMemoryStream st;
    EXPECT_THROW(x.SaveToStream(st), Exception);
    x.SetParValue(1, "12");
    TMemoryStream again;
    x.SaveToStream(again);
    // Flag was never assigned but still takes its one byte, so Count begins at offset 1.
    EXPECT_EQ(again.Bytes().mid(1, 4), Hex("0c 00 00 00"));
}

TEST(FeatureExtractor, NamesAndParameterLookUps) {
    TParExtractor x;
    x.SetParValue(0, false);
    x.SetParValue(1, 7);
    EXPECT_EQ(x.GetFeatureName(), "PARTEST*");
    EXPECT_EQ(x.GetParByName("Scale"), 2);
    // Parameter names are matched with their case, unlike the entries of a value list.
    EXPECT_EQ(x.GetParByName("scale"), -1);
    EXPECT_EQ(x.ParValueByIndex(3, 1), "B");
    EXPECT_EQ(x.IniSection(), "Extractor_PARTEST*");
    QStringList lines;
    x.GetParList(lines);
    // Unassigned parameters stay in the list with nothing after the equals sign, so a line's
    // position is still the parameter's number.
    EXPECT_EQ(lines, (QStringList{"Flag=False", "Count=7", "Scale=", "Mode="}));
    THistogramEqualization h;
    EXPECT_EQ(h.IniSection(), "Filter_HISTOEQU");
    EXPECT_EQ(h.GetFeatureName(), "Histogram Equalization");
    TFeatureData fp;
    // A filter changes the image and yields no values, so asking it for an extraction is an error.
    EXPECT_THROW(h.Extraction(nullptr, fp), Exception);
}

TEST_F(Registries, HoldTheMembersInTableOrder) {
    const QStringList filters{"STANDARD", "HISTOEQU", "ROUNDSQR"};
    ASSERT_EQ(RegisteredFilters()->Count(), filters.size());
    for (int i = 0; i < filters.size(); ++i) {
        EXPECT_TRUE(RegisteredFilters()->Items(i).IsFilter);
        // Index mirrors the position in the list; reordering code has to keep the two equal.
        EXPECT_EQ(RegisteredFilters()->Items(i).Index, i);
        EXPECT_EQ(FeatureIdToText(RegisteredFilters()->Items(i).FeatureID()), filters[i]);
    }
    EXPECT_EQ(RegisteredFilters()->ExtractorName(FeatureIdFromText("HISTOEQU")), "Histogram Equalization");
    const QStringList extractors{"Haralick", "Zernike ", "PZernike", "TestTest", "MaxFrequ",
                                 "GLCMCorr", "Radialds", "KerasMDL", "TESTSVM*"};
    ASSERT_EQ(RegisteredExtractors()->Count(), extractors.size());
    for (int i = 0; i < extractors.size(); ++i) {
        EXPECT_FALSE(RegisteredExtractors()->Items(i).IsFilter);
        EXPECT_EQ(RegisteredExtractors()->Items(i).Index, i);
        EXPECT_EQ(FeatureIdToText(RegisteredExtractors()->Items(i).FeatureID()), extractors[i]);
    }
    // These constants are positions in the table above, so inserting or moving a registered
    // extractor means changing them too.
    EXPECT_EQ(RegisteredExtractors()->IndexOfExtractor(FeatureIdFromText(HaralickIdText)), HaralickPos);
    EXPECT_EQ(RegisteredExtractors()->IndexOfExtractor(FeatureIdFromText(ZernikeIdText)), ZernikePos);
    EXPECT_EQ(RegisteredExtractors()->IndexOfExtractor(FeatureIdFromText("PZernike")), PZernikePos);
    EXPECT_EQ(RegisteredExtractors()->IndexOfExtractor(FeatureIdFromText(TembrookIdText)), TembrookPos);
    EXPECT_EQ(RegisteredExtractors()->IndexOfExtractor(FeatureIdFromText("MaxFrequ")), MaxFreqPos);
    // The three look-ups report an unknown id in different ways: a null pointer, an empty text and
    // -1.
    EXPECT_EQ(RegisteredExtractors()->Extractor("nothing"), nullptr);
    EXPECT_EQ(RegisteredExtractors()->ExtractorName(FeatureIdFromText("nothing")), "");
    EXPECT_EQ(RegisteredExtractors()->IndexOfExtractor(FeatureIdFromText("nothing")), -1);
}

TEST_F(Registries, IniSectionsRoundTripAndReorderByIndex) {
    TFeatureExtractorList list;
    auto& a = static_cast<TParExtractor&>(list.Add(std::make_unique<TParExtractor>("FIRST")));
    auto& b = list.Add(std::make_unique<TParExtractor>("SECOND"));
    a.SetParValue(1, 42);
    a.SetParValue(0, true);
    a.SetParValue(2, 1.5);
    a.SetParValue(3, "B");
    a.Checked = true;
    // The wanted order is the reverse of the order of adding; the list itself is not rearranged
    // here.
    a.Index = 1;
    b.Index = 0;
    QTemporaryDir dir;
    const QString file = dir.filePath("Filters.INI");
    list.SaveToIni(file);
    {
        // The inner block ends this reader before the second list opens the same file.
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadString("Extractor_FIRST***", "Count", ""), "42");
        // Each extractor's section also records the registered filters, three of them, numbered
        // from 0. This is why the test needs the registry although both lists are its own.
        EXPECT_EQ(ini.ReadInteger("Extractor_FIRST***", "FilterCount", -1), 3);
        EXPECT_EQ(ini.ReadString("Extractor_FIRST***", "FilterID1", ""), "HISTOEQU");
    }

    TFeatureExtractorList again;
    again.Add(std::make_unique<TParExtractor>("FIRST"));
    again.Add(std::make_unique<TParExtractor>("SECOND"));
    // The sections are found by id, and the stored Index then decides the order, so the second
    // list, filled like the first, comes out reversed.
    again.LoadFromIni(file);
    EXPECT_EQ(FeatureIdToText(again.Items(0).FeatureID()), "SECOND**");
    const TFeatureExtractor& first = again.Items(1);
    EXPECT_EQ(first.Index, 1);
    EXPECT_TRUE(first.Checked);
    EXPECT_FALSE(again.Items(0).Checked);
    EXPECT_EQ(first.GetParValue(1), QVariant("42"));  // kept as text until used
    // The loaded side holds texts such as 42 where the original holds an integer, so the
    // comparison has to go by the typed value.
    EXPECT_TRUE(first.SamePars(*a.CreateParsCopy()));
}

TEST(FeatureExtractorList, ApplyDataFollowsTheDataOrder) {
    TFeatureExtractorList filters;
    filters.Add(std::make_unique<TNamedFilter>("STANDARD"));
    filters.Add(std::make_unique<TNamedFilter>("HISTOEQU"));
    filters.Add(std::make_unique<TNamedFilter>("ROUNDSQR"));
    TFeatureDataList data;
    for (const char* id : {"ROUNDSQR", "STANDARD"}) {
        auto fp = std::make_unique<TFeatureData>();
        fp->FeatureID = FeatureIdFromText(id);
        data.Add(std::move(fp));
    }
    // Filters named in the data move to the front in the data's order. HISTOEQU is not named and
    // follows them, and Index is renumbered from 0.
    filters.ApplyData(data);
    const char* expected[] = {"ROUNDSQR", "STANDARD", "HISTOEQU"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FeatureIdToText(filters.Items(i).FeatureID()), expected[i]);
        EXPECT_EQ(filters.Items(i).Index, i);
    }
}

TEST(FeatureExtractorList, SameExtractorsPairsCheckedMembersWithTheData) {
    TFeatureExtractorList list;
    list.Add(std::make_unique<TParExtractor>("ONE"));
    list.Add(std::make_unique<TParExtractor>("UNUSED"));
    list.Add(std::make_unique<TParExtractor>("TWO"));
    list.Items(0).Checked = list.Items(2).Checked = true;
    TFeatureDataList data;
    data.Add(list.Items(0).CreateParsCopy());
    data.Add(list.Items(2).CreateParsCopy());
    // The unchecked member between the two is skipped, so the second item is compared with TWO.
    EXPECT_TRUE(list.SameExtractors(data));
    data.Add(list.Items(1).CreateParsCopy());
    EXPECT_FALSE(list.SameExtractors(data)) << "three items for two checked members";
    data.Clear();
    data.Add(list.Items(0).CreateParsCopy());
    EXPECT_FALSE(list.SameExtractors(data)) << "one item for two checked members";
    list.Items(2).SetParValue(1, 99);
    // The count is two again, but the second item repeats ONE where the second checked member is
    // TWO, now with a Count of 99.
    data.Add(TFeatureData::CreateCopy(data.Items(0)));
    EXPECT_FALSE(list.SameExtractors(data));
}

TEST(FeatureExtractorList, FiltersAndExtractsCheckedMembersInOrder) {
    TFeatureExtractorList filters;
    filters.Add(std::make_unique<THistogramEqualization>()).Checked = true;
    EXPECT_EQ(filters.Init(2), 1);
    // Two images of 2 x 2 bytes lie one behind the other. The call with a list of applied filters
    // handles one image, the call with a number handles that many.
    uint8_t images[8] = {10, 10, 20, 30, 7, 7, 7, 7};
    TFeatureDataList applied;
    filters.ApplyFilters(images, &applied);
    ASSERT_EQ(applied.Count(), 1);
    EXPECT_EQ(applied.Items(0).FeatureName(), "HISTOEQU");
    EXPECT_EQ(images[3], 255);
    EXPECT_EQ(images[4], 7) << "only the first image";
    filters.ApplyFilters(images + 4, 1);
    EXPECT_EQ(images[4], 255);

    TFeatureExtractorList extractors;
    extractors.Add(std::make_unique<TSvmTest>()).Checked = true;
    extractors.Add(std::make_unique<TParExtractor>());
    EXPECT_EQ(extractors.CheckedCount(), 1);
    extractors.CheckAll(true);
    // Count was never set, so Init lifts it to its minimum of 5, which is the second value
    // expected from the helper below.
    extractors.Init(2);
    TFeatureDataList data;
    extractors.Extract(images, data);
    ASSERT_EQ(data.Count(), 2);
    // The first value is the first pixel, 128 after the equalization above, which shows that
    // extraction sees the filtered bytes.
    EXPECT_EQ(data.Items(1).Data, (TDoubleVector{128, 5}));
    EXPECT_EQ(data.Size(), 5);
    EXPECT_EQ(data.AsOneVector(), (TDoubleVector{0, 0.5, 2.0 / 3, 128, 5}));
    EXPECT_EQ(data.AsOneSingleVector().size(), 5u);
}

TEST(FeatureExtractorList, SampleImagesMustHaveTheInitialisedSide) {
    TFeatureExtractorList filters;
    filters.Add(std::make_unique<THistogramEqualization>()).Checked = true;
    filters.Init(2);
    TSampleBitmap image;
    image.Assign(TByteMatrix{{10, 10}, {20, 30}});
    const auto filtered = filters.ApplyFilters(image);
    EXPECT_EQ(filtered->Matrix(), (std::vector<uint8_t>{128, 128, 191, 255}));
    // Filtering a bitmap returns a new one and leaves the source as it was.
    EXPECT_EQ(image.Matrix(), (std::vector<uint8_t>{10, 10, 20, 30}));
    TSampleBitmap wide;
    // One row of four has as many bytes as a 2 x 2 image, so comparing the byte count alone would
    // not catch it; the sides themselves must agree with Init.
    wide.Assign(TByteMatrix{{1, 2, 3, 4}});
    EXPECT_THROW(filters.ApplyFilters(wide), Exception);
    EXPECT_THROW(filters.Extract(wide), Exception);
}

TEST_F(Registries, SortListPutsRegisteredFiltersInRegistryOrder) {
    TFeatureExtractorList* filters = RegisteredFilters();  // STANDARD, HISTOEQU, ROUNDSQR
    QListWidget list;
    auto addItem = [&](const QString& text, TFeatureExtractor* object) {
        auto* item = new QListWidgetItem(text, &list);
        // The pointer is converted to the base class before it becomes void*, because it may only
        // be read back as that same type.
        item->setData(ExtractorRole, QVariant::fromValue(static_cast<void*>(object)));
    };
    TNamedFilter stranger("STRANGER");
    addItem("ROUNDSQR", &filters->Items(2));
    addItem("STRANGER", &stranger);
    addItem("STANDARD", &filters->Items(0));
    // An item whose object is not in the registry keeps its row, and the registered ones are put
    // in order around it.
    SortList(list);
    QStringList order;
    for (int i = 0; i < list.count(); ++i) order << list.item(i)->text();
    EXPECT_EQ(order, (QStringList{"STANDARD", "STRANGER", "ROUNDSQR"}));

    filters->GetList(list);
    // Three and not six: GetList replaces the rows instead of adding to them.
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1)->data(ExtractorRole).value<void*>(), &filters->Items(1));
}

}  // namespace
}  // namespace zentrel
