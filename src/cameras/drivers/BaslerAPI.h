#pragma once
// The binding to the Basler pylon C library (file "libPylonC_v*.so"): finding
// it, loading it by full path at start-up, binding its entry points by name,
// and turning its error state into texts; with the table of pylon pixel types
// by name that the Basler driver reads and chooses pixel formats with.
//
// FindPylonLibraries looks in the program folder and then in each folder of
// LD_LIBRARY_PATH (entries trimmed, $VAR and ${VAR} expanded), lists each
// matching file once by full path with the version its name carries
// ("libPylonC_v7_4.so" is 7.4; none when the name holds no number), newest
// first. LoadPylon (nothing in no-device mode) tries them in that order; the
// first that loads and initialises is bound and stays loaded for the run.
// Failures are shown in message boxes through the dialog hook. CheckPylon
// reports a failed call's result through the error procedure.
//
// LoadPylon and UnloadPylon run on the main thread at start-up and at the
// end (tests: around each case); the entry points are then read from any
// thread.

#include <QString>
#include <QVersionNumber>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/PylonCalls.h"

namespace zentrel {

struct TPixelTypeEntry {
    const char* Name;
    int32_t Code;
};
extern const std::array<TPixelTypeEntry, 56> PixelTypes;

// The name of the first entry with the code; "PixelType_Undefined" when none.
QString PixelTypeName(int32_t Code);
// The code of the first entry, in table order, whose name occurs anywhere in
// Text ("PixelFormat_Mono10packed" gives Mono10); -1 when none does.
int32_t PixelTypeFromName(const QString& Text);

struct TPylonLibraryFile {
    QString Path;
    QVersionNumber Version;  // null when the name carries none
};
std::vector<TPylonLibraryFile> FindPylonLibraries();

// The library's entry points, each null when the library lacks it or is not loaded.
#define ZENTREL_PYLON_ENTRY_POINTS(X)                                                                    \
    X(PylonInitialize) X(PylonTerminate) X(PylonEnumerateDevices) X(PylonGetDeviceInfo)                \
    X(PylonCreateDeviceByIndex) X(PylonDeviceOpen) X(PylonDestroyDevice) X(PylonDeviceClose)           \
    X(PylonDeviceIsOpen) X(PylonDeviceFeatureIsImplemented) X(PylonDeviceFeatureIsAvailable)           \
    X(PylonDeviceFeatureIsReadable) X(PylonDeviceFeatureIsWritable) X(PylonDeviceGetNodeMap)           \
    X(PylonDeviceGrabSingleFrame) X(PylonDeviceFeatureFromString) X(PylonDeviceGetIntegerFeatureInt32) \
    X(PylonImageFormatConverterCreate) X(PylonImageFormatConverterGetNodeMap)                          \
    X(PylonImageFormatConverterSetOutputPixelFormat) X(PylonImageFormatConverterGetOutputPixelFormat)  \
    X(PylonImageFormatConverterSetOutputPaddingX) X(PylonImageFormatConverterGetOutputPaddingX)        \
    X(PylonImageFormatConverterConvert) X(PylonImageFormatConverterGetBufferSizeForConversion)         \
    X(PylonImageFormatConverterDestroy) X(PylonDeviceSetIntegerFeature) X(PylonDeviceSetFloatFeature)  \
    X(PylonDeviceSetBooleanFeature) X(PylonFeaturePersistenceLoad) X(PylonFeaturePersistenceSave)      \
    X(GenApiGetLastErrorMessage) X(GenApiGetLastErrorDetail) X(GenApiNodeMapGetNumNodes)               \
    X(GenApiNodeMapGetNodeByIndex) X(GenApiNodeMapGetNode) X(GenApiNodeGetName)                        \
    X(GenApiNodeGetDisplayName) X(GenApiNodeGetDescription) X(GenApiNodeGetType)                       \
    X(GenApiNodeFromString) X(GenApiNodeToString) X(GenApiIntegerGetValue) X(GenApiIntegerGetMin)      \
    X(GenApiIntegerGetMax) X(GenApiIntegerGetInc) X(GenApiIntegerSetValue) X(GenApiFloatGetValue)      \
    X(GenApiFloatGetMin) X(GenApiFloatGetMax) X(GenApiFloatGetUnit) X(GenApiFloatSetValue)             \
    X(GenApiBooleanGetValue) X(GenApiBooleanSetValue) X(GenApiEnumerationGetNumEntries)                \
    X(GenApiEnumerationGetEntryByIndex) X(GenApiNodeIsAvailable)

struct TPylonEntryPoints {
#define ZENTREL_PYLON_POINTER(name) decltype(&::name) name = nullptr;
    ZENTREL_PYLON_ENTRY_POINTS(ZENTREL_PYLON_POINTER)
#undef ZENTREL_PYLON_POINTER
};

void LoadPylon();
// Forgets the entry points and unloads the library.
void UnloadPylon();
// The bound entry points (all null before LoadPylon bound a library).
const TPylonEntryPoints& Pylon();
// The full path of the loaded library; empty when none is loaded.
QString PylonLibraryPath();

// True for 0; otherwise reports "Basler error : " + the library's last error
// message + " : " + its detail through ShowError and returns false.
bool CheckPylon(PYLONC_RESULT Result);

// One of the library's texts (the last error message or detail): the length
// is asked for first, then at most that many bytes are read, up to the first
// zero byte. A call that fails, or a length of none, gives an empty text.
using TPylonTextCall = PYLONC_RESULT (*)(char* buffer, size_t* length);
QString FetchPylonText(TPylonTextCall call);

}  // namespace zentrel
