// The colony count on small synthetic images: seeds, growth, the plate disc,
// selections, the noise estimate, the filter and both histograms.

#include "imaging/counting/ColonyCounting.h"

#include "core/numerics/NumericTools.h"
#include "core/services/Syslogger.h"
#include "imaging/fourier/imagenationFourier.h"
#include "imaging/images/imagenation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FilledMatrices.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <set>
#include <utility>

namespace zentrel {
namespace {

using test::Filled;

using TCell = std::pair<int, int>;  // (column, row)

// Adds a Gaussian blob of the given height at (x, y).
void AddBlob(TDoubleMatrix& m, double x, double y, double sx, double sy, double height) {
    for (size_t i = 0; i < m.size(); ++i)
        for (size_t j = 0; j < m[i].size(); ++j)
            m[i][j] += height * std::exp(-0.5 * (std::pow((j - x) / sx, 2) + std::pow((i - y) / sy, 2)));
}

// A counter whose filtered image is dst itself, ready for CountColonies.
TColonyCounting CounterOn(const TDoubleMatrix& dst, bool round = false, int32_t threshold = 20) {
    TColonyCounting c;
    c.Open(dst, 10.0);
    c.RoundPlate = round;
    c.Threshold = threshold;
    c.dst = dst;
    MinMaxDoubleMatrix(c.dst, c.dstmin, c.dstmax, false);
    return c;
}

std::set<TCell> Members(const TPeak& p) {
    std::set<TCell> s;
    for (const TPoint& q : p.Border) s.insert({q.X, q.Y});
    return s;
}

// The pixels reached from the seed by steps to strictly lower values above
// the cut-off, and the seed's 3 x 3 block.
std::set<TCell> Downhill(const TDoubleMatrix& m, int x, int y, double cutoff) {
    std::set<TCell> seen;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) seen.insert({x + dx, y + dy});
    std::deque<TCell> todo(seen.begin(), seen.end());
    while (!todo.empty()) {
        const auto [cx, cy] = todo.front();
        todo.pop_front();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int nx = cx + dx, ny = cy + dy;
                const double v = m[ny][nx];
                if (v > cutoff && v < m[cy][cx] && seen.insert({nx, ny}).second) todo.push_back({nx, ny});
            }
    }
    return seen;
}

TEST(ColonyCountingTest, OneBlobIsOneColonyOfTheDownhillPixels) {
    TDoubleMatrix m = Filled(41, 45, 0.0);
    AddBlob(m, 20.3, 19.6, 4.0, 2.5, 100.0);
    TColonyCounting c = CounterOn(m);
    c.CountColonies();
    ASSERT_EQ(c.Count(), 1);
    const TPeak& p = (*c.PeakList)[0];
    EXPECT_EQ(p.X, 20);
    EXPECT_EQ(p.Y, 20);
    EXPECT_DOUBLE_EQ(c.CutOff, c.dstmax * 0.2);
    EXPECT_EQ(Members(p), Downhill(m, 20, 20, c.CutOff));
    EXPECT_EQ(p.Area(), static_cast<int32_t>(Members(p).size()));  // no duplicates
    EXPECT_TRUE(p.Done);
}

TEST(ColonyCountingTest, PlateausHoldNoSeed) {
    TDoubleMatrix m = Filled(20, 20, 0.0);
    m[5][5] = m[5][6] = 50.0;               // two equal maxima side by side
    m[12][12] = m[13][13] = m[12][13] = 50;  // and three
    TColonyCounting c = CounterOn(m);
    c.CountColonies();
    EXPECT_EQ(c.Count(), 0);
}

TEST(ColonyCountingTest, TwoTouchingBlobsAreTwoColonies) {
    TDoubleMatrix m = Filled(30, 50, 0.0);
    AddBlob(m, 18, 15, 4, 4, 100.0);
    AddBlob(m, 30, 15, 4, 4, 80.0);
    TColonyCounting c = CounterOn(m, false, 10);
    c.CountColonies();
    ASSERT_EQ(c.Count(), 2);
    const TPeak &a = (*c.PeakList)[0], &b = (*c.PeakList)[1];
    EXPECT_EQ(a.X, 18);
    EXPECT_EQ(b.X, 30);
    // Every pixel belongs to at most one colony and its owner lists it.
    std::set<TCell> all;
    for (const TPeak& p : *c.PeakList)
        for (const TCell& cell : Members(p)) {
            if (c.Avail[cell.second][cell.first] == p.ID) {
                EXPECT_TRUE(all.insert(cell).second);
            }
        }
    // The valley between them lies near column 25; each side went to its own colony.
    EXPECT_EQ(c.Avail[15][22], a.ID);
    EXPECT_EQ(c.Avail[15][27], b.ID);
}

