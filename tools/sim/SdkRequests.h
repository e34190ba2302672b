#pragma once
// The answers of the simulated world to the SDK stand-ins' requests
// (protocol in SimSocket.h). GPIO requests:
//   GPIO ID                        -> the chip identifier
//   GPIO R <index> <mode>          -> the register's value
//   GPIO W <index> <value> <mode>  -> empty
// Numbers are decimal. The stage request (optics/StageRequest.h):
//   STAGE [A|B] empty|dark-target|clear-target|plate SEED|scene FILE -> empty
// Where the stage stands (InstrumentPose.h: mm, or degrees and mm on the
// rotary stages) and what lies on it, for scripts that check a run:
//   POSE [A|B]                     -> "X Y"
//   SCENE [A|B]                    -> empty|dark-target|clear-target|plate N
//                                     (N colonies)
// The camera requests: cameras/CameraRequests.h.
// Anything else is answered ERR with the reason.

#include <QByteArray>
#include <QList>

#include "SimSocket.h"

namespace zentrel::sim {

class TSimWorld;
class TSimGpioChip;
class TSimOptics;

TSimReply AnswerSdkRequest(TSimWorld& world, const QList<QByteArray>& words);
// The GPIO requests alone (words[0] is "GPIO").
TSimReply AnswerGpioRequest(TSimGpioChip& chip, const QList<QByteArray>& words);
// The stage request alone (words[0] is "STAGE"); a refused one leaves the stage as it was.
TSimReply AnswerStageRequest(TSimOptics& optics, const QList<QByteArray>& words);
// The pose and scene queries alone (words[0] is "POSE" or "SCENE").
TSimReply AnswerPoseRequest(TSimWorld& world, const QList<QByteArray>& words);
TSimReply AnswerSceneRequest(TSimWorld& world, const QList<QByteArray>& words);

}  // namespace zentrel::sim
