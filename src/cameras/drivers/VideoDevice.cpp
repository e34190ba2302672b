/*
 * Carries the camera behaviour that does not depend on a vendor library. Create sets up a device
 * in a fixed order: Open supplies the serial and sensor limits, the limits size the two buffers,
 * and the serial selects the stored flips. Later calls read the frame through Buf and rgbbuf,
 * which point into the stores the object owns, and take size, binning and rotation from the fields
 * the driver maintains. The exposure, ROI and rotation helpers compute a value here and hand it to
 * the driver's setters.
 */
#include "cameras/drivers/VideoDevice.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "core/graphics/mycommon.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "platform/Rounding.h"

namespace zentrel {

const std::array<TCameraDuty, 6> CameraDuties = {{
    {"PlateCameraID", "Plate Image Camera Device #1"},
    {"LaserCameraID", "Scatter Image Camera Device #1"},
    {"MicroscopCameraID", "Microscop Camera Device #1"},
    {"PlateCameraID2", "Plate Image Camera Device #2"},
    {"LaserCameraID2", "Scatter ImageCamera Device#2"},
    {"MicroscopCameraID2", "Microscop Camera Device #2"},
}};
const char* const DutyIdleText = "Idle";

namespace {

const QString GizmoSection = QStringLiteral("Gizmo");

// Samples of the frame buffer for a sensor; the colour buffer (three times as
// many bytes) must still count its bytes in 32 bits.
size_t SensorSamples(int width, int height) {
    // A colour buffer takes 6 bytes per sensor pixel: 6 x 357913941 is 2147483646, just within
    // INT32_MAX. Larger sensors are cut to this limit, and negative sizes count as 0.
    constexpr int64_t limit = INT32_MAX / 6;
    const int64_t samples = int64_t{std::max(width, 0)} * std::max(height, 0);
    return static_cast<size_t>(std::min(samples, limit));
}

// The binning as a divisor: a driver that reports none divides by 1.
int Divisor(int binning) { return std::max(binning, 1); }

}  // namespace

TVideoDevice::TVideoDevice() = default;

// The guards are checked here because the stores, which are members, are destroyed after this body
// ends.
TVideoDevice::~TVideoDevice() {
    if (!BuffersIntact())
        ShowError(QStringLiteral("Camera %1: a frame was written past its buffers").arg(Serial));
}

// Must be called from the driver's constructor, not the base one: Open and the flip setters are
// virtual, and during the base constructor they would not reach the driver.
void TVideoDevice::Create(int Index) {
    Open(Index);
    // The limits are read after Open, since a driver may set them there; TTestCamera replaces its
    // 1024 with 512.
    const size_t samples = SensorSamples(MaxWidth(), MaxHeight());
    FBufStore = TFrameBuffer(samples);
    FRgbStore = TFrameBuffer(3 * samples);
    Buf = FBufStore.Data();
    BufSize = static_cast<int32_t>(2 * samples);
    rgbbuf = FRgbStore.Data();
    rgbbufsize = 3 * BufSize;
    ApplyStoredFlips();
}

// The flips default by the camera's duty; a default that turns a flip on is
// written back when the camera has no key of its own, so the settings show it.
void TVideoDevice::ApplyStoredFlips() {
    TIniFile& ini = MainIniFile();
    const int laser = ini.ReadInteger(GizmoSection, QStringLiteral("LaserCameraID"), 0);
    const int laser2 = ini.ReadInteger(GizmoSection, QStringLiteral("LaserCameraID2"), 0);
    const int plate = ini.ReadInteger(GizmoSection, QStringLiteral("PlateCameraID"), 0);
    // In 64 bits a negative setting cannot match a large unsigned serial, as -1 would match
    // 4294967295 in a 32-bit unsigned comparison.
    const int64_t serial = Serial;
    bool flipHor = false;
    bool flipVert = false;
    // The first match decides, so a camera listed for both laser and plate gets the laser default.
    if (serial == laser)
        flipVert = true;
    else if (serial == laser2)
        flipHor = true;
    else if (serial == plate)
        flipHor = flipVert = true;

    const QString key = IniFileKey();
    const QString horKey = key + QStringLiteral("FlipHor");
    SetFlipHor(ini.ReadBool(GizmoSection, horKey, flipHor));
    // The device is asked, not the default, so a driver that ignores the flip, as TTestCamera
    // does, leaves no key behind.
    if (!ini.ValueExists(GizmoSection, horKey) && GetFlipHor()) ini.WriteBool(GizmoSection, horKey, true);
    const QString vertKey = key + QStringLiteral("FlipVert");
    SetFlipVert(ini.ReadBool(GizmoSection, vertKey, flipVert));
    if (!ini.ValueExists(GizmoSection, vertKey) && GetFlipVert()) ini.WriteBool(GizmoSection, vertKey, true);
    const QString rotateKey = key + QStringLiteral("Rotate_90");
    SetRotate90(ini.ReadBool(GizmoSection, rotateKey, false));
    if (!ini.ValueExists(GizmoSection, rotateKey) && Rotate90()) ini.WriteBool(GizmoSection, rotateKey, true);
}

void TVideoDevice::SetLightSourcePreset(const QString&) {}

// Works in whole-sensor coordinates: on a sensor 1024 high, Top 100 with Height 200 becomes Top
// 724. Mirroring twice gives the first rectangle back.
TRoi TVideoDevice::MirrorRectVertical(const TRoi& R) {
    TRoi mirrored = R;
    mirrored.Top = MaxHeight() - R.Top - R.Height;
    return mirrored;
}

TRoi TVideoDevice::MirrorRectHorizontal(const TRoi& R) {
    TRoi mirrored = R;
    mirrored.Left = MaxWidth() - R.Left - R.Width;
    return mirrored;
}

// The tables follow the bit depth the driver reports now, not the argument, so an override must
// put its new format into effect before calling this.
void TVideoDevice::SetImageFormat(TImageFormat) {
    const int bits = GetPixelBitSize();
    Map255sinh = BuildMap255Sinh(bits);
    Map255Log = BuildMap255Log(bits);
}

// The ROI is in unbinned, unrotated pixels. A 640 x 480 ROI at binning 2 gives a width of 320, or
// 240 when turned by 90 or 270 degrees.
int TVideoDevice::GetWidth() {
    const bool turned = fRotate == 90 || fRotate == 270;
    return (turned ? fRoi.Height : fRoi.Width) / Divisor(Binning());
}

int TVideoDevice::GetHeight() {
    const bool turned = fRotate == 90 || fRotate == 270;
    return (turned ? fRoi.Width : fRoi.Height) / Divisor(Binning());
}

QString TVideoDevice::CameraType() { return QStringLiteral("None"); }

bool TVideoDevice::WhiteBalanceOnce() { return false; }

// Acquired must be set and cleared at the same nesting depth, or the skipped Acquire calls would
// not match the skipped Release calls.
void TVideoDevice::Acquire() {
    if (Acquired && HeldByThisThread()) return;
    CritSec.lock();
    // The owner is recorded at the outermost lock; nested ones just raise the depth.
    if (FDepth++ == 0) FOwner.store(std::this_thread::get_id());
}

void TVideoDevice::Release() {
    if (!HeldByThisThread() || Acquired) return;
    // The owner is cleared before the unlock; done afterwards, it could erase the id of the next
    // holder.
    if (--FDepth == 0) FOwner.store(std::thread::id{});
    CritSec.unlock();
}

// The colour buffer holds blue, green, red per pixel; the drawing takes red,
// green, blue, so the colour samples are handed over in that order.
void TVideoDevice::ToBitmap(QImage& B) {
    const int w = std::max(GetWidth(), 0);
    const int h = std::max(GetHeight(), 0);
    B = QImage(w, h, QImage::Format_RGB32);
    B.fill(Qt::black);
    const size_t pixels = size_t(w) * h;
    if (!GetColorImage()) {
        const std::span<const uint16_t> grey(Buf, FBufStore.Count());
        if (grey.size() >= pixels) {
            WordBufferToBitmap(B, grey, true);
            return;
        }
        // The frame is larger than the buffer, so a zero-padded copy supplies the full pixel
        // count.
        std::vector<uint16_t> padded(grey.begin(), grey.end());
        padded.resize(pixels, 0);
        WordBufferToBitmap(B, padded, true);
        return;
    }
    std::vector<uint16_t> rgb(3 * pixels, 0);
    // Whole pixels the buffer can supply; the rest of rgb keeps its zeros.
    const size_t held = std::min(pixels, FRgbStore.Count() / 3);
    for (size_t i = 0; i < held; ++i) {
        rgb[3 * i] = rgbbuf[3 * i + 2];
        rgb[3 * i + 1] = rgbbuf[3 * i + 1];
        rgb[3 * i + 2] = rgbbuf[3 * i];
    }
    WordBufferToBitmap(B, rgb, false);
}

void TVideoDevice::MapTo255(const uint16_t* Src, uint8_t* Dst, size_t Count) { MapTo255(Src, 0, Dst, 0, Count, 1); }

void TVideoDevice::MapTo255(const uint16_t* Src, size_t SrcStride, uint8_t* Dst, size_t DstStride, size_t Count,
                            size_t Rows) {
    // Types other than mtSinh are handed the log table.
    const std::vector<uint8_t>& table = MapTo255Type == mtSinh ? Map255sinh : Map255Log;
    const int bits = GetPixelBitSize();
    for (size_t r = 0; r < Rows; ++r) MapSamplesTo255(MapTo255Type, bits, table, Src + r * SrcStride, Dst + r * DstStride, Count);
}

// With limits of 0.001 and 1 s, an exposure of 0.01 s is one of three decades up, so 33.3. Equal
// limits would divide by zero, and a limit of 0 has no finite logarithm.
double TVideoDevice::ConvertToPercentLog(double Seconds) const {
    const float lo = MinExposure();
    const float hi = MaxExposure();
    if (handle == 0 || lo == hi || lo == 0.0f || hi == 0.0f) return 0.0;
    const float l = std::log(lo);
    const float u = std::log(hi);
    return (std::log(Seconds) - l) * 100.0 / (u - l);
}

// The inverse of ConvertToPercentLog: with limits of 0.001 and 1 s, 50 gives about 0.0316 s.
// Clamping the percentage keeps the exposure between the limits.
void TVideoDevice::SetPercentLogExposure(double Percent) {
    const float lo = MinExposure();
    const float hi = MaxExposure();
    if (handle == 0 || lo == hi || lo == 0.0f || hi == 0.0f) return;
    const float l = std::log(lo);
    const float u = std::log(hi);
    const double p = std::clamp(Percent, 0.0, 100.0);
    SetExposure(static_cast<float>(std::exp(p * (u - l) / 100.0 + l)));
}

void TVideoDevice::SetMaxSize() { SetRoi({0, 0, MaxWidth(), MaxHeight()}); }

// The square is centred: a 1280 x 1024 sensor gives side 1024 at Left 128, Top 0.
void TVideoDevice::SetMaxSquare() {
    const int side = std::min(MaxWidth(), MaxHeight());
    SetRoi({(MaxWidth() - side) / 2, (MaxHeight() - side) / 2, side, side});
}

QString TVideoDevice::GetIniFileKey() const { return QStringLiteral("C") + QString::number(Serial); }

void TVideoDevice::SetRotate90(bool B) {
    fRotate90 = B;
    SetRotate(B ? 90 : 0);
}

double TVideoDevice::PixelPitch() { return SensorPixelSize() * Binning(); }

// The diameter in mm of the circle that covers Area binned pixels. With 0.0067 mm pixels and Bin
// 1, an area of 314.16 has radius 10 and gives 0.134 mm.
double TVideoDevice::PixelAreaToDiameter(double Area, int Bin) {
    return SensorPixelSize() * 2.0 * Bin * std::sqrt(Area / std::numbers::pi);
}

double TVideoDevice::PixelAreaToDiameter(double Area) { return PixelAreaToDiameter(Area, Binning()); }

// The inverse of PixelAreaToDiameter, rounded: 0.134 mm is 20 pixels of 0.0067 mm across, and 400
// x pi / 4 gives 314. Bin must not be 0.
int TVideoDevice::DiameterToPixelArea(double D, int Bin) {
    const double side = D / (SensorPixelSize() * Bin);
    return RoundToInt32(side * side * std::numbers::pi / 4.0);
}

int TVideoDevice::DiameterToPixel(double D) { return RoundToInt32(D / (SensorPixelSize() * Binning())); }

}  // namespace zentrel
