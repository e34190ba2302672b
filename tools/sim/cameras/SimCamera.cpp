/*
 * Keeps one camera's features, state and faults, and answers grabs from them. A write is checked
 * against the ROI and the feature's own rules, stored, and followed by Derive, which brings the
 * dependent sizes and ranges back in line. A grab copies the features and uses up fault counts
 * under the lock, renders without it, then waits out the rest of the exposure on FWake. Vanish and
 * Shutdown set a flag and wake those waits. Private helpers other than the constructor's first
 * Derive expect the caller to hold FLock.
 */
#include "SimCamera.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "CameraFrame.h"
#include "SimWorld.h"

namespace zentrel::sim {

namespace {

// The Basler ROI's axes: size, offset and the maximum that binning sets.
struct TRoiAxis {
    const char* Size;
    const char* Offset;
    const char* Max;
    const char* Binning;
};
constexpr TRoiAxis RoiAxes[] = {{"Width", "OffsetX", "WidthMax", "BinningHorizontal"},
                                {"Height", "OffsetY", "HeightMax", "BinningVertical"}};

// Uses up one hit of a fault counter. A count of zero or less is left alone and gives 0.
int TakeOne(int& count) {
    if (count <= 0) return 0;
    --count;
    return 1;
}

QByteArray ValuesText(const TSimFeature& f) {
    if (f.Type == TSimFeatureType::String || f.Type == TSimFeatureType::Enumeration)
        return QByteArray::fromStdString(f.Text);
    QByteArray text;
    for (size_t i = 0; i < f.Values.size(); ++i) text += (i ? "," : "") + NumberText(f.Values[i]);
    return text;
}

}  // namespace

// FFeatures is copied from FSettings, not from the moved-from parameter, so FSettings must stay
// declared before it. Derive then fills in maxima that the settings may leave at 0.
TSimCamera::TSimCamera(TSimCameraSettings settings) : FSettings(std::move(settings)), FFeatures(FSettings.Features) {
    Derive();
}

// Reads only the settings, which no method changes after construction, so it needs no lock.
QByteArray TSimCamera::Info() const {
    const QByteArray maker = QByteArray::fromStdString(FSettings.Maker);
    const QByteArray model = QByteArray::fromStdString(FSettings.Model);
    const QByteArray serial = QByteArray::number(FSettings.Serial);
    return "Serial=" + serial + "\nMaker=" + maker + "\nModel=" + model + "\nFriendlyName=" + maker + ' ' + model +
           " (" + serial + ")\nDeviceClass=Sim" + maker + "\nDeviceVersion=" + model + "\nFirmware=" +
           QByteArray::fromStdString(FSettings.Firmware) + "\nUserDefinedName=\nSensorWidth=" +
           QByteArray::number(FSettings.SensorWidth) + "\nSensorHeight=" + QByteArray::number(FSettings.SensorHeight) +
           '\n';
}

QByteArray TSimCamera::Gone() const { return "GONE camera " + QByteArray::number(FSettings.Serial) + " vanished"; }

// The vanished state is tested first: Vanish also clears FOpen, and the caller would otherwise be
// told only that the camera is not open.
QByteArray TSimCamera::Refusal() const {
    if (FVanished || FShutdown) return Gone();
    if (!FOpen) return "camera " + QByteArray::number(FSettings.Serial) + " is not open";
    return {};
}

QByteArray TSimCamera::Open() {
    std::lock_guard guard(FLock);
    if (FVanished || FShutdown) return Gone();
    // This knob is not used up: opening keeps failing until SetFaults clears it.
    if (FFaults.FailOpen) return "camera " + QByteArray::number(FSettings.Serial) + " fails to open";
    FOpen = true;
    return {};
}

// Closing a camera that isn't open succeeds. An open one also stops streaming, so it needs a new
// Stream(true) after reopening.
QByteArray TSimCamera::Close() {
    std::lock_guard guard(FLock);
    if (FVanished || FShutdown) return Gone();
    FOpen = FStreaming = false;
    return {};
}

QByteArray TSimCamera::Stream(bool on) {
    std::lock_guard guard(FLock);
    if (QByteArray refusal = Refusal(); !refusal.isEmpty()) return refusal;
    FStreaming = on;
    return {};
}

QByteArray TSimCamera::Load(int channel) {
    std::lock_guard guard(FLock);
    if (QByteArray refusal = Refusal(); !refusal.isEmpty()) return refusal;
    if (channel != 0) return "no stored settings in channel " + QByteArray::number(channel);
    // Only values, text and flags are taken over; the ranges stay. Stored features that the camera
    // lacks are skipped.
    for (const TSimFeature& stored : FSettings.Stored)
        if (TSimFeature* f = Find(stored.Name)) {
            f->Values = stored.Values;
            f->Text = stored.Text;
            f->Flags = stored.Flags;
        }
    Derive();
    FWrites << "LOAD " + QString::number(channel);
    return {};
}

QByteArray TSimCamera::Write(const QByteArray& name, const QList<QByteArray>& words, std::optional<uint32_t> flags) {
    std::lock_guard guard(FLock);
    if (QByteArray refusal = Refusal(); !refusal.isEmpty()) return refusal;
    const TSimFeature* feature = Find(name.toStdString());
    if (!feature) return "camera " + QByteArray::number(FSettings.Serial) + " has no feature " + name;
    // Nothing is stored until both the ROI check and WrittenFeature accept the words, so a refused
    // write changes neither the features nor the log.
    QByteArray reason = CheckRoi(name, words);
    std::optional<TSimFeature> written;
    if (reason.isEmpty()) written = WrittenFeature(*feature, words, reason);
    if (!written) return reason;
    if (flags) written->Flags = *flags;
    *Find(name.toStdString()) = *written;
    // A new binning moves WidthMax or HeightMax, and a new size moves the offset's range, so the
    // dependent values are worked out after each write.
    Derive();
    FWrites << QString::fromLatin1(name + ' ' + ValuesText(*written) +
                                   (flags ? " flags=" + QByteArray::number(*flags) : QByteArray()));
    return {};
}

// A write of an ROI feature that would leave Offset + Size beyond Max.
QByteArray TSimCamera::CheckRoi(const QByteArray& name, const QList<QByteArray>& words) const {
    bool number = false;
    const double value = words.value(0).toDouble(&number);
    for (const TRoiAxis& axis : RoiAxes) {
        // Words that aren't a number are passed over here and left to WrittenFeature.
        if (!number || (name != axis.Size && name != axis.Offset)) continue;
        const TSimFeature *size = Find(axis.Size), *offset = Find(axis.Offset), *max = Find(axis.Max);
        if (!size || !offset || !max) return {};
        // The written value stands in for its side and the other side keeps its present value. At
        // Width 1024 of 1024, OffsetX 2 gives 1026 and is refused, so a client must shrink the
        // size before it moves the offset.
        const double sum = (name == axis.Size ? value : size->Value()) + (name == axis.Offset ? value : offset->Value());
        if (sum > max->Value())
            return QByteArray(axis.Offset) + " + " + axis.Size + " = " + NumberText(sum) + " exceeds " + axis.Max +
                   ' ' + NumberText(max->Value());
    }
    return {};
}

// WidthMax and HeightMax follow the binning; the ROI shrinks into them, and
// the ranges of size and offset leave Offset + Size <= Max.
void TSimCamera::Derive() {
    const int sensor[2] = {FSettings.SensorWidth, FSettings.SensorHeight};
    for (int a = 0; a < 2; ++a) {
        TSimFeature *size = Find(RoiAxes[a].Size), *offset = Find(RoiAxes[a].Offset), *max = Find(RoiAxes[a].Max);
        // Cameras without these names, such as those with numbered features, are left untouched.
        if (!size || !offset || !max) continue;
        const TSimFeature* binning = Find(RoiAxes[a].Binning);
        // Whole binned pixels only: a 1024 wide sensor at binning 3 gives 341. With an increment
        // of 4, a Width of 1024 then shrinks to 340, leaving an offset of at most 1.
        const double top = std::floor(sensor[a] / (binning ? std::max(1.0, binning->Value()) : 1.0));
        max->Values = {top};
        max->Min = max->Max = {top};
        const double inc = std::max(1.0, size->Inc);
        // The order matters: the size is fitted first, the offset then fits into what the size
        // leaves, and the ranges follow from both. Going back to a smaller binning widens the
        // ranges but doesn't enlarge the size again.
        size->Values[0] = std::min(size->Value(), std::floor(top / inc) * inc);
        offset->Values[0] = std::min(offset->Value(), top - size->Value());
        size->Max = {std::floor((top - offset->Value()) / inc) * inc};
        offset->Max = {top - size->Value()};
    }
}

std::vector<TSimFeature> TSimCamera::Features() const {
    std::lock_guard guard(FLock);
    return FFeatures;
}

// Returns a copy, since a pointer into FFeatures would be used after the lock is gone.
std::optional<TSimFeature> TSimCamera::Feature(const std::string& name) const {
    std::lock_guard guard(FLock);
    const TSimFeature* f = Find(name);
    return f ? std::optional(*f) : std::nullopt;
}

bool TSimCamera::IsOpen() const {
    std::lock_guard guard(FLock);
    return FOpen;
}

bool TSimCamera::Vanished() const {
    std::lock_guard guard(FLock);
    return FVanished;
}

bool TSimCamera::Streaming() const {
    std::lock_guard guard(FLock);
    return FStreaming;
}

TSimFeature* TSimCamera::Find(const std::string& name) {
    for (TSimFeature& f : FFeatures)
        if (f.Name == name) return &f;
    return nullptr;
}

const TSimFeature* TSimCamera::Find(const std::string& name) const {
    return const_cast<TSimCamera*>(this)->Find(name);
}

// Returns true when the time ran out and false when the camera vanished or shut down, even if that
// happened before the wait began. The lock is released while waiting, so other requests get
// through. A negative time counts as zero.
bool TSimCamera::WaitExposure(std::unique_lock<std::mutex>& lock, double seconds, double timeFactor) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(std::max(0.0, seconds * timeFactor)));
    ++FWaiting;
    const bool ended = FWake.wait_until(lock, until, [this] { return FVanished || FShutdown; });
    --FWaiting;
    return !ended;
}

