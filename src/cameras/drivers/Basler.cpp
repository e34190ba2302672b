/*
 * Drives Basler cameras through pylon C entry points that are bound at run time, so a call is
 * preceded by a test of its pointer. StartBasler loads the library and puts each camera that opens
 * into the camera list. Opening loads the feature file, turns triggers off and caches ranges,
 * pixel format and ROI. Setters write a feature and, for exposure, binning, ROI and pixel format,
 * read back what the camera accepted. GetFrame grabs into Buf, checks the frame against the cached
 * ROI and passes it to FinishBaslerFrame for the flips and the quarter turn the camera does not do
 * itself.
 */
#include "cameras/drivers/Basler.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <memory>

#include "cameras/drivers/BaslerAPI.h"
#include "cameras/drivers/BaslerFrame.h"
#include "cameras/drivers/BaslerPixelTypes.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// The single instance, owned here: Create makes it on demand, Free deletes it and clears the
// pointer so that a later Create starts afresh.
TBasler* BaslerInstance = nullptr;

// Attempts per GetFrame; FailedTry also uses it to tell the last attempt, which is an error, from
// the earlier ones, which are warnings.
constexpr int GrabTries = 4;
constexpr size_t TextBufferSize = 1024;

// Encodes in the local 8-bit code page. Where constData() is taken from the returned temporary,
// the bytes live just until the end of that full call expression; longer use needs a named
// QByteArray.
QByteArray Latin(const QString& text) { return text.toLocal8Bit(); }

// A node's text through a buffer of 1024 characters; empty when the call fails.
QString NodeText(PYLONC_RESULT (*call)(NODE_HANDLE, char*, size_t*), NODE_HANDLE node) {
    char buffer[TextBufferSize] = {};
    // In: the buffer's capacity, which the call must not exceed. The zeroed buffer and the forced
    // last byte below keep the text terminated whatever the call wrote.
    size_t length = sizeof buffer;
    if (!call || !CheckPylon(call(node, buffer, &length))) return {};
    buffer[TextBufferSize - 1] = 0;
    return QString::fromLocal8Bit(buffer);
}

// Rounds down to a multiple of the increment; unchanged for increment 0.
int DownToIncrement(int value, int increment) {
    if (increment <= 0) return value;
    // In C++ the remainder takes the sign of the value, hence the correction for negatives: 1003
    // with increment 4 gives 1000, and -5 gives rest -1, corrected to 3, so -8.
    const int rest = value % increment;
    return value - (rest < 0 ? rest + increment : rest);
}

// Pixel types by preference for an image format.
std::vector<int32_t> Preferred(TImageFormat F) {
    // The order matters, since SetImageFormat takes the first entry the camera offers. For
    // IFmono16 a true mono format wins over a Bayer one even at a lower depth: Mono10 comes before
    // BayerGR12.
    switch (F) {
        case IFmono8:
            return {PylonPixelType_Mono8, PylonPixelType_BayerGR8, PylonPixelType_BayerRG8, PylonPixelType_BayerGB8,
                    PylonPixelType_BayerBG8};
        case IFmono16:
            return {PylonPixelType_Mono16,    PylonPixelType_Mono12,    PylonPixelType_Mono10,
                    PylonPixelType_BayerGR12, PylonPixelType_BayerRG12, PylonPixelType_BayerGB12,
                    PylonPixelType_BayerBG12, PylonPixelType_BayerGR10, PylonPixelType_BayerRG10,
                    PylonPixelType_BayerGB10, PylonPixelType_BayerBG10};
        case IFcolor8: return {PylonPixelType_BayerBG8};
        case IFcolor16: return {PylonPixelType_BayerBG12};
        default: return {};
    }
}

}  // namespace

// ---- TPixelFormatList ----

void TPixelFormatList::Add(const QString& Name) { FCodes.push_back(PixelTypeFromName(Name)); }

bool TPixelFormatList::Contains(int32_t Code) const { return std::ranges::find(FCodes, Code) != FCodes.end(); }

// ---- TBasler ----

TBasler* TBasler::Create() {
    if (!BaslerInstance) BaslerInstance = new TBasler();
    return BaslerInstance;
}

