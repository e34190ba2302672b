#pragma once
// The Basler camera driver over the pylon C library (bound by BaslerAPI).
// TBasler is the one enumerator: it counts the library's cameras and opens
// each into a TBaslerCamera, keeping those that opened. TBaslerCamera is the
// TVideoDevice of one camera: every setting goes through the camera's
// features by name; the camera's whole configuration comes from its feature
// file in the program folder ("<model>_<serial>.pfs"); flips the camera
// cannot do itself and the quarter turn are done on each frame.
//
// StartBasler (after StartVideoDevice) loads the library and fills
// CameraList() with the cameras; StopBasler (after StopVideoDevice has freed
// the cameras) frees the enumerator, which ends the library's session.
//
// Threads: feature reads and writes and binning changes take the device
// lock; GetFrame does not, its callers hold the lock.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

#include "cameras/drivers/CameraList.h"
#include "cameras/drivers/VideoDevice.h"
#include "platform/PylonCalls.h"

namespace zentrel {

// One feature as read: Kind is the library's node type, 255 when not read.
struct TParameter {
    int Kind = 255;
    QVariant Value = 0;
    QVariant Min = 0;
    QVariant Max = 0;
    QVariant Inc = 0;
    QString Unit;
    QStringList Entries;  // the available entries of an enumeration, by node name
};

// The pixel types a camera offers, as pylon codes.
class TPixelFormatList {
public:
    // Appends the code of the first table name occurring in Name.
    void Add(const QString& Name);
    bool Contains(int32_t Code) const;
    int Count() const { return static_cast<int>(FCodes.size()); }
    int32_t Items(int Index) const { return FCodes.at(static_cast<size_t>(Index)); }
    void Clear() { FCodes.clear(); }

private:
    std::vector<int32_t> FCodes;
};

class TBasler {
public:
    // The one instance, made on first use.
    static TBasler* Create();
    // Frees the instance (PylonTerminate when the library is bound).
    static void Free();

    int Count();
    PylonDeviceInfo_t GetDeviceInfo(int Index);
    uint32_t GetSerialNumber(int Index);
    // Opens every camera; those whose open failed are freed, the others added.
    void EnumerateCameras(TCameraList& List);

private:
    TBasler() = default;
    ~TBasler();
};

class TBaslerCamera final : public TVideoDevice {
public:
    explicit TBaslerCamera(int Index);
    ~TBaslerCamera() override;

    bool ReadParameter(const QString& Name, TParameter& P);
    bool SetFeatureFloat(const QString& Name, double V);
    bool SetFeatureString(const QString& Name, const QString& Text);
    bool SetFeatureInteger(const QString& Name, int64_t V, bool CallerHoldsLock);
    bool SetFeatureBoolean(const QString& Name, bool B);

    void SetLightSourcePreset(const QString& Name) override;
    bool Open(int Index) override;
    int GetPixelSize() override;
    int GetPixelBitSize() override;
    bool GetColorImage() override;
    float ReadExposure() override;
    void SetExposure(float Seconds) override;
    void SetStreaming(bool) override {}
    TIntParameter ReadBinningRange() override;
    void SetBinning(int Factor) override;
    int ReadRotation() override { return fRotate; }
    void SetRotate(int Degrees) override;
    void ReadRoiRanges() override;
    void SetRoi(const TRoi& R) override;
    bool GetFlipHor() override;
    void SetFlipHor(bool On) override;
    bool GetFlipVert() override;
    void SetFlipVert(bool On) override;
    double GetGain() override;
    void SetGain(double Value) override;
    double GetGamma() override;
    void SetGamma(double Value) override;
    TImageFormat GetImageFormat() override;
    void SetImageFormat(TImageFormat F) override;
    int GetWidth() override;
    int GetHeight() override;
    bool GetFrame() override;
    double SensorPixelSize() override { return 0.0055; }
    QString CameraType() override { return QStringLiteral("Basler"); }

    int32_t fPixelFormat = -1;
    bool NoReverseX = true;
    bool NoReverseY = true;
    bool fReverseX = false;
    bool fReverseY = false;
    TPixelFormatList PixelFormats;
    PylonDeviceInfo_t DeviceInfo{};
    std::vector<uint8_t> flipBuffer;
    std::vector<uint8_t> rotationbuf;
    std::vector<uint32_t> rotationind;  // source pixel of each turned pixel, grey and colour alike
    int32_t rotationbuflength = 0;
    uint64_t MapHandle = 0;

private:
    PYLON_DEVICE_HANDLE Device() const { return reinterpret_cast<PYLON_DEVICE_HANDLE>(handle); }
    NODEMAP_HANDLE Map() const { return reinterpret_cast<NODEMAP_HANDLE>(MapHandle); }
    bool Readable(const char* Name);
    bool Writable(const QString& Name);
    void LoadFeatureFile();
    void DisableTriggers();
    void ReadPixelFormat();
    void WritePixelFormat(int32_t Code);
    void BuildRotationTables();
    void WriteRoiAxis(const char* OffsetName, int Offset, int Current, const char* SizeName, int Size);
    bool GrabOnce(int Try);
    bool FinishFrame(int Try);
    void FailedTry(int Try, const QString& Why);

    PYLON_DEVICE_HANDLE FCreated = nullptr;  // created, perhaps not opened
};

void StartBasler();
void StopBasler();

}  // namespace zentrel