TEST(ColonyCountingTest, AContestedCellPassesByTheWeightRule) {
    // Colony 0 reaches (3, 2) first with a small front; colony 1 is larger and
    // the cell lies downhill from one of its members, so it takes the cell
    // over once its member count reaches colony 0's weight.
    TDoubleMatrix map = Filled(7, 9, 0.0);
    TIntMatrix avail(7, TIntVector(9, -2));
    TIntVector weights = {2, 2};  // both colonies last claimed with two members
    TPeakList list;
    list.Add(2, 2);
    list.Add(5, 2);
    list[0].Add(2, 2);
    avail[2][2] = 0;
    map[2][2] = 10;
    map[2][3] = 5;
    avail[2][3] = 0;  // held by colony 0
    list[0].Add(3, 2);
    list[1].Add(5, 2);
    map[2][5] = 9;
    avail[2][5] = 1;
    map[2][4] = 8;
    avail[2][4] = 1;
    list[1].Add(4, 2);
    EXPECT_FALSE(list[1].Nip(map, avail, weights, 1.0));  // two members reach weight 2
    EXPECT_EQ(avail[2][3], 1);
    EXPECT_EQ(weights[1], 3);
    EXPECT_TRUE(list[0].Nip(map, avail, weights, 1.0));  // colony 0 drops its lost cell
    EXPECT_EQ(list[0].Area(), 1);
    EXPECT_EQ(weights[0], 2);  // claiming nothing leaves the weight
    // A weight above the member count keeps the cell where it is.
    avail[2][3] = 0;
    weights[0] = 9;
    list[1].Done = false;
    EXPECT_TRUE(list[1].Nip(map, avail, weights, 1.0));
    EXPECT_EQ(avail[2][3], 0);
}

TEST(ColonyCountingTest, SeedAtTheCutOffIsTakenANeighbourAtItNeverClaimed) {
    TDoubleMatrix m = Filled(21, 21, 0.0);
    // A peak of 100 in a 3 x 3 block of 80, ringed by 50 (the cut-off at 50 %).
    for (int i = 4; i <= 12; ++i)
        for (int j = 4; j <= 12; ++j) m[i][j] = 50.0;
    for (int i = 7; i <= 9; ++i)
        for (int j = 7; j <= 9; ++j) m[i][j] = 80.0;
    m[8][8] = 100.0;
    m[16][16] = 50.0;  // a lone seed exactly at the cut-off
    TColonyCounting c = CounterOn(m, false, 50);
    c.CountColonies();
    ASSERT_DOUBLE_EQ(c.CutOff, 50.0);
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ((*c.PeakList)[0].Area(), 9);
    EXPECT_EQ((*c.PeakList)[1].X, 16);
    EXPECT_EQ((*c.PeakList)[1].Y, 16);
    EXPECT_EQ(c.Avail[6][6], -1);
}

TEST(ColonyCountingTest, NothingInTheTwoOuterRowsAndColumns) {
    TDoubleMatrix m = Filled(20, 24, 0.0);
    for (auto [x, y] : {TCell{1, 8}, TCell{8, 1}, TCell{22, 8}, TCell{8, 18}, TCell{0, 12}})
        m[y][x] = 60.0;                // maxima in the outer two rings
    AddBlob(m, 12, 2, 3, 3, 100.0);    // a blob falling towards the top row
    AddBlob(m, 2, 12, 3, 3, 100.0);    // and towards the left column
    TColonyCounting c = CounterOn(m, false, 5);
    c.CountColonies();
    ASSERT_EQ(c.Count(), 2);
    for (const TPeak& p : *c.PeakList)
        for (const TPoint& q : p.Border) {
            EXPECT_GT(q.X, 0);
            EXPECT_GT(q.Y, 0);
            EXPECT_LT(q.X, 23);
            EXPECT_LT(q.Y, 19);
        }
    for (int j = 0; j < 24; ++j) EXPECT_EQ(c.Avail[0][j], -2);
}