void TBasler::Free() {
    delete BaslerInstance;
    BaslerInstance = nullptr;
}

// Ends the pylon runtime, so the cameras have to be destroyed before it: their destructor still
// closes and destroys device handles through the library.
TBasler::~TBasler() {
    if (Pylon().PylonTerminate) CheckPylon(Pylon().PylonTerminate());
}

// Enumerates the devices anew on each call, and pylon needs this before a device can be addressed
// by index. Gives 0 when the library is not bound or the call fails.
int TBasler::Count() {
    if (!Pylon().PylonEnumerateDevices) return 0;
    size_t count = 0;
    if (!CheckPylon(Pylon().PylonEnumerateDevices(&count))) return 0;
    return static_cast<int>(std::min<size_t>(count, INT32_MAX));
}

PylonDeviceInfo_t TBasler::GetDeviceInfo(int Index) {
    PylonDeviceInfo_t info{};
    if (!Pylon().PylonGetDeviceInfo || Index < 0) return info;
    // A failed call returns a fresh zeroed record, so nothing it may have half filled in reaches
    // the caller.
    if (!CheckPylon(Pylon().PylonGetDeviceInfo(static_cast<size_t>(Index), &info))) return PylonDeviceInfo_t{};
    // The serial number is read later as a C string, so its end is forced.
    info.SerialNumber[PYLON_MAX_INFO_TEXT - 1] = 0;
    return info;
}

uint32_t TBasler::GetSerialNumber(int Index) {
    const PylonDeviceInfo_t info = GetDeviceInfo(Index);
    bool ok = false;
    const uint32_t serial = QByteArray(info.SerialNumber).toUInt(&ok);
    // Text that is not a decimal number fitting 32 bits gives 0.
    return ok ? serial : 0;
}

void TBasler::EnumerateCameras(TCameraList& List) {
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        auto camera = std::make_unique<TBaslerCamera>(i);
        // A camera that did not open stays with the unique_ptr and is destroyed at the end of this
        // pass, which releases whatever it had acquired.
        if (!camera->NoCamera()) List.Add(std::move(camera));
    }
}

void StartBasler() {
    TBasler* basler = TBasler::Create();
    // Has to come before the enumeration: with unbound entry points Count returns 0 and no camera
    // is added.
    LoadPylon();
    if (CameraList()) basler->EnumerateCameras(*CameraList());
}

void StopBasler() { TBasler::Free(); }

// ---- TBaslerCamera: opening ----

TBaslerCamera::TBaslerCamera(int Index) { Create(Index); }

TBaslerCamera::~TBaslerCamera() {
    const TPylonEntryPoints& p = Pylon();
    // Close comes before destroy. The two are tested separately because a device can have been
    // created but not opened; then handle is 0 and just the destroy is due.
    if (handle && p.PylonDeviceClose) CheckPylon(p.PylonDeviceClose(Device()));
    if (FCreated && p.PylonDestroyDevice) CheckPylon(p.PylonDestroyDevice(FCreated));
}

