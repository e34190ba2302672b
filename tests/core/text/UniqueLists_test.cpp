/*
 * Checks the lists that hold each value once, and the function that builds a path from a tree
 * item. The lists answer a duplicate differently: the string list returns -1, the integer list the
 * index of the value it already has. Objects attached to strings must stay with their lines when
 * lines are dropped or copied.
 */
#include <gtest/gtest.h>

#include <QTreeWidgetItem>
#include <cmath>

#include "core/text/UniqueLists.h"

using namespace zentrel;

TEST(UniqueList, CaseRulesCoverOnlyTheLettersAToZ) {
    TUniqueList indifferent(true);
    EXPECT_EQ(indifferent.Add("Alpha"), 0);
    EXPECT_EQ(indifferent.Add("ALPHA"), -1);
    EXPECT_EQ(indifferent.Add(QString::fromUtf8("\u00c4lpha")), 1) << "umlaut compared exactly";
    EXPECT_EQ(indifferent.Add(QString::fromUtf8("\u00e4LPHA")), 2);
    EXPECT_EQ(indifferent.Add(QString::fromUtf8("\u00e4lpha")), -1) << "same but for L, P, H, A";

    TUniqueList sensitive(false);
    EXPECT_EQ(sensitive.Add("Alpha"), 0);
    EXPECT_EQ(sensitive.Add("ALPHA"), 1);
    EXPECT_EQ(sensitive.Add("Alpha"), -1);
}

TEST(UniqueList, TurningCaseIndifferenceOnKeepsTheFirstOfEqualLines) {
    TUniqueList list(false);
    list.AddObject("a", 1);
    list.AddObject("B", 2);
    list.AddObject("A", 3);
    // Under the new rule "A" equals "a" and is dropped as the later one. "B" moves up to index 1
    // and must bring its object 2 along.
    list.SetCaseIndifferent(true);
    EXPECT_EQ(list.Lines(), (QStringList{"a", "B"}));
    EXPECT_EQ(list.Objects(1).toInt(), 2);
    EXPECT_EQ(list.Add("b"), -1);
    list.SetCaseIndifferent(false);
    // "b" now differs from "B" and is appended. Index 2 also shows that the dropped "A" has not
    // come back.
    EXPECT_EQ(list.Add("b"), 2);
}

TEST(UniqueList, AddStringsAndNames) {
    TUniqueList source(false);
    source.AddObject("x", 10);
    source.AddObject("y", 20);
    TUniqueList target(false);
    target.Add("y");
    // "y" is present already, so it keeps its place and its empty object; only "x" is added, with
    // its object 10.
    target.AddStrings(source);
    EXPECT_EQ(target.Lines(), (QStringList{"y", "x"}));
    EXPECT_EQ(target.Objects(1).toInt(), 10);
    EXPECT_FALSE(target.Objects(0).isValid());

    TUniqueList names(true);
    // The name is the text before the first "=". "bare" has none and adds an empty name.
    AddNamesToUniqueList(names, {"Host=a", "host=b", "Port=3306=x", "bare"});
    EXPECT_EQ(names.Lines(), (QStringList{"Host", "Port", ""}));
}

TEST(UniqueIntList, ReturnsTheIndexOfAPresentValue) {
    TUniqueIntList list;
    EXPECT_EQ(list.Add(5), 0);
    EXPECT_EQ(list.Add(-3), 1);
    EXPECT_EQ(list.Add(5), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1], -3);
}

TEST(UniqueDoubleList, KeepsEachValueOnceAndGrowsByTen) {
    TUniqueDoubleList list;
    for (int k = 0; k < 5; ++k) list.Add(0.1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Capacity(), 10);
    // These nine values and 0.1 fill the capacity of 10 exactly; the eleventh value below makes it
    // grow to 20.
    for (int k = 1; k < 10; ++k) list.Add(k);
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.Capacity(), 10);
    list.Add(42);
    EXPECT_EQ(list.Count(), 11);
    EXPECT_EQ(list.Capacity(), 20);
    EXPECT_EQ(list.Items(10), 42);
    list.Add(std::nan(""));
    list.Add(std::nan(""));
    EXPECT_EQ(list.Count(), 13) << "a NaN never equals anything";
}

TEST(TreeNodePath, RootFirst) {
    // The root owns the items created with new below it and deletes them when it leaves scope.
    QTreeWidgetItem root(QStringList{"Root"});
    auto* child = new QTreeWidgetItem(&root, QStringList{"Child"});
    auto* leaf = new QTreeWidgetItem(child, QStringList{"Leaf"});
    // The separator stands before each name, the first included.
    EXPECT_EQ(TreeNodePath(leaf, "\\"), "\\Root\\Child\\Leaf");
    EXPECT_EQ(TreeNodePath(&root, "/"), "/Root");
    EXPECT_EQ(TreeNodePath(nullptr, "/"), "");
}