TEST(ColonyCountingTest, RoundPlateKeepsSeedsAndGrowthInTheDisc) {
    const int side = 41;
    TDoubleMatrix m = Filled(side, side, 0.0);
    AddBlob(m, 3, 3, 2, 2, 90.0);     // a corner, outside the disc
    AddBlob(m, 37, 3, 2, 2, 90.0);
    AddBlob(m, 20, 20, 3, 3, 100.0);  // the middle
    AddBlob(m, 20, 35, 3, 3, 100.0);  // next to the rim, spilling over it
    TColonyCounting c = CounterOn(m, true, 10);
    c.CountColonies();
    const double radius = side / 2.0 - 2.0, centre = (side - 1) / 2.0;
    auto inside = [&](int x, int y) { return std::hypot(y - centre, x - centre) < radius; };
    EXPECT_EQ(c.dst[3][3], 0.0);
    c.ResetAvail();
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const bool frame = i == 0 || j == 0 || i == side - 1 || j == side - 1;
            ASSERT_EQ(c.Avail[i][j], frame || !inside(j, i) ? -2 : -1) << i << "," << j;
        }
    c.CountColonies();
    ASSERT_EQ(c.Count(), 2);
    for (const TPeak& p : *c.PeakList) {
        EXPECT_TRUE(inside(p.X, p.Y));
        for (const TPoint& q : p.Border)
            if (std::abs(q.X - p.X) > 1 || std::abs(q.Y - p.Y) > 1) {
                EXPECT_TRUE(inside(q.X, q.Y));
            }
    }
}

TEST(ColonyCountingTest, SelectionPicksSeedsInsideOrOutside) {
    TDoubleMatrix m = Filled(30, 50, 0.0);
    AddBlob(m, 10, 15, 2, 2, 100.0);
    AddBlob(m, 38, 15, 2, 2, 100.0);
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert);
        TColonyCounting c = CounterOn(m);
        c.Selections = std::make_unique<TSelections>();
        TSelection& s = c.Selections->Add();
        for (TPoint p : {TPoint{2, 2}, TPoint{20, 2}, TPoint{20, 28}, TPoint{2, 28}}) s.Add(p);
        c.InvertSelection = invert;
        c.CountColonies();
        ASSERT_EQ(c.Count(), 1);
        EXPECT_EQ((*c.PeakList)[0].X, invert ? 38 : 10);
    }
}

TEST(ColonyCountingTest, NoiseRoundsEndAboveTheFivePercentBound) {
    // A tenth of the pixels at 100: the first round puts them above 3 sigma,
    // the second (sigma 0) every pixel, and the count then stays.
    TDoubleMatrix m = Filled(20, 20, 0.0);
    for (int j = 0; j < 20; ++j) m[3][j] = m[11][j] = 100.0;
    TColonyCounting c = CounterOn(m);
    c.CountColonies();
    EXPECT_EQ(c.NoiseRounds, 3);
    EXPECT_EQ(c.sigma, 0.0);
}

TEST(ColonyCountingTest, NoiseRoundsStopAtTheLimitAndLog) {
    // Groups of 8 % of the remaining pixels at 16^-k: every round removes one
    // more group, the count grows each time.
    TDoubleMatrix m = Filled(40, 40, 0.0);
    int rest = 1600, n = 0;
    for (int k = 0; k < 14; ++k) {
        const int group = std::max(1, static_cast<int>(std::lround(rest * 0.08)));
        for (int g = 0; g < group; ++g, ++n) m[n / 40][n % 40] = std::pow(16.0, -k);
        rest -= group;
    }
    QTemporaryDir logDir;
    QStringList logged;
    StartSyslogger(logDir.path() + "/");
    Syslog().SetOnLog([&](const QString& line) { logged << line; });
    TColonyCounting c = CounterOn(m);
    c.CountColonies();
    StopSyslogger();
    EXPECT_EQ(c.NoiseRounds, TColonyCounting::MaxNoiseRounds);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("noise estimate stopped after 10 rounds")));
}

// The bin of value x by the histogram's rule (from its centre up to the next).
int BinOf(const Thistogram& h, double x) {
    const double p = (x - h.MinXValue()) * (h.Count() / (h.MaxXValue() - h.MinXValue())) - 0.5;
    return std::clamp(static_cast<int>(p), 0, h.Count() - 1);
}

