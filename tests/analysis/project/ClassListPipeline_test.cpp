// Naming, normalisation, the ranked feature map and the final feature count.
#include "analysis/project/ClassList.h"

#include "ProjectTestSupport.h"
#include "TestSupport.h"
#include "core/numerics/NumericTools.h"
#include "core/services/Syslogger.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zentrel {
namespace {

TEST(ProjectNames, NameOfClassAndDefaultClassName) {
    TClassList p;
    EXPECT_EQ(p.NameOfClass(-1), "N/A");
    // An index past the end gives the same text as a negative one, so callers can ask for a name
    // without checking the index first.
    EXPECT_EQ(p.NameOfClass(0), "N/A");
    p.Add(test::FeatureClass("Class1", {{1}}));
    p.Add(test::FeatureClass("class2", {{2}}));
    EXPECT_EQ(p.DefaultClassName(), "Class3");
    p.Add(test::FeatureClass("x", {{3}}));
    p.Add(test::FeatureClass("   ", {{4}}));
    // A name of blanks counts as no name, and the class is shown by its index, counted from 0.
    EXPECT_EQ(p.NameOfClass(3), "3");
    EXPECT_EQ(p.NameOfClass(2), "x");
    EXPECT_EQ(p.IndexByClassName("CLASS2"), 1);
    EXPECT_EQ(p.SelTotal(), 4);
    // The index runs through the samples of the classes one after another. Each class holds one
    // sample here, so index 3 reaches the fourth class; index 4 is past the end and gives a null
    // pointer.
    EXPECT_EQ(p.GetSelSample(3)->FeaturesNew.AsOneVector(), TDoubleVector{4});
    EXPECT_EQ(p.GetSelSample(4), nullptr);
    EXPECT_FALSE(p.Saved());
    // Adding nothing and deleting an index that does not exist are both ignored: the count stays
    // at 4.
    EXPECT_EQ(p.Add(nullptr), -1);
    p.Delete(7);
    EXPECT_EQ(p.Count(), 4);
    p.DeletePlateList(p.GetPlateList(0));
    // Deleting the first class moves the others down by one, so stored class indexes are out of
    // date afterwards.
    EXPECT_EQ(p.NameOfClass(0), "class2");
    p.Clear();
    EXPECT_TRUE(p.Saved()) << "a project without classes reads as saved";
}

TEST(ProjectNormalisation, OtherOffsetLengthAndSwitchedOff) {
    TClassList p;
    const TDoubleMatrix M{{1, 2}, {3, 4}, {5}};
    p.FeatureOffset = {1, 2};
    p.FeatureNorm = {2, 0.5};
    EXPECT_EQ(p.NormalizeMatrix(M), M) << "switched off";
    p.ClassifierPars.NormalizeColumns = true;
    // Each value becomes (value - offset) * norm: (3 - 1) * 2 = 4 and (4 - 2) * 0.5 = 1. The short
    // row {5} gives (5 - 1) * 2 = 8 and is filled up with 0 to the length of the offsets.
    EXPECT_EQ(p.NormalizeMatrix(M), (TDoubleMatrix{{0, 0}, {4, 1}, {8, 0}}));
    EXPECT_EQ(p.NormalizeVector({3, 4}), (TDoubleVector{4, 1}));
    // Three offsets do not fit rows of two values. The rows are then returned raw, without an
    // error.
    p.FeatureOffset = {1, 2, 3};
    p.FeatureNorm = {1, 1, 1};
    EXPECT_EQ(p.NormalizeMatrix(M), M) << "another offset length";
    EXPECT_EQ(p.NormalizeVector({3, 4}), (TDoubleVector{3, 4}));
    EXPECT_TRUE(p.NormalizeMatrix({}).empty());
}

// The callers' matrices are written normalised row by row, as vectors of
// rows and in one block; both equal NormalizeMatrix of the raw rows to the
// bit, features spread over several items, short and long rows, other offset
// lengths, the switch and a value that is no number included.
TEST(ProjectNormalisation, NormalizedFeatureMatrixIsNormalizeMatrixOfTheRawRows) {
    struct TCase {
        const char* name;
        TDoubleMatrix rows;
        bool normalise;
        TDoubleVector offset, norm;
    };
    // Factors such as 0.1 and 1.0 / 3 have no exact binary form, so a different order of
    // subtracting and multiplying can show in the last bits.
    const TDoubleVector offset = {0.25, -3, 1e6}, norm = {2, 0.1, 1.0 / 3};
    const TCase cases[] = {
        {"three columns", {{1, 2, 3}, {4.5, -6, 1e6 + 1}, {7, 8, 9}}, true, offset, norm},
        {"a short and a long row", {{1, 2, 3}, {4}, {5, 6, 7, 8}}, true, offset, norm},
        {"switched off", {{1, 2, 3}, {4, 5, 6}}, false, offset, norm},
        {"another offset length", {{1, 2}, {3, 4}}, true, offset, norm},
        {"first row empty", {{}, {1, 2, 3}}, true, offset, norm},
        {"no samples", {}, true, offset, norm},
        {"a value that is no number", {{1, NAN, 3}, {4, 5, -0.0}}, true, offset, norm},
        {"a vector that is no number", {{1, 2, 3}, {4, 5, 6}}, true, {0.25, NAN, 1}, {NAN, 1, -1}},
        {"one sample, switched off", {{1, NAN, 3}}, false, offset, norm},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TClassList p;
        p.ClassifierPars.NormalizeColumns = c.normalise;
        p.FeatureOffset = c.offset;
        p.FeatureNorm = c.norm;
        auto plate = test::FeaturePlate(c.rows, QStringLiteral("rows"));
        std::vector<TSample*> samples;
        for (const auto& s : *plate) samples.push_back(s.get());
        const TDoubleMatrix expected = p.NormalizeMatrix(c.rows);
        // Compared bit by bit, because NaN is unequal to itself and -0.0 equals 0.0 under ==.
        EXPECT_TRUE(test::SameBits(p.NormalizedFeatureMatrix(samples), expected));
        EXPECT_TRUE(test::SameBits(p.NormalizedFeatureRows(samples).ToMatrix(), expected)) << "in one block";
        if (samples.empty()) continue;
        // The first sample's values in two items: the row is read across them.
        TFeatureDataList& split = samples[0]->FeaturesNew;
        // A row needs at least two values to be divided between two items.
        if (split.Items(0).Data.size() < 2) continue;
        auto tail = std::make_unique<TFeatureData>();
        // The tail is copied before the first item is cut to one value; the other way round the
        // values would be lost. Adding it at the end keeps the column order.
        tail->Data.assign(split.Items(0).Data.begin() + 1, split.Items(0).Data.end());
        split.Items(0).Data.resize(1);
        split.Add(std::move(tail));
        EXPECT_TRUE(test::SameBits(p.NormalizedFeatureMatrix(samples), expected)) << "split into items";
        EXPECT_TRUE(test::SameBits(p.NormalizedFeatureRows(samples).ToMatrix(), expected)) << "split, in one block";
    }
}

// A project reads its standardised rows in one block; a project holding the
// same rows already standardised reads them as vectors of rows. Both give
// the same feature map (reduced, recursed and ranked), axes and feature
// matrices, to the bit.
TEST(ProjectNormalisation, RowsInOneBlockGiveTheMapAndAxesOfVectorsOfRows) {
    // A small generator with a fixed start value. The unsigned arithmetic wraps around by
    // definition, so the numbers are the same on each run; the upper 24 bits give values from -0.5
    // up to, but not including, 0.5.
    uint32_t seed = 11;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24) - 0.5;
    };
    TClassList block, rows;
    for (int c = 0; c < 2; ++c) {
        TDoubleMatrix M(30, TDoubleVector(8));
        for (TDoubleVector& r : M) {
            // Columns 0 to 3 share f and columns 4 to 7 share g, so two correlated groups arise.
            // Column 5 also differs by 1 between the classes, and the 100 * k gives each column
            // its own offset for the standardising to remove.
            const double f = noise(), g = noise();
            for (size_t k = 0; k < 8; ++k) r[k] = (k < 4 ? f : g) * double(k + 1) + 0.1 * noise() + (k == 5 ? c : 0) + 100.0 * k;
        }
        block.Add(test::FeatureClass(c ? "B" : "A", M));
    }
    block.ClassifierPars.NormalizeColumns = true;
    // Must come before the second project is filled, since its rows are standardised with these
    // vectors. That project keeps NormalizeColumns off, or its rows would be treated twice.
    block.SetNormalizationVectors();
    for (int c = 0; c < 2; ++c)
        rows.Add(test::FeatureClass(c ? "B" : "A", block.NormalizeMatrix(block.Items(c)->GetFeatureMatrix())));
    for (TClassList* p : {&block, &rows}) {
        p->ClassifierPars.Reduction = true;
        p->ClassifierPars.Correlation = 0.9;
        p->ClassifierPars.MaxParNumber = 2;
        // The map is built before the axes, because with reduction on the axes are computed from
        // the mapped features.
        p->BuildFeatureMap();
        p->DoPCA(true);
    }
    EXPECT_EQ(block.FeatureMap, rows.FeatureMap);
    EXPECT_EQ(block.FeatureMap.size(), 2u);
    EXPECT_EQ(block.PC, rows.PC);
    TDoubleVector classes, rowClasses;
    EXPECT_EQ(block.FeatureMatrix(classes), rows.FeatureMatrix(rowClasses));
    // Second round without reduction: the axes now span the 8 original columns, and the second
    // class is projected on them as test data.
    for (TClassList* p : {&block, &rows}) {
        p->ClassifierPars.Reduction = false;
        p->DoPCA(true);
        p->DoPCA(*p->GetPlateList(1));
    }
    EXPECT_EQ(block.PC, rows.PC);
    EXPECT_EQ(block.PC.size(), 8u);
    EXPECT_EQ(block.TestPC, rows.TestPC);
}

