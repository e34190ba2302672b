// The display matrix of a data set: statistics, clipping, scales, spillover
// compensation and cancelling.
#include <gtest/gtest.h>

#include <cmath>

#include "FcsFiles.h"
#include "fcs/FcsStream.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

// Records the titles and cancels after a number of steps.
class TRecordingProgress : public TMatrixProgress {
public:
    // A negative count never cancels; 1 cancels as soon as one step has been made.
    explicit TRecordingProgress(int cancelAfter = -1) : FCancelAfter(cancelAfter) {}
    void Restart(const QString& title, double) override { Titles.append(title); }
    void StepIt() override { ++Steps; }
    // Steps is not reset by Restart, so once the limit is reached the answer stays true for the
    // rest of the run.
    bool Cancelled() const override { return FCancelAfter >= 0 && Steps >= FCancelAfter; }
    // Counted rather than flagged, so that the tests can demand exactly one Close, also after
    // cancelling or an error.
    void Close() override { ++Closed; }
    QStringList Titles;
    int Steps = 0;
    int Closed = 0;

private:
    int FCancelAfter;
};

// The values 1 to 100 take rows 0 to 99, which puts the first extra value in row 100.
TEvents OneParameter(std::initializer_list<float> extra) {
    TEvents events;
    for (int v = 1; v <= 100; ++v) events.push_back({float(v)});
    for (float v : extra) events.push_back({v});
    return events;
}

TEST(FcsDataMatrix, QuartileFencesClipOutliers) {
    TOpenedFile plain(FloatFile("FCS3.1", {"A"}, OneParameter({})));
    TDataSet& set = plain.Set();
    // With 1 to 100 alone both fences lie outside the data, so the limits stay the data's own.
    set.CropOutliers = true;
    set.ProcessCropAndLog(0);
    EXPECT_EQ(set.mins[0], 1);  // q1 26, q3 76: fences -49 and 151
    EXPECT_EQ(set.maxs[0], 100);
    EXPECT_FLOAT_EQ(set.means[0], 50.5f);

    TOpenedFile outlier(FloatFile("FCS3.1", {"A"}, OneParameter({1000})));
    TDataSet& withOutlier = outlier.Set();
    withOutlier.CropOutliers = true;
    withOutlier.ProcessCropAndLog(0);
    // The upper fence is q3 + 1.5 * (q3 - q1) = 76 + 1.5 * 50 = 151, and it replaces 1000 as the
    // maximum.
    EXPECT_EQ(withOutlier.maxs[0], 151);
    EXPECT_FLOAT_EQ(withOutlier.means[0], 50.5f);  // 1000 left out
    const TNSingleMatrix m = withOutlier.GetDataMatrix();
    EXPECT_FLOAT_EQ(m.GetCell(100, 0), 151);
    EXPECT_FLOAT_EQ(m.GetCell(0, 0), 1);
    // The raw value has to come back, so clipping may change only the returned matrix and not the
    // data of the set.
    withOutlier.CropOutliers = false;
    EXPECT_FLOAT_EQ(withOutlier.GetDataMatrix().GetCell(100, 0), 1000);
}

TEST(FcsDataMatrix, ScalesFollowLogFlagsAndStatisticsAreOfTransformedValues) {
    TEvents events;
    // The third column runs through 0 to 12 over and over, and its last two values are 11 and 5;
    // the other two columns rise to the end.
    for (int e = 0; e < 50; ++e) events.push_back({float(e), float(e * e), float(e * 7 % 13)});
    TOpenedFile file(FloatFile("FCS3.1", {"Time", "FL1", "FSC"}, events, {{"$P2D", "Logarithmic,4,0.1"}}));
    TDataSet& set = file.Set();
    TRecordingProgress progress;
    const TNSingleMatrix m = set.GetDataMatrix(&progress);
    EXPECT_EQ(progress.Titles, (QStringList{"Processing datum matrix...", "Scaling data"}));
    // Three parameters under two titles make six steps.
    EXPECT_EQ(progress.Steps, 6);
    EXPECT_EQ(progress.Closed, 1);
    EXPECT_EQ(set.Scales[0].scaletype, TScaleType::stLin);
    EXPECT_EQ(set.Scales[1].scaletype, TScaleType::stHyperlog);
    EXPECT_EQ(set.Scales[2].scaletype, TScaleType::stLin);
    for (int j = 0; j < 3; ++j) {
        double sum = 0, squares = 0;
        for (int e = 0; e < 50; ++e) {
            // Without cropping, a cell is just the raw value sent through the scale of its
            // parameter.
            EXPECT_FLOAT_EQ(m.GetCell(e, j), set.Scales[j].Transform(events[e][j]));
            sum += m.GetCell(e, j);
        }
        const double mean = sum / 50;
        for (int e = 0; e < 50; ++e) squares += (m.GetCell(e, j) - mean) * (m.GetCell(e, j) - mean);
        EXPECT_NEAR(set.means[j], mean, 1e-4 * std::abs(mean) + 1e-6);
        // The divisor is 49, so sigma is the sample deviation (n - 1) and is taken over
        // transformed values.
        EXPECT_NEAR(set.sigmas[j], std::sqrt(squares / 49), 1e-4);
        // For the two rising columns the last event is the maximum. The third fails the
        // comparison, 5 > 11, and uses its known maximum of 12.
        EXPECT_FLOAT_EQ(set.maxs[j], set.Scales[j].Transform(events[49][j] > events[48][j] ? events[49][j] : 12.0f));
    }
    EXPECT_EQ(set.ParData[1].PosD, 4);
    EXPECT_EQ(set.ParData[1].NegD, 1);
    EXPECT_EQ(set.GetDataMatrixDouble().size(), 50u);
}

