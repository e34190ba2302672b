#pragma once
// The manual help as the program starts it, in a temporary program folder:
// <dir>/tree/build/bin/zentrel with the development tree's manual linked in
// as <dir>/tree/manual-zentrel (or none), the all-users documents folder
// <dir>/docs, and a default browser that records the addresses it is given.
// THelpEnvironment is that for a fixture of its own; HelpFixture adds the log.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "app/help/ManualHelp.h"

namespace zentrel::test {

class THelpEnvironment {
public:
    THelpEnvironment();
    ~THelpEnvironment();
    THelpEnvironment(const THelpEnvironment&) = delete;
    THelpEnvironment& operator=(const THelpEnvironment&) = delete;

    // Links the development tree's manual where the program looks for it.
    void InstallManual();
    QString Docs() const { return FDir.path() + "/docs/"; }
    QString Root() const { return FDir.path() + "/tree/manual-zentrel/site/"; }
    QString Folder() const { return FDir.path(); }

    QStringList Opened;  // addresses given to the default browser

private:
    QTemporaryDir FDir;
    TDefaultBrowser FPreviousBrowser;
};

class HelpFixture : public ::testing::Test {
protected:
    std::unique_ptr<THelpEnvironment> Help;
    QStringList& Opened();

    void SetUp() override;
    void TearDown() override;
    void InstallManual() { Help->InstallManual(); }
    QString Docs() const { return Help->Docs(); }
    QString Root() const { return Help->Root(); }
};

}  // namespace zentrel::test