// Opens the device and fills the cached state the other methods rely on. On failure it sets Nocam
// and returns false; handles acquired so far stay in FCreated and handle for the destructor.
bool TBaslerCamera::Open(int Index) {
    Nocam = false;
    PixelFormats.Clear();
    handle = 0;
    DeviceInfo = TBasler::Create()->GetDeviceInfo(Index);
    Serial = QByteArray(DeviceInfo.SerialNumber).toUInt();
    const TPylonEntryPoints& p = Pylon();
    PYLON_DEVICE_HANDLE device = nullptr;
    NODEMAP_HANDLE map = nullptr;
    const bool bound = p.PylonCreateDeviceByIndex && p.PylonDeviceOpen && p.PylonDeviceGetNodeMap;
    if (!bound || Index < 0 || !CheckPylon(p.PylonCreateDeviceByIndex(static_cast<size_t>(Index), &device))) {
        Nocam = true;
        return false;
    }
    // Stored before the open is tried, so that the destructor destroys the device even when the
    // open fails.
    FCreated = device;
    if (!CheckPylon(p.PylonDeviceOpen(device, PYLON_ACCESS_CONTROL | PYLON_ACCESS_STREAM))) {
        Nocam = true;
        return false;
    }
    // Set only once the device is open: a nonzero handle is what Readable, Writable, ReadParameter
    // and GetFrame take as permission to use it.
    handle = reinterpret_cast<uint64_t>(device);
    if (!CheckPylon(p.PylonDeviceGetNodeMap(device, &map))) {
        Nocam = true;
        return false;
    }
    MapHandle = reinterpret_cast<uint64_t>(map);
    // Needs MapHandle. It precedes the reads below because loading a file can change the values
    // they cache, and it precedes DisableTriggers because the file can bring trigger settings with
    // it.
    LoadFeatureFile();
    DisableTriggers();
    fBinning = ReadBinningRange();
    ReadPixelFormat();
    TParameter exposure;
    ReadParameter(QStringLiteral("ExposureTime"), exposure);
    // The camera counts exposure in microseconds, this class in seconds: 20000 becomes 0.02.
    fExposure = {float(exposure.Value.toDouble() * 1e-6), float(exposure.Min.toDouble() * 1e-6),
                 float(exposure.Max.toDouble() * 1e-6), exposure.Unit};
    TParameter gain;
    ReadParameter(QStringLiteral("Gain"), gain);
    fGain = {gain.Value.toFloat(), gain.Min.toFloat(), gain.Max.toFloat(), gain.Unit};
    ReadRoiRanges();
    // Without the feature the mirror is kept as a flag and applied to each frame in FinishFrame.
    NoReverseX = !Readable("ReverseX");
    NoReverseY = !Readable("ReverseY");
    return true;
}

// The camera's settings come from its feature file; a camera met for the
// first time has its present settings saved once the operator says they are
// the default ones.
void TBaslerCamera::LoadFeatureFile() {
    const TPylonEntryPoints& p = Pylon();
    const QString path = ExePath() + QString::fromLocal8Bit(DeviceInfo.ModelName) + QStringLiteral("_") +
                         QString::fromLocal8Bit(DeviceInfo.SerialNumber) + QStringLiteral(".pfs");
    const QByteArray name = Latin(path);
    if (QFile::exists(path)) {
        if (p.PylonFeaturePersistenceLoad) CheckPylon(p.PylonFeaturePersistenceLoad(Map(), name.constData(), false));
        return;
    }
    const QString question = QStringLiteral("Found new Basler camera: ") +
                             QString::fromLocal8Bit(DeviceInfo.FriendlyName) +
                             QStringLiteral("! Did you set it to default state?");
    // Answering No saves no file, so the question returns at the next opening; the present opening
    // still goes on.
    if (MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes) {
        if (p.PylonFeaturePersistenceSave) CheckPylon(p.PylonFeaturePersistenceSave(Map(), name.constData()));
    } else {
        ShowMessage(QStringLiteral("Then close the application and just do it!"));
    }
}

// Every trigger the camera has is turned off, so it grabs on request.
void TBaslerCamera::DisableTriggers() {
    const TPylonEntryPoints& p = Pylon();
    if (!p.PylonDeviceFeatureIsAvailable) return;
    for (const char* selector : {"AcquisitionStart", "FrameBurstStart", "FrameStart"}) {
        // Models differ in the triggers they have; a selector value the camera does not know is
        // skipped.
        const QByteArray entry = QByteArray("EnumEntry_TriggerSelector_") + selector;
        if (!p.PylonDeviceFeatureIsAvailable(Device(), entry.constData())) continue;
        // TriggerMode applies to the trigger selected at that moment, so the selector is written
        // first.
        SetFeatureString(QStringLiteral("TriggerSelector"), QString::fromLatin1(selector));
        SetFeatureString(QStringLiteral("TriggerMode"), QStringLiteral("Off"));
    }
}

