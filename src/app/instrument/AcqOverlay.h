#pragma once
// The spot overlay of the plate image: an indexed bitmap of the image's size
// holding 255 at the pixels of selected spots (Ok) and 254 at the others,
// coloured through the window's palette (254 lime, 255 red) with black left
// transparent, so that it is drawn stretched over the image in one go.

#include <QImage>
#include <QRect>
#include <QVector>

namespace zentrel {

class TSpotList;

// FoundOnly: only spots the finding accepted (AreaOk); otherwise also
// selected spots it did not accept.
QImage SpotOverlay(QSize Size, const TSpotList& Spots, const QVector<QRgb>& Palette, bool FoundOnly);

// The plate view's picture under its marks: the plate image fitted into the
// view and the overlay drawn stretched over it. Drawing the large plate
// image and its overlay stretched is most of a redraw's work (and Qt hands
// it to its image threads, whose turn comes late on a loaded machine), so a
// redraw draws its marks over a copy of the last picture while the plate
// image (its cache key, which every change of the image renews), the view's
// size and the overlay's pixels stay the same.
struct TPlateBackdrop {
    qint64 ImageKey = 0;
    QImage Overlay;  // null: none drawn
    QImage Picture;  // null: not drawn yet
    QRect Fitted;    // where the plate image lies in the view
    double Scale = 1;

    bool Fits(const QImage& Image, QSize ViewSize, const QImage& NewOverlay) const;
};

}  // namespace zentrel
