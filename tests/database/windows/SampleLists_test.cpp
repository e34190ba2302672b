/*
 * Checks how samples from several plates are grouped by position. A TSampleList keeps the average
 * and largest radius of its samples; a TSampleListList puts each sample into a group within
 * Tolerance, holding one sample per plate, or opens a new group. The fixture owns the samples and
 * hands out plain pointers.
 */
#include "database/windows/SampleLists.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

class SampleListsTest : public ::testing::Test {
protected:
    TSample* Make(int plate, double x, double y, double d = 1.0) {
        auto sample = std::make_unique<TSample>();
        sample->PlateNum = plate;
        sample->xydr.X = x;
        sample->xydr.Y = y;
        sample->xydr.D = d;
        // The heap object stays put when the vector grows, so pointers already held by Groups
        // remain valid.
        Owned.push_back(std::move(sample));
        return Owned.back().get();
    }
    void Place(TSample* sample) { Groups.AddSample(sample, 0); }

    std::vector<std::unique_ptr<TSample>> Owned;
    TSampleListList Groups;
};

TEST_F(SampleListsTest, AverageAndRadiusFollowTheSamples) {
    TSampleList group(1.0);
    EXPECT_EQ(group.Average.X, 0.0);
    group.Add(Make(0, 2, 4, 3));
    EXPECT_EQ(group.Average.X, 2.0);
    group.Add(Make(1, 4, 0, 5));
    EXPECT_DOUBLE_EQ(group.Average.X, 3.0);
    EXPECT_DOUBLE_EQ(group.Average.Y, 2.0);
    // Half the largest D: 5 / 2. The averages are (2 + 4) / 2 and (4 + 0) / 2.
    EXPECT_DOUBLE_EQ(group.MaxRadius, 2.5);
    // The group has neither a position 2 nor a sample of plate 2, so nothing is replaced or added.
    EXPECT_EQ(group.Replace(2, Make(2, 0, 0)), nullptr);
    EXPECT_EQ(group.Count(), 2);
}

TEST_F(SampleListsTest, ToleranceDecidesBetweenOneGroupPerPlaceAndPerSample) {
    struct Case {
        double tolerance;
        int groups;
    };
    // Neighbours lie 0.5 apart: tolerance 1.0 gives one group per place, 0.1 one for each of 3 x 2
    // samples.
    for (const Case c : {Case{1.0, 2}, Case{0.1, 6}}) {
        Groups.Clear();
        Groups.Tolerance = c.tolerance;
        for (int plate = 0; plate < 3; ++plate) {
            Place(Make(plate, 0.5 * plate, 0));
            Place(Make(plate, 20 + 0.5 * plate, 0));
        }
        EXPECT_EQ(Groups.Count(), c.groups) << c.tolerance;
    }
    EXPECT_NE(Groups.GetSample(0, 0), nullptr);
    EXPECT_EQ(Groups.GetSample(1, 99), nullptr);
}

TEST_F(SampleListsTest, TheNearerSampleOfOnePlateStaysTheOtherMoves) {
    TSample* first = Make(0, 0, 0);
    TSample* far = Make(1, 0.6, 0);
    TSample* near = Make(1, 0.2, 0);
    Place(first);
    Place(far);
    // At 0.2 it beats the sample at 0.6, which moves to a new group with its Chain raised to 1.
    Place(near);
    ASSERT_EQ(Groups.Count(), 2);
    EXPECT_EQ(Groups.GetSample(1, 0), near);
    EXPECT_EQ(Groups.GetSample(1, 1), far);
    EXPECT_EQ(far->Chain, 1);
    EXPECT_EQ(near->Chain, 0);
}

TEST_F(SampleListsTest, PlacementAtDepthTenMakesANewGroup) {
    Place(Make(0, 0, 0));
    // Same position, yet no group is joined at this depth.
    Groups.AddSample(Make(1, 0, 0), 10);
    EXPECT_EQ(Groups.Count(), 2);
}

// Two places 0.9 apart: the late sample of plate 1 at the first place pushes
// that place's plate-1 sample towards the second place, which pushes it
// back, and so on; the eleventh placement ends the chain in a new group.
TEST_F(SampleListsTest, ADisplacementChainDeeperThanTenEndsInANewGroup) {
    Place(Make(0, 0, 0));
    Place(Make(0, 0.9, 0));
    TSample* bounced = Make(1, 0.3, 0);
    Place(bounced);
    Place(Make(1, 1.2, 0));
    TSample* late = Make(1, 0, 0);
    Place(late);
    ASSERT_EQ(Groups.Count(), 3);
    EXPECT_EQ(Groups.GetSample(1, 0), late);
    EXPECT_EQ(Groups.GetSample(1, 1)->xydr.X, 1.2);
    EXPECT_EQ(Groups[2].Count(), 1);
    EXPECT_EQ(Groups[2][0], bounced);
}

TEST_F(SampleListsTest, SelectedGroupsAreThoseWithAllSamplesChecked) {
    Place(Make(0, 0, 0));
    Place(Make(1, 0, 0));
    Place(Make(0, 9, 9));
    EXPECT_EQ(Groups.SelectedCount(), 0);
    Groups[0].SetSelected(true);
    EXPECT_EQ(Groups.SelectedCount(), 1);
    Groups[0][1]->Checked = false;
    EXPECT_FALSE(Groups[0].Selected());
    // An empty group does not count as selected, though no sample in it is unchecked.
    EXPECT_FALSE(TSampleList(1.0).Selected());
}

}  // namespace
}  // namespace zentrel
