#pragma once
// Five fixed palettes for telling classes, clusters and curves apart, and the
// program-wide palette choice. Every function answers a platform colour
// (TColor, top byte clear).

#include "core/graphics/ColorTypes.h"

namespace zentrel {

// The palette that ColorSetColor uses: 0 ColorSet12, 1 ColorSet26, 2 ColorSet7,
// 3 ColorSet28A, 4 ColorSet28B. The program always uses 4.
constexpr int ColorSetSelector = 4;

// i mod n brought into 0 .. n - 1, negative i included (-1 gives n - 1).
int WrapIndex(int i, int n);

TColor ColorSet12(int i);
TColor ColorSet26(int i);
TColor ColorSet7(int i);
TColor ColorSet28A(int i);
TColor ColorSet28B(int i);
TColor ColorSetColor(int i);

}  // namespace zentrel
