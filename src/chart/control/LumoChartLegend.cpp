// The legend: a box at the right edge, level with the panel's top, with an
// "All" row, a separator and one row per series (check box, colour square,
// caption). Hiding through the legend is remembered by caption, so a series
// made anew under the same caption stays hidden. For export the legend lists
// the visible series only, without check boxes.

#include "chart/control/LumoChart.h"
#include "platform/Rounding.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// Measures, places, paints and hit-tests the legend, and turns presses on it into series
// visibility. LayoutPanel calls MeasureLegend before PlaceLegend, which needs the row height it
// sets. Drawing and LegendItemAt both rely on the resulting rectangle and row count, so their
// offsets must agree. ToggleLegendItem changes the visibility and the list of hidden captions,
// then redraws; Draw applies that list to series it has not met before.
constexpr TColor LegendBack = 0xFFFFFF;
constexpr TColor LegendFrame = 0xA9A9A9;
constexpr TColor BoxFrame = 0x696969;
constexpr TColor HiddenText = 0x808080;

void FrameBox(QPainter& Canvas, int x, int y, int width, int height, TColor frame, TColor fill) {
    Canvas.setPen(QPen(ToQColor(frame), 1));
    Canvas.setBrush(ToQColor(fill));
    // A one-pixel pen makes drawRect cover one pixel more than the given size each way, hence the
    // -1.
    Canvas.drawRect(x, y, width - 1, height - 1);
}

// state 0 empty, 1 checked, 2 partly (a filled inner square).
void PaintCheckBox(QPainter& Canvas, int x, int y, int s, int state) {
    FrameBox(Canvas, x, y, s, s, BoxFrame, LegendBack);
    if (state == 1) {
        Canvas.setPen(QPen(Qt::black, std::max(2, s / 6)));
        // For a box of 10 the stroke runs through (2, 5), (4, 7) and (8, 3), relative to the box's
        // corner.
        const QPoint mark[] = {QPoint(x + RoundToInt32(0.22 * s), y + RoundToInt32(0.52 * s)),
                               QPoint(x + RoundToInt32(0.42 * s), y + RoundToInt32(0.72 * s)),
                               QPoint(x + RoundToInt32(0.78 * s), y + RoundToInt32(0.30 * s))};
        Canvas.drawPolyline(mark, 3);
        Canvas.setPen(QPen(Qt::black, 1));
    } else if (state == 2) {
        const int inset = RoundToInt32(s / 4.0);
        Canvas.fillRect(x + inset, y + inset, s - 2 * inset, s - 2 * inset, ToQColor(BoxFrame));
    }
}

// The list must be sorted; SetSeriesShown inserts at the place that keeps it so.
bool Contains(const QStringList& sorted, const QString& caption) {
    return std::binary_search(sorted.begin(), sorted.end(), caption);
}

}  // namespace

int TLumoChart::LegendEdge() const {
    if (fShowLegend && AnySeries() && fLegendRect.width() > 0) return fLegendRect.left() - 4;
    return Buffer.width();
}

int TLumoChart::MeasureLegend() {
    const QFontMetrics fm(BufferFont);
    const int H = fm.height();
    // A font height of 16 gives a box of 12 and rows of 18.
    fLegendBox = std::max(9, 3 * H / 4);
    fLegendRowH = std::max(H, fLegendBox) + 2;
    int widest = fm.horizontalAdvance("All") + fLegendBox + 4;
    for (const TLumoSeries* s : Series)
        widest = std::max(widest, fm.horizontalAdvance(s->Caption) + 2 * fLegendBox + 8);
    // With a box of 12, a widest caption of 60 needs 60 + 24 + 8, plus 8 here, so 100.
    // DrawLegendRows starts that caption at 36, which leaves 4 pixels at the right. LayoutPanel
    // may cap the width at a third of the buffer.
    return widest + 8;
}

void TLumoChart::PlaceLegend(int lw) {
    fLegendRows = 0;
    if (lw <= 0) {
        // The empty rectangle makes LegendEdge fall back to the buffer's width.
        fLegendRect = QRect();
        return;
    }
    const int top = fPanelRect.top();
    // With a buffer 200 high, top 32 and rows of 18, room is 132, so at most 7 series rows fit.
    // The box is then 157 high and ends at 189. Series beyond the last row that fits are not
    // listed.
    const int room = Buffer.height() - top - fLegendRowH - 18;
    if (room > 0) fLegendRows = std::min(Series.Count(), room / fLegendRowH);
    fLegendRect = QRect(Buffer.width() - lw - 5, top, lw, fLegendRowH + 13 + fLegendRows * fLegendRowH);
}

void TLumoChart::DrawExportLegendRows(QPainter& Canvas, int n) {
    int y = 4;
    for (const TLumoSeries* s : Series) {
        // n counts painted rows, not series, so hidden series do not use up the space.
        if (n == 0) break;
        if (!s->Visible) continue;
        FrameBox(Canvas, 4, y + (fLegendRowH - fLegendBox) / 2, fLegendBox, fLegendBox, BoxFrame, s->Color());
        Canvas.setPen(Qt::black);
        Canvas.drawText(fLegendBox + 8, y + (fLegendRowH - Canvas.fontMetrics().height()) / 2 +
                                            Canvas.fontMetrics().ascent(), s->Caption);
        y += fLegendRowH;
        --n;
    }
}