TSimReply TSimCamera::Grab(TSimWorld& world, bool msbFirst) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(FLock);
    const QByteArray serial = QByteArray::number(FSettings.Serial);
    if (QByteArray refusal = Refusal(); !refusal.isEmpty()) return {false, refusal};
    if (FSettings.Maker == "PixeLINK" && !FStreaming) return {false, "NOSTREAM camera " + serial + " is not streaming"};
    // The early refusals come in order and each returns at once, so a grab that times out leaves
    // NextCode and the frame faults for later grabs.
    if (TakeOne(FFaults.TimeOuts)) return {false, "TIMEOUT camera " + serial + ": no frame in time"};
    if (FFaults.NextCode) {
        const uint32_t code = std::exchange(FFaults.NextCode, 0);
        return {false, "CODE 0x" + QByteArray::number(code, 16).toUpper().rightJustified(8, '0') + " camera " +
                           serial + ": frame refused"};
    }
    // The copy fixes what this frame shows: writes made while it renders affect later grabs only.
    // The three counters are used up in the same locked step, so one grab can take a hit from
    // each.
    const std::vector<TSimFeature> features = FFeatures;
    const bool badStatus = TakeOne(FFaults.BadStatus), cut = TakeOne(FFaults.ShortFrames), corrupt = TakeOne(FFaults.Corrupt);
    // Rendering without the lock lets writes, other grabs and Vanish go on meanwhile.
    lock.unlock();
    const TSimFrame frame = RenderCameraFrame(world, FSettings, features);
    lock.lock();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FLastRender = elapsed;
    ++FRendered;
    const double factor = world.Clock().TimeFactor();
    // The wait multiplies by the factor, so dividing elapsed by it first makes the whole grab last
    // exposure * factor. With 0.01 s, factor 0.5 and 0.002 s elapsed, (0.01 - 0.004) * 0.5 = 0.003
    // s remain, 0.005 s in total.
    if (!WaitExposure(lock, CameraExposure(FSettings, features) - elapsed / factor, factor)) return {false, Gone()};
    if (!frame.Error.isEmpty()) return {false, frame.Error.toUtf8()};
    if (badStatus) return {true, EncodeFailedFrame(frame)};
    QByteArray payload = EncodeFrame(frame, msbFirst);
    const qsizetype header = payload.indexOf('\n') + 1;
    // Half of the sample bytes go while the header still announces the full size.
    if (cut) payload.chop((payload.size() - header) / 2);
    if (corrupt) {
        // The width is replaced by text that isn't a number, so the header can't be parsed.
        payload.replace(0, payload.indexOf(' '), "#?");
        for (qsizetype i = header; i < payload.size(); i += 7) payload[i] = char(payload[i] ^ 0x5A);
    }
    return {true, payload};
}

