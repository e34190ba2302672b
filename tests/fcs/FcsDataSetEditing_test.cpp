// Parameters of a data set: adding them, merging data sets and files,
// scales over several parameters, names and the acquisition time.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include "FcsFiles.h"
#include "FcsTestSupport.h"
#include "fcs/FcsDateTime.h"
#include "fcs/FcsStream.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

// Columns differ by factors of ten and rows by the leading digit, so a value such as 200 names its
// place: second event, third parameter.
const TEvents kThree{{1, 10, 100}, {2, 20, 200}, {3, 30, 300}};

TEST(FcsDataSetEditing, AddParAppendsANewParameter) {
    TOpenedFile file(FloatFile("FCS3.1", {"Time", "FSC", "FL1"}, kThree));
    TDataSet& set = file.Set();
    set.GetDataMatrix();
    // The name is new, so the parameter goes to the end and its index, 3, is returned.
    EXPECT_EQ(set.AddPar("Ratio", {0.5f, 1.5f, 2.5f}, true), 3);
    EXPECT_EQ(set.data.FeatureCount(), 4);
    // The raw and the compensated matrix must grow together, or a parameter index would mean
    // different columns in them.
    EXPECT_EQ(set.CompensatedData.FeatureCount(), 4);
    EXPECT_EQ(set.data.GetFeature(3), (TSingleVector{0.5f, 1.5f, 2.5f}));
    EXPECT_EQ(set.Text->ParShortName(3), "Ratio");
    EXPECT_EQ(set.ParName(3), "Ratio");
    EXPECT_EQ(set.Text->GetValue("$PAR"), "4");
    EXPECT_TRUE(set.logpar[3]);
    // The log flag is set, but the new scale is linear, so the statistics below are in raw units:
    // sigma is sqrt((1 + 0 + 1) / 2) = 1.
    EXPECT_EQ(set.Scales[3].scaletype, TScaleType::stLin);
    EXPECT_FLOAT_EQ(set.mins[3], 0.5f);
    EXPECT_FLOAT_EQ(set.maxs[3], 2.5f);
    EXPECT_FLOAT_EQ(set.means[3], 1.5f);
    EXPECT_FLOAT_EQ(set.sigmas[3], 1.0f);
}

TEST(FcsDataSetEditing, AddParReplacesAnExistingParameter) {
    TOpenedFile file(FloatFile("FCS3.1", {"Time", "FSC", "FL1"}, kThree, {{"$P3D", "Logarithmic,4,0.1"}}));
    TDataSet& set = file.Set();
    set.GetDataMatrix();
    // "FL1" already exists, so its column is overwritten in place and index 2 comes back. The
    // scale stays hyperlog as "$P3D" asks, although false is passed.
    EXPECT_EQ(set.AddPar("FL1", {1000, 10, 100}, false), 2);
    EXPECT_EQ(set.data.FeatureCount(), 3);
    EXPECT_EQ(set.data.GetFeature(2), (TSingleVector{1000, 10, 100}));
    EXPECT_EQ(set.Scales[2].scaletype, TScaleType::stHyperlog);
    // The limits are kept transformed, while ParData keeps the raw maximum of 1000.
    EXPECT_FLOAT_EQ(set.maxs[2], set.Scales[2].Transform(1000.0f));
    EXPECT_FLOAT_EQ(set.mins[2], set.Scales[2].Transform(10.0f));
    EXPECT_FLOAT_EQ(set.ParData[2].Maximum, 1000);
}