// Rows left raw go into the block only when they are all as long as the
// first; the block of rows without columns has as many empty rows.
TEST(ProjectNormalisation, RawRowsInOneBlockMustBeRectangular) {
    struct TCase {
        const char* name;
        TDoubleMatrix rows;
        bool normalise;
        bool raises;
    };
    const TCase cases[] = {
        {"switched off, a short row", {{1, 2, 3}, {4}}, false, true},
        {"another offset length, a long row", {{1, 2}, {3, 4, 5}}, true, true},
        {"switched off, empty rows", {{}, {}}, false, false},
        {"switched off, the first row empty", {{}, {1}}, false, true},
    };
    // In the second case three offsets meet a first row of two values, so the rows stay raw
    // although the switch is on, and the longer row then raises.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TClassList p;
        p.ClassifierPars.NormalizeColumns = c.normalise;
        p.FeatureOffset = {1, 2, 3};
        p.FeatureNorm = {1, 1, 1};
        auto plate = test::FeaturePlate(c.rows, QStringLiteral("rows"));
        std::vector<TSample*> samples;
        for (const auto& s : *plate) samples.push_back(s.get());
        if (c.raises) {
            EXPECT_THROW(p.NormalizedFeatureRows(samples), Exception);
            continue;
        }
        const TRowMatrix block = p.NormalizedFeatureRows(samples);
        // The row count is checked separately, since a block without columns must still report its
        // two rows.
        EXPECT_EQ(block.size(), c.rows.size());
        EXPECT_EQ(block.ToMatrix(), c.rows);
    }
}

