#pragma once
// Fixtures of the support-vector tests: a program log in a temporary folder
// whose lines are collected, message boxes recorded instead of shown, and
// either no library (as the program starts) or the real libsvm with the
// shared worker pool.

#include "../LoggedTestSupport.h"
#include "analysis/svm/libsvm.h"
#include "analysis/svm/svmface.h"
#include "core/threads/UMultiThread.h"

namespace zentrel::test {

class SvmTest : public TLoggedTest {
protected:
    SvmTest() : TLoggedTest(true) {}

    void SetUp() override {
        TLoggedTest::SetUp();
        StartLibSvm();
    }

    void TearDown() override {
        UnloadSvmLibrary();
        TLoggedTest::TearDown();
    }
};

// The real library and the shared pool.
class LoadedSvmTest : public SvmTest {
protected:
    void SetUp() override {
        SvmTest::SetUp();
        ASSERT_TRUE(LoadSvmLibrary()) << "libsvm.so.3 (Debian's libsvm3) must be installed";
        StartSharedPool();
    }
    void TearDown() override {
        StopSharedPool();
        SvmTest::TearDown();
    }
};

// C-SVC with RBF kernel and the usual libsvm values.
inline TAllParams RbfParams(double C = 1, double gamma = 0.5) {
    TAllParams p;
    p.svm_pars = DefaultSvmParameter();
    p.svm_pars.C = C;
    p.svm_pars.gamma = gamma;
    p.n_fold = 5;
    return p;
}

}  // namespace zentrel::test
