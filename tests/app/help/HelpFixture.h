#pragma once
// The manual help as the program starts it, in a temporary program folder:
// <dir>/tree/build/bin/zentrel with the development tree's manual linked in
// as <dir>/tree/manual-zentrel (or none), the all-users documents folder
// <dir>/docs, the log, and a default browser that records the addresses it is given.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "app/help/ManualHelp.h"

namespace zentrel::test {

class HelpFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList Opened;  // addresses given to the default browser
    TDefaultBrowser FPreviousBrowser;

    void SetUp() override;
    void TearDown() override;
    // Links the development tree's manual where the program looks for it.
    void InstallManual();
    QString Docs() const { return dir.path() + "/docs/"; }
    QString Root() const { return dir.path() + "/tree/manual-zentrel/site/"; }
};

}  // namespace zentrel::test
