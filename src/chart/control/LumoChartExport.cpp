// Handing the chart's picture out: as an export bitmap, drawn at another
// size, onto the clipboard at a scale, into a Windows bitmap file, and in
// the "Snap" window opened by the snapshot icon.

#include "chart/control/LumoChart.h"
#include "chart/windows/SnapForm.h"
#include "core/services/Syslogger.h"
#include "platform/Rounding.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

namespace zentrel {

namespace {

// Produces pictures by changing the chart's own state, drawing, and putting the state back.
// AsBitmap draws with ForCamera set; the two copy methods go through DrawAtSize, which swaps in a
// buffer of the wanted size. All three then call Draw again, because the buffer no longer holds
// the normal screen picture.
void ToClipboard(const QImage& picture) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(picture);
}

}  // namespace

QImage TLumoChart::DrawAtSize(QSize size, const std::function<void()>& afterDraw) {
    // Runs also when drawing throws. fExportSize has to be cleared first, since SizeBuffer returns
    // at once while it is set.
    struct SizeReset {
        TLumoChart& c;
        ~SizeReset() {
            c.fExportSize = false;
            c.SizeBuffer();
        }
    } reset{*this};
    fExportSize = true;
    Buffer = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    InvalidateAxes();
    Draw();
    if (afterDraw) afterDraw();
    // The copy is taken before reset replaces Buffer.
    return Buffer.copy();
}

QImage TLumoChart::AsBitmap() {
    QImage picture;
    {
        // Ends with the inner block, so the Draw after it paints the screen version, with icons
        // and the full legend, back into the buffer.
        struct CameraReset {
            bool& camera;
            ~CameraReset() { camera = false; }
        } reset{ForCamera};
        ForCamera = true;
        Draw();
        picture = Buffer.copy();
    }
    Draw();
    return picture;
}

void TLumoChart::CopyToBitmap(QImage& bmap) {
    bmap = DrawAtSize(bmap.size());
    Draw();
}

void TLumoChart::CopyToClipboard(float Scale, bool Stretch) {
    const int savedMark = MarkSize, savedPen = BufferPenWidth;
    QImage tools;
    // Taken now because PaintTools replaces ToolBitmap during the export drawing.
    if (Stretch) tools = ToolBitmap.copy();
    const auto scaled = [Scale](int v) { return RoundToInt32(double(Scale) * v); };
    QFont f = font();
    // A QFont set in pixels reports point size -1; the floor of 1 keeps the size valid at small
    // scales.
    if (f.pointSize() > 0)
        f.setPointSize(std::max(1, scaled(f.pointSize())));
    else
        f.setPixelSize(std::max(1, scaled(f.pixelSize())));
    MarkSize = scaled(MarkSize);
    BufferPenWidth = scaled(BufferPenWidth);
    fExportFont = f;
    struct Restore {
        TLumoChart& c;
        int mark, pen;
        ~Restore() {
            c.MarkSize = mark;
            c.BufferPenWidth = pen;
            c.fExportFont.reset();
        }
    };
    QImage picture;
    {
        // Its scope closes before the last Draw, which therefore uses the old mark, pen and font.
        Restore restore{*this, savedMark, savedPen};
        picture = DrawAtSize(QSize(scaled(width()), scaled(height())), [&] {
            if (Stretch) QPainter(&Buffer).drawImage(fPanelRect, tools);
        });
    }
    ToClipboard(picture);
    Draw();
}

bool TLumoChart::SaveToFile(const QString& FileName) {
    Draw();
    if (Buffer.save(FileName, "BMP")) return true;
    LogIfStarted(QStringLiteral("Chart picture not written to %1").arg(FileName));
    return false;
}

void TLumoChart::Snapshot(TLumoChart*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    const QImage picture = AsBitmap();
    auto* form = new TSnapForm(picture);
    form->move(mapToGlobal(QPoint(0, 0)));
    form->show();
    ToClipboard(picture);
}

}  // namespace zentrel
