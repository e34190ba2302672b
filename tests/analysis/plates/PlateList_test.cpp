// The plate list: duplicates refused by content, colours, the views of the
// checked samples, moving lists, the list hash and the list stream.

#include "analysis/plates/PlateList.h"
#include "chart/colours/ColorSets.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

// A plate told apart from others by its device number, with samples of the
// given classes (all checked).
std::unique_ptr<TPlate> PlateOf(int32_t device, std::vector<int32_t> classes = {}) {
    auto p = std::make_unique<TPlate>();
    p->DeviceID = device;
    for (int32_t c : classes) {
        auto s = std::make_unique<TSample>();
        // Count is read before Add, so index and X both run 0, 1, 2 and the samples of one plate
        // differ in content.
        s->xydr = {p->Count(), double(p->Count()), 1.0, 1.0, 1.0};
        s->ClassN = c;
        s->Checked = true;
        p->Add(std::move(s));
    }
    return p;
}

// Copies the number as it lies in memory, low byte first on a little-endian machine: 3 becomes 03
// 00 00 00.
QByteArray Le32(int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

QByteArray PlateBytes(TPlate& p) {
    TMemoryStream st;
    p.SaveToStream(st, false);
    return st.Bytes();
}

TEST(PlateList, RegressionSetListChecksTheIndexAsGetListDoes) {
    for (int i : {-1, 1, 5}) {
        SCOPED_TRACE(i);
        TPlateList list;
        auto first = PlateOf(1);
        list.Add(first);
        auto plate = PlateOf(2);
        const TPlate* given = plate.get();
        // The list holds one plate, so only index 0 is valid; an index equal to Count does not
        // append. On success the replaced plate comes back instead, and the caller owns it.
        EXPECT_EQ(list.SetList(i, std::move(plate)).get(), given);  // handed back, not stored
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetList(0)->DeviceID, 1);
    }
    TPlateList list;
    auto first = PlateOf(1);
    list.Add(first);
    const std::unique_ptr<TPlate> old = list.SetList(0, PlateOf(2));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->DeviceID, 1);
    EXPECT_EQ(list.GetList(0)->DeviceID, 2);
}

TEST(PlateList, SamePlateOrSameContentIsRefused) {
    TPlateList list;
    std::unique_ptr<TPlate> none;
    EXPECT_EQ(list.Add(none), -1);
    auto first = PlateOf(1, {0, 0});
    TPlate* kept = first.get();
    EXPECT_EQ(list.Add(first), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_TRUE(list.Belongs(kept));

    // A second owner of a plate the list already owns. It has to be released again below, or the
    // plate would be deleted twice.
    std::unique_ptr<TPlate> again(kept);
    EXPECT_EQ(list.Add(again), -1);
    EXPECT_EQ(again.release(), kept) << "a refused plate stays with the caller";

    auto twin = PlateOf(1, {0, 0});
    EXPECT_EQ(list.Add(twin), -1);
    ASSERT_NE(twin, nullptr);
    // Belongs compares addresses and IsPlateIn compares hashes, so the twin is not in the list
    // although its content is.
    EXPECT_FALSE(list.Belongs(twin.get()));
    EXPECT_TRUE(list.IsPlateIn(twin->Hash()));
    EXPECT_EQ(list.Count(), 1);
}

TEST(PlateList, ColoursFromTheTwentyEightColourSet) {
    TPlateList list;
    for (int i = 0; i < 29; ++i) {
        // A different device number for each plate changes its hash; otherwise Add would refuse
        // the second plate as a duplicate. Plate 28 wraps round to colour 0.
        auto p = PlateOf(i, {0});
        ASSERT_EQ(list.Add(p), i);
    }
    EXPECT_EQ(list.GetList(2)->Color(), ColorSet28B(2));
    EXPECT_EQ(list.GetList(2)->GetSample(0)->Color, ColorSet28B(2));
    EXPECT_EQ(list.GetList(28)->Color(), ColorSet28B(0));
    EXPECT_EQ(list.Last(), list.GetList(28));
    EXPECT_EQ(list.GetList(29), nullptr);
}

TEST(PlateList, ViewsOfTheCheckedSamples) {
    TPlateList list;
    auto a = PlateOf(1, {1, 2});
    auto b = PlateOf(2, {2, 2, 5});
    b->GetSample(2)->Checked = false;
    b->GetSample(0)->ModelName = "m";
    a->GetSample(0)->FeaturesNew.Add(std::make_unique<TFeatureData>()).Data = {1, 2};
    list.Add(a);
    list.Add(b);
    // Over both plates, class 2 sits at positions 1, 2 and 3. Its entry 1 is therefore at 2, and
    // an entry 3 does not exist, which gives -1.
    EXPECT_EQ(list.AbsIndex(2, 1), 2);
    EXPECT_EQ(list.AbsIndex(1, 0), 0);
    EXPECT_EQ(list.AbsIndex(2, 3), -1);
    EXPECT_EQ(list.FileCount(), 5);
    EXPECT_EQ(list.SelTotal(), 4);
    EXPECT_EQ(list.GetSampleList().size(), 4u);
    // Four samples are checked, but one of them has a model name and so counts as classified.
    EXPECT_EQ(list.GetDeclassifiedSampleList().size(), 3u);

    const std::vector<TSample*> ofClass = list.GetSamplesOfClass(2);
    // Three checked samples match and the fourth entry is null, so a caller has to test each
    // pointer. The thumbnails below have no such extra entry.
    ASSERT_EQ(ofClass.size(), 4u);
    EXPECT_EQ(ofClass[0], list.GetList(0)->GetSample(1));
    EXPECT_EQ(ofClass[2], list.GetList(1)->GetSample(1));
    EXPECT_EQ(ofClass[3], nullptr);
    const std::vector<QImage> thumbs = list.GetThumbsOfClass(2);
    ASSERT_EQ(thumbs.size(), 3u);
    EXPECT_EQ(thumbs[0].format(), QImage::Format_Indexed8);
    EXPECT_EQ(thumbs[0].size(), QSize(128, 128));

    const TDoubleMatrix m = list.GetFeatureMatrix();
    // One row for each checked sample in list order; a sample without features keeps an empty row,
    // so row numbers still match the samples.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0], TDoubleVector({1, 2}));
    EXPECT_TRUE(m[1].empty());
    EXPECT_EQ(list.GetFeatureSingleMatrix()[0], TSingleVector({1, 2}));

    EXPECT_TRUE(list.SampleExists(list.GetList(1)->GetSample(2)));
    TSample stranger;
    EXPECT_FALSE(list.SampleExists(&stranger));
    list.Declassify();
    EXPECT_EQ(list.GetDeclassifiedSampleList().size(), 4u);
    list.SetClass(7);
    EXPECT_EQ(list.GetSamplesOfClass(7)[3], list.GetList(1)->GetSample(1));
}

TEST(PlateList, MoveListKeepsTheDuplicatesInTheSource) {
    TPlateList target, source;
    auto there = PlateOf(2);
    target.Add(there);
    for (int device : {1, 2, 3}) {
        auto p = PlateOf(device);
        source.Add(p);
    }
    // The source is emptied from its end: 3 moves, 2 is refused as a duplicate and stays, then 1
    // moves. The target therefore reads 2, 3, 1.
    target.MoveList(source);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.GetList(1)->DeviceID, 3);
    EXPECT_EQ(target.GetList(2)->DeviceID, 1);
    ASSERT_EQ(source.Count(), 1);
    EXPECT_EQ(source.GetList(0)->DeviceID, 2);

    std::unique_ptr<TPlate> removed = target.RemovePlate(0);
    EXPECT_EQ(removed->DeviceID, 2);
    target.DeletePlate(target.GetList(0));
    EXPECT_EQ(target.Count(), 1);
    target.cname = "class";
    target.Clear();
    EXPECT_EQ(target.Count(), 0);
    EXPECT_TRUE(target.cname.isEmpty());
}

