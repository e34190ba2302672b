// A plate's barcode over arbitrary bytes (it comes from the scanner or the
// database): either symbol encodes it or refuses it with an Exception, and
// an encoded symbol is drawn within its limits on a label-sized picture.

#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/panels/ProtocolLabels.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool twoD = (data[0] & 1) != 0;
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    zentrel::TLabelSymbol symbol;
    symbol.Reset(twoD);
    try {
        symbol.Encode(code);
    } catch (const zentrel::Exception&) {
        return 0;
    }
    QImage page(400, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    const int width = zentrel::PaintSymbol(painter, symbol, QPointF(4, 4), 392, 60);
    if (width < 0 || width > 392) std::abort();
    if (twoD && (symbol.Rows() != zentrel::TLabelSymbol::MatrixRows || symbol.Columns() != zentrel::TLabelSymbol::MatrixColumns))
        std::abort();
    return 0;
}
