#pragma once
// The part of the PixeLINK camera library ("libPxLAPI40.so") that the program
// uses: its thirteen entry points, result codes, feature numbers and flags, and
// the records it fills. The program's binding loads the library by name and
// binds the entry points through the pointer types below; the simulated
// instrument's stand-in defines them. The record layouts are ours (the
// library's own are not published to us); docs/pixelink-library.md describes
// them. Plain C++ without Qt, so the stand-in library stays small.

#include <cstddef>
#include <cstdint>

namespace zentrel::pxl {

// ---- Result codes: 0 is success, negative values are errors. ----------------

constexpr int32_t Code(uint32_t bits) { return static_cast<int32_t>(bits); }

inline constexpr int32_t PxlSuccess = 0;
inline constexpr int32_t PxlUnknownError = Code(0x80000001);
inline constexpr int32_t PxlInvalidHandle = Code(0x80000002);
inline constexpr int32_t PxlInvalidParameter = Code(0x80000003);
inline constexpr int32_t PxlBufferTooSmall = Code(0x80000004);
inline constexpr int32_t PxlInvalidFunctionCall = Code(0x80000005);  // not at this time
inline constexpr int32_t PxlNotSupported = Code(0x80000006);        // cannot complete the request
inline constexpr int32_t PxlCameraInUse = Code(0x80000007);
inline constexpr int32_t PxlNoCameraResponse = Code(0x80000008);
inline constexpr int32_t PxlCameraError = Code(0x80000009);
inline constexpr int32_t PxlUnknownCamera = Code(0x8000000A);
inline constexpr int32_t PxlNoBandwidth = Code(0x8000000B);
inline constexpr int32_t PxlOutOfMemory = Code(0x8000000C);
inline constexpr int32_t PxlUnsupportedSystem = Code(0x8000000D);
inline constexpr int32_t PxlNoSerialNumber = Code(0x8000000E);
inline constexpr int32_t PxlSerialNotFound = Code(0x8000000F);
inline constexpr int32_t PxlDiskFull = Code(0x80000010);
inline constexpr int32_t PxlIoError = Code(0x80000011);
inline constexpr int32_t PxlStreamTerminated = Code(0x80000012);  // the application ended the stream
inline constexpr int32_t PxlNullPointer = Code(0x80000013);
inline constexpr int32_t PxlPreviewWindowError = Code(0x80000014);
inline constexpr int32_t PxlOutOfRange = Code(0x80000016);
inline constexpr int32_t PxlNoCameraAvailable = Code(0x80000017);
inline constexpr int32_t PxlBadCameraName = Code(0x80000018);
inline constexpr int32_t PxlFrameInCallback = Code(0x80000019);
inline constexpr int32_t PxlFrameStillInUse = Code(0x8000001A);
inline constexpr int32_t ApiStreamExistingError = Code(0x90000001);
inline constexpr int32_t ApiEnumDoneError = Code(0x90000002);
inline constexpr int32_t ApiNotEnoughResourcesError = Code(0x90000003);
inline constexpr int32_t ApiBadFrameSizeError = Code(0x90000004);
inline constexpr int32_t ApiNoStreamError = Code(0x90000005);
inline constexpr int32_t ApiVersionError = Code(0x90000006);
inline constexpr int32_t ApiNoDeviceError = Code(0x90000007);
inline constexpr int32_t ApiCannotMapFrameError = Code(0x90000008);
inline constexpr int32_t ApiOhciDriverError = Code(0x90000009);
inline constexpr int32_t ApiInvalidIoctlParameter = Code(0x9000000A);
inline constexpr int32_t ApiInvalidOhciDriverError = Code(0x9000000B);
inline constexpr int32_t PxlCameraTimeout = Code(0x9000000C);  // no answer from the camera in time
inline constexpr int32_t PxlInvalidFrame = Code(0x9000000D);
inline constexpr int32_t PxlOsServiceError = Code(0x9000000E);
inline constexpr int32_t ApiTimeoutError = Code(0x9000000F);

constexpr bool PxlFailed(int32_t code) { return code < 0; }

// ---- Features ---------------------------------------------------------------

using THandle = void*;  // a camera opened by PxLInitialize; nullptr is none

// Feature numbers, with the number of values each carries.
inline constexpr uint32_t PxlFeatureColourOnly = 3;  // 1; colour cameras only
inline constexpr uint32_t PxlFeatureGamma = 6;       // 1
inline constexpr uint32_t PxlFeatureExposure = 7;    // 1, seconds
inline constexpr uint32_t PxlFeatureGain = 8;        // 1
inline constexpr uint32_t PxlFeatureKeptAtOpen = 18; // as reported; written back as read when opened
inline constexpr uint32_t PxlFeatureRoi = 19;        // 4: left, top, width, height in sensor pixels
inline constexpr uint32_t PxlFeatureFlip = 20;       // 2: horizontal, vertical; 1.0 on, 0 off
inline constexpr uint32_t PxlFeatureBinning = 21;    // 2: the factor and 2.0
inline constexpr uint32_t PxlFeaturePixelFormat = 22;// 1; see PxlBytesPerPixel
inline constexpr uint32_t PxlFeatureRotation = 28;   // 1, degrees
inline constexpr uint32_t PxlAllFeatures = 0xFFFFFFFF;  // PxLGetCameraFeatures: every feature

// Feature flags. The library keeps a feature's flag word as it was last
// written and gives it back on reads.
inline constexpr uint32_t PxlFlagManual = 2;  // set by the value written
inline constexpr uint32_t PxlFlagAuto = 4;    // set by the camera itself
inline constexpr uint32_t PxlFlagOff = 16;    // switched off

// Pixel formats: 0 8-bit mono, 1 16-bit mono; colour formats from 2 on.
inline constexpr uint32_t PxlFormatMono8 = 0;
inline constexpr uint32_t PxlFormatMono16 = 1;
// Bytes per pixel of a pixel format; 0 for a code the library does not know.
constexpr int PxlBytesPerPixel(uint32_t format) {
    switch (format) {
        case 0: case 3: case 7: case 8: case 9: return 1;
        case 1: case 2: case 4: case 10: case 11: case 12: return 2;
        case 5: return 3;
        case 6: return 6;
        default: return 0;
    }
}

// Stream states of PxLSetStreamState.
inline constexpr uint32_t PxlStreamStart = 0;
inline constexpr uint32_t PxlStreamStop = 2;

// ---- Records ------------------------------------------------------------------

// Texts are NUL-terminated, cut to fit.
struct TPxlCameraInfo {
    char VendorName[64];
    char ModelName[64];
    char Description[128];
    char SerialNumber[32];  // decimal
    char FirmwareVersion[32];
    char CameraName[64];
};

// The features record: this header, then FeatureCount entries, then
// RangeCount ranges; an entry's values have their ranges at FirstRange on.
// Size is the record's whole size in bytes.
struct TPxlFeatureRange {
    float Min;
    float Max;
    bool operator==(const TPxlFeatureRange&) const = default;
};
struct TPxlFeatureEntry {
    uint32_t Id;
    uint32_t Flags;       // as last written
    uint32_t ValueCount;
    uint32_t FirstRange;  // index into the ranges
};
struct TPxlCameraFeatures {
    uint32_t Size;
    uint32_t FeatureCount;
    uint32_t RangeCount;
    uint32_t Reserved;
};

inline const TPxlFeatureEntry* PxlFeatureEntries(const TPxlCameraFeatures* record) {
    return reinterpret_cast<const TPxlFeatureEntry*>(record + 1);
}
inline const TPxlFeatureRange* PxlFeatureRanges(const TPxlCameraFeatures* record) {
    return reinterpret_cast<const TPxlFeatureRange*>(PxlFeatureEntries(record) + record->FeatureCount);
}
// The entry of feature id, or nullptr when the record does not hold it.
inline const TPxlFeatureEntry* PxlFindFeature(const TPxlCameraFeatures* record, uint32_t id) {
    const TPxlFeatureEntry* entries = PxlFeatureEntries(record);
    for (uint32_t i = 0; i < record->FeatureCount; ++i)
        if (entries[i].Id == id) return &entries[i];
    return nullptr;
}
// The range of value `index` of a feature (index below its ValueCount).
inline TPxlFeatureRange PxlFeatureValueRange(const TPxlCameraFeatures* record, const TPxlFeatureEntry& entry,
                                             uint32_t index) {
    return PxlFeatureRanges(record)[entry.FirstRange + index];
}

// Describes the frame PxLGetNextFrame wrote. The caller sets Size to 624
// before the call; the library fills the rest.
inline constexpr uint32_t PxlFrameDescSize = 624;
struct TPxlFrameDesc {
    uint32_t Size;
    uint32_t FrameNumber;  // counts the camera's frames since it was opened, 1 first
    uint32_t Width;        // pixels of the frame in the buffer
    uint32_t Height;
    uint32_t PixelFormat;
    uint32_t BytesPerPixel;
    uint32_t ByteCount;        // bytes written to the buffer
    uint32_t SignificantBits;  // of a sample; two-byte samples carry them at the top
    double Time;               // seconds of the camera's clock at the frame's end
    float Exposure;            // seconds
    float Gain;
    uint8_t Reserved[576];
};
static_assert(sizeof(TPxlFrameDesc) == PxlFrameDescSize);
static_assert(offsetof(TPxlFrameDesc, Time) == 32);

// The library's own report of the last failed call on a camera (or of the
// last failure without one): its code, the call's name and the cause.
struct TPxlErrorReport {
    int32_t Code;
    char Function[32];
    char Description[256];
};

// ---- Entry points, bound by name in this order ----------------------------

inline constexpr const char* PxlEntryPoints[] = {
    "PxLGetNumberCameras", "PxLInitialize",    "PxLUninitialize",   "PxLGetCameraFeatures", "PxLGetFeature",
    "PxLSetFeature",       "PxLSetStreamState", "PxLGetNextFrame",  "PxLGetErrorReport",    "PxLFormatImage",
    "PxLLoadSettings",     "PxLSaveSettings",  "PxLGetCameraInfo"};

// serials nullptr: *count := number of cameras. Otherwise up to *count
// serials are written and *count := the number of cameras.
using TPxLGetNumberCameras = int32_t (*)(uint32_t* serials, uint32_t* count);
using TPxLInitialize = int32_t (*)(uint32_t serial, THandle* handle);
using TPxLUninitialize = int32_t (*)(THandle handle);
// buffer nullptr: *size := the record's size. Otherwise the record is
// written when *size is large enough (else PxlBufferTooSmall) and *size := its size.
using TPxLGetCameraFeatures = int32_t (*)(THandle handle, uint32_t feature, TPxlCameraFeatures* buffer,
                                          uint32_t* size);
// *count in: room in values; out: the feature's value count.
using TPxLGetFeature = int32_t (*)(THandle handle, uint32_t feature, uint32_t* flags, uint32_t* count,
                                   float* values);
using TPxLSetFeature = int32_t (*)(THandle handle, uint32_t feature, uint32_t flags, uint32_t count,
                                   const float* values);
using TPxLSetStreamState = int32_t (*)(THandle handle, uint32_t state);
// Two-byte samples arrive most significant byte first.
using TPxLGetNextFrame = int32_t (*)(THandle handle, uint32_t bufferSize, void* buffer, TPxlFrameDesc* desc);
using TPxLGetErrorReport = int32_t (*)(THandle handle, TPxlErrorReport* report);
// Converts a frame to an image file's bytes; the stand-in does not offer it.
using TPxLFormatImage = int32_t (*)(const void* frame, const TPxlFrameDesc* desc, uint32_t format,
                                    void* buffer, uint32_t* size);
using TPxLLoadSettings = int32_t (*)(THandle handle, uint32_t channel);
using TPxLSaveSettings = int32_t (*)(THandle handle, uint32_t channel);
using TPxLGetCameraInfo = int32_t (*)(THandle handle, TPxlCameraInfo* info);

}  // namespace zentrel::pxl
