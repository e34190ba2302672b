/*
 * Turns a camera's feature values into a rendered frame and a frame into reply bytes. Each maker's
 * features are first translated into one common request in sensor pixels, seconds and linear gain,
 * with missing features falling back to defaults. RenderCameraFrame then picks the optics by the
 * camera's role. It lets the renderer bin when both axes agree, and sums blocks itself when they
 * differ. CameraExposure uses the same translation, so the time a grab waits matches the exposure
 * its frame was rendered with.
 */
#include "CameraFrame.h"

#include <algorithm>
#include <cmath>

#include "CameraFrames.h"
#include "SimCamera.h"

namespace zentrel::sim {

namespace {

const TSimFeature* FindFeature(const std::vector<TSimFeature>& features, const std::string& name) {
    for (const TSimFeature& f : features)
        if (f.Name == name) return &f;
    return nullptr;
}

// Falls back both when the feature is missing and when it has too few values, so a camera without
// "ReverseX" simply isn't flipped.
double FeatureValue(const std::vector<TSimFeature>& features, const std::string& name, size_t i, double fallback) {
    const TSimFeature* f = FindFeature(features, name);
    return f && i < f->Values.size() ? f->Values[i] : fallback;
}

// The request's ROI covers the sensor area before binning. The factors are kept apart because the
// request itself holds a single binning for both axes.
struct TBinnedRequest {
    TSimFrameRequest Request;
    int BinX = 1, BinY = 1;
};

// The depth is found by searching the name for digits: "BayerRG12p" contains "12" and gives 12
// bits, while "Mono8" matches none and stays at 8.
void SetPixelFormat(TSimFrameRequest& r, const std::string& format) {
    r.Bayer = format.rfind("BayerRG", 0) == 0 ? TSimBayer::RG
              : format.rfind("BayerBG", 0) == 0 ? TSimBayer::BG
                                                : TSimBayer::None;
    r.Bits = 8;
    for (int bits : {10, 12, 16})
        if (format.find(std::to_string(bits)) != std::string::npos) r.Bits = bits;
}

TBinnedRequest BaslerRequest(const TSimCameraSettings& c, const std::vector<TSimFeature>& f) {
    TBinnedRequest b;
    b.BinX = int(FeatureValue(f, "BinningHorizontal", 0, 1));
    b.BinY = int(FeatureValue(f, "BinningVertical", 0, 1));
    TSimFrameRequest& r = b.Request;
    // Offsets and sizes are in binned pixels, so they are scaled back up: Width 512 at binning 2
    // covers 1024 sensor pixels. The sensor's own place in the picture is added unscaled.
    r.Left = c.SensorLeft + int(FeatureValue(f, "OffsetX", 0, 0)) * b.BinX;
    r.Top = c.SensorTop + int(FeatureValue(f, "OffsetY", 0, 0)) * b.BinY;
    r.Width = int(FeatureValue(f, "Width", 0, c.SensorWidth)) * b.BinX;
    r.Height = int(FeatureValue(f, "Height", 0, c.SensorHeight)) * b.BinY;
    r.FlipX = FeatureValue(f, "ReverseX", 0, 0) != 0;
    r.FlipY = FeatureValue(f, "ReverseY", 0, 0) != 0;
    const TSimFeature* format = FindFeature(f, "PixelFormat");
    SetPixelFormat(r, format ? format->Text : "Mono8");
    r.Exposure = FeatureValue(f, "ExposureTime", 0, 10000) * 1e-6;
    // Decibels to a linear factor: 0 dB gives 1 and 20 dB gives 10.
    r.Gain = std::pow(10.0, FeatureValue(f, "Gain", 0, 0) / 20);
    return b;
}

TBinnedRequest PixelinkRequest(const TSimCameraSettings& c, const std::vector<TSimFeature>& f) {
    TBinnedRequest b;
    // At least 1, because the ROI sizes below are divided by it.
    b.BinX = b.BinY = std::max(1, int(std::lround(FeatureValue(f, "21", 0, 1))));
    TSimFrameRequest& r = b.Request;
    // The ROI is in sensor pixels; the frame keeps whole binned pixels.
    r.Left = c.SensorLeft + int(FeatureValue(f, "19", 0, 0));
    r.Top = c.SensorTop + int(FeatureValue(f, "19", 1, 0));
    // Integer division drops the odd rest: 1023 at binning 2 becomes 511 * 2 = 1022.
    r.Width = int(FeatureValue(f, "19", 2, c.SensorWidth)) / b.BinX * b.BinX;
    r.Height = int(FeatureValue(f, "19", 3, c.SensorHeight)) / b.BinY * b.BinY;
    r.FlipX = FeatureValue(f, "20", 0, 0) == 1.0;
    r.FlipY = FeatureValue(f, "20", 1, 0) == 1.0;
    // Degrees to quarter turns, 270 giving 3; the mask brings a full turn back to 0.
    r.QuarterTurns = (int(std::lround(FeatureValue(f, "28", 0, 0))) / 90) & 3;
    r.Bits = FeatureValue(f, "22", 0, 0) == 0 ? 8 : c.TwoByteBits;
    r.Exposure = FeatureValue(f, "7", 0, 0.01);
    r.Gain = std::pow(10.0, FeatureValue(f, "8", 0, 0) / 20);
    return b;
}

TSimFrame RenderRole(TSimWorld& world, TSimCameraRole role, const TSimFrameRequest& request) {
    switch (role) {
        case TSimCameraRole::Plate: return RenderPlateFrame(world, request);
        case TSimCameraRole::Microscope: return RenderMicroscopeFrame(world, request);
        case TSimCameraRole::Laser: break;
    }
    return RenderLaserFrame(world, request);
}

// Sums bx x by blocks of an unbinned frame, saturating at the format's top.
TSimFrame BinFrame(const TSimFrame& in, int bx, int by) {
    TSimFrame out;
    out.Width = in.Width / bx;
    out.Height = in.Height / by;
    out.Bits = in.Bits;
    out.Error = in.Error;
    // The largest sample the depth can hold. In 8 bits it is 255, so a 2 x 1 block of 200 and 100
    // sums to 300 and is stored as 255.
    const uint32_t top = (1u << in.Bits) - 1;
    out.Pixels.resize(size_t(out.Width) * out.Height);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            uint32_t sum = 0;
            for (int j = 0; j < by; ++j)
                for (int i = 0; i < bx; ++i) sum += in.At(x * bx + i, y * by + j);
            out.Pixels[size_t(y) * out.Width + x] = uint16_t(std::min(sum, top));
        }
    return out;
}

}  // namespace