void TBaslerCamera::ReadPixelFormat() {
    TParameter format;
    ReadParameter(QStringLiteral("PixelFormat"), format);
    fPixelFormat = PixelTypeFromName(format.Value.toString());
    fMaxPixelBitSize = BaslerMaxPixelBitSize(fPixelFormat);
    // ColorCCD tells whether any offered format is a colour one, whatever the current format is;
    // GetColorImage answers for the current one. BuildRotationTables sizes its copy by ColorCCD,
    // so a later change to colour still fits.
    ColorCCD = false;
    for (const QString& entry : format.Entries) {
        PixelFormats.Add(entry.mid(10));  // without "EnumEntry_"
        if (IsColourType(PixelFormats.Items(PixelFormats.Count() - 1))) ColorCCD = true;
    }
}

// ---- features ----

bool TBaslerCamera::Readable(const char* Name) {
    return handle && Pylon().PylonDeviceFeatureIsReadable && Pylon().PylonDeviceFeatureIsReadable(Device(), Name);
}

bool TBaslerCamera::Writable(const QString& Name) {
    return handle && Pylon().PylonDeviceFeatureIsWritable &&
           Pylon().PylonDeviceFeatureIsWritable(Device(), Latin(Name).constData());
}

// Fills P according to the node's type. The result says that the feature is readable, not that
// each value arrived: a value whose call failed stays as TParameter{} left it.
bool TBaslerCamera::ReadParameter(const QString& Name, TParameter& P) {
    P = TParameter{};
    const TPylonEntryPoints& p = Pylon();
    if (!handle || !MapHandle || !p.GenApiNodeMapGetNode || !p.GenApiNodeGetType) return false;
    const QByteArray name = Latin(Name);
    // SetBinning and SetRoi get here while already holding the lock, so Acquire has to admit
    // nested calls from one thread.
    Acquire();
    const bool readable = Readable(name.constData());
    NODE_HANDLE node = nullptr;
    EPylonNodeType type = PylonUnknownNode;
    if (readable && CheckPylon(p.GenApiNodeMapGetNode(Map(), name.constData(), &node)) && node &&
        CheckPylon(p.GenApiNodeGetType(node, &type))) {
        P.Kind = type;
        switch (type) {
            case PylonIntegerNode: {
                int64_t v = 0;
                if (CheckPylon(p.GenApiIntegerGetValue(node, &v))) P.Value = qlonglong(v);
                if (CheckPylon(p.GenApiIntegerGetMin(node, &v))) P.Min = qlonglong(v);
                if (CheckPylon(p.GenApiIntegerGetMax(node, &v))) P.Max = qlonglong(v);
                if (CheckPylon(p.GenApiIntegerGetInc(node, &v))) P.Inc = qlonglong(v);
                break;
            }
            case PylonBooleanNode: {
                bool b = false;
                if (CheckPylon(p.GenApiBooleanGetValue(node, &b))) P.Value = b;
                break;
            }
            case PylonFloatNode: {
                double v = 0;
                if (CheckPylon(p.GenApiFloatGetValue(node, &v))) P.Value = v;
                if (CheckPylon(p.GenApiFloatGetMin(node, &v))) P.Min = v;
                if (CheckPylon(p.GenApiFloatGetMax(node, &v))) P.Max = v;
                P.Unit = NodeText(p.GenApiFloatGetUnit, node);
                break;
            }
            case PylonStringNode: P.Value = NodeText(p.GenApiNodeToString, node); break;
            case PylonEnumerationNode: {
                P.Value = NodeText(p.GenApiNodeToString, node);
                size_t count = 0;
                if (!CheckPylon(p.GenApiEnumerationGetNumEntries(node, &count))) break;
                for (size_t i = 0; i < count; ++i) {
                    NODE_HANDLE entry = nullptr;
                    bool available = false;
                    // Lists just the entries available at present, by node name, which carries the
                    // "EnumEntry_" prefix that ReadPixelFormat cuts off.
                    if (CheckPylon(p.GenApiEnumerationGetEntryByIndex(node, i, &entry)) &&
                        CheckPylon(p.GenApiNodeIsAvailable(entry, &available)) && available)
                        P.Entries << NodeText(p.GenApiNodeGetName, entry);
                }
                break;
            }
            default: break;
        }
    }
    Release();
    return readable;
}

