/*
 * Opens the BLAS library at run time and keeps its handles, load count and function pointers in
 * one process-wide state. The first load fills the pointer block through the name lists of the
 * header, and the unload that brings the count back to 0 empties it. Callers reach the functions
 * through CBLAS(), so loads and unloads have to be paired around that use.
 */
#include "core/numerics/LibCBLAS.h"

#include "platform/DynamicLibrary.h"
#include "platform/Exceptions.h"

#include <atomic>
#include <string>

namespace zentrel {

namespace {

struct TLibCBLASState {
    TDynamicLibrary Library;
    TDynamicLibrary Lapacke;  // Debian's separate LAPACKE interface, when needed
    QString FileName;
    std::atomic<int32_t> LoadCount{0};
    bool Loaded = false;
    TCBLASEntryPoints Entries;
};

// The local static is built on the first call, so the state exists however early another unit asks
// for it.
TLibCBLASState& State() {
    static TLibCBLASState state;
    return state;
}

void* Lookup(const TDynamicLibrary& library, const char* prefix, const char* name) {
    return library.Symbol((std::string(prefix) + name).c_str());
}

template <typename F>
void Bind(F& pointer, void* address) {
    pointer = reinterpret_cast<F>(address);
}

// The macros turn a list name into both the looked-up string and the member: ddot is searched as
// "cblas_ddot" and stored in e.cblas_ddot. A name that is not found stores a null pointer.
void BindAll(TCBLASEntryPoints& e) {
#define ZENTREL_BIND_OPENBLAS(name) Bind(e.name, State().Library.Symbol(#name));
#define ZENTREL_BIND_CBLAS(name) Bind(e.cblas_##name, GetCBLASProc(#name));
#define ZENTREL_BIND_LAPACKE(name) Bind(e.LAPACKE_##name, GetLAPACKEProc(#name));
    ZENTREL_OPENBLAS_ENTRIES(ZENTREL_BIND_OPENBLAS)
    ZENTREL_CBLAS_ENTRIES(ZENTREL_BIND_CBLAS)
    ZENTREL_LAPACKE_ENTRIES(ZENTREL_BIND_LAPACKE)
#undef ZENTREL_BIND_OPENBLAS
#undef ZENTREL_BIND_CBLAS
#undef ZENTREL_BIND_LAPACKE
}

}  // namespace

void LoadLibCBLAS(const QString& LibName) {
    TLibCBLASState& s = State();
    if (s.LoadCount.fetch_add(1) + 1 > 1) {
        Assert(LibName == s.FileName, QStringLiteral("LibCBLAS already loaded from a different DLL"));
        return;
    }
    s.FileName = LibName;
    if (!s.Library.Load(LibName)) {
        // The failed attempt stays counted, so further loads return early without trying again
        // until the count has gone back to 0.
        s.Loaded = false;
        return;
    }
    BindAll(s.Entries);
    s.Loaded = true;
}

void UnloadLibCBLAS() {
    TLibCBLASState& s = State();
    if (s.LoadCount.fetch_sub(1) - 1 != 0 || !s.Library.Loaded()) return;
    // The pointers are emptied before the libraries are released, so none is left pointing into
    // unloaded code.
    s.Entries = {};
    s.Lapacke.Unload();
    s.Library.Unload();
    s.Loaded = false;
}

void* GetCBLASProc(const char* Name) { return Lookup(State().Library, "cblas_", Name); }

void* GetLAPACKEProc(const char* Name) {
    TLibCBLASState& s = State();
    if (void* address = Lookup(s.Library, "LAPACKE_", Name)) return address;
    if (!s.Library.Loaded()) return nullptr;
    // The companion is opened on the first name the main library lacks, and not at all when the
    // main library has them all.
    if (!s.Lapacke.Loaded()) s.Lapacke.Load(LapackeCompanionName);
    return Lookup(s.Lapacke, "LAPACKE_", Name);
}

bool LibCBLASLoaded() { return State().Loaded; }

QString LibCBLASFileName() { return State().FileName; }

int32_t LibCBLASLoadCount() { return State().LoadCount.load(); }

const TCBLASEntryPoints& CBLAS() { return State().Entries; }

void StartLibCBLAS() { LoadLibCBLAS(QString::fromLatin1(OpenBLASFileName)); }

void StopLibCBLAS() {
    UnloadLibCBLAS();
    State().FileName.clear();
}

}  // namespace zentrel
