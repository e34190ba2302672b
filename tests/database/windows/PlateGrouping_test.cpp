/*
 * Checks how samples of several plates are grouped, using hand-placed spots. The fixture fills a
 * plate list, a grouping function turns it into a list of groups, and the cases read back both the
 * groups and what each plate has left. Two smaller cases cover the sort by incubation time and the
 * parsing of the tolerance text.
 */
#include "database/windows/PlateGrouping.h"

#include <gtest/gtest.h>

#include "analysis/plates/Plate.h"

namespace zentrel {
namespace {

struct Spot {
    double x, y;
};

class PlateGroupingTest : public ::testing::Test {
protected:
    void AddPlate(std::initializer_list<Spot> spots) {
        auto plate = std::make_unique<TPlate>();
        plate->Barcode = QString::number(Plates.Count() + 1);
        for (const Spot& s : spots) {
            auto sample = std::make_unique<TSample>();
            sample->xydr.X = s.x;
            sample->xydr.Y = s.y;
            sample->Checked = true;
            plate->AppendSample(std::move(sample));
        }
        ASSERT_GE(Plates.Add(plate), 0);
    }
    TPlateList Plates;
    TSampleListList Samples;
};

TEST_F(PlateGroupingTest, ByPositionNumbersThePlatesAndGroupsThePlaces) {
    AddPlate({{0, 0}, {20, 0}});
    AddPlate({{0.5, 0}, {20.5, 0}});
    AddPlate({{40, 0}});
    // The shift of 0.5 stays within one place, so five spots make three groups. GetSample takes
    // the plate first and the group second, both counted from 0.
    GroupByPosition(Plates, Samples);
    ASSERT_EQ(Samples.Count(), 3);
    EXPECT_EQ(Samples[0].Count(), 2);
    EXPECT_EQ(Samples.GetSample(1, 1)->xydr.X, 20.5);
    EXPECT_EQ(Samples.GetSample(2, 2)->PlateNum, 2);
}

TEST_F(PlateGroupingTest, MutualNearestPairsLinkToTheLastPlate) {
    AddPlate({{0.2, 0}, {10.3, 0}, {50, 50}});
    AddPlate({{0.1, 0}, {0.3, 0}});
    AddPlate({{0, 0}, {10, 0}});
    // The last plate sets the groups: 0 gathers 0.1 and 0.2, and 10 gathers 10.3. On the middle
    // plate 0.3 loses to 0.1, and (50, 50) has no mutual partner, so both also vanish from their
    // plates.
    LinkToLastPlate(Plates, Samples);
    ASSERT_EQ(Samples.Count(), 2);
    EXPECT_EQ(Samples[0].Count(), 3);
    EXPECT_EQ(Samples[1].Count(), 2);
    EXPECT_EQ(Samples.GetSample(1, 0)->xydr.X, 0.1);
    EXPECT_EQ(Plates.GetList(0)->Count(), 2);
    EXPECT_EQ(Plates.GetList(1)->Count(), 1);
    EXPECT_EQ(Plates.GetList(2)->Count(), 2);
    EXPECT_EQ(Samples.SelectedCount(), 2);
}

TEST_F(PlateGroupingTest, PlatesAreOrderedByIncubationTime) {
    for (uint32_t minutes : {600u, 60u, 240u}) {
        AddPlate({{double(minutes), 0}});
        Plates.Last()->IncubationTime = minutes;
    }
    SortByIncubationTime(Plates);
    EXPECT_EQ(Plates.GetList(0)->IncubationTime, 60u);
    EXPECT_EQ(Plates.GetList(1)->IncubationTime, 240u);
    EXPECT_EQ(Plates.GetList(2)->IncubationTime, 600u);
}

TEST(ReadTolerance, TextThatIsNoNumberGivesOne) {
    // The text is passed by reference: unreadable text is replaced by the value used, readable
    // text keeps even its leading blank.
    QString text = QStringLiteral("abc");
    EXPECT_EQ(ReadTolerance(text), 1.0);
    EXPECT_EQ(text, QStringLiteral("1.0"));
    text = QStringLiteral(" 2.5");
    EXPECT_EQ(ReadTolerance(text), 2.5);
    EXPECT_EQ(text, QStringLiteral(" 2.5"));
}

}  // namespace
}  // namespace zentrel
