#pragma once
// Binding of the optional superpixel library, loaded by file name at start-up.
// The program only looks the entry points up; it calls none of them. When the
// library is missing every entry point stays empty and nothing is reported.

namespace zentrel {

// An entry point of the library; its real signature is the library's own.
using TSlicEntryPoint = void (*)();

struct TSlicBinding {
    TSlicEntryPoint NewSLIC = nullptr;
    TSlicEntryPoint DeleteSLICHandle = nullptr;
    TSlicEntryPoint DoSuperpixelSegmentation_ForGivenStepSize = nullptr;
    TSlicEntryPoint DoSuperpixelSegmentation_ForGivenK = nullptr;
};

// File name under which the library is loaded.
inline constexpr const char* SlicLibraryName = "libslic.so";

// Loads the library and looks up its entry points; called once at start-up.
// The library stays loaded until StopSlicBinding at program end.
void StartSlicBinding();
void StopSlicBinding();

// The entry points found by StartSlicBinding (all empty before it, after
// StopSlicBinding and when the library is missing).
const TSlicBinding& Slic();

}  // namespace zentrel