TEST(PlateList, HashOfTheCheckedOnlyPlateHashes) {
    TPlateList list;
    EXPECT_EQ(list.Hash(), "7dea362b3fac8e00956a4952a3d4f474");
    auto p = PlateOf(1, {0, 0});
    p->GetSample(1)->Checked = false;
    TPlate& plate = *p;
    list.Add(p);
    plate.CheckedOnlyHash = true;
    const QByteArray checkedOnly = plate.Hash();
    plate.CheckedOnlyHash = false;
    const int64_t one = 1;
    // The hashed buffer is the plate count in eight bytes, then each plate's checked-only hash as
    // hex text, here 8 + 32 = 40 bytes. The list switches the flag for this and has to put it
    // back.
    const QByteArray buffer = QByteArray(reinterpret_cast<const char*>(&one), 8) + checkedOnly;
    EXPECT_EQ(list.Hash(), QCryptographicHash::hash(buffer, QCryptographicHash::Md5).toHex());
    EXPECT_FALSE(plate.CheckedOnlyHash);
    EXPECT_NE(checkedOnly, plate.Hash());
}

TEST(PlateList, StreamBytes) {
    TPlateList list;
    list.cname = "cls";
    auto p = PlateOf(1, {0});
    TPlate& plate = *p;
    list.Add(p);
    TMemoryStream st;
    list.SaveToStream(st);
    EXPECT_EQ(st.Bytes(), Le32(1) + Le32(3) + "cls" + Le32(1) + PlateBytes(plate));
}

TEST(PlateList, AStreamOfTwoIdenticalPlatesReadsAsOne) {
    auto p = PlateOf(4, {0, 1});
    const QByteArray plate = PlateBytes(*p);
    // The second plate is refused as a duplicate but still has to be read in full, or the position
    // would stop short of the end.
    TMemoryStream st(Le32(1) + Le32(2) + "ab" + Le32(2) + plate + plate);
    TPlateList list;
    list.cname = "old";
    list.LoadFromStream(st);
    EXPECT_EQ(list.cname, "ab");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetList(0)->Count(), 2);
    EXPECT_EQ(st.Position(), st.Size());
}

TEST(PlateList, DamagedStreamsRaise) {
    // In order: the stream ends before the name length, the plate count is negative, 1000 plates
    // are announced but none follow, and a plate starts with the unknown version 99.
    const QByteArray cases[] = {
        Le32(1),
        Le32(1) + Le32(0) + Le32(-1),
        Le32(1) + Le32(0) + Le32(1000),
        Le32(1) + Le32(0) + Le32(1) + Le32(99),
    };
    for (const QByteArray& bytes : cases) {
        TMemoryStream st(bytes);
        TPlateList list;
        EXPECT_THROW(list.LoadFromStream(st), EReadError) << bytes.toHex().toStdString();
    }
}

}  // namespace
}  // namespace zentrel
