#pragma once
// The camera driver layer: TVideoDevice is the abstract driver of one camera.
// It owns the camera's frame buffers (sized once, at construction, for the
// whole sensor), its exposure, gain, binning, region of interest, flips and
// rotation, and the tables that map 16-bit samples to 8 bits. Concrete
// drivers (the vendor libraries' cameras, the test camera) supply the
// operations marked abstract; the base gives the others a behaviour.
//
// Construction: a driver's constructor runs the base constructor (white
// shading 1, no camera, the lock) and then calls Create(Index), which opens
// the camera through the driver's Open, sizes the buffers and applies the
// flips and rotation stored for the camera in the program settings file
// ([Gizmo] "C<serial>FlipHor", "C<serial>FlipVert", "C<serial>Rotate_90";
// the defaults follow the camera's duty, see Create).
//
// Threads: the device lock (Acquire/Release) is re-entrant and guards the
// buffers and the settings; every grab and every setting change from more
// than one thread holds it. While Acquired is set by the holder, the
// holder's own Acquire and Release calls do nothing; other threads still wait.
// A Release from a thread that does not hold the lock does nothing.
//
// The ROI record holds left, top, width and height, the order the camera
// libraries use; the third and fourth fields are sizes, not corners.

#include <QImage>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "cameras/drivers/FrameBuffer.h"
#include "cameras/drivers/MapTo255.h"

namespace zentrel {

struct TFloatParameter {
    float Value = 0.0f;
    float MinVal = 0.0f;
    float MaxVal = 0.0f;
    QString Units;
};

struct TIntParameter {
    int32_t Value = 0;
    int32_t MinVal = 0;
    int32_t MaxVal = 0;
    int32_t Incr = 0;
    QString Units;
};

struct TWhiteShading {
    float fRedGain = 1.0f;
    float fGreenGain = 1.0f;
    float fBlueGain = 1.0f;
};

enum TImageFormat { IFUnknown, IFmono8, IFmono16, IFcolor8, IFcolor16 };

// Fired by a driver after a binning change.
using TOnBinning = std::function<void(int Bin)>;
using TNotifyEvent = std::function<void()>;

// A region of interest: left, top, width and height in pixels.
struct TRoi {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const TRoi&, const TRoi&) = default;
};

// The duties a camera can have on the instrument, in duty order 1..6: the
// [Gizmo] key holding the serial of the camera that does it, and the text
// the camera selector shows. Duty 0 is DutyIdleText.
struct TCameraDuty {
    const char* Key;
    const char* Text;
};
extern const std::array<TCameraDuty, 6> CameraDuties;
extern const char* const DutyIdleText;

class TVideoDevice {
public:
    TVideoDevice();
    virtual ~TVideoDevice();
    TVideoDevice(const TVideoDevice&) = delete;
    TVideoDevice& operator=(const TVideoDevice&) = delete;

    // The operations a driver may override, in slot order.
    virtual void SetLightSourcePreset(const QString& Name);       // 0: nothing
    virtual bool Open(int Index) = 0;                            // 1
    virtual int GetPixelSize() = 0;                              // 2
    virtual int GetPixelBitSize() = 0;                           // 3
    virtual bool GetColorImage() = 0;                            // 4
    virtual float ReadExposure() = 0;                            // 5
    virtual void SetExposure(float Seconds) = 0;                 // 6
    virtual void SetStreaming(bool On) = 0;                      // 7
    virtual TIntParameter ReadBinningRange() = 0;                // 8
    virtual void SetBinning(int Factor) = 0;                     // 9
    virtual int ReadRotation() = 0;                              // 10
    virtual void SetRotate(int Degrees) = 0;                     // 11
    virtual void ReadRoiRanges() = 0;                            // 12
    virtual void SetRoi(const TRoi& R) = 0;                      // 13
    virtual bool GetFlipHor() = 0;                               // 14
    virtual void SetFlipHor(bool On) = 0;                        // 15
    virtual bool GetFlipVert() = 0;                              // 16
    virtual void SetFlipVert(bool On) = 0;                       // 17
    virtual TRoi MirrorRectVertical(const TRoi& R);              // 18
    virtual TRoi MirrorRectHorizontal(const TRoi& R);            // 19
    virtual double GetGain() = 0;                                // 20
    virtual void SetGain(double Value) = 0;                      // 21
    virtual double GetGamma() = 0;                               // 22
    virtual void SetGamma(double Value) = 0;                     // 23
    virtual TImageFormat GetImageFormat() = 0;                   // 24
    virtual void SetImageFormat(TImageFormat F);                 // 25: rebuilds the tables
    virtual int GetWidth();                                      // 26
    virtual int GetHeight();                                     // 27
    virtual bool GetFrame() = 0;                                 // 28
    virtual double SensorPixelSize() = 0;                        // 29: mm
    virtual QString CameraType();                                // 30: "None"
    virtual bool WhiteBalanceOnce();                             // 31: false