// False when the function is not bound, the feature is not writable now or the camera refuses the
// value. The other SetFeature methods answer alike.
bool TBaslerCamera::SetFeatureFloat(const QString& Name, double V) {
    if (!Pylon().PylonDeviceSetFloatFeature || !Writable(Name)) return false;
    Acquire();
    const bool done = CheckPylon(Pylon().PylonDeviceSetFloatFeature(Device(), Latin(Name).constData(), V));
    Release();
    return done;
}

bool TBaslerCamera::SetFeatureString(const QString& Name, const QString& Text) {
    if (!Pylon().PylonDeviceFeatureFromString || !Writable(Name)) return false;
    Acquire();
    const bool done = CheckPylon(
        Pylon().PylonDeviceFeatureFromString(Device(), Latin(Name).constData(), Latin(Text).constData()));
    Release();
    return done;
}

// CallerHoldsLock leaves out the Acquire and Release here, for callers that keep the lock across
// several writes.
bool TBaslerCamera::SetFeatureInteger(const QString& Name, int64_t V, bool CallerHoldsLock) {
    if (!Pylon().PylonDeviceSetIntegerFeature || !Writable(Name)) return false;
    if (!CallerHoldsLock) Acquire();
    const bool done = CheckPylon(Pylon().PylonDeviceSetIntegerFeature(Device(), Latin(Name).constData(), V));
    if (!CallerHoldsLock) Release();
    return done;
}

bool TBaslerCamera::SetFeatureBoolean(const QString& Name, bool B) {
    if (!Pylon().PylonDeviceSetBooleanFeature || !Writable(Name)) return false;
    Acquire();
    const bool done = CheckPylon(Pylon().PylonDeviceSetBooleanFeature(Device(), Latin(Name).constData(), B));
    Release();
    return done;
}

// ---- the driver's operations ----

void TBaslerCamera::SetLightSourcePreset(const QString& Name) {
    SetFeatureString(QStringLiteral("LightSourcePreset"), Name);
}

// Bits rounded up to whole bytes: 8 gives 1, and 12 gives 19 / 8 = 2.
int TBaslerCamera::GetPixelSize() { return (GetPixelBitSize() + 7) / 8; }

int TBaslerCamera::GetPixelBitSize() { return BaslerPixelBitSize(fPixelFormat); }

bool TBaslerCamera::GetColorImage() { return IsColourType(fPixelFormat); }

float TBaslerCamera::ReadExposure() {
    TParameter p;
    ReadParameter(QStringLiteral("ExposureTime"), p);
    return float(p.Value.toDouble() * 1e-6);
}

// The limits in seconds are single precision: a limit turned back into
// microseconds may fall just outside the camera's range, so the value is also
// kept within the range the camera reports now.
void TBaslerCamera::SetExposure(float Seconds) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const float s = std::clamp(Seconds, MinExposure(), std::max(MinExposure(), MaxExposure()));
    double microseconds = double(s) / 1e-6;
    TParameter range;
    if (ReadParameter(QStringLiteral("ExposureTime"), range) && range.Min.toDouble() <= range.Max.toDouble())
        microseconds = std::clamp(microseconds, range.Min.toDouble(), range.Max.toDouble());
    SetFeatureFloat(QStringLiteral("ExposureTime"), microseconds);
    // The camera may round or refuse the value, so the cached exposure is what it reports, not
    // what was asked for.
    fExposure.Value = ReadExposure();
}

TIntParameter TBaslerCamera::ReadBinningRange() {
    TParameter h, v;
    if (!ReadParameter(QStringLiteral("BinningHorizontal"), h) || !ReadParameter(QStringLiteral("BinningVertical"), v))
        return {1, 1, 1, 0, {}};
    // Both axes are to have the same binning; where they differ, the vertical one is set to the
    // horizontal one.
    if (h.Value.toInt() != v.Value.toInt())
        SetFeatureInteger(QStringLiteral("BinningVertical"), h.Value.toInt(), false);
    // The range is what both axes can do: horizontal 1 to 4 and vertical 1 to 2 give 1 to 2.
    return {h.Value.toInt(), std::max(h.Min.toInt(), v.Min.toInt()), std::min(h.Max.toInt(), v.Max.toInt()),
            h.Inc.toInt(), {}};
}

