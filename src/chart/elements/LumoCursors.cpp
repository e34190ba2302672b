/*
 * Translates cursor identifiers into Qt shapes with one switch; crDefault has no case of its own
 * and gets the arrow through the default branch.
 */
#include "chart/elements/LumoCursors.h"

namespace zentrel {

Qt::CursorShape CursorShapeOf(TCursor cursor) {
    switch (cursor) {
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace zentrel