// The project's feature matrices of the classifiers are the normalised raw
// rows, mapped and projected as before.
TEST(ProjectNormalisation, FeatureMatricesAreTheNormalisedRawRows) {
    TClassList p;
    p.Add(test::FeatureClass("A", {{0, 0, 1}, {2, 1, 0}, {4, 2, 1}}));
    p.Add(test::FeatureClass("B", {{6, 3.5, 0}, {8, 4, 1}}));
    p.ClassifierPars.NormalizeColumns = true;
    p.SetNormalizationVectors();
    TDoubleVector classesBefore;
    const TDoubleMatrix raw = p.GetFeatureMatrix(&classesBefore);
    // The old entry must disappear: the vector is filled anew with one class value per row, not
    // appended to.
    TDoubleVector classes = {9};
    EXPECT_EQ(p.FeatureMatrix(classes), p.NormalizeMatrix(raw));
    EXPECT_EQ(classes, classesBefore);
    // This overload hands back the samples in row order, the same order as GetSampleList, so row i
    // belongs to samples[i].
    std::vector<TSample*> samples;
    EXPECT_EQ(p.FeatureMatrix(samples), p.NormalizeMatrix(raw));
    EXPECT_EQ(samples, p.GetSampleList());
    EXPECT_EQ(p.FeatureMatrix(*p.GetPlateList(1)), p.NormalizeMatrix(p.GetPlateList(1)->GetFeatureMatrix()));
    p.ClassifierPars.Reduction = true;
    // Written by hand, so that the expected result does not depend on how BuildFeatureMap groups
    // columns. Three columns become two features; normalising comes first and the map is applied
    // to its result.
    p.FeatureMap = TFeatureMap{{{0, 1}, {2, -1}}, {{1, 1}}};
    EXPECT_EQ(p.FeatureMatrix(classes), ApplyFeatureMap(p.NormalizeMatrix(raw), p.FeatureMap));
}

