#pragma once
// The window-offset flags of older model files (conv2d_valid_offset_depth_1,
// max_pooling_2d_same_offset, ...). A flag that is true says that the
// converting backend started strided windows, and `same` windows of even
// size, one cell later than we do. Such a file is refused only when a layer
// of the flagged kind, padding and input depth has such windows; anywhere
// else the flag changes nothing.

#include "inference/engine/Json.h"

namespace zentrel::dravik {

// True when the file holds any window-offset flag, whatever its value.
bool HasOffsetFlags(const Json& file);

// Throws "model files with shifted window offsets are not supported: <flag>
// in layer <name>" for the first layer a true flag applies to.
void RefuseShiftedWindows(const Json& file);

}  // namespace zentrel::dravik
