#pragma once
// Plate labels: the plate's name on top, its barcode below it (Code 128,
// or a Data Matrix of the fixed rectangular size 8 x 32), and beside the
// barcode the experiment and the user. A label is drawn on any paint
// device in the device's own dots, taken from its resolution, so a printer
// page and an image in a test come out alike. The barcode is encoded by
// zint (Unicode input) and drawn module by module as filled rectangles.

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>

#include "app/panels/ProtocolQueries.h"

class QPainter;
struct zint_symbol;

namespace zentrel {

// The label settings as the operator typed them: millimetres as decimal
// text with '.' as separator.
struct TLabelLayout {
    QString VShift = QStringLiteral("1");
    QString HShift = QStringLiteral("1");
    QString FontHeight = QStringLiteral("2.5");
    QString CodeHeight = QStringLiteral("5");
    bool TwoD = false;
    QFont Font;
};

// The texts beside the barcode.
struct TLabelTexts {
    QString Experiment;
    QString User;
};

// The layout in device dots: V and H the shifts, TextHeight the font's
// height, CodeHeight the barcode's.
struct TLabelDots {
    int V = 0;
    int H = 0;
    int TextHeight = 0;
    double CodeHeight = 0;
};

// A layout's text that is not a number raises EConvertError naming it.
double LabelMillimetres(const QString& Text);
// The layout at DpiX x DpiY dots per inch (dots per mm rounded to whole dots).
TLabelDots LabelDots(const TLabelLayout& Layout, int DpiX, int DpiY);

// The label's barcode symbol; owns zint's symbol.
class TLabelSymbol {
public:
    // Data Matrix rows and columns of the fixed size.
    static constexpr int MatrixRows = 8;
    static constexpr int MatrixColumns = 32;

    TLabelSymbol();
    ~TLabelSymbol();
    TLabelSymbol(const TLabelSymbol&) = delete;
    TLabelSymbol& operator=(const TLabelSymbol&) = delete;

    // Clears the symbol and sets Data Matrix 8 x 32 (TwoD) or Code 128,
    // Unicode input, no human-readable text.
    void Reset(bool TwoD);
    // Encodes Text; a text the symbol cannot hold raises Exception with
    // zint's reason.
    void Encode(const QString& Text);
    bool TwoD() const { return FTwoD; }
    int Rows() const;
    int Columns() const;
    bool Module(int Row, int Column) const;

private:
    zint_symbol* FSymbol;
    bool FTwoD = false;
};

// Draws the encoded symbol with its top left at Origin, at most MaxWidth
// dots wide and CodeHeight dots high: a Code 128 module is at most one dot
// wide and its bars are CodeHeight high; Data Matrix modules are square and
// as large as both limits allow. Returns the drawn width rounded up to
// whole dots.
int PaintSymbol(QPainter& Painter, const TLabelSymbol& Symbol, QPointF Origin, double MaxWidth, double CodeHeight);

// One label on Page of the painter's device. Symbol is encoded afresh
// (when the plate has a barcode) in the symbology it was reset to.
void PaintLabel(QPainter& Painter, const QRect& Page, const TLabelLayout& Layout, const TLabelTexts& Texts,
                TLabelSymbol& Symbol, const TProtocolPlate& Plate);

}  // namespace zentrel
