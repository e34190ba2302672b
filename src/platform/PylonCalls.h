#pragma once
// The calls of the Basler pylon C library that the program binds by name,
// with the types they pass. The library is loaded at run time (the binding
// finds "libPylonC_v*.so"); the simulated instrument's stand-in
// (tools/sim/sdk/PylonC.cpp) exports the same names. Written from what the
// program needs of the library; the numeric codes below are this program's
// choice where the library leaves them open (docs/camera-sdk-stand-ins.md):
// node types are numbered here; pixel types are the GenICam PFNC values,
// whose bit 24 is the monochrome flag and whose bits 16..23 the bits per pixel.
//
// Every call but the four PylonDeviceFeatureIs... ones returns a result code:
// 0 done, otherwise one of the PYLONC_E_ codes, with a last error message and
// detail (GenApiGetLastErrorMessage, ...Detail) for the calling thread.
// Texts come back through a buffer and an in/out length (including the
// terminating zero); without a buffer the length alone is given.

#ifndef __cplusplus
#include <stdbool.h>
#endif
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t PYLONC_RESULT;
typedef void* PYLON_DEVICE_HANDLE;
typedef void* NODEMAP_HANDLE;
typedef void* NODE_HANDLE;
typedef void* PYLON_IMAGE_FORMAT_CONVERTER_HANDLE;

enum {
    PYLONC_E_OK = 0,
    PYLONC_E_FAIL = (int32_t)0xC2000001,           // the camera or the world refused: see the last error
    PYLONC_E_INVALID_ARGUMENT = (int32_t)0xC2000002,
    PYLONC_E_NOT_SUPPORTED = (int32_t)0xC2000003,  // an entry point this stand-in does not carry out
    PYLONC_E_NO_DEVICE = (int32_t)0xC2000004,      // index, handle or camera unknown, or gone
    PYLONC_E_ACCESS = (int32_t)0xC2000005,         // not readable, not writable or not available
    PYLONC_E_RANGE = (int32_t)0xC2000006,          // a value the feature does not take
    PYLONC_E_TIMEOUT = (int32_t)0xC2000007,
    PYLONC_E_BUFFER_TOO_SMALL = (int32_t)0xC2000008,
    PYLONC_E_BAD_FRAME = (int32_t)0xC2000009,      // a frame that came cut or garbled
    PYLONC_E_FILE = (int32_t)0xC200000A            // a feature file that cannot be read or written
};

// Node types (GenApiNodeGetType).
typedef enum {
    PylonUnknownNode = -1,
    PylonValueNode = 0,
    PylonBaseNode = 1,
    PylonIntegerNode = 2,
    PylonBooleanNode = 3,
    PylonCommandNode = 4,
    PylonFloatNode = 5,
    PylonStringNode = 6,
    PylonRegisterNode = 7,
    PylonCategoryNode = 8,
    PylonEnumerationNode = 9,
    PylonEnumEntryNode = 10,
    PylonPortNode = 11
} EPylonNodeType;