// After a refused write the binning the camera kept is read back, so the
// pixel pitch and the sizes in mm follow the camera.
void TBaslerCamera::SetBinning(int Factor) {
    Acquire();
    // The vertical factor is written only after the horizontal one was accepted, so a refused
    // factor leaves both as they were.
    if (SetFeatureInteger(QStringLiteral("BinningHorizontal"), Factor, true))
        SetFeatureInteger(QStringLiteral("BinningVertical"), Factor, true);
    fBinning = ReadBinningRange();
    Release();
    // Binning changes the largest frame: factor 2 turns a WidthMax of 1920 into 960. The limits
    // are therefore read again before SetMaxSize.
    ReadRoiRanges();
    SetMaxSize();
}

void TBaslerCamera::SetRotate(int Degrees) {
    if (Degrees != 0 && Degrees != 90) {
        ShowMessage(QStringLiteral("Basler cameras do not support rotaion of %1 degrees").arg(Degrees));
        return;
    }
    fRotate = Degrees;
    BuildRotationTables();
}

void TBaslerCamera::ReadRoiRanges() {
    fRoi = {};
    if (!handle) return;
    TParameter widthMax, heightMax, offsetX, offsetY, width, height;
    ReadParameter(QStringLiteral("WidthMax"), widthMax);
    ReadParameter(QStringLiteral("HeightMax"), heightMax);
    ReadParameter(QStringLiteral("OffsetX"), offsetX);
    ReadParameter(QStringLiteral("OffsetY"), offsetY);
    ReadParameter(QStringLiteral("Width"), width);
    ReadParameter(QStringLiteral("Height"), height);
    auto range = [](const TParameter& p, int max) {
        return TIntParameter{p.Value.toInt(), p.Min.toInt(), max, p.Inc.toInt(), p.Unit};
    };
    fRoi = {offsetX.Value.toInt(), offsetY.Value.toInt(), width.Value.toInt(), height.Value.toInt()};
    fOffsetX = range(offsetX, offsetX.Max.toInt());
    fOffsetY = range(offsetY, offsetY.Max.toInt());
    // The upper limit comes from WidthMax because Width's own maximum shrinks with the offset: at
    // OffsetX 100 on a 1920 sensor it is 1820, while WidthMax stays 1920. The height is treated
    // alike.
    fWidth = range(width, widthMax.Value.toInt());
    fHeight = range(height, heightMax.Value.toInt());
}

// An axis's offset and size are written in the order that keeps offset plus
// size within the sensor: the offset first when the ROI moves towards 0.
void TBaslerCamera::WriteRoiAxis(const char* OffsetName, int Offset, int Current, const char* SizeName, int Size) {
    const QString offsetName = QString::fromLatin1(OffsetName);
    const QString sizeName = QString::fromLatin1(SizeName);
    // With a sensor of 1000, going from offset 100, size 800 to offset 0, size 1000 needs the
    // offset first, or 100 + 1000 would exceed it. The way back needs the size first. The caller
    // must hold the lock.
    if (Offset < Current) {
        SetFeatureInteger(offsetName, Offset, true);
        ReadRoiRanges();
        SetFeatureInteger(sizeName, Size, true);
    } else {
        SetFeatureInteger(sizeName, Size, true);
        ReadRoiRanges();
        SetFeatureInteger(offsetName, Offset, true);
    }
}

void TBaslerCamera::SetRoi(const TRoi& R) {
    Acquire();
    // Cameras accept only multiples of the increments. Each value is rounded down by itself, so
    // with increment 4 a left of 103 becomes 100 and a width of 1003 becomes 1000.
    const int left = DownToIncrement(R.Left, fOffsetX.Incr);
    const int top = DownToIncrement(R.Top, fOffsetY.Incr);
    const int width = DownToIncrement(R.Width, fWidth.Incr);
    const int height = DownToIncrement(R.Height, fHeight.Incr);
    WriteRoiAxis("OffsetX", left, fRoi.Left, "Width", width);
    WriteRoiAxis("OffsetY", top, fRoi.Top, "Height", height);
    // The region the camera really took is read back before the tables are built, since they and
    // the size check in GrabOnce depend on fRoi.
    ReadRoiRanges();
    BuildRotationTables();
    Release();
}