TEST(ColonyCountingTest, HistogramsOfKnownSizesAndHeights) {
    // Square pyramids: every pixel of a (2R + 1)² square lies above the
    // cut-off and downhill from the apex.
    struct TColony { int x, y, R; double h; };
    const TColony colonies[] = {{10, 10, 3, 100.0}, {30, 12, 5, 60.0}, {20, 30, 7, 40.0}};
    TDoubleMatrix m = Filled(42, 44, 0.0);
    for (const TColony& k : colonies)
        for (int i = -k.R; i <= k.R; ++i)
            for (int j = -k.R; j <= k.R; ++j)
                m[k.y + i][k.x + j] = k.h * (1.0 - std::max(std::abs(i), std::abs(j)) / (k.R + 1.0));
    TColonyCounting c = CounterOn(m, false, 1);
    c.DPM = 4.0;
    c.CountColonies();
    ASSERT_EQ(c.Count(), 3);
    // The size histogram is laid out over the pseudo-radii in pixels; its
    // bin positions are diameters in millimetres.
    const Thistogram& size = *c.SizeHistogram;
    ASSERT_EQ(size.Count(), 64);
    EXPECT_EQ(size.Total, 3);
    const double rmin = std::sqrt(49 / std::numbers::pi), rmax = std::sqrt(225 / std::numbers::pi);
    EXPECT_DOUBLE_EQ(size.MinXValue(), rmin);
    EXPECT_DOUBLE_EQ(size.MaxXValue(), rmax);
    const double step = (rmax - rmin) / 64;
    for (int i : {0, 31, 63}) EXPECT_NEAR(size.Xvalue[i], (rmin + step * (i + 0.5)) / 2.0, 1e-12);
    for (const TColony& k : colonies)
        EXPECT_EQ(size.Yvalue[BinOf(size, std::sqrt((2 * k.R + 1) * (2 * k.R + 1) / std::numbers::pi))], 1.0) << k.R;
    const Thistogram& height = *c.HeightHistogram;
    ASSERT_EQ(height.Count(), 101);
    EXPECT_EQ(height.Total, 3);
    EXPECT_EQ(height.MinXValue(), 0.0);
    EXPECT_EQ(height.MaxXValue(), 100.0);
    for (const TColony& k : colonies) EXPECT_EQ(height.Yvalue[BinOf(height, k.h)], 1.0) << k.h;
}

TEST(ColonyCountingTest, OpenAndFilter) {
    TDoubleMatrix grey = Filled(40, 40, 120.0);
    AddBlob(grey, 20, 20, 3, 3, 80.0);
    for (auto [dpm, lowPass] : {std::pair{12.0, 2}, {25.0, 4}, {35.0, 8}, {2.0, 2}}) {
        TColonyCounting c;
        c.Open(grey, dpm);
        EXPECT_EQ(c.LowPass, lowPass) << dpm;
    }
    TColonyCounting round;
    round.Open(grey, 10.0);
    EXPECT_TRUE(round.RoundPlate);
    EXPECT_EQ(round.src[0][0], 0.0);  // outside the plate disc
    EXPECT_EQ(round.src[20][20], 200.0);
    // A plate that is not square, with a faint ripple for pits.
    TDoubleMatrix plate = Filled(40, 44, 100.0);
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 44; ++j) plate[i][j] += 2.0 * std::sin(i * 1.3) * std::cos(j * 0.9);
    AddBlob(plate, 20, 20, 3, 3, 80.0);
    TColonyCounting c;
    c.Open(plate, 10.0);
    EXPECT_FALSE(c.RoundPlate);
    c.FilterImage();
    const TDoubleMatrix zeroHighPass = c.dst;
    EXPECT_GT(c.PitList->Count(), 0);
    EXPECT_EQ(c.dstmin, 0.0);
    EXPECT_DOUBLE_EQ(c.CutOff, c.dstmax * 0.2);
    // High Pass 0 leaves the band-pass a plain smoothing.
    const TDoubleMatrix smooth = GaussianSmooth(c.src, c.LowPass, c.LowPass);
    const TDoubleMatrix bg = GaussianSmooth(c.PitList->Surface(smooth), 1, 1);
    EXPECT_EQ(zeroHighPass, ZeroBelow(SubtractMatrix(smooth, bg), 0.0));
    c.CountColonies();
    EXPECT_EQ(c.Count(), 1);
    c.HighPass = 3;
    c.FilterImage();
    EXPECT_NE(c.dst, zeroHighPass);
}

