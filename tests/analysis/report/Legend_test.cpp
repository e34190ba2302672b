// The legend of a ringed plate: its rows, counts and shares, and the size of
// its picture measured in the installed font.

#include "analysis/report/Legend.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

// Adds one sample per listed class, in list order. The colour 0x10 * (c + 2) differs from class to
// class (class -1 gives 0x10, class 1 gives 0x30), and the name is "C" with the number.
TLegend FedWith(std::initializer_list<int32_t> classes) {
    TLegend legend;
    for (const int32_t c : classes) legend.Add(c, static_cast<TColor>(0x10 * (c + 2)), QStringLiteral("C%1").arg(c));
    return legend;
}

TEST(Legend, RowsCountsAndTotal) {
    // Four samples go in, but class -1 gets no row and still counts in Total. The shares are
    // therefore of 4, not 3: class 1 has 2 / 4 = 50% and class 2 has 1 / 4 = 25%.
    const TLegend legend = FedWith({1, 1, 2, -1});
    ASSERT_EQ(legend.Count(), 2);
    EXPECT_EQ(legend.Total, 4);
    EXPECT_EQ(legend.Classes[0], 1);
    EXPECT_EQ(legend.Counts[0], 2);
    EXPECT_EQ(legend.Classes[1], 2);
    EXPECT_EQ(legend.Counts[1], 1);
    EXPECT_EQ(legend.Names[0], QStringLiteral("C1"));
    EXPECT_EQ(legend.ShareText(0), QStringLiteral("(50%) "));
    EXPECT_EQ(legend.ShareText(1), QStringLiteral("(25%) "));
}

TEST(Legend, ARepeatedClassKeepsItsFirstColourAndName) {
    TLegend legend;
    legend.Add(3, 0x0000FF, QStringLiteral("first"));
    legend.Add(3, 0x00FF00, QStringLiteral("second"));
    EXPECT_EQ(legend.Cols[0], 0x0000FFu);
    EXPECT_EQ(legend.Names[0], QStringLiteral("first"));
}

TEST(Legend, ArraysGrowByEightRows) {
    TLegend legend;
    legend.Add(0, 0, QString());
    EXPECT_EQ(legend.Classes.size(), 8u);
    // Classes 1 to 8 bring the rows to nine, one more than the first block of eight holds, so the
    // arrays step to 16. Their size is thus capacity; only the entries below Count() are rows.
    for (int c = 1; c <= 8; ++c) legend.Add(c, 0, QString());
    EXPECT_EQ(legend.Count(), 9);
    EXPECT_EQ(legend.Classes.size(), 16u);
    EXPECT_EQ(legend.Counts.size(), 16u);
}

TEST(Legend, WithoutRowsThePictureIsEmpty) {
    EXPECT_TRUE(TLegend().Image().isNull());
    // Samples of negative classes raise Total but make no row, so there is still nothing to draw.
    EXPECT_TRUE(FedWith({-1, -3}).Image().isNull());
}

TEST(Legend, PictureSizeFollowsTheFont) {
    const TLegend legend = FedWith({1, 1, 2, -1});
    const QFontMetrics fm{QFont()};
    const int t = fm.height();
    const int nameWidth = std::max(fm.horizontalAdvance(QStringLiteral("Total")), fm.horizontalAdvance("C1"));
    const QImage image = legend.Image();
    // Three text lines are measured: the rows of classes 1 and 2 and the "Total" line. The count
    // column is as wide as the total, 4.
    EXPECT_EQ(image.height(), (t + 1) * 3 + 9);
    EXPECT_EQ(image.width(), nameWidth + fm.horizontalAdvance(QStringLiteral("(000%) ")) +
                                 fm.horizontalAdvance(QStringLiteral("4 ")) + t + 15);
}

TEST(Legend, PictureHasAFrameAndTheRowColours) {
    TLegend legend;
    legend.Add(1, 0x0000FF, QStringLiteral("red"));
    const QImage image = legend.Image();
    const int t = QFontMetrics{QFont()}.height();
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(image.width() - 1, image.height() - 1)), QColor(Qt::black));
    // A TColor keeps red in its low byte, so 0x0000FF must come out as Qt red. The point lies
    // inside the colour mark of the first row.
    EXPECT_EQ(QColor(image.pixel(5 + t / 2, 5 + t / 2)), QColor(Qt::red));
}

}  // namespace
}  // namespace zentrel
