/*
 * Binds six CBLAS functions from a dynamic library and hands them out as a table of pointers. One
 * static state holds the library handle and the table, so loading fills what BLAS() returns by
 * reference and unloading empties it. BLASLoaded() speaks for the library alone: a name that was
 * not found leaves its pointer null, so test a pointer before calling through it.
 */
#include "core/numerics/BLASWrapper.h"

#include "core/numerics/LibCBLAS.h"
#include "platform/DynamicLibrary.h"

namespace zentrel {

namespace {

struct TBLASWrapperState {
    TDynamicLibrary Library;
    TBLASWrapperEntryPoints Entries;
};

TBLASWrapperState& State() {
    static TBLASWrapperState state;
    return state;
}

template <typename F>
bool Bind(const TDynamicLibrary& library, F& pointer, const char* name) {
    pointer = library.Function<F>(name);
    return pointer != nullptr;
}

}  // namespace

bool LoadBLAS(const QString& LibName) {
    TBLASWrapperState& s = State();
    if (s.Library.Loaded()) return true;
    if (!s.Library.Load(LibName)) return false;
    TBLASWrapperEntryPoints& e = s.Entries;
    // Every name is looked up, even after a missing one.
    const bool found[] = {
        Bind(s.Library, e.cblas_dgemv, "cblas_dgemv"), Bind(s.Library, e.cblas_dgemm, "cblas_dgemm"),
        Bind(s.Library, e.cblas_ddot, "cblas_ddot"),   Bind(s.Library, e.cblas_sgemv, "cblas_sgemv"),
        Bind(s.Library, e.cblas_sgemm, "cblas_sgemm"), Bind(s.Library, e.cblas_sdot, "cblas_sdot"),
    };
    for (bool f : found)
        if (!f) return false;
    return true;
}

void UnloadBLAS() {
    TBLASWrapperState& s = State();
    // Cleared before the library goes, so the table keeps no address into unloaded code.
    s.Entries = {};
    s.Library.Unload();
}

bool BLASLoaded() { return State().Library.Loaded(); }

const TBLASWrapperEntryPoints& BLAS() { return State().Entries; }

void StartBLASWrapper() { LoadBLAS(QString::fromLatin1(OpenBLASFileName)); }

void StopBLASWrapper() { UnloadBLAS(); }

}  // namespace zentrel