// Rows of random values around large offsets, where the order of the sums
// shows in the last bits.
TDoubleMatrix RandomRows(int rows, int cols, unsigned seed) {
    // The normal distribution may give other numbers with another standard library. That does no
    // harm, because the expected values are computed from the same rows during the test.
    std::mt19937 gen(seed);
    std::normal_distribution<double> value(0.0, 3.0);
    // Column c is centred on 1000 * c and has a spread of 3 * (c + 1): large means with small
    // deviations, where rounding in the sums matters.
    TDoubleMatrix M(rows, TDoubleVector(cols));
    for (TDoubleVector& row : M)
        for (int c = 0; c < cols; ++c) row[c] = 1000.0 * c + value(gen) * (c + 1);
    return M;
}

// The vectors as StandardizeColumns makes them, to the bit: a constant
// column keeps the factor 1, a column holding a value that is no number gets
// NaN for its mean and keeps the factor 1, one sample is its own mean; the
// samples' values in one feature item or spread over three.
TEST(ProjectNormalisation, VectorsEqualStandardizeColumnsToTheLastBit) {
    struct Case {
        std::vector<int> classSizes;
        int columns;
        bool noNumber;
        bool split;
    };
    const Case cases[] = {{{40, 25, 3}, 7, false, false}, {{1}, 4, false, false}, {{2}, 3, false, false},
                          {{40, 25, 3}, 7, true, false},  {{40, 25, 3}, 7, false, true}, {{1}, 4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classSizes.size() << " classes, " << c.columns << " columns"
                                        << (c.noNumber ? ", NaN" : "") << (c.split ? ", split" : ""));
        TClassList p;
        unsigned seed = 0;
        for (int size : c.classSizes) {
            // Raised for each class, so that the classes get different rows; the number also
            // serves as the class name.
            ++seed;
            p.Add(test::FeatureClass(QString::number(seed), RandomRows(size, c.columns, seed)));
        }
        // Makes column 1 constant across the classes. Its deviation is 0, and the factor must stay
        // 1 instead of becoming a division by zero.
        for (TSample* s : p.GetSampleList()) s->FeaturesNew.Items(0).Data[1] = 5.0;
        // One NaN in the last sample is enough to turn the mean of column 2 into NaN, while the
        // other columns keep ordinary values.
        if (c.noNumber) p.GetSampleList().back()->FeaturesNew.Items(0).Data[2] = NAN;
        // Read before the values are split, so that the expected vectors come from undivided rows
        // in both kinds of case.
        const TDoubleMatrix raw = p.GetFeatureMatrix(nullptr);
        if (c.split)
            for (TSample* s : p.GetSampleList()) {
                TDoubleVector& whole = s->FeaturesNew.Items(0).Data;
                // Values 1 and 2 go into one new item and the rest into another: seven columns
                // become items of 1, 2 and 4 values. Both parts are copied before the first item
                // is cut to its single value.
                for (const auto& [from, to] : {std::pair<size_t, size_t>{1, 3}, {3, whole.size()}}) {
                    auto part = std::make_unique<TFeatureData>();
                    part->Data.assign(whole.begin() + std::ptrdiff_t(from), whole.begin() + std::ptrdiff_t(to));
                    s->FeaturesNew.Add(std::move(part));
                }
                whole.resize(1);
            }
        ASSERT_EQ(p.GetFeatureMatrix(nullptr).size(), raw.size());
        // StandardizeColumns gets a copy, so that raw stays available for computing the expected
        // rows.
        TDoubleMatrix M = raw;
        TDoubleVector means, factors;
        StandardizeColumns(M, means, factors);
        TDoubleMatrix expected = raw;
        // The factors multiply and do not divide. The expected rows use the same form, since
        // dividing by the deviation could round differently in the last bit.
        for (TDoubleVector& row : expected)
            for (size_t k = 0; k < row.size(); ++k) row[k] = (row[k] - means[k]) * factors[k];
        p.SetNormalizationVectors();
        // A comparison by bits lets the NaN mean of the case with a missing number match; == would
        // fail on it.
        EXPECT_TRUE(test::SameBits({p.FeatureOffset, p.FeatureNorm}, {means, factors}));
        EXPECT_FALSE(p.Saved());
        // Switched on after the vectors are made: while it is off, NormalizeMatrix would return
        // the raw rows.
        p.ClassifierPars.NormalizeColumns = true;
        EXPECT_TRUE(test::SameBits(p.NormalizeMatrix(p.GetFeatureMatrix(nullptr)), expected));
        EXPECT_TRUE(test::SameBits(p.NormalizedFeatureRows(p.GetSampleList()).ToMatrix(), expected));
    }
    TClassList ragged;
    ragged.Add(test::FeatureClass("a", {{1, 2}, {3}}));
    // Column means need rows of one length, so a short row raises here, whereas NormalizeMatrix
    // fills it up.
    EXPECT_THROW(ragged.SetNormalizationVectors(), Exception);
}