TEST(FcsDataMatrix, CancelReturnsWhatIsDone) {
    TOpenedFile file(FloatFile("FCS3.1", {"A", "B"}, {{1, 2}, {3, 4}}, {{"$P2D", "Logarithmic,4,0.1"}}));
    TDataSet& set = file.Set();
    // Cancels after the first step, when parameter A is done and B is not.
    TRecordingProgress progress(1);
    const TNSingleMatrix m = set.GetDataMatrix(&progress);
    // A cancelled run still returns the matrix in full size, with the remaining columns as they
    // were in the data.
    EXPECT_EQ(m.SampleCount(), 2);
    EXPECT_FLOAT_EQ(m.GetCell(1, 1), 4);  // cancelled before its clipping and scaling
    // The statistics of B were not reached, so its maximum still has its initial 0.
    EXPECT_EQ(set.maxs[1], 0);
    EXPECT_EQ(progress.Closed, 1);
}

TEST(FcsDataMatrix, ProgressWindowFollowsTheSteps) {
    TOpenedFile file(FloatFile("FCS3.1", {"A", "B"}, {{1, 2}, {3, 4}}));
    // The real window in place of the recorder. Both parameters are linear, so the events must
    // come back unchanged.
    TProgressWindowSteps window;
    EXPECT_FALSE(window.Cancelled());
    const TNSingleMatrix m = file.Set().GetDataMatrix(&window);
    EXPECT_EQ(EventsOf(m), (TEvents{{1, 2}, {3, 4}}));
    EXPECT_FALSE(window.Cancelled());
}

TEST(FcsDataMatrix, EmptyDataSetGivesEmptyMatrix) {
    TOpenedFile file(FloatFile("FCS3.1", {"A"}, {}));
    TRecordingProgress progress;
    EXPECT_EQ(file.Set().GetDataMatrix(&progress).SampleCount(), 0);
    // With no events the work ends before the first Restart, so no title is ever shown.
    EXPECT_TRUE(progress.Titles.isEmpty());
    EXPECT_TRUE(file.Set().GetDataMatrixDouble().empty());
}

// The coefficients stand here twice, as keyword text and as numbers, and the two must be kept
// equal: the text goes into the file, the numbers build the spilled events.
struct TSpillCase {
    const char* name;
    QStringList names;
    QByteArray spillover;
    TDoubleMatrix matrix;  // rows as in "$SPILLOVER"
};

TEST(FcsDataMatrix, CompensationUndoesKnownSpillover) {
    const TSpillCase cases[] = {
        {"2x2", {"FL1", "FL2"}, "2,FL1,FL2,1,0.1,0.05,1", {{1, 0.1}, {0.05, 1}}},
        {"3x3", {"FL1", "FL2", "FL3"}, "3,FL1,FL2,FL3,1,0.2,0.05,0.1,1,0.3,0,0.15,1",
         {{1, 0.2, 0.05}, {0.1, 1, 0.3}, {0, 0.15, 1}}},
        {"identity", {"FL1", "FL2"}, "2,FL1,FL2,1,0,0,1", {{1, 0}, {0, 1}}},
    };
    for (const TSpillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.names.size());
        TEvents truth, spilled;
        for (int e = 0; e < 20; ++e) {
            std::vector<float> x(n + 1), y(n + 1, 0);
            x[0] = y[0] = float(e);  // an uncompensated parameter in front
            // The remainder is taken before 100 is added, so true values lie between 100 and 1099
            // and stay clear of zero.
            for (int k = 0; k < n; ++k) x[k + 1] = float(100 + 37 * e * (k + 1) % 1000);
            // Row r is the source and column k the detector that receives its light. In the 2x2
            // case event 0 has 100 and 100, which gives 100 + 0.05 * 100 = 105 and 0.1 * 100 + 100
            // = 110. The index is shifted by one because Time stands in front.
            for (int k = 0; k < n; ++k)
                for (int r = 0; r < n; ++r) y[k + 1] += float(x[r + 1] * c.matrix[r][k]);
            truth.push_back(x);
            spilled.push_back(y);
        }
        TOpenedFile file(FloatFile("FCS3.1", QStringList{"Time"} + c.names, spilled, {{"$SPILLOVER", c.spillover}}));
        TDataSet& set = file.Set();
        set.ApplySpillover = true;
        // Called for its effect on CompensatedData; the returned matrix is scaled for display and
        // not wanted here.
        set.GetDataMatrix();
        const TEvents compensated = EventsOf(set.CompensatedData);
        // The tolerance is relative, with a floor of 1e-5 for values below 1 such as the first
        // Time. Index 0 is included to show that Time passes unchanged.
        for (int e = 0; e < 20; ++e)
            for (int k = 0; k <= n; ++k) EXPECT_NEAR(compensated[e][k], truth[e][k], 1e-5 * std::max(1.0f, truth[e][k]));
        EXPECT_EQ(set.GetCompensatedFeature(1).size(), 20u);
        EXPECT_EQ(set.SpilloverIs1(), QByteArray(c.name) == "identity");
    }
}

