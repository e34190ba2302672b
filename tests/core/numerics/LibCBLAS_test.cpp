// The two BLAS bindings against the real OpenBLAS library, and with a
// library file that does not exist.

#include "core/numerics/BLASWrapper.h"
#include "core/numerics/LibCBLAS.h"
#include "core/numerics/MatrixAlgebra.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <random>

namespace zentrel {
namespace {

// Has the form of a library name but is meant not to be found, so that a failed load can be
// tested.
constexpr const char* MissingLibrary = "libzentrel-no-such-blas.so.0";

// Counts the entry points that are bound, that is not null. The lists of names apply a macro to
// each entry, so an entry added to a list is counted here without further change.
int BoundCount(const TCBLASEntryPoints& e) {
    int n = 0;
#define ZENTREL_COUNT_OPENBLAS(name) n += e.name != nullptr;
// The lists hold bare names; the CBLAS and LAPACKE members carry a prefix that is pasted on here,
// while the OpenBLAS names are used as they are.
#define ZENTREL_COUNT_CBLAS(name) n += e.cblas_##name != nullptr;
#define ZENTREL_COUNT_LAPACKE(name) n += e.LAPACKE_##name != nullptr;
    ZENTREL_OPENBLAS_ENTRIES(ZENTREL_COUNT_OPENBLAS)
    ZENTREL_CBLAS_ENTRIES(ZENTREL_COUNT_CBLAS)
    ZENTREL_LAPACKE_ENTRIES(ZENTREL_COUNT_LAPACKE)
    return n;
}

int BoundCount(const TBLASWrapperEntryPoints& e) {
    return (e.cblas_dgemv != nullptr) + (e.cblas_dgemm != nullptr) + (e.cblas_ddot != nullptr) +
           (e.cblas_sgemv != nullptr) + (e.cblas_sgemm != nullptr) + (e.cblas_sdot != nullptr);
}

// Each entry expands to +1, so the lists turn into the sum 0 +1 +1 ... that the compiler can
// evaluate.
#define ZENTREL_ONE(name) +1
constexpr int EntryPointCount = 0 ZENTREL_OPENBLAS_ENTRIES(ZENTREL_ONE) ZENTREL_CBLAS_ENTRIES(ZENTREL_ONE)
    ZENTREL_LAPACKE_ENTRIES(ZENTREL_ONE);
#undef ZENTREL_ONE
// Has to be changed together with the lists: an entry lost or added by accident stops the build.
static_assert(EntryPointCount == 149);

// The seed only makes runs repeatable. The tests compare with results computed from the same
// matrix, so they do not depend on the particular values.
TDoubleMatrix RandomMatrix(int rows, int cols, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    TDoubleMatrix m(rows, TDoubleVector(cols));
    for (TDoubleVector& row : m)
        for (double& x : row) x = value(generator);
    return m;
}

// The library takes one contiguous block, while the rows of a TDoubleMatrix are separate vectors.
// The row stride of the result is the number of columns.
std::vector<double> RowMajor(const TDoubleMatrix& m) {
    std::vector<double> flat;
    for (const TDoubleVector& row : m) flat.insert(flat.end(), row.begin(), row.end());
    return flat;
}

// The plain product, the reference for the library's.
TDoubleMatrix Product(const TDoubleMatrix& a, const TDoubleMatrix& b) {
    TDoubleMatrix c(a.size(), TDoubleVector(b[0].size(), 0.0));
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b[0].size(); ++j)
            for (size_t k = 0; k < b.size(); ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

using DgemmFunction = decltype(&::cblas_dgemm);

void ExpectProductMatches(DgemmFunction dgemm) {
    // A failed assertion leaves only this function, but that is enough to avoid a call through a
    // null pointer.
    ASSERT_NE(dgemm, nullptr);
    // The three sizes 7, 5 and 4 all differ, so exchanged dimensions or strides would show in the
    // result.
    const TDoubleMatrix a = RandomMatrix(7, 5, 1), b = RandomMatrix(5, 4, 2);
    const std::vector<double> fa = RowMajor(a), fb = RowMajor(b);
    std::vector<double> fc(7 * 4, 0.0);
    // In row-major order the strides are the column counts 5, 4 and 4. The factor 0.0 makes the
    // library ignore what fc held before.
    dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 7, 4, 5, 1.0, fa.data(), 5, fb.data(), 4, 0.0, fc.data(), 4);
    const TDoubleMatrix expected = Product(a, b);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(fc[i * 4 + j], expected[i][j], 1e-12);
}

TEST(LibCBLASTest, BindsEveryEntryPointOfTheRealLibrary) {
    StartLibCBLAS();
    EXPECT_TRUE(LibCBLASLoaded());
    EXPECT_EQ(LibCBLASFileName(), "libopenblas.so.0");
    EXPECT_EQ(LibCBLASLoadCount(), 1);
    EXPECT_EQ(BoundCount(CBLAS()), EntryPointCount);
    EXPECT_GT(CBLAS().openblas_get_num_procs(), 0);
    EXPECT_NE(QString::fromLatin1(CBLAS().openblas_get_config()), "");
    // A name that the library does not export gives null, not an exception.
    EXPECT_EQ(GetCBLASProc("no_such_routine"), nullptr);
    StopLibCBLAS();
    // Stopping must also clear the table and the file name, since pointers into an unloaded
    // library would be dangling.
    EXPECT_FALSE(LibCBLASLoaded());
    EXPECT_EQ(BoundCount(CBLAS()), 0);
    EXPECT_EQ(LibCBLASFileName(), "");
}

TEST(LibCBLASTest, ProductThroughTheBindingMatchesThePlainProduct) {
    StartLibCBLAS();
    ExpectProductMatches(CBLAS().cblas_dgemm);
    const TDoubleVector x{1, 2, 3}, y{4, -5, 6};
    // 4 - 10 + 18 = 12, exact in floating point.
    EXPECT_DOUBLE_EQ(CBLAS().cblas_ddot(3, x.data(), 1, y.data(), 1), 12.0);
    StopLibCBLAS();
}

TEST(LibCBLASTest, InversionThroughTheBindingMatchesMatrixInverse) {
    StartLibCBLAS();
    ASSERT_NE(CBLAS().LAPACKE_sgetrf, nullptr);
    ASSERT_NE(CBLAS().LAPACKE_sgetri, nullptr);
    const int n = 6;
    TDoubleMatrix a = RandomMatrix(n, n, 3);
    for (int i = 0; i < n; ++i) a[i][i] += 4.0;  // well conditioned
    std::vector<float> fa;
    for (double x : RowMajor(a)) fa.push_back(static_cast<float>(x));
    std::vector<lapack_int> pivots(n);
    // The factorisation overwrites fa and fills the pivots, and the inversion needs both, so the
    // order is fixed. A return value of 0 means success.
    ASSERT_EQ(CBLAS().LAPACKE_sgetrf(LAPACK_ROW_MAJOR, n, n, fa.data(), n, pivots.data()), 0);
    ASSERT_EQ(CBLAS().LAPACKE_sgetri(LAPACK_ROW_MAJOR, n, fa.data(), n, pivots.data()), 0);
    const TDoubleMatrix expected = MatrixInverse(a);
    // The library works in single precision here and the reference in double, hence the wider
    // tolerance.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) EXPECT_NEAR(fa[i * n + j], expected[i][j], 1e-5);
    StopLibCBLAS();
}

TEST(LibCBLASTest, SecondLoadOnlyCountsAndLastUnloadFrees) {
    LoadLibCBLAS("libopenblas.so.0");
    const auto dgemm = CBLAS().cblas_dgemm;
    LoadLibCBLAS("libopenblas.so.0");
    // Loads are counted and each needs its own release: the first one below only lowers the count
    // from 2 to 1 and leaves the table bound, the second frees the library.
    EXPECT_EQ(LibCBLASLoadCount(), 2);
    EXPECT_EQ(CBLAS().cblas_dgemm, dgemm);
    UnloadLibCBLAS();
    EXPECT_TRUE(LibCBLASLoaded());
    EXPECT_EQ(BoundCount(CBLAS()), EntryPointCount);
    StopLibCBLAS();
    EXPECT_FALSE(LibCBLASLoaded());
    EXPECT_EQ(BoundCount(CBLAS()), 0);
    EXPECT_EQ(LibCBLASLoadCount(), 0);
}

TEST(LibCBLASTest, SecondLoadFromAnotherFileRaises) {
    StartLibCBLAS();
    try {
        LoadLibCBLAS("libblas.so.3");
        // Reached only if the call above returns instead of raising.
        ADD_FAILURE() << "no error raised";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "LibCBLAS already loaded from a different DLL");
    }
    // The refused load leaves the first binding in place.
    EXPECT_EQ(LibCBLASFileName(), "libopenblas.so.0");
    UnloadLibCBLAS();
    StopLibCBLAS();
    EXPECT_FALSE(LibCBLASLoaded());
}

TEST(LibCBLASTest, MissingLibraryLeavesBothBindingsEmpty) {
    // A missing file does not raise an error; callers have to ask whether the library is loaded.
    LoadLibCBLAS(MissingLibrary);
    EXPECT_FALSE(LibCBLASLoaded());
    EXPECT_EQ(BoundCount(CBLAS()), 0);
    // Look-ups without a library return null. The name is given without its cblas_ or LAPACKE_
    // prefix.
    EXPECT_EQ(GetCBLASProc("dgemm"), nullptr);
    EXPECT_EQ(GetLAPACKEProc("sgetrf"), nullptr);
    StopLibCBLAS();
    EXPECT_EQ(LibCBLASLoadCount(), 0);

    // Unlike LoadLibCBLAS, this one reports the failure through its return value.
    EXPECT_FALSE(LoadBLAS(MissingLibrary));
    EXPECT_FALSE(BLASLoaded());
    EXPECT_EQ(BoundCount(BLAS()), 0);
    UnloadBLAS();
}

TEST(LibCBLASTest, LibraryWithoutTheNamesIsLoadedWithEmptyEntryPoints) {
    // The C library is present but exports none of the OpenBLAS and CBLAS names.
    LoadLibCBLAS("libc.so.6");
    // Loaded means only that the file could be opened. Each entry point has to be tested for null
    // before it is called.
    EXPECT_TRUE(LibCBLASLoaded());
    const TCBLASEntryPoints& e = CBLAS();
    EXPECT_EQ(e.openblas_get_num_procs, nullptr);
    EXPECT_EQ(e.cblas_dgemm, nullptr);
    EXPECT_EQ(e.cblas_ddot, nullptr);
    EXPECT_EQ(GetCBLASProc("dgemm"), nullptr);
    StopLibCBLAS();
    EXPECT_FALSE(LibCBLASLoaded());
    EXPECT_EQ(BoundCount(CBLAS()), 0);
}

TEST(BLASWrapperTest, BindsSixEntryPointsOnItsOwnHandle) {
    StartLibCBLAS();
    StartBLASWrapper();
    EXPECT_TRUE(BLASLoaded());
    EXPECT_EQ(BoundCount(BLAS()), 6);
    // The file name is not compared here, whereas LoadLibCBLAS raises an error for a second,
    // different file.
    EXPECT_TRUE(LoadBLAS(MissingLibrary));  // already loaded: true at once
    ExpectProductMatches(BLAS().cblas_dgemm);
    // The wrapper is stopped first, while the full binding is still loaded, so that the product
    // below can show that they are independent.
    StopBLASWrapper();
    EXPECT_FALSE(BLASLoaded());
    EXPECT_EQ(BoundCount(BLAS()), 0);
    // The full binding keeps its own handle and stays usable.
    ExpectProductMatches(CBLAS().cblas_dgemm);
    StopLibCBLAS();
}

TEST(BLASWrapperTest, LibraryWithoutTheNamesStaysLoadedAndReportsFalse) {
    // The C library is present but has none of the six names.
    EXPECT_FALSE(LoadBLAS("libc.so.6"));
    // The return value speaks for the entry points, not for the handle: after false the library
    // can still be loaded and has to be released with UnloadBLAS.
    EXPECT_TRUE(BLASLoaded());
    EXPECT_EQ(BoundCount(BLAS()), 0);
    UnloadBLAS();
    EXPECT_FALSE(BLASLoaded());
}

}  // namespace
}  // namespace zentrel