bool TBaslerCamera::GetFlipHor() {
    if (NoReverseX) return fReverseX;
    TParameter p;
    ReadParameter(QStringLiteral("ReverseX"), p);
    return p.Value.toBool();
}

void TBaslerCamera::SetFlipHor(bool On) {
    if (NoReverseX)
        fReverseX = On;
    else
        SetFeatureBoolean(QStringLiteral("ReverseX"), On);
}

bool TBaslerCamera::GetFlipVert() {
    if (NoReverseY) return fReverseY;
    TParameter p;
    ReadParameter(QStringLiteral("ReverseY"), p);
    return p.Value.toBool();
}

void TBaslerCamera::SetFlipVert(bool On) {
    if (NoReverseY)
        fReverseY = On;
    else
        SetFeatureBoolean(QStringLiteral("ReverseY"), On);
}

double TBaslerCamera::GetGain() {
    TParameter p;
    ReadParameter(QStringLiteral("Gain"), p);
    return p.Value.toDouble();
}

void TBaslerCamera::SetGain(double Value) { SetFeatureFloat(QStringLiteral("Gain"), Value); }

double TBaslerCamera::GetGamma() {
    TParameter p;
    ReadParameter(QStringLiteral("Gamma"), p);
    return p.Value.toDouble();
}

void TBaslerCamera::SetGamma(double Value) { SetFeatureFloat(QStringLiteral("Gamma"), Value); }

TImageFormat TBaslerCamera::GetImageFormat() { return BaslerImageFormat(fPixelFormat); }

void TBaslerCamera::SetImageFormat(TImageFormat F) {
    if (PixelFormats.Count() == 0) {
        ShowWarning(QStringLiteral("Camera %1 offers no pixel format: %2 kept").arg(Serial).arg(PixelTypeName(fPixelFormat)));
        return;
    }
    // The fallback when none of the preferred types is offered: the camera's first format.
    int32_t chosen = PixelFormats.Items(0);
    const std::vector<int32_t> preferred = Preferred(F);
    const auto offered = std::ranges::find_if(preferred, [&](int32_t c) { return PixelFormats.Contains(c); });
    if (offered != preferred.end()) chosen = *offered;
    WritePixelFormat(chosen);
    // Read back because the write may have been refused; the pixel and bit sizes follow
    // fPixelFormat.
    TParameter format;
    ReadParameter(QStringLiteral("PixelFormat"), format);
    fPixelFormat = PixelTypeFromName(format.Value.toString());
    fMaxPixelBitSize = BaslerMaxPixelBitSize(fPixelFormat);
    TVideoDevice::SetImageFormat(F);
    if (OnSetPixelFormat) OnSetPixelFormat();
}

void TBaslerCamera::WritePixelFormat(int32_t Code) { SetFeatureString(QStringLiteral("PixelFormat"), PixelTypeName(Code)); }

// A quarter turn swaps the sides: a 1920 x 1080 region is reported as 1080 x 1920. fRoi itself
// stays in sensor orientation.
int TBaslerCamera::GetWidth() { return fRotate == 90 ? fRoi.Height : fRoi.Width; }

int TBaslerCamera::GetHeight() { return fRotate == 90 ? fRoi.Width : fRoi.Height; }

// Must run again whenever fRoi or fRotate changes. rotationbuflength counts pixels, 1920 x 1080
// giving 2073600; the copy takes 6 per pixel for a colour sensor and 2 otherwise. Without a
// quarter turn the copy and the index stay empty.
void TBaslerCamera::BuildRotationTables() {
    rotationbuflength = std::max(fRoi.Width, 0) * std::max(fRoi.Height, 0);
    flipBuffer.assign(6 * size_t(std::max(fRoi.Width, 0)), 0);
    rotationbuf.clear();
    rotationind.clear();
    if (fRotate != 90) return;
    rotationbuf.assign((ColorCCD ? 6 : 2) * size_t(rotationbuflength), 0);
    rotationind = QuarterTurnIndex(fRoi.Width, fRoi.Height);
}