// Pixel types: GenICam PFNC values.
typedef enum {
    PylonPixelType_Undefined = -1,
    PylonPixelType_Mono1packed = 0x01010037,
    PylonPixelType_Mono2packed = 0x01020038,
    PylonPixelType_Mono4packed = 0x01040039,
    PylonPixelType_Mono8 = 0x01080001,
    PylonPixelType_Mono8signed = 0x01080002,
    PylonPixelType_Mono10 = 0x01100003,
    PylonPixelType_Mono10packed = 0x010C0004,
    PylonPixelType_Mono10p = 0x010A0046,
    PylonPixelType_Mono12 = 0x01100005,
    PylonPixelType_Mono12packed = 0x010C0006,
    PylonPixelType_Mono12p = 0x010C0047,
    PylonPixelType_Mono16 = 0x01100007,
    PylonPixelType_BayerGR8 = 0x01080008,
    PylonPixelType_BayerRG8 = 0x01080009,
    PylonPixelType_BayerGB8 = 0x0108000A,
    PylonPixelType_BayerBG8 = 0x0108000B,
    PylonPixelType_BayerGR10 = 0x0110000C,
    PylonPixelType_BayerRG10 = 0x0110000D,
    PylonPixelType_BayerGB10 = 0x0110000E,
    PylonPixelType_BayerBG10 = 0x0110000F,
    PylonPixelType_BayerGR12 = 0x01100010,
    PylonPixelType_BayerRG12 = 0x01100011,
    PylonPixelType_BayerGB12 = 0x01100012,
    PylonPixelType_BayerBG12 = 0x01100013,
    PylonPixelType_RGB8packed = 0x02180014,
    PylonPixelType_BGR8packed = 0x02180015,
    PylonPixelType_RGBA8packed = 0x02200016,
    PylonPixelType_BGRA8packed = 0x02200017,
    PylonPixelType_RGB10packed = 0x02300018,
    PylonPixelType_BGR10packed = 0x02300019,
    PylonPixelType_RGB12packed = 0x0230001A,
    PylonPixelType_BGR12packed = 0x0230001B,
    PylonPixelType_RGB16packed = 0x02300033,
    PylonPixelType_BGR10V1packed = 0x0220001C,
    PylonPixelType_BGR10V2packed = 0x0220001D,
    PylonPixelType_YUV411packed = 0x020C001E,
    PylonPixelType_YUV422packed = 0x0210001F,
    PylonPixelType_YUV444packed = 0x02180020,
    PylonPixelType_RGB8planar = 0x02180021,
    PylonPixelType_RGB10planar = 0x02300022,
    PylonPixelType_RGB12planar = 0x02300023,
    PylonPixelType_RGB16planar = 0x02300024,
    PylonPixelType_YUV422_YUYV_Packed = 0x02100032,
    PylonPixelType_BayerGR12Packed = 0x010C002A,
    PylonPixelType_BayerRG12Packed = 0x010C002B,
    PylonPixelType_BayerGB12Packed = 0x010C002C,
    PylonPixelType_BayerBG12Packed = 0x010C002D,
    PylonPixelType_BayerGR12p = 0x010C0057,
    PylonPixelType_BayerRG12p = 0x010C0059,
    PylonPixelType_BayerGB12p = 0x010C0055,
    PylonPixelType_BayerBG12p = 0x010C0053,
    PylonPixelType_BayerGR16 = 0x0110002E,
    PylonPixelType_BayerRG16 = 0x0110002F,
    PylonPixelType_BayerGB16 = 0x01100030,
    PylonPixelType_BayerBG16 = 0x01100031,
    PylonPixelType_RGB12V1packed = 0x02240034
} EPylonPixelType;

#define PYLON_PIXEL_MONO_FLAG 0x01000000
#define PYLON_PIXEL_BITS(type) (((type) >> 16) & 0xFF)

// The device-information record: zero-terminated 8-bit texts.
#define PYLON_MAX_FULL_NAME 260
#define PYLON_MAX_INFO_TEXT 64
typedef struct {
    char FullName[PYLON_MAX_FULL_NAME];
    char FriendlyName[PYLON_MAX_INFO_TEXT];
    char VendorName[PYLON_MAX_INFO_TEXT];
    char ModelName[PYLON_MAX_INFO_TEXT];
    char SerialNumber[PYLON_MAX_INFO_TEXT];  // decimal
    char DeviceClass[PYLON_MAX_INFO_TEXT];
    char DeviceVersion[PYLON_MAX_INFO_TEXT];
    char UserDefinedName[PYLON_MAX_INFO_TEXT];
} PylonDeviceInfo_t;

// Grab status: only Grabbed carries a frame.
typedef enum {
    PylonGrabStatus_Idle = 0,
    PylonGrabStatus_Queued = 1,
    PylonGrabStatus_Grabbed = 2,
    PylonGrabStatus_Canceled = 3,
    PylonGrabStatus_Failed = 4
} EPylonGrabStatus;