class ProjectMap : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList logLines;
    void SetUp() override {
        StartSyslogger(dir.filePath("log/"));
        // The callback holds a pointer to this fixture, so the logger has to be stopped before the
        // fixture goes away; TearDown does that.
        Syslog().SetOnLog([this](const QString& line) { logLines << line; });
    }
    void TearDown() override { StopSyslogger(); }

    // Two classes of 20 rows over ten columns of noise; class B is shifted
    // by 3 in column 7, 2 in column 2 and 1 in column 5.
    static void TenColumns(TClassList& p) {
        uint32_t seed = 7;
        auto noise = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24) - 0.5;
        };
        // The noise is at most 0.5 either way, so shifts of 2 and 3 separate the classes
        // completely, while with a shift of 1 their ranges just meet. This gives a clear ranking
        // of columns 7, 2 and 5.
        const double shift[10] = {0, 0, 2, 0, 0, 1, 0, 3, 0, 0};
        for (int c = 0; c < 2; ++c) {
            TDoubleMatrix rows(20, TDoubleVector(10));
            for (auto& r : rows)
                for (int k = 0; k < 10; ++k) r[size_t(k)] = noise() + c * shift[k];
            p.Add(test::FeatureClass(c ? "B" : "A", rows));
        }
        p.ClassifierPars.Reduction = true;
        // So high a limit that no two columns are joined: the ten columns stay ten groups, even
        // though the shifted ones move together between the classes.
        p.ClassifierPars.Correlation = 0.999;
    }
};

TEST_F(ProjectMap, ThreeBestOfTenInScoreOrder) {
    TClassList p;
    TenColumns(p);
    p.ClassifierPars.MaxParNumber = 3;
    p.BuildFeatureMap();
    // The groups stand in the order of their score, not of their column number, and the fourth and
    // later ones are cut off.
    EXPECT_EQ(p.FeatureMap, (TFeatureMap{{{7, 1}}, {{2, 1}}, {{5, 1}}}));
}

TEST_F(ProjectMap, NoGroupReachingTheResolutionKeepsTheMapAndLogs) {
    TClassList p;
    TenColumns(p);
    // No column can separate the classes this well. The ten groups are then kept as they are,
    // since an empty map would leave the classifier without features.
    p.ClassifierPars.Resolution = 100;
    p.BuildFeatureMap();
    EXPECT_EQ(p.FeatureMap.size(), 10u);
    // Lets pending events run before the collected lines are read, so that a line delivered
    // through the event loop has arrived.
    QCoreApplication::processEvents();
    const QStringList lines = logLines.filter("Max Resolution ");
    ASSERT_EQ(lines.size(), 1);
    // The message is compared as it is written, spelling included, so a change to its wording has
    // to be made here as well.
    EXPECT_TRUE(lines[0].contains(" less then reguired 100")) << lines[0].toStdString();
}

TEST_F(ProjectMap, TwoGroupsStayUnranked) {
    TClassList p;
    // Columns 0 and 1 move together, 2 and 3 move together.
    p.Add(test::FeatureClass("A", {{1, 2, 5, 5}, {2, 4, 1, 1}, {3, 6, 4, 4}}));
    p.Add(test::FeatureClass("B", {{4, 8, 2, 2}, {5, 10, 3, 3}}));
    p.ClassifierPars.Reduction = true;
    p.ClassifierPars.Correlation = 0.5;
    p.ClassifierPars.MaxParNumber = 1;
    p.BuildFeatureMap();
    // Column 1 is twice column 0, and columns 2 and 3 are equal, which gives two groups. They stay
    // two although MaxParNumber is 1: a map this small is not ranked or cut.
    EXPECT_EQ(p.FeatureMap.size(), 2u);
    p.ClassifierPars.Reduction = false;
    p.BuildFeatureMap();
    // With reduction off the old map is removed, so that it cannot be applied to features it no
    // longer fits.
    EXPECT_TRUE(p.FeatureMap.empty());
}