TEST(FcsDataSetEditing, AddAppendsEventsOfTheSameParameters) {
    TOpenedFile a(FloatFile("FCS3.1", {"Time", "FSC", "FL1"}, kThree));
    TOpenedFile b(FloatFile("FCS3.1", {"Time", "FSC", "FL1"}, {{4, 40, 400}}));
    TOpenedFile other(FloatFile("FCS3.1", {"Time", "FSC"}, {{4, 40}}));
    std::vector<int> map;
    // The other set lacks FL1, so there is no mapping, the map stays empty and Add refuses without
    // touching the events.
    EXPECT_FALSE(a.Set().ParMap(other.Set(), map));
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(a.Set().Add(other.Set()));
    EXPECT_EQ(a.Set().EventCount(), 3);
    EXPECT_TRUE(a.Set().ParMap(b.Set(), map));
    EXPECT_EQ(map, (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(a.Set().Add(b.Set()));
    EXPECT_EQ(a.Set().EventCount(), 4);
    EXPECT_EQ(a.Set().Text->GetValue("$TOT"), "4");
    EXPECT_EQ(a.Set().GetRow(3), (TSingleVector{4, 40, 400}));
    // The added event brings its own ID along, so IDs are no longer unique after a merge: 0 occurs
    // twice.
    EXPECT_EQ(a.Set().data.IDs, (std::vector<int>{0, 1, 2, 0}));
}

TEST(FcsDataSetEditing, AppendContinuesTheTime) {
    QTemporaryDir dir;
    const QString name = dir.filePath("more.fcs");
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(FloatFile("FCS3.1", {"Time", "FSC", "FL1"}, {{0.5f, 40, 400}, {2, 50, 500}}));
    // Closing flushes the bytes to disk before Append opens the file by name.
    out.close();
    TOpenedFile file(FloatFile("FCS3.1", {"Time", "FSC", "FL1"}, kThree));
    TDataSet& set = file.Set();
    ASSERT_TRUE(set.Append(name, {}));
    // Time goes on from the last event: 3 + 0.5 = 3.5 and 3 + 2 = 5. The other parameters are
    // appended as they are.
    EXPECT_EQ(set.data.GetFeature(0), (TSingleVector{1, 2, 3, 3.5f, 5}));
    EXPECT_EQ(set.data.GetFeature(2), (TSingleVector{100, 200, 300, 400, 500}));
    EXPECT_FALSE(set.Append(dir.filePath("missing.fcs"), {}));
    QFile bad(dir.filePath("bad.fcs"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an FCS file at all");
    bad.close();
    EXPECT_FALSE(set.Append(bad.fileName(), {}));
    // A missing or damaged file makes Append return false and leaves the five events in place.
    EXPECT_EQ(set.EventCount(), 5);
}

TEST(FcsDataSetEditing, SetSizeAndScales) {
    TOpenedFile file(FloatFile("FCS3.1", {"Time", "FL1", "FL2"}, kThree,
                               {{"$P2D", "Logarithmic,4,0.1"}, {"$P3D", "Logarithmic,4,0.1"}}));
    TDataSet& set = file.Set();
    // Drops the third event, so the highest values below are 20 and 200 rather than 30 and 300.
    set.SetSize(2);
    EXPECT_EQ(set.Text->GetValue("$TOT"), "2");
    EXPECT_EQ(set.data.SampleCount(), 2);
    set.GetDataMatrix();
    EXPECT_TRUE(set.LogPars({1, 2}));
    // True needs a list that is not empty and holds only existing log parameters: Time is linear,
    // and 7 is out of range.
    EXPECT_FALSE(set.LogPars({0, 1}));
    EXPECT_FALSE(set.LogPars({}));
    EXPECT_FALSE(set.LogPars({7}));
    const TScale outside = set.ScaleForRibbon({-1});
    EXPECT_EQ(outside.scaletype, TScaleType::stLin);
    EXPECT_EQ(outside.maxval, TScale().maxval);
    // The ribbon spans both parameters: the lowest value of FL1, 10, up to the highest of FL2,
    // 200.
    const TScale ribbon = set.ScaleForRibbon({1, 2});
    EXPECT_EQ(ribbon.scaletype, TScaleType::stHyperlog);
    EXPECT_FLOAT_EQ(ribbon.minval, 10);
    EXPECT_FLOAT_EQ(ribbon.maxval, 200);
    // One linear parameter among them is enough to make the common scale linear.
    EXPECT_EQ(set.ScaleForRibbon({0, 1}).scaletype, TScaleType::stLin);
    EXPECT_NEAR(set.MaxOfMaxOfLogPars(), 200, 1e-2);
    TOpenedFile linear(FloatFile("FCS3.1", {"A"}, {{1}}));
    // With no log parameter there is no maximum to take, and the answer is 0.
    EXPECT_EQ(linear.Set().MaxOfMaxOfLogPars(), 0);
}

TEST(FcsDataSetEditing, NamesAndTimeParameter) {
    TOpenedFile file(FloatFile("FCS3.1", {"FSC", "Cell time", "FL1"}, kThree,
                               {{"$P1S", "forward"}, {"$FIL", " "}, {"FILE", "a.lmd"}}));
    TDataSet& set = file.Set();
    // The name need not be just "time": "Cell time" is found at index 1. Without any match the
    // result is -1, as for noTime below.
    EXPECT_EQ(set.TimePar(), 1);
    EXPECT_EQ(set.Text->TimePar, 0);  // the TEXT's own field wants "TIME" exactly
    EXPECT_EQ(set.GetParLongName(0), "forward");
    // Blanks at both ends are trimmed when a name is set.
    set.SetParShortName(2, "  CD4 ");
    set.SetParLongName(2, "stain ");
    EXPECT_EQ(set.GetParShortName(2), "CD4");
    EXPECT_EQ(set.GetParLongName(2), "stain");
    // "$FIL" holds only a blank here, so the name is taken from "FILE" instead.
    EXPECT_EQ(set.FCSHeaderfilename(), "a.lmd");
    QComboBox box;
    box.addItem("old");
    set.FillComboBox(box);
    // Filling replaces the earlier content: "old" is gone and the three parameters remain.
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(1), "Cell time");
    TOpenedFile noTime(FloatFile("FCS3.1", {"FSC"}, {{1}}, {{"$FIL", "x.fcs"}}));
    EXPECT_EQ(noTime.Set().TimePar(), -1);
    EXPECT_EQ(noTime.Set().FCSHeaderfilename(), "x.fcs");
}

TEST(FcsDataSetEditing, StraightenOnlySetsItsFlag) {
    TOpenedFile file(FloatFile("FCS3.1", {"A"}, {{1}}));
    TMessageCapture messages;
    // An empty selection is refused with a message and does not set the flag, so the next call can
    // still succeed. After that a repeated call is refused as well.
    EXPECT_FALSE(file.Set().Straighten({}));
    EXPECT_TRUE(file.Set().Straighten({0}));
    EXPECT_TRUE(file.Set().Straightened);
    EXPECT_FALSE(file.Set().Straighten({0}));
    EXPECT_EQ(messages.Texts, (QStringList{"Select Parameters", "Already Straightened"}));
}

TEST(FcsDataSetEditing, DateTimeByVersion) {
    // Fixes the local zone, so that the "Z" time below needs no shift.
    TTimeZone utc("UTC");
    // The two kinds of keywords disagree on purpose, so the result tells which of them was used.
    const TExtraKeywords both{{"$BEGINDATETIME", "2021-03-05T10:00:00Z"}, {"$DATE", "04-Feb-2020"}, {"$BTIM", "08:30:00"}};
    const TExtraKeywords oldStyle{{"$DATE", "04-Feb-2020"}, {"$BTIM", "08:30:00"}};
    const TDateTime iso = IsoToDateTime("2021-03-05T10:00:00Z");
    const TDateTime old = FcsDateTimeToDateTime("04-Feb-2020", "08:30:00");
    // 0 is what a failed conversion gives, so this makes sure that the comparisons with old mean
    // something.
    EXPECT_GT(old, 0);
    // Version 3.2 prefers the ISO keyword and falls back to "$DATE" and "$BTIM". Version 3.1 uses
    // the older pair even when both are present, and 3.0 gives 0 for the same keywords.
    EXPECT_DOUBLE_EQ(TOpenedFile(FloatFile("FCS3.2", {"A"}, {{1}}, both)).Set().DateTime(), iso);
    EXPECT_DOUBLE_EQ(TOpenedFile(FloatFile("FCS3.2", {"A"}, {{1}}, oldStyle)).Set().DateTime(), old);
    EXPECT_DOUBLE_EQ(TOpenedFile(FloatFile("FCS3.1", {"A"}, {{1}}, both)).Set().DateTime(), old);
    EXPECT_EQ(TOpenedFile(FloatFile("FCS3.0", {"A"}, {{1}}, both)).Set().DateTime(), 0);
}

}  // namespace
