#pragma once
// Run-time binding of the OpenBLAS library with its CBLAS and LAPACKE
// interfaces. The library is not linked: LoadLibCBLAS opens it by file name
// and looks up every entry point below; a missing library or name leaves the
// pointer empty and is not reported. Argument lists are those of the
// published interfaces (the system's cblas.h and lapacke.h give the types).
//
// Debian builds the LAPACKE interface as a library of its own; LAPACKE names
// the main library lacks are looked up in LapackeCompanionName, opened and
// freed together with it.
//
// Threads: load and unload run at module start and end on the main thread;
// the entry points may be called from any thread in between.

#include <QString>
#include <cblas.h>
#include <complex>
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <lapacke.h>

#include <cstdint>

namespace zentrel {

// The file names of the library the program's start loads.
inline constexpr const char* OpenBLASFileName = "libopenblas.so.0";
inline constexpr const char* LapackeCompanionName = "liblapacke.so.3";

// The five OpenBLAS control names, bound as they stand.
#define ZENTREL_OPENBLAS_ENTRIES(X)                                                          \
    X(openblas_set_num_threads) X(openblas_get_num_threads) X(openblas_get_num_procs)        \
    X(openblas_get_config) X(openblas_get_corename)

// The CBLAS names without their "cblas_" prefix, in binding order.
#define ZENTREL_CBLAS_ENTRIES(X)                                                             \
    X(sdsdot) X(dsdot) X(sdot) X(ddot) X(cdotu_sub) X(cdotc_sub) X(zdotu_sub) X(zdotc_sub)   \
    X(snrm2) X(sasum) X(dnrm2) X(dasum) X(scnrm2) X(scasum) X(dznrm2) X(dzasum)              \
    X(isamax) X(idamax) X(icamax) X(izamax)                                                  \
    X(sswap) X(scopy) X(saxpy) X(dswap) X(dcopy) X(daxpy)                                    \
    X(cswap) X(ccopy) X(caxpy) X(zswap) X(zcopy) X(zaxpy)                                    \
    X(srotg) X(srotmg) X(srot) X(srotm) X(drotg) X(drotmg) X(drot) X(drotm)                  \
    X(sscal) X(dscal) X(cscal) X(zscal) X(csscal) X(zdscal)                                  \
    X(sgemv) X(sgbmv) X(strmv) X(stbmv) X(stpmv) X(strsv) X(stbsv) X(stpsv)                  \
    X(dgemv) X(dgbmv) X(dtrmv) X(dtbmv) X(dtpmv) X(dtrsv) X(dtbsv) X(dtpsv)                  \
    X(cgemv) X(cgbmv) X(ctrmv) X(ctbmv) X(ctpmv) X(ctrsv) X(ctbsv) X(ctpsv)                  \
    X(zgemv) X(zgbmv) X(ztrmv) X(ztbmv) X(ztpmv) X(ztrsv) X(ztbsv) X(ztpsv)                  \
    X(ssymv) X(ssbmv) X(sspmv) X(sger) X(ssyr) X(sspr) X(ssyr2) X(sspr2)                     \
    X(dsymv) X(dsbmv) X(dspmv) X(dger) X(dsyr) X(dspr) X(dsyr2) X(dspr2)                     \
    X(chemv) X(chbmv) X(chpmv) X(cgeru) X(cgerc) X(cher) X(chpr) X(cher2) X(chpr2)           \
    X(zhemv) X(zhbmv) X(zhpmv) X(zgeru) X(zgerc) X(zher) X(zhpr) X(zher2) X(zhpr2)           \
    X(sgemm) X(ssymm) X(ssyrk) X(ssyr2k) X(strmm) X(strsm)                                   \
    X(dgemm) X(dsymm) X(dsyrk) X(dsyr2k) X(dtrmm) X(dtrsm)                                   \
    X(cgemm) X(csymm) X(csyrk) X(csyr2k) X(ctrmm) X(ctrsm)                                   \
    X(zgemm) X(zsymm) X(zsyrk) X(zsyr2k) X(ztrmm) X(ztrsm)                                   \
    X(chemm) X(cherk) X(cher2k) X(zhemm) X(zherk) X(zher2k)

// The LAPACKE names without their "LAPACKE_" prefix.
#define ZENTREL_LAPACKE_ENTRIES(X) X(sgetrf) X(sgetri)

// One pointer per entry point, named as the library exports it; empty where
// the library lacks the name. One block, so that unloading clears it at once.
struct TCBLASEntryPoints {
#define ZENTREL_OPENBLAS_POINTER(name) decltype(&::name) name = nullptr;
#define ZENTREL_CBLAS_POINTER(name) decltype(&::cblas_##name) cblas_##name = nullptr;
#define ZENTREL_LAPACKE_POINTER(name) decltype(&::LAPACKE_##name) LAPACKE_##name = nullptr;
    ZENTREL_OPENBLAS_ENTRIES(ZENTREL_OPENBLAS_POINTER)
    ZENTREL_CBLAS_ENTRIES(ZENTREL_CBLAS_POINTER)
    ZENTREL_LAPACKE_ENTRIES(ZENTREL_LAPACKE_POINTER)
#undef ZENTREL_OPENBLAS_POINTER
#undef ZENTREL_CBLAS_POINTER
#undef ZENTREL_LAPACKE_POINTER
};

// Counts one load; the first loads the library and binds every entry point.
// A later load with another file name raises EAssertionFailed
// ("LibCBLAS already loaded from a different DLL").
void LoadLibCBLAS(const QString& LibName);
// Counts one load down; the last frees the library and clears every pointer.
void UnloadLibCBLAS();

// The address of "cblas_" + Name or "LAPACKE_" + Name in the loaded library;
// nullptr when missing or not loaded.
void* GetCBLASProc(const char* Name);
void* GetLAPACKEProc(const char* Name);

bool LibCBLASLoaded();          // True only after a load that found the library
QString LibCBLASFileName();     // the name of the first load; cleared by StopLibCBLAS
int32_t LibCBLASLoadCount();
const TCBLASEntryPoints& CBLAS();

// Module start and end: load OpenBLASFileName; unload and forget the file name.
void StartLibCBLAS();
void StopLibCBLAS();

}  // namespace zentrel