// The plateau depth from the median neighbour step of every fourth row of
// src, the median taken by sorting.
double PlateauDepthByNthElement(const TColonyCounting& c) {
    std::vector<double> steps;
    for (size_t i = 0; i < c.src.size(); i += 4)
        for (size_t j = 1; j < c.src[i].size(); ++j) steps.push_back(std::abs(c.src[i][j] - c.src[i][j - 1]));
    if (steps.empty()) return 0.0;
    const auto mid = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), mid, steps.end());
    const double noise = *mid / (0.6745 * std::sqrt(2.0));
    return TColonyCounting::PlateauDepthSigmas * noise / (2.0 * std::sqrt(std::numbers::pi) * std::max(c.LowPass, 1));
}

// The background is subtracted a band of rows at a time; the result is the
// whole-matrix pipeline's to the bit on images of one band, of several with
// a short last one, and of fewer rows or columns than the smoothing's taps.
TEST(ColonyCountingTest, FilterImageIsTheSmoothingLessTheSmoothedPitSurface) {
    for (auto [rows, cols] : {std::pair{40, 44}, {150, 97}, {129, 64}, {5, 6}, {64, 3}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
        TDoubleMatrix plate = Filled(rows, cols, 100.0);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) plate[i][j] += 3.0 * std::sin(i * 0.7) * std::cos(j * 0.45);
        AddBlob(plate, cols / 2.0, rows / 2.0, 3, 3, 80.0);
        TColonyCounting c;
        c.Open(plate, 10.0);
        c.FilterImage();
        const TDoubleMatrix smooth = GaussianSmooth(c.src, c.LowPass, c.LowPass);
        const TDoubleMatrix bg = GaussianSmooth(c.PitList->Surface(smooth), 1, 1);
        EXPECT_EQ(c.dst, ZeroBelow(SubtractMatrix(smooth, bg), 0.0));
        EXPECT_EQ(c.Avail.size(), static_cast<size_t>(rows));  // reset after serving as the pit map
        EXPECT_EQ(c.Avail[rows / 2][0], -2);
        EXPECT_EQ(c.PlateauDepth, PlateauDepthByNthElement(c));
    }
}

// Grey values of a photograph: whole numbers, so most neighbour steps tie.
TEST(ColonyCountingTest, PlateauDepthIsTheMedianStepOfWholeGreyValues) {
    for (int side : {2, 9, 64, 301}) {
        TDoubleMatrix grey = Filled(side, side + 1, 0.0);
        for (int i = 0; i < side; ++i)
            for (int j = 0; j <= side; ++j) grey[i][j] = (i * 7 + j * j * 3) % 11 + 100;
        TColonyCounting c;
        c.Open(grey, 10.0);
        c.FilterImage();
        EXPECT_EQ(c.PlateauDepth, PlateauDepthByNthElement(c)) << side;
    }
}

// A round plate's src, and its dst once counted, are zero outside the plate
// disc and untouched inside it, on even and odd sides.
TEST(ColonyCountingTest, ARoundPlateIsZeroOutsideItsDisc) {
    for (int side : {3, 5, 6, 40, 41}) {
        SCOPED_TRACE(side);
        TDoubleMatrix grey = Filled(side, side, 50.0);
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) grey[i][j] += (i * 31 + j * 17) % 23;
        AddBlob(grey, side / 2.0, side / 2.0, 2, 2, 80.0);
        TBoolMatrix disc(side, TBoolVector(side));
        CircularMask(disc);
        TDoubleMatrix expected = grey;
        ApplyMask(expected, disc);
        TColonyCounting c;
        c.Open(grey, 10.0);
        ASSERT_TRUE(c.RoundPlate);
        EXPECT_EQ(c.src, expected);
        EXPECT_EQ(c.Mask, disc);
        c.FilterImage();
        TDoubleMatrix filtered = c.dst;
        ApplyMask(filtered, disc);
        c.CountColonies();  // its noise estimate clears Mask where dst is high
        EXPECT_EQ(c.dst, filtered);
    }
}

TEST(ColonyCountingTest, EmptyImage) {
    TColonyCounting c;
    c.Execute(TDoubleMatrix{}, 10.0);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.GrowStep());
}

}  // namespace
}  // namespace zentrel