    // Properties.
    float MinExposure() const { return fExposure.MinVal; }
    float MaxExposure() const { return fExposure.MaxVal; }
    int MinWidth() const { return fWidth.MinVal; }
    int MaxWidth() const { return fWidth.MaxVal; }
    int MinHeight() const { return fHeight.MinVal; }
    int MaxHeight() const { return fHeight.MaxVal; }
    int Maxpixelbitsize() const { return fMaxPixelBitSize; }
    int PixelSize() { return GetPixelSize(); }
    int PixelBitSize() { return GetPixelBitSize(); }
    bool ColorImage() { return GetColorImage(); }
    float Exposure() const { return fExposure.Value; }
    int Binning() const { return fBinning.Value; }
    TRoi Roi() const { return fRoi; }
    int Width() { return GetWidth(); }
    int Height() { return GetHeight(); }
    bool FlipHor() { return GetFlipHor(); }
    bool FlipVert() { return GetFlipVert(); }
    int Rotate() const { return fRotate; }
    double Gain() { return GetGain(); }
    double Gamma() { return GetGamma(); }
    bool NoCamera() const { return Nocam; }
    TImageFormat ImageFormat() { return GetImageFormat(); }
    QString IniFileKey() const { return GetIniFileKey(); }
    bool Rotate90() const { return fRotate90; }

    void Acquire();
    void Release();

    // A 32-bit image of Width x Height: the colour buffer when ColorImage,
    // else the grey buffer, scaled so that the largest sample is 255. Pixels
    // beyond what the buffers hold stay black.
    void ToBitmap(QImage& B);
    void MapTo255(const uint16_t* Src, uint8_t* Dst, size_t Count);
    // MapTo255 of Rows rows of Count samples, the rows SrcStride samples
    // apart in Src and DstStride bytes apart in Dst; the pixel format is
    // read once for all rows.
    void MapTo255(const uint16_t* Src, size_t SrcStride, uint8_t* Dst, size_t DstStride, size_t Count, size_t Rows);

    // The exposure on a 0..100 scale logarithmic between the limits; 0 and no
    // change without an open device or with limits that are 0 or equal.
    double ConvertToPercentLog(double Seconds) const;
    double PercentLogExposure() const { return ConvertToPercentLog(fExposure.Value); }
    void SetPercentLogExposure(double Percent);

    void SetMaxSize();
    void SetMaxSquare();
    void SetNoCamera(bool B) { Nocam = B; }
    QString GetIniFileKey() const;
    void SetRotate90(bool B);

    double PixelPitch();
    double PixelAreaToDiameter(double Area, int Bin);
    double PixelAreaToDiameter(double Area);
    int DiameterToPixelArea(double D, int Bin);
    int DiameterToPixel(double D);

    // Both frame buffers still hold their guard words (nothing wrote past them).
    bool BuffersIntact() const { return FBufStore.GuardsIntact() && FRgbStore.GuardsIntact(); }

    bool Nocam = true;
    bool fRotate90 = false;
    uint64_t handle = 0;
    TFloatParameter fExposure;
    TFloatParameter fGain;
    TIntParameter fWidth;
    TIntParameter fHeight;
    TIntParameter fOffsetX;
    TIntParameter fOffsetY;
    TIntParameter fBinning;
    TRoi fRoi;
    int32_t fMaxPixelBitSize = 0;
    int32_t fRotate = 0;
    std::vector<uint8_t> Map255sinh;
    std::vector<uint8_t> Map255Log;
    std::atomic<bool> Acquired = false;
    uint32_t Overflowcount = 0;
    uint16_t* Buf = nullptr;
    int32_t BufSize = 0;  // bytes
    uint16_t* rgbbuf = nullptr;
    int32_t rgbbufsize = 0;  // bytes
    bool ColorCCD = false;
    uint32_t Serial = 0;
    bool Debayer = false;
    TNotifyEvent OnSetPixelFormat;
    TOnBinning OnSetBinning;
    TMapTo255Type MapTo255Type = mtLinear;
    TWhiteShading WhiteShading;
    uint16_t Maxvalue = 255;

protected:
    // Opens the camera and applies its stored flips and rotation; called by
    // each driver's constructor once the driver is complete.
    void Create(int Index);

private:
    void ApplyStoredFlips();
    bool HeldByThisThread() const { return FOwner.load() == std::this_thread::get_id(); }

    std::recursive_mutex CritSec;
    std::atomic<std::thread::id> FOwner{};
    int FDepth = 0;  // under CritSec
    TFrameBuffer FBufStore;
    TFrameBuffer FRgbStore;
};

}  // namespace zentrel
