/*
 * Counts entries by class and draws the counts as a small picture. Add fills parallel arrays in
 * which one index is one row, in the order the classes first came. Image measures all texts before
 * it creates the picture, because the column widths decide its size, and then draws the rows from
 * top to bottom. Both Image and ShareText read the counts as they stand, so the entries have to be
 * added first.
 */
#include "analysis/report/Legend.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// The columns of the legend measured in its font.
struct TLegendLayout {
    int t = 0;           // text height of "W"
    int countWidth = 0;  // the total followed by a blank
    int shareWidth = 0;  // "(000%) "
    int nameWidth = 0;   // widest of the names and "Total"
};

// y is the top of the row, while drawText expects the baseline; the ascent makes up the
// difference.
void RightAligned(QPainter& p, const QFontMetrics& fm, int right, int y, const QString& text) {
    p.drawText(right - fm.horizontalAdvance(text), y + fm.ascent(), text);
}

}  // namespace

// The arrays grow together and stay equally long. Entries from fCount on are unused, so loops must
// stop at fCount and not at size().
void TLegend::Grow() {
    const size_t capacity = Classes.size() + GrowBy;
    Classes.resize(capacity);
    Cols.resize(capacity);
    Names.resize(capacity);
    Counts.resize(capacity);
}

void TLegend::Add(int32_t ClassN, TColor Color, const QString& cName) {
    ++Total;
    if (ClassN < 0) return;
    for (int i = 0; i < fCount; ++i)
        if (Classes[static_cast<size_t>(i)] == ClassN) {
            ++Counts[static_cast<size_t>(i)];
            return;
        }
    if (static_cast<size_t>(fCount) >= Classes.size()) Grow();
    const auto row = static_cast<size_t>(fCount++);
    Classes[row] = ClassN;
    Cols[row] = Color;
    Names[row] = cName;
    Counts[row] = 1;
}

QString TLegend::ShareText(int row) const {
    // Each row is rounded on its own: 1 of 3 gives 33, so three such rows add up to 99. A row
    // implies a Total of at least 1 when filled through Add.
    const long share = std::lround(Counts[static_cast<size_t>(row)] * 100.0 / Total);
    return QStringLiteral("(%1%) ").arg(share);
}

QImage TLegend::Image() const {
    // Also the case when only negative classes were added: Total is above 0, but there is no row.
    if (fCount == 0) return QImage();
    const QFont font;
    const QFontMetrics fm(font);
    TLegendLayout l;
    l.t = fm.height();
    l.nameWidth = fm.horizontalAdvance(QStringLiteral("Total"));
    for (int i = 0; i < fCount; ++i)
        l.nameWidth = std::max(l.nameWidth, fm.horizontalAdvance(Names[static_cast<size_t>(i)]));
    // Add always raises Total, so it is 0 only when the public arrays were filled directly; the
    // rows then show just the dot and the name.
    const bool withTotal = Total > 0;
    if (withTotal) {
        l.shareWidth = fm.horizontalAdvance(QStringLiteral("(000%) "));
        l.countWidth = fm.horizontalAdvance(QString::number(Total) + QLatin1Char(' '));
    }
    // The 15 pixels are 5 before the dot, 5 between dot and text and 5 at the right edge. With a
    // text height of 16, three rows and the total need 17 * 4 + 9 = 77 pixels.
    const int width = l.nameWidth + l.shareWidth + l.countWidth + l.t + 15;
    const int height = (l.t + 1) * (fCount + (withTotal ? 1 : 0)) + 9;

    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QApplication::palette().color(QPalette::ToolTipBase));
    p.drawRect(0, 0, width - 1, height - 1);
    const int x0 = l.t + 10;
    const int countRight = x0 + l.countWidth;
    const int shareRight = countRight + l.shareWidth;
    for (int i = 0; i < fCount; ++i) {
        const auto row = static_cast<size_t>(i);
        const int y = i * (l.t + 1) + 5;
        const QColor colour = ToQColor(Cols[row]);
        p.setPen(colour);
        p.setBrush(colour);
        p.drawEllipse(5, y, l.t, l.t);
        p.setPen(Qt::black);
        if (!withTotal) {
            p.drawText(x0, y + fm.ascent(), Names[row]);
            continue;
        }
        RightAligned(p, fm, countRight, y, QString::number(Counts[row]) + QLatin1Char(' '));
        RightAligned(p, fm, shareRight, y, ShareText(i));
        p.drawText(shareRight, y + fm.ascent(), Names[row]);
    }
    if (withTotal) {
        const int y = fCount * (l.t + 1) + 5;
        RightAligned(p, fm, countRight, y, QString::number(Total) + QLatin1Char(' '));
        p.drawText(shareRight, y + fm.ascent(), QStringLiteral("Total"));
    }
    return image;
}

}  // namespace zentrel
