#pragma once
// The spot overlay of the plate image: an indexed bitmap of the image's size
// holding 255 at the pixels of selected spots (Ok) and 254 at the others,
// coloured through the window's palette (254 lime, 255 red) with black left
// transparent, so that it is drawn stretched over the image in one go.

#include <QImage>
#include <QVector>

namespace zentrel {

class TSpotList;

// FoundOnly: only spots the finding accepted (AreaOk); otherwise also
// selected spots it did not accept.
QImage SpotOverlay(QSize Size, const TSpotList& Spots, const QVector<QRgb>& Palette, bool FoundOnly);

}  // namespace zentrel