double CameraExposure(const TSimCameraSettings& camera, const std::vector<TSimFeature>& features) {
    return camera.Maker == "PixeLINK" ? PixelinkRequest(camera, features).Request.Exposure
                                      : BaslerRequest(camera, features).Request.Exposure;
}

TSimFrame RenderCameraFrame(TSimWorld& world, const TSimCameraSettings& camera,
                            const std::vector<TSimFeature>& features) {
    TBinnedRequest b = camera.Maker == "PixeLINK" ? PixelinkRequest(camera, features) : BaslerRequest(camera, features);
    b.Request.Side = camera.Side;
    // With equal factors the renderer gets the binning. Otherwise the request's Binning is left at
    // its default and BinFrame does the summing afterwards.
    if (b.BinX == b.BinY) {
        b.Request.Binning = b.BinX;
        return RenderRole(world, camera.Role, b.Request);
    }
    return BinFrame(RenderRole(world, camera.Role, b.Request), b.BinX, b.BinY);
}

QByteArray EncodeFrame(const TSimFrame& frame, bool msbFirst) {
    const int bytes = frame.Bits <= 8 ? 1 : 2;
    QByteArray payload = QByteArray::number(frame.Width) + ' ' + QByteArray::number(frame.Height) + ' ' +
                         QByteArray::number(bytes) + ' ' + QByteArray::number(frame.Bits) + " grabbed\n";
    // Taken before the resize, so that the samples start right behind the header's line feed.
    const qsizetype header = payload.size();
    payload.resize(header + qsizetype(frame.Pixels.size()) * bytes);
    char* out = payload.data() + header;
    // For a two-byte sample 0x0ABC the bytes are BC 0A, or 0A BC with msbFirst.
    for (uint16_t v : frame.Pixels) {
        if (bytes == 1) {
            *out++ = char(v);
            continue;
        }
        *out++ = char(msbFirst ? v >> 8 : v & 0xFF);
        *out++ = char(msbFirst ? v & 0xFF : v >> 8);
    }
    return payload;
}

QByteArray EncodeFailedFrame(const TSimFrame& frame) {
    return QByteArray::number(frame.Width) + ' ' + QByteArray::number(frame.Height) + ' ' +
           QByteArray::number(frame.Bits <= 8 ? 1 : 2) + ' ' + QByteArray::number(frame.Bits) + " failed\n";
}

}  // namespace zentrel::sim
