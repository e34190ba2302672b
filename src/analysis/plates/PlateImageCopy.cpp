/*
 * Cuts a rectangle out of an image and scales it to a square by picking the nearest lower source
 * pixel, without blending. The source column and row of each target pixel are worked out once,
 * then the pixels are copied row by row. Target pixels that fall outside the source keep the fill
 * value 0.
 */
#include "analysis/plates/PlateImageCopy.h"

#include <cstring>
#include <vector>

namespace zentrel {

namespace {

// Source positions of the target's columns or rows; -1 outside the source.
std::vector<int> SourceIndexes(int from, int to, int side, int limit) {
    std::vector<int> index(static_cast<size_t>(side));
    for (int u = 0; u < side; ++u) {
        // The 64-bit product cannot overflow for large sides. From 490 to 510 with side 512, u =
        // 256 gives 500 and u = 511 gives 509, so the end position itself is not reached.
        const int s = from + static_cast<int>(int64_t(u) * (to - from) / side);
        index[static_cast<size_t>(u)] = s >= 0 && s < limit ? s : -1;
    }
    return index;
}

}  // namespace

QImage StretchCopy(const QImage& Source, int Left, int Top, int Right, int Bottom, int Side) {
    const bool grey = Source.depth() == 8;
    const QImage source = grey ? Source : Source.convertToFormat(QImage::Format_BGR888);
    QImage target(Side, Side, grey ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (grey) target.setColorTable(source.colorTable());
    target.fill(0);
    const int bytes = grey ? 1 : 3;
    const std::vector<int> xs = SourceIndexes(Left, Right, Side, source.width());
    const std::vector<int> ys = SourceIndexes(Top, Bottom, Side, source.height());
    for (int v = 0; v < Side; ++v) {
        if (ys[static_cast<size_t>(v)] < 0) continue;
        const uchar* from = source.constScanLine(ys[static_cast<size_t>(v)]);
        uchar* to = target.scanLine(v);
        for (int u = 0; u < Side; ++u) {
            const int x = xs[static_cast<size_t>(u)];
            if (x >= 0) std::memcpy(to + u * bytes, from + x * bytes, static_cast<size_t>(bytes));
        }
    }
    return target;
}

}  // namespace zentrel