QStringList TSimCamera::Writes() const {
    std::lock_guard guard(FLock);
    return FWrites;
}

double TSimCamera::LastRenderSeconds() const {
    std::lock_guard guard(FLock);
    return FLastRender;
}

int TSimCamera::FramesRendered() const {
    std::lock_guard guard(FLock);
    return FRendered;
}

int TSimCamera::GrabsWaiting() const {
    std::lock_guard guard(FLock);
    return FWaiting;
}

void TSimCamera::SetFaults(const TSimCameraFaults& faults) {
    std::lock_guard guard(FLock);
    FFaults = faults;
}

TSimCameraFaults TSimCamera::Faults() const {
    std::lock_guard guard(FLock);
    return FFaults;
}

// No method clears FVanished, so a vanished camera comes back only as a new object. Waiting grabs
// wake and return the GONE reason.
void TSimCamera::Vanish() {
    std::lock_guard guard(FLock);
    FVanished = true;
    FOpen = FStreaming = false;
    FWake.notify_all();
}

// Leaves FOpen and FStreaming as they are, but Refusal turns down later grabs and writes all the
// same.
void TSimCamera::Shutdown() {
    std::lock_guard guard(FLock);
    FShutdown = true;
    FWake.notify_all();
}

}  // namespace zentrel::sim
