#pragma once
// Cuts a rectangle out of a plate image and stretches it into a square
// picture, as the colony images of the plate table and the preview samples
// of the colony finder are made.

#include <QImage>

namespace zentrel {

// A Side x Side image of the source's format (8-bit with the source's colour
// table, or 24-bit) showing the source rectangle from (Left, Top) to
// (Right, Bottom), right and bottom exclusive, stretched by nearest
// neighbour. Pixels that fall outside the source are black.
QImage StretchCopy(const QImage& Source, int Left, int Top, int Right, int Bottom, int Side);

}  // namespace zentrel
