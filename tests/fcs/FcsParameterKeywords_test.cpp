// Queries and edits of parameter keywords.
#include <gtest/gtest.h>

#include "FcsTestSupport.h"

namespace zentrel::test {
namespace {

// Add keeps the order of the pairs, and the tests on positions and key order below depend on that.
TText Keywords(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    TText text;
    for (const auto& [key, value] : pairs) text.Add(key, value);
    return text;
}

QStringList Keys(const TText& text) {
    QStringList keys;
    for (const auto& pair : text.Pairs()) keys.append(pair.first);
    return keys;
}

TEST(FcsParameterKeywords, ParKeySplitsKeys) {
    struct {
        const char* key;
        int number;
        const char* prefix;
        const char* suffix;
    } cases[] = {
        {"$P12N", 12, "$P", "N"}, {"P5DISPLAY", 5, "P", "DISPLAY"}, {"#P3Label", 3, "#P", "Label"},
        {"$p7b", 7, "$p", "b"},   {"$PAR", 0, "", ""},              {"$P0N", 0, "", ""},
        {"$X1N", 0, "", ""},      {"$$P1N", 0, "", ""},             {"$P99999999999N", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Both outputs start as "old" to show that a key that is no parameter key clears them and
        // does not leave them alone. Such keys give 0, including "$P0N", as numbers begin at 1,
        // and "$P99999999999N", whose number does not fit an int.
        QString prefix = "old", suffix = "old";
        EXPECT_EQ(TText::ParKey(c.key, prefix, suffix), c.number);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(suffix, c.suffix);
    }
}

TEST(FcsParameterKeywords, GetParNum) {
    EXPECT_EQ(TText::GetParNum("$P12N"), 12);
    EXPECT_EQ(TText::GetParNum("$p3S"), 3);
    // Failure is -1 here, where ParKey gives 0. The "$P" is required but may be in lower case, so
    // "P1N" fails although ParKey splits keys of that form.
    EXPECT_EQ(TText::GetParNum("$PAR"), -1);
    EXPECT_EQ(TText::GetParNum("P1N"), -1);
}

TEST(FcsParameterKeywords, Names) {
    TText text = Keywords({{"$P1N", "FSC"}, {"$P1S", "Forward"}, {"#P1Label", "NA"},
                           {"$P2N", " CD3 "}, {"$P2S", "CD3"}, {"#P2Label", "T cells"},
                           {"$P3N", "SSC"}, {"#P3Label", "SSC"}, {"P3DISPLAY", "LOG"}});
    EXPECT_EQ(text.ParCount(), 3);
    // The label "NA" counts as no label, so name and stain are joined. For parameter 1 the trimmed
    // name equals the stain, which is left out, and the label follows a colon. For parameter 2 the
    // label repeats the name, so the name stands alone.
    EXPECT_EQ(text.ParSomeName(0), "FSC / Forward");
    EXPECT_EQ(text.ParSomeName(1), "CD3 : T cells");
    EXPECT_EQ(text.ParSomeName(2), "SSC");
    EXPECT_EQ(text.ParNameList({}), (QStringList{"FSC", "CD3", "SSC"}));
    EXPECT_EQ(text.ParNameList({2, 0}), (QStringList{"SSC", "FSC"}));
    EXPECT_EQ(text.ParIndByShortName("cd3"), 1);
    EXPECT_EQ(text.ParIndByShortName(" "), -1);
    // A query that is longer than the name still finds it, here "SSC" within "SSC-A height".
    EXPECT_EQ(text.ParIndByName("SSC-A height"), 2);
    EXPECT_EQ(text.ParIndByName("XYZ"), -1);
    // ParOfParValue and GetKeysWithIndexK take the number as written in the key, from 1, while the
    // name lookups above use indexes from 0. The "#P" keys are not among the results of the key
    // and suffix lists.
    EXPECT_EQ(text.ParOfParValue(3, "DISPLAY"), "LOG");
    EXPECT_EQ(text.ParOfParNames(), (QStringList{"N", "S", "DISPLAY"}));
    EXPECT_EQ(text.GetKeysWithIndexK(1), (QStringList{"$P1N", "$P1S"}));
    EXPECT_EQ(text.GetKeysWithIndexK(-1), QStringList());
    auto keys = text.GetKeysAndTextByIndexK(2);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1], (std::pair<QString, QString>("$P2S", "S")));
}

TEST(FcsParameterKeywords, RegressionSparseHugeParameterNumberIsLookedUpByKey) {
    TText text = Keywords({{"$P2000000000N", "Far"}, {"$P01N", "Padded"}, {"$P1N", " "}});
    // ParCount is the highest number in use, not how many parameters have keys. A lookup that
    // stepped through all numbers would take two billion steps for three keys, so it has to go by
    // the keys present.
    EXPECT_EQ(text.ParCount(), 2000000000);
    EXPECT_EQ(text.ParIndByName("far"), 1999999999);
    EXPECT_EQ(text.ParIndByShortName("Padded"), -1);  // "$P01N" is not the name key of 1
    EXPECT_EQ(text.TimeParNumber(), 0);
}

TEST(FcsParameterKeywords, Searches) {
    TText text = Keywords({{"$P1N", "FS Lin"}, {"$P2N", "ss log"}, {"$CYT", "Sorter"}});
    EXPECT_EQ(text.KeyIndex("$cyt"), 2);
    EXPECT_EQ(text.KeyIndex("$SYS"), -1);
    EXPECT_EQ(text.FindFirstKeyContaining("p2", true), "$P2N");
    EXPECT_EQ(text.FindFirstKeyContaining("p2", false), "");
    // An empty search text finds nothing, although every key contains it in the strict sense.
    EXPECT_EQ(text.FindFirstKeyContaining("", true), "");
    EXPECT_EQ(text.FindFirstValueContaining("Log", false), "");
    EXPECT_EQ(text.FindFS(), "FS Lin");
    EXPECT_EQ(text.FindSS(), "ss log");
    EXPECT_FALSE(text.HasPnDataTypeKey());
    text.Add("$p3datatype", "F");
    EXPECT_TRUE(text.HasPnDataTypeKey());
}

TEST(FcsParameterKeywords, InsertAt) {
    TText text = Keywords({{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}});
    // An index equal to the count appends.
    text.InsertAt(5, "F", "6");
    EXPECT_EQ(Keys(text), (QStringList{"A", "B", "C", "D", "E", "F"}));
    // The key exists already, so it is moved: the old entry goes, the new value takes its place at
    // the front, and keys stay unique.
    text.InsertAt(0, "E", "7");
    EXPECT_EQ(Keys(text), (QStringList{"E", "A", "B", "C", "D", "F"}));
    EXPECT_EQ(text.GetValue("E"), "7");
    // An empty value removes the key and inserts nothing. Five keys remain, so 5 would still
    // append, but 6 is out of bounds.
    text.InsertAt(1, "B", "");
    EXPECT_EQ(Keys(text), (QStringList{"E", "A", "C", "D", "F"}));
    try {
        text.InsertAt(6, "G", "x");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Index 6 out of bounds");
    }
    EXPECT_THROW(text.InsertAt(-1, "G", "x"), Exception);
}

TEST(FcsParameterKeywords, AddParAndAddTip) {
    TText text = Keywords({{"$PAR", "1"}, {"$P1N", "FSC"}, {"$P1B", "16"}, {"$TOT", "5"}});
    // Keywords fills only the pairs, so the parameter count is set by hand. The pars list is still
    // empty here, and AddPar brings it to two entries to match the new "$PAR".
    text.par_Count_after = 1;
    text.AddPar("Ratio", true);
    EXPECT_EQ(text.GetValue("$P2D"), "Logarithmic,7,1.0");
    EXPECT_EQ(text.GetValue("$P2B"), "32");
    EXPECT_EQ(text.GetValue("$PAR"), "2");
    EXPECT_EQ(text.pars.size(), 2u);

    TText tip = Keywords({{"$PAR", "1"}, {"$P1N", "FSC"}, {"$P1B", "16"}, {"$TOT", "5"}});
    tip.AddTip(1);
    // The new keys go right behind the name of the parameter before, which puts them ahead of
    // "$P1B". With no earlier parameter, as in the bare case below, they follow "$PAR" and their
    // order is reversed.
    EXPECT_EQ(Keys(tip), (QStringList{"$PAR", "$P1N", "$P2N", "$P2R", "$P2B", "$P1B", "$TOT"}));
    EXPECT_EQ(tip.GetValue("$P2N"), "TIP");
    EXPECT_EQ(tip.GetValue("$PAR"), "2");

    TText bare = Keywords({{"$PAR", "0"}});
    bare.AddTip(0);
    EXPECT_EQ(Keys(bare), (QStringList{"$PAR", "$P1B", "$P1R", "$P1N"}));
}

TEST(FcsParameterKeywords, DeleteParamRenumbers) {
    TText text = Keywords({{"$PAR", "3"}, {"$P1N", "A"}, {"$P2N", "B"}, {"P2DISPLAY", "LOG"},
                           {"$P3N", "C"}, {"#P3Label", "c"}, {"$P3B", "8"}});
    text.pars.resize(3);
    text.pars[2].name = "C";
    text.par_Count_after = 3;
    // The index counts from 0, so this removes the keys of parameter 2 under every prefix,
    // "P2DISPLAY" included. The keys of parameter 3 then move down to 2, and "$PAR",
    // par_Count_after and pars must all shrink with them to stay in step.
    text.DeleteParam(1);
    EXPECT_EQ(Keys(text), (QStringList{"$PAR", "$P1N", "$P2N", "#P2Label", "$P2B"}));
    EXPECT_EQ(text.GetValue("$P2N"), "C");
    EXPECT_EQ(text.GetValue("$PAR"), "2");
    EXPECT_EQ(text.par_Count_after, 2);
    ASSERT_EQ(text.pars.size(), 2u);
    EXPECT_EQ(text.pars[1].name, "C");
    EXPECT_EQ(text.DeletedPars, std::vector<int>{1});
    // An index past the last parameter changes nothing and is not recorded in DeletedPars.
    text.DeleteParam(5);
    EXPECT_EQ(text.DeletedPars, std::vector<int>{1});
}

TEST(FcsParameterKeywords, CopyParFromAndDeleteAllPars) {
    TText source = Keywords({{"$PAR", "2"}, {"$P1N", "A"}, {"$P2N", "B"}, {"$P2B", "8"}});
    TText target = Keywords({{"$PAR", "2"}, {"$P1N", "x"}, {"$P2N", "y"}, {"$TOT", "1"}});
    target.DeleteAllPars();
    EXPECT_EQ(Keys(target), (QStringList{"$PAR", "$TOT"}));
    // Source and target indexes count from 0, so the "$P2" keys of the source arrive as "$P1"
    // keys, renumbered on the way.
    target.CopyParFrom(source, 1, 0);
    EXPECT_EQ(target.GetValue("$P1N"), "B");
    EXPECT_EQ(target.GetValue("$P1B"), "8");
    try {
        target.CopyParFrom(target, 0, 1);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot copy Text Serment to itself");
    }
}

}  // namespace
}  // namespace zentrel::test