TEST(ProjectCounts, FeatureFinalCountAndProjection) {
    TClassList p;
    p.ClassifierPars.PCAReduction = 1;
    p.ClassifierPars.PCACount = 5;
    p.ClassifierPars.Reduction = true;
    p.PC = {{1, 0}, {0, 1}, {1, 1}};
    p.FeatureMap = TFeatureMap(10, TFeatureMapGroup{{0, 1}});
    // Five axes are asked for but three exist, so the count is 3. With the projection switched off
    // below, the ten groups of the map count instead.
    EXPECT_EQ(p.FeatureFinalCount(), 3);
    // Each output value is the scalar product of the input with one axis; the axis {1, 1} gives 2
    // + 3 = 5.
    EXPECT_EQ(p.PCAVector({2, 3}), (TDoubleVector{2, 3, 5}));
    p.ClassifierPars.PCAReduction = 0;
    EXPECT_EQ(p.FeatureFinalCount(), 10);
}

TEST(ProjectCounts, RegressionProjectionWithoutReductionStopsAtTheAxesThereAre) {
    struct TCase {
        const char* name;
        TDoubleMatrix PC;
        TDoubleVector expected;
    };
    const TCase cases[] = {
        {"no axes", {}, {}},
        {"fewer axes than columns", {{1, 0, 0, 0}, {0, 1, 0, 0}}, {2, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TClassList p;
        p.FeatureOffset.assign(4, 0.0);  // four raw columns, no reduction
        p.PC = c.PC;
        // Four raw columns suggest four output values, but the loop has to end at the axes
        // present: two axes pick out 2 and 3, and an empty PC gives an empty vector.
        EXPECT_EQ(p.PCAVector({2, 3, 4, 5}), c.expected);
        EXPECT_EQ(p.PCAMatrix({{2, 3, 4, 5}, {1, 1, 1, 1}}).front(), c.expected);
    }
}

TEST(ProjectCounts, DoPcaKeepsTheAxesAndThePercent) {
    TClassList p;
    p.Add(test::FeatureClass("A", {{0, 0, 1}, {2, 1, 0}, {4, 2, 1}, {6, 3.5, 0}, {8, 4, 1}}));
    p.ClassifierPars.PCAReduction = 1;
    p.ClassifierPars.PCACount = 2;
    p.SetNormalizationVectors();  // RawFeatureCount is the offsets' length
    p.DoPCA(false);
    // The three axes are kept although two are asked for; the cut to PCACount happens when the
    // feature matrix is made.
    ASSERT_EQ(p.PC.size(), 3u);
    // With PCAReduction 1 the count is given and DoPCA fills in the percentage it covers. The
    // three columns rise nearly together or alternate, so two axes cover over 90 percent.
    EXPECT_GT(p.ClassifierPars.PCAPercent, 90);
    EXPECT_EQ(p.FeatureMatrix(*p.GetPlateList(0)).at(0).size(), 2u);
    p.ClassifierPars.PCAReduction = 2;
    p.ClassifierPars.PCAPercent = 50;
    p.DoPCA(false);
    // With PCAReduction 2 it works the other way round: the percentage is given and the count is
    // derived. The first axis already reaches 50 percent, so one is enough.
    EXPECT_EQ(p.ClassifierPars.PCACount, 1);
    EXPECT_EQ(p.NeigboughDistribution().size(), 256u);
}

TEST(ProjectCounts, PairDistanceHistogramOfOneRowAndOfNone) {
    TClassList p;
    EXPECT_TRUE(p.NeigboughDistribution().empty());
    p.Add(test::FeatureClass("A", {{1, 2}}));
    const TDoubleVector bins = p.NeigboughDistribution();
    double total = 0;
    for (double b : bins) total += b;
    // A row must not be paired with itself: that distance of 0 would land in a bin and make the
    // sum non-zero.
    EXPECT_EQ(total, 0.0) << "no pair, no distance";
}

}  // namespace
}  // namespace zentrel
