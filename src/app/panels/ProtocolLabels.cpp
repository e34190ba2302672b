/*
 * Converts a label layout typed in millimetres to device dots, has zint encode the plate's
 * barcode, and paints both with QPainter. PaintLabel leads: LabelDots gives the positions,
 * TLabelSymbol::Encode fills the symbol, and PaintSymbol draws it and hands back its width, which
 * places the texts beside it. The symbol keeps its symbology from plate to plate, so Reset must
 * choose Data Matrix before PaintLabel runs; a new symbol encodes Code 128. Bad numbers and texts
 * that cannot be encoded leave as exceptions.
 */
#include "app/panels/ProtocolLabels.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <zint.h>

#include "core/text/TextHelpers.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// zint's option_2 for the rectangular Data Matrix of 8 x 32 modules.
constexpr int Matrix8x32 = 26;
constexpr double MmPerInch = 25.4;

// The symbol's rows and columns are packed eight modules to a byte.
bool ModuleIsSet(const zint_symbol& Symbol, int Row, int Column) {
    // The lowest bit is the leftmost module: column 10 is bit 2 of byte 1 (10 >> 3 = 1, 10 & 7 =
    // 2).
    return ((Symbol.encoded_data[Row][Column >> 3] >> (Column & 7)) & 1) != 0;
}

}  // namespace

double LabelMillimetres(const QString& Text) {
    bool ok = false;
    const double value = Text.trimmed().toDouble(&ok);
    if (!ok) throw EConvertError("'" + Text + "' is not a valid floating point value");
    return value;
}

TLabelDots LabelDots(const TLabelLayout& Layout, int DpiX, int DpiY) {
    // Rounding comes before the multiplication: 203 dpi is 7.99 dots per mm, taken as 8, so 2.5 mm
    // become 20 dots.
    const double dx = std::round(DpiX / MmPerInch);
    const double dy = std::round(DpiY / MmPerInch);
    TLabelDots dots;
    dots.V = static_cast<int>(std::round(dy * LabelMillimetres(Layout.VShift)));
    dots.H = static_cast<int>(std::round(dx * LabelMillimetres(Layout.HShift)));
    dots.CodeHeight = dy * LabelMillimetres(Layout.CodeHeight);
    dots.TextHeight = static_cast<int>(std::round(dy * LabelMillimetres(Layout.FontHeight)));
    return dots;
}

TLabelSymbol::TLabelSymbol() : FSymbol(ZBarcode_Create()) {
    if (!FSymbol) throw Exception(QStringLiteral("The barcode symbol could not be made"));
}

TLabelSymbol::~TLabelSymbol() { ZBarcode_Delete(FSymbol); }

void TLabelSymbol::Reset(bool TwoD) {
    // The new symbol is made before the old one is deleted, so a failure leaves FSymbol valid for
    // the destructor.
    zint_symbol* fresh = ZBarcode_Create();
    if (!fresh) throw Exception(QStringLiteral("The barcode symbol could not be made"));
    ZBarcode_Delete(FSymbol);
    FSymbol = fresh;
    FTwoD = TwoD;
    FSymbol->symbology = TwoD ? BARCODE_DATAMATRIX : BARCODE_CODE128;
    if (TwoD) FSymbol->option_2 = Matrix8x32;
    FSymbol->input_mode = UNICODE_MODE;
    FSymbol->show_hrt = 0;
}

void TLabelSymbol::Encode(const QString& Text) {
    const bool twoD = FTwoD;
    // A fresh symbol carries no modules or error text over from the plate before.
    Reset(twoD);
    const QByteArray utf8 = Text.toUtf8();
    const int result =
        ZBarcode_Encode(FSymbol, reinterpret_cast<const unsigned char*>(utf8.constData()), static_cast<int>(utf8.size()));
    // Codes below ZINT_ERROR are success or warnings, and the symbol can still be drawn.
    if (result >= ZINT_ERROR)
        throw Exception("Barcode \"" + Text + "\": " + QString::fromUtf8(FSymbol->errtxt));
}

int TLabelSymbol::Rows() const { return FSymbol->rows; }

int TLabelSymbol::Columns() const { return FSymbol->width; }

bool TLabelSymbol::Module(int Row, int Column) const { return ModuleIsSet(*FSymbol, Row, Column); }

int PaintSymbol(QPainter& Painter, const TLabelSymbol& Symbol, QPointF Origin, double MaxWidth, double CodeHeight) {
    const int rows = Symbol.Rows();
    const int columns = Symbol.Columns();
    // A symbol not yet encoded has no rows; leaving here also avoids the divisions by zero below.
    if (rows <= 0 || columns <= 0) return 0;
    double module = MaxWidth / columns;
    double rowHeight = CodeHeight;
    if (Symbol.TwoD()) {
        // With 200 x 40 dots for 32 x 8 modules, the width allows 6.25 and the height 5, so the
        // module is 5 and the symbol 160 wide.
        module = std::min(module, CodeHeight / rows);
        rowHeight = module;
    } else {
        module = std::min(module, 1.0);
        rowHeight = CodeHeight / rows;
    }
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!Symbol.Module(r, c)) continue;
            // Neighbouring dark modules become one rectangle, so a fractional module width leaves
            // no seams inside a bar.
            int run = 1;
            while (c + run < columns && Symbol.Module(r, c + run)) ++run;
            Painter.fillRect(QRectF(Origin.x() + c * module, Origin.y() + r * rowHeight, run * module, rowHeight),
                             Qt::black);
            // The loop's own ++c adds the last step: a run of 4 from column 3 sets c to 6, and the
            // loop goes on at 7.
            c += run - 1;
        }
    }
    Painter.restore();
    // module = MaxWidth / columns can come back a hair wider than MaxWidth.
    return static_cast<int>(std::ceil(std::min(columns * module, MaxWidth)));
}

void PaintLabel(QPainter& Painter, const QRect& Page, const TLabelLayout& Layout, const TLabelTexts& Texts,
                TLabelSymbol& Symbol, const TProtocolPlate& Plate) {
    QPaintDevice* device = Painter.device();
    const TLabelDots dots = LabelDots(Layout, device->logicalDpiX(), device->logicalDpiY());
    QFont font = Layout.Font;
    // Qt accepts only pixel sizes above zero, hence the floor of 1 for a tiny or zero font height.
    font.setPixelSize(std::max(1, dots.TextHeight));
    Painter.setFont(font);
    Painter.setPen(Qt::black);
    Painter.setBackground(Qt::white);
    Painter.setBackgroundMode(Qt::OpaqueMode);
    // The height of the text "0": the font's full line height.
    const int t = QFontMetrics(font, device).height();
    const auto text = [&](int x, int y, const QString& line) {
        Painter.drawText(QRect(Page.left() + x, Page.top() + y, std::max(1, Page.width() - x), t),
                         Qt::AlignLeft | Qt::AlignTop, line);
    };
    text(dots.H, dots.V, Plate.Name);
    int w = 0;
    if (!Plate.Barcode.isEmpty()) {
        Symbol.Encode(Plate.Barcode);
        const QPointF origin(Page.left() + dots.H, Page.top() + t + dots.V);
        w = PaintSymbol(Painter, Symbol, origin, Page.width() - 2.0 * dots.H, dots.CodeHeight);
    }
    // The texts start one horizontal shift after the barcode: with H = 8 and w = 134 at x = 150.
    // Without a barcode w is 0.
    text(w + 2 * dots.H, t + dots.V, Texts.Experiment);
    text(w + 2 * dots.H, 2 * t + dots.V, Texts.User);
}

}  // namespace zentrel
