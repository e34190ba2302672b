#pragma once
// A simulated camera's frame from its features, and the frame as the GRAB
// reply's payload.
//
// Features by maker:
// - Basler: "OffsetX", "OffsetY", "Width", "Height" (binned pixels),
//   "BinningHorizontal", "BinningVertical", "ReverseX", "ReverseY" (when the
//   camera has them), "PixelFormat" (Mono8..Mono16, BayerRG/BG 8 and 12; a
//   packed format as its plain depth), "ExposureTime" (us), "Gain" (dB).
// - PixeLINK, by number: 7 exposure (s), 8 gain (dB), 19 ROI (left, top,
//   width, height in sensor pixels), 20 flips (horizontal, vertical),
//   21 binning (factor, mode), 22 pixel format (0 one byte, else two bytes of
//   the camera's TwoByteBits), 28 rotation (degrees, clockwise).
//
// Payload: a line "<width> <height> <bytes per sample> <bits> grabbed|failed",
// LF, then the samples row by row, one byte each up to 8 bits, else two,
// least significant first (or most significant first when asked). A failed
// grab has no samples.

#include <QByteArray>
#include <vector>

#include "SimFrame.h"

namespace zentrel::sim {

class TSimWorld;
struct TSimCameraSettings;
struct TSimFeature;

// The frame; binning that differs between the axes is summed here.
TSimFrame RenderCameraFrame(TSimWorld& world, const TSimCameraSettings& camera,
                            const std::vector<TSimFeature>& features);
// Its exposure in seconds.
double CameraExposure(const TSimCameraSettings& camera, const std::vector<TSimFeature>& features);

QByteArray EncodeFrame(const TSimFrame& frame, bool msbFirst);
QByteArray EncodeFailedFrame(const TSimFrame& frame);

}  // namespace zentrel::sim
