#pragma once
// The PixeLINK stand-in's reading of the world's replies (the camera words of
// ../cameras/CameraRequests.h), on the camera stand-ins' shared readers
// (CameraReplies.h): what this library takes from a feature line, the camera
// information, a frame and a refusal. Every reader takes any bytes and says
// false when they are not what it reads. Plain C++.

#include <cstdint>
#include <string>
#include <vector>

#include "PxlFrames.h"
#include "PxlRecords.h"

namespace zentrel::sim {

// One feature line of a camera that numbers its features: a decimal name, a
// numeric type, values that fit a float and one minimum and maximum each.
// available := false for a feature the camera lists as not available.
bool ParsePxlFeatureLine(const std::string& line, TPxlFeature& feature, bool& available);
// The feature lines of a reply, the available ones in order.
bool ParsePxlFeatures(const std::string& payload, std::vector<TPxlFeature>& features);
// The "key=value" lines of a camera's information; a serial is needed.
bool ParsePxlInfo(const std::string& payload, TPxlCameraTexts& texts);
// A frame: its header, and its samples as frame.Samples (a view into payload).
// grabbed := whether the camera grabbed it. The samples' count is the
// caller's to check (DeliverFrame).
bool ParsePxlFrame(const std::string& payload, TPxlWorldFrame& frame, bool& grabbed);
// The serials of the PixeLINK cameras of the camera list.
bool ParsePxlCameraList(const std::string& payload, std::vector<uint32_t>& serials);
// The result code of a refusal: a vanished camera, no stream, a time-out and
// a failure code the world names have their own; any other gives `otherwise`,
// so a refusal never reads as success.
int32_t PxlRefusalCode(const std::string& reason, int32_t otherwise);

}  // namespace zentrel::sim
