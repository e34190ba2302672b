#pragma once
// The drag object of a plate (dragged from the protocol pane's plate list):
// its MIME type. The instrument window accepts only such drags.

namespace zentrel {

inline constexpr char PlateDragMimeType[] = "application/x-zentrel-plate";

}  // namespace zentrel