void TLumoChart::DrawLegendRows(QPainter& Canvas, int n, int width) {
    const int box = fLegendBox, textOffset = (fLegendRowH - Canvas.fontMetrics().height()) / 2;
    const auto rowText = [&](int x, int y, const QString& text, TColor colour) {
        Canvas.setPen(ToQColor(colour));
        // drawText takes the baseline, so the ascent is added to the top of the text.
        Canvas.drawText(x, y + textOffset + Canvas.fontMetrics().ascent(), text);
    };
    int visible = 0;
    for (const TLumoSeries* s : Series) visible += s->Visible;
    int y = 4;
    PaintCheckBox(Canvas, 4, y + (fLegendRowH - box) / 2, box,
                  visible == Series.Count() ? 1 : visible == 0 ? 0 : 2);
    rowText(box + 8, y, "All", clBlack);
    y += fLegendRowH;
    Canvas.setPen(ToQColor(LegendFrame));
    Canvas.drawLine(4, y + 2, width - 4, y + 2);
    // Series rows now start at fLegendRowH + 9 from the top, the offset LegendItemAt subtracts.
    y += 5;
    for (int i = 0; i < n; ++i) {
        const TLumoSeries* s = Series[i];
        const int boxTop = y + (fLegendRowH - box) / 2;
        PaintCheckBox(Canvas, 4, boxTop, box, s->Visible ? 1 : 0);
        FrameBox(Canvas, box + 8, boxTop, box, box, BoxFrame, s->Color());
        rowText(2 * box + 12, y, s->Caption, s->Visible ? clBlack : HiddenText);
        y += fLegendRowH;
    }
}

void TLumoChart::DrawLegendBitmap() {
    if (!fShowLegend || !AnySeries()) return;
    if (fLegendRect.width() <= 0 || fLegendRect.height() <= 0 || fLegendRowH <= 0) return;
    const int w = fLegendRect.width();
    int h = fLegendRect.height();
    int n = std::min(fLegendRows, Series.Count());
    if (ForCamera) {
        int visible = 0;
        for (const TLumoSeries* s : Series) visible += s->Visible;
        // The height from PlaceLegend includes the "All" row, which is free for a series here.
        // With rows of 18 and a height of 157, up to 8 fit; 3 visible series shrink the box to 62.
        n = std::min(visible, (h - 8) / fLegendRowH);
        if (n < 1) return;
        h = n * fLegendRowH + 8;
    }
    Legend = QImage(w, h, QImage::Format_RGB32);
    QPainter canvas(&Legend);
    canvas.setFont(BufferFont);
    FrameBox(canvas, 0, 0, w, h, LegendFrame, LegendBack);
    if (ForCamera)
        DrawExportLegendRows(canvas, n);
    else
        DrawLegendRows(canvas, n, w);
    // The painter has to finish before its image is drawn into the buffer.
    canvas.end();
    QPainter(&Buffer).drawImage(fLegendRect.topLeft(), Legend);
}

// Returns -2 for no item, -1 for the "All" row, otherwise the index of the series.
int TLumoChart::LegendItemAt(int X, int Y) const {
    if (!fShowLegend || !AnySeries() || fLegendRowH <= 0) return -2;
    const QRect& r = fLegendRect;
    if (X < r.left() || X >= r.left() + r.width() || Y < r.top() || Y >= r.top() + r.height()) return -2;
    const double d = Y - r.top();
    // With rows of 18 the separator lies at 24 and the limit is 24.5, so a press on the line still
    // counts as "All". The two pixels below it give a negative row, which the clamp turns into 0,
    // and the bottom margin goes to the last row.
    if (d < fLegendRowH + 9 - 2.5) return -1;
    if (fLegendRows == 0) return -2;
    const int i = std::clamp(int(std::floor((d - fLegendRowH - 9) / fLegendRowH)), 0, fLegendRows - 1);
    // Series may have been removed since the rows were laid out.
    return i < Series.Count() ? i : -2;
}

void TLumoChart::SetSeriesShown(TLumoSeries* s, bool shown) {
    s->Visible = shown;
    // Without a caption there is no key to remember, so the change stays with this object.
    if (s->Caption.isEmpty()) return;
    // One search gives both the entry to erase and the sorted place for a new one. Series with the
    // same caption share a single entry.
    const auto at = std::lower_bound(fLegendHidden.begin(), fLegendHidden.end(), s->Caption);
    const bool listed = at != fLegendHidden.end() && *at == s->Caption;
    if (shown && listed) fLegendHidden.erase(at);
    if (!shown && !listed) fLegendHidden.insert(at, s->Caption);
}

void TLumoChart::ToggleLegendItem(int i) {
    if (i == -1) {
        // "All" hides everything only when everything is shown; with 2 of 3 visible it shows all
        // three.
        bool allShown = true;
        for (const TLumoSeries* s : Series) allShown = allShown && s->Visible;
        for (TLumoSeries* s : Series) SetSeriesShown(s, !allShown);
    } else if (i >= 0 && i < Series.Count()) {
        SetSeriesShown(Series[i], !Series[i]->Visible);
    } else {
        return;
    }
    DoDrawRepaint();
}

void TLumoChart::ApplyHiddenSeries() {
    for (TLumoSeries* s : Series) {
        if (s->fLegendSeen) continue;
        // Marked even when the legend is off, so a later Draw does not override the visibility the
        // series has by then.
        s->fLegendSeen = true;
        if (fShowLegend && Contains(fLegendHidden, s->Caption)) s->Visible = false;
    }
}

}  // namespace zentrel
