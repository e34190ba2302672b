#pragma once
// The world's answers to the camera stand-ins' requests (protocol in
// ../SimSocket.h, feature lines in SimFeature.h, frames in CameraFrame.h).
// <serial> is the camera's serial in decimal.
//   CAM LIST                            -> one line per camera: "<serial> <maker> <model>"
//   CAM INFO <serial>                   -> "key=value" lines (SimCamera.h)
//   CAM OPEN|CLOSE <serial>             -> empty
//   CAM FEATURES <serial>               -> one feature line per feature, node-map order
//   CAM GET <serial> <name>             -> the feature's line
//   CAM SET <serial> <name> <value>...  -> empty; the flags stay
//   CAM SETF <serial> <name> <flags> <value>... -> empty; flags as written
//   CAM LOAD <serial> <channel>         -> empty; stored settings in effect (channel 0)
//   CAM STREAM <serial> on|off          -> empty
//   CAM GRAB <serial> [be]              -> the frame (be: two-byte samples MSB first)
//   CAM FAULT <serial> open|vanish|status N|short N|corrupt N|timeout N|code HEX|none -> empty
// Refusals are "ERR" with the reason and change nothing. Reasons a stand-in
// tells apart begin with a word: "GONE" (the camera vanished), "NOSTREAM",
// "TIMEOUT", "CODE 0x<8 hex digits>" (the code the frame failed with).

#include <QByteArray>
#include <QList>

#include "SimSocket.h"

namespace zentrel::sim {

class TSimWorld;

// words[0] is "CAM".
TSimReply AnswerCameraRequest(TSimWorld& world, const QList<QByteArray>& words);

}  // namespace zentrel::sim
