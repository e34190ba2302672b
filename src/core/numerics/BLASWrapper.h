#pragma once
// The small BLAS binding: its own handle on the OpenBLAS library and six
// CBLAS entry points (argument lists as in the system's cblas.h). A missing
// library or name leaves the pointers empty and is not reported.
//
// Threads: load and unload run at module start and end on the main thread.

#include <QString>
#include <cblas.h>

namespace zentrel {

struct TBLASWrapperEntryPoints {
    decltype(&::cblas_dgemv) cblas_dgemv = nullptr;
    decltype(&::cblas_dgemm) cblas_dgemm = nullptr;
    decltype(&::cblas_ddot) cblas_ddot = nullptr;
    decltype(&::cblas_sgemv) cblas_sgemv = nullptr;
    decltype(&::cblas_sgemm) cblas_sgemm = nullptr;
    decltype(&::cblas_sdot) cblas_sdot = nullptr;
};

// True at once when the library is already loaded; else loads it (False when
// that fails) and binds the six entry points, True only when all were found.
// The library stays loaded in either case.
bool LoadBLAS(const QString& LibName);
// Frees the library when loaded and clears the entry points.
void UnloadBLAS();

bool BLASLoaded();
const TBLASWrapperEntryPoints& BLAS();

// Module start and end: LoadBLAS of the OpenBLAS file name (result ignored); UnloadBLAS.
void StartBLASWrapper();
void StopBLASWrapper();

}  // namespace zentrel
