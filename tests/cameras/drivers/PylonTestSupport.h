#pragma once
// The fixture of the pylon binding's tests: a program folder, a library
// search path of the test's own (LD_LIBRARY_PATH, the test's folder unless a
// case sets another) and the pending-error list; nothing of the binding is
// left loaded after a case.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "DriverTestSupport.h"
#include "SimHarness.h"
#include "TestSupport.h"
#include "cameras/drivers/BaslerAPI.h"
#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"

namespace zentrel::test {

class TPylonBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        StartErrorMessages();
        NoGizmoMode = false;
    }
    void TearDown() override {
        UnloadPylon();
        StopErrorMessages();
        NoGizmoMode = false;
    }
    QString Folder(const QString& name) {
        QDir(Dir.path()).mkpath(name);
        return Dir.path() + "/" + name;
    }
    // A file that only looks like a library by its name.
    QString Damaged(const QString& folder, const QString& name) {
        const QString path = folder + "/" + name;
        WriteFile(path, "not a shared object\n");
        return path;
    }
    // A copy of a library under the name in the test's folder.
    QString Place(const QString& library, const QString& name) {
        const QString path = Dir.path() + "/" + name;
        EXPECT_TRUE(QFile::copy(library, path)) << path.toStdString();
        return path;
    }

    TProgramSettings Settings;
    QTemporaryDir Dir;
    TScopedEnv SearchPath{"LD_LIBRARY_PATH", Dir.path().toLocal8Bit()};
};

}  // namespace zentrel::test
