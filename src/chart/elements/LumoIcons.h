#pragma once
// The chart's two 16 x 16 icons: the snapshot icon in the top-left corner of
// every chart and the corner icon at the lower left of charts that answer
// corner clicks. Made by StartLumoIcons and freed by StopLumoIcons, which the
// program calls at start-up and shut-down (main thread); null outside.

#include <QImage>

namespace zentrel {

void StartLumoIcons();
void StopLumoIcons();
const QImage* CornerIcon();
const QImage* SnapshotIcon();

}  // namespace zentrel