TEST(FcsDataMatrix, SpilloverQueries) {
    TOpenedFile without(FloatFile("FCS3.1", {"FL1"}, {{1}}));
    // A file without the keyword counts as having the identity, yet not as having a spillover.
    EXPECT_TRUE(without.Set().SpilloverIs1());
    EXPECT_FALSE(without.Set().HasSpillover());
    EXPECT_EQ(without.Set().SpilloverAsStr(), QString());
    TOpenedFile with(FloatFile("FCS3.1", {"Time", "FL1", "FL2"}, {{0, 1, 2}}, {{"$SPILLOVER", "2,FL1,FL2,1,0.1,0.05,1"}}));
    TDataSet& set = with.Set();
    EXPECT_TRUE(set.HasSpillover());
    EXPECT_EQ(set.SpilloverAsStr(), "2,FL1,FL2,1,0.1,0.05,1");
    // The list holds parameter indices, not positions in the spillover: 2 is FL2 because Time is
    // 0.
    EXPECT_EQ(set.SpilloverAsStr({2}), "1,FL2,1");
    // The order of the list reorders rows and columns together, so 0.05, from FL2 into FL1, now
    // comes before 0.1.
    EXPECT_EQ(set.SpilloverAsStr({2, 1}), "2,FL2,FL1,1,0.05,0.1,1");
    EXPECT_EQ(set.SpilloverAsStr({0}), QString());
}

TEST(FcsDataMatrix, SingularSpilloverRaisesAndLeavesCompensatedData) {
    // Two equal rows give the determinant 1 * 1 - 1 * 1 = 0, so there is no inverse.
    TOpenedFile file(FloatFile("FCS3.1", {"FL1", "FL2"}, {{1, 2}}, {{"$SPILLOVER", "2,FL1,FL2,1,1,1,1"}}));
    TDataSet& set = file.Set();
    TNSingleMatrix m = set.data;
    try {
        set.Compensate(m);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Matrix is singular");
    }
    // The 42 marks compensated data from an earlier run, which a failing run must not overwrite.
    set.CompensatedData = set.data;
    set.CompensatedData.SetCell(0, 0, 42);
    set.ApplySpillover = true;
    TMessageCapture messages;
    TRecordingProgress progress;
    // Compensate raises, but GetDataMatrix turns the error into a message, returns an empty matrix
    // and still closes the progress.
    EXPECT_EQ(set.GetDataMatrix(&progress).SampleCount(), 0);
    EXPECT_EQ(messages.Texts, QStringList{"Matrix is singular"});
    EXPECT_EQ(progress.Closed, 1);
    EXPECT_EQ(set.CompensatedData.GetCell(0, 0), 42);
}

// A spillover index outside the matrix is refused before any value is read.
TEST(FcsDataMatrix, CompensateChecksSpilloverIndices) {
    TOpenedFile file(FloatFile("FCS3.1", {"FL1", "FL2"}, {{1, 2}}, {{"$SPILLOVER", "2,FL1,FL2,1,0.1,0.05,1"}}));
    TDataSet& set = file.Set();
    // The data has only parameters 0 and 1, so 5 points outside it.
    set.SpillInds = {0, 5};
    TNSingleMatrix m = set.data;
    EXPECT_THROW(set.Compensate(m), Exception);
    // Each index exists now, but three of them do not fit a two by two spillover.
    set.SpillInds = {0, 1, 1};
    EXPECT_THROW(set.Compensate(m), Exception);
    // Neither refused call may have changed the matrix.
    EXPECT_EQ(m.GetCell(0, 1), 2);
}

}  // namespace
