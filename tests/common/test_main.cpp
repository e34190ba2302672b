#include <QApplication>
#include <gtest/gtest.h>

#include "TestSupport.h"

// ThreadSanitizer's suppressions for the test suites built with it. Qt is
// not instrumented: its own locks (the posted-event queues, the semaphore of
// a blocking queued call) are invisible to the sanitizer, so Qt's internal
// copying under those locks looks like a race. Suppressed are the races with
// an access inside Qt's core library (its posted-event lists) and the
// hand-off of Synchronize, whose function object Qt deletes after its
// blocking queued call returns. Our own events are marked with HandOver and
// TakeOver (platform/ThreadHandoff.h) instead.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\n"
           "race:zentrel::Synchronize\n";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    zentrel::test::InstallFailingDialogHook();
    return RUN_ALL_TESTS();
}