typedef struct {
    int32_t Status;        // EPylonGrabStatus
    int32_t PixelType;     // EPylonPixelType
    int32_t SizeX, SizeY;  // the frame's width and height
    int32_t OffsetX, OffsetY;
    size_t PayloadSize;    // bytes written into the buffer
    int32_t ErrorCode;     // 0 or a PYLONC_E_ code when Status is Failed
} PylonGrabResult_t;

#define PYLON_ACCESS_CONTROL 1
#define PYLON_ACCESS_STREAM 2

PYLONC_RESULT PylonInitialize(void);
PYLONC_RESULT PylonTerminate(void);
PYLONC_RESULT PylonEnumerateDevices(size_t* count);
PYLONC_RESULT PylonGetDeviceInfo(size_t index, PylonDeviceInfo_t* info);
PYLONC_RESULT PylonCreateDeviceByIndex(size_t index, PYLON_DEVICE_HANDLE* device);
PYLONC_RESULT PylonDeviceOpen(PYLON_DEVICE_HANDLE device, int accessMode);
PYLONC_RESULT PylonDestroyDevice(PYLON_DEVICE_HANDLE device);
PYLONC_RESULT PylonDeviceClose(PYLON_DEVICE_HANDLE device);
PYLONC_RESULT PylonDeviceIsOpen(PYLON_DEVICE_HANDLE device, bool* open);

bool PylonDeviceFeatureIsImplemented(PYLON_DEVICE_HANDLE device, const char* name);
bool PylonDeviceFeatureIsAvailable(PYLON_DEVICE_HANDLE device, const char* name);
bool PylonDeviceFeatureIsReadable(PYLON_DEVICE_HANDLE device, const char* name);
bool PylonDeviceFeatureIsWritable(PYLON_DEVICE_HANDLE device, const char* name);
PYLONC_RESULT PylonDeviceGetNodeMap(PYLON_DEVICE_HANDLE device, NODEMAP_HANDLE* map);
// Writes at most bufferSize bytes: one byte per sample up to 8 bits, two
// (least significant first) above; Bayer formats raw. A frame larger than
// the buffer fails with PYLONC_E_BUFFER_TOO_SMALL and leaves the buffer alone.
PYLONC_RESULT PylonDeviceGrabSingleFrame(PYLON_DEVICE_HANDLE device, size_t channel, void* buffer, size_t bufferSize,
                                         PylonGrabResult_t* result, bool* bufferReady, uint32_t timeoutMs);
PYLONC_RESULT PylonDeviceFeatureFromString(PYLON_DEVICE_HANDLE device, const char* name, const char* value);
PYLONC_RESULT PylonDeviceGetIntegerFeatureInt32(PYLON_DEVICE_HANDLE device, const char* name, int32_t* value);
PYLONC_RESULT PylonDeviceSetIntegerFeature(PYLON_DEVICE_HANDLE device, const char* name, int64_t value);
PYLONC_RESULT PylonDeviceSetFloatFeature(PYLON_DEVICE_HANDLE device, const char* name, double value);
PYLONC_RESULT PylonDeviceSetBooleanFeature(PYLON_DEVICE_HANDLE device, const char* name, bool value);
PYLONC_RESULT PylonFeaturePersistenceLoad(NODEMAP_HANDLE map, const char* fileName, bool verify);
PYLONC_RESULT PylonFeaturePersistenceSave(NODEMAP_HANDLE map, const char* fileName);

PYLONC_RESULT PylonImageFormatConverterCreate(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE* converter);
PYLONC_RESULT PylonImageFormatConverterGetNodeMap(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE converter, NODEMAP_HANDLE* map);
PYLONC_RESULT PylonImageFormatConverterSetOutputPixelFormat(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE converter,
                                                            int32_t pixelType);
PYLONC_RESULT PylonImageFormatConverterGetOutputPixelFormat(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE converter,
                                                            int32_t* pixelType);