// ---- grabbing ----

void TBaslerCamera::FailedTry(int Try, const QString& Why) {
    QString text = QStringLiteral("Frame was not grabbed. Camera: %1Try %2").arg(Serial).arg(Try);
    if (!Why.isEmpty()) text += QStringLiteral(": ") + Why;
    if (Try < GrabTries)
        ShowWarning(text);
    else
        ShowError(text);
}

bool TBaslerCamera::GrabOnce(int Try) {
    const TPylonEntryPoints& p = Pylon();
    if (!p.PylonDeviceGrabSingleFrame) {
        FailedTry(Try, QStringLiteral("the library cannot grab"));
        return false;
    }
    PylonGrabResult_t result{};
    bool ready = false;
    // In milliseconds, the exposure plus five seconds for transfer: 0.1 s gives 5100.
    const uint32_t timeout = uint32_t(RoundToInt32(double(Exposure()) * 1000.0) + 5000);
    if (!CheckPylon(p.PylonDeviceGrabSingleFrame(Device(), 0, Buf, size_t(std::max(BufSize, 0)), &result, &ready,
                                                 timeout))) {
        FailedTry(Try, {});
        return false;
    }
    if (result.Status != PylonGrabStatus_Grabbed) {
        FailedTry(Try, {});
        return false;
    }
    // The layout and the rotation index are built for fRoi, so a frame of another size would be
    // processed with wrong rows; it counts as a failed try.
    if (result.SizeX != fRoi.Width || result.SizeY != fRoi.Height) {
        FailedTry(Try, QStringLiteral("a frame of %1 x %2 for a region of %3 x %4")
                           .arg(result.SizeX).arg(result.SizeY).arg(fRoi.Width).arg(fRoi.Height));
        return false;
    }
    return FinishFrame(Try);
}

bool TBaslerCamera::FinishFrame(int Try) {
    const bool colour = GetColorImage();
    TBaslerFrameLayout layout;
    layout.Width = fRoi.Width;
    layout.Height = fRoi.Height;
    layout.PixelSize = GetPixelSize();
    layout.BitSize = GetPixelBitSize();
    layout.Colour = colour;
    // Mirrored here only when the camera lacks the feature; otherwise the frame arrives mirrored
    // already and a second flip would undo it.
    layout.FlipX = NoReverseX && fReverseX;
    layout.FlipY = NoReverseY && fReverseY;
    layout.Rotate = fRotate == 90;
    TBaslerFrameBuffers buffers;
    // BufSize is in bytes and a grey pixel takes 16 bits, hence the half. A negative size counts
    // as no room.
    buffers.Grey = {Buf, size_t(std::max(BufSize, 0)) / 2};
    buffers.Colour = {reinterpret_cast<TRGB48*>(rgbbuf), size_t(std::max(rgbbufsize, 0)) / sizeof(TRGB48)};
    buffers.FlipRow = flipBuffer;
    buffers.RotationCopy = rotationbuf;
    buffers.RotationIndex = rotationind;
    const TBaslerFrameResult done = FinishBaslerFrame(layout, buffers);
    if (!done.Done) {
        FailedTry(Try, QStringLiteral("a frame of %1 x %2 does not fit buffers of %3 pixels")
                           .arg(fRoi.Width).arg(fRoi.Height).arg(BufSize / 2));
        return false;
    }
    // Stored on success only, so after a failed GetFrame Maxvalue is still that of an earlier
    // frame, while Overflowcount has been reset to 0.
    Maxvalue = done.Maxvalue;
    Overflowcount = done.Overflowcount;
    return true;
}

// Blocks until a frame is complete or four tries have failed. When each one times out at an
// exposure of 0.1 s, that takes 4 x 5.1 = 20.4 seconds.
bool TBaslerCamera::GetFrame() {
    Overflowcount = 0;
    if (!handle) return false;
    for (int attempt = 1; attempt <= GrabTries; ++attempt)
        if (GrabOnce(attempt)) return true;
    return false;
}

}  // namespace zentrel
