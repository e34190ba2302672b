/*
 * Runs the linked tests inside an application object, on Qt's offscreen platform unless the
 * environment already names another one.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    zentrel::TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    zentrel::test::InstallFailingDialogHook();
    return RUN_ALL_TESTS();
}