PYLONC_RESULT PylonImageFormatConverterSetOutputPaddingX(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE converter,
                                                         size_t paddingX);
PYLONC_RESULT PylonImageFormatConverterGetOutputPaddingX(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE converter,
                                                         size_t* paddingX);
PYLONC_RESULT PylonImageFormatConverterConvert(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE converter, void* target,
                                               size_t targetSize, const void* source, size_t sourceSize,
                                               int32_t pixelType, uint32_t width, uint32_t height, size_t paddingX,
                                               int32_t orientation);
PYLONC_RESULT PylonImageFormatConverterGetBufferSizeForConversion(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE converter,
                                                                  int32_t pixelType, uint32_t width, uint32_t height,
                                                                  size_t* size);
PYLONC_RESULT PylonImageFormatConverterDestroy(PYLON_IMAGE_FORMAT_CONVERTER_HANDLE converter);

PYLONC_RESULT GenApiGetLastErrorMessage(char* buffer, size_t* length);
PYLONC_RESULT GenApiGetLastErrorDetail(char* buffer, size_t* length);
PYLONC_RESULT GenApiNodeMapGetNumNodes(NODEMAP_HANDLE map, size_t* count);
PYLONC_RESULT GenApiNodeMapGetNodeByIndex(NODEMAP_HANDLE map, size_t index, NODE_HANDLE* node);
// An unknown name gives a null node and PYLONC_E_OK.
PYLONC_RESULT GenApiNodeMapGetNode(NODEMAP_HANDLE map, const char* name, NODE_HANDLE* node);
PYLONC_RESULT GenApiNodeGetName(NODE_HANDLE node, char* buffer, size_t* length);
PYLONC_RESULT GenApiNodeGetDisplayName(NODE_HANDLE node, char* buffer, size_t* length);
PYLONC_RESULT GenApiNodeGetDescription(NODE_HANDLE node, char* buffer, size_t* length);
PYLONC_RESULT GenApiNodeGetType(NODE_HANDLE node, EPylonNodeType* type);
PYLONC_RESULT GenApiNodeFromString(NODE_HANDLE node, const char* value);
PYLONC_RESULT GenApiNodeToString(NODE_HANDLE node, char* buffer, size_t* length);
PYLONC_RESULT GenApiNodeIsAvailable(NODE_HANDLE node, bool* available);

PYLONC_RESULT GenApiIntegerGetValue(NODE_HANDLE node, int64_t* value);
PYLONC_RESULT GenApiIntegerGetMin(NODE_HANDLE node, int64_t* value);
PYLONC_RESULT GenApiIntegerGetMax(NODE_HANDLE node, int64_t* value);
PYLONC_RESULT GenApiIntegerGetInc(NODE_HANDLE node, int64_t* value);
PYLONC_RESULT GenApiIntegerSetValue(NODE_HANDLE node, int64_t value);
PYLONC_RESULT GenApiFloatGetValue(NODE_HANDLE node, double* value);
PYLONC_RESULT GenApiFloatGetMin(NODE_HANDLE node, double* value);
PYLONC_RESULT GenApiFloatGetMax(NODE_HANDLE node, double* value);
PYLONC_RESULT GenApiFloatGetUnit(NODE_HANDLE node, char* buffer, size_t* length);
PYLONC_RESULT GenApiFloatSetValue(NODE_HANDLE node, double value);
PYLONC_RESULT GenApiBooleanGetValue(NODE_HANDLE node, bool* value);
PYLONC_RESULT GenApiBooleanSetValue(NODE_HANDLE node, bool value);
PYLONC_RESULT GenApiEnumerationGetNumEntries(NODE_HANDLE node, size_t* count);
// Entries in the enumeration's order, available or not (GenApiNodeIsAvailable);
// an entry's name is "EnumEntry_" + the enumeration's name + "_" + the value.
PYLONC_RESULT GenApiEnumerationGetEntryByIndex(NODE_HANDLE node, size_t index, NODE_HANDLE* entry);

#ifdef __cplusplus
}
#endif
