/*
 * Sets up a throwaway program folder for help tests and starts the services on it: first the ini
 * file with its paths, then the manual help, then a browser that records addresses. The destructor
 * undoes this in reverse. The fixture starts the log after the environment and stops it before.
 */
#include "HelpFixture.h"

#include <QDir>
#include <QFile>

#include "app/help/ZentrelHelp.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"

namespace zentrel::test {

THelpEnvironment::THelpEnvironment() {
    QDir(FDir.path()).mkpath("tree/build/bin");
    QDir(FDir.path()).mkpath("docs");
    StartDefaultIniFile({FDir.path() + "/tree/build/bin/zentrel", FDir.path() + "/roaming", Docs(),
                         FDir.path() + "/home/Documents", QString()});
    StartManualHelp();
    FPreviousBrowser = SetDefaultBrowser([this](const QString& url) { Opened << url; });
}

THelpEnvironment::~THelpEnvironment() {
    SetDefaultBrowser(FPreviousBrowser);
    StopManualHelp();
    StopDefaultIniFile();
}

void THelpEnvironment::InstallManual() {
    // A failed assertion leaves only this method; the calling test runs on.
    ASSERT_TRUE(
        QFile::link(QStringLiteral(ZENTREL_FIXTURES "/../../manual-zentrel"), FDir.path() + "/tree/manual-zentrel"));
}

QStringList& HelpFixture::Opened() { return Help->Opened; }

void HelpFixture::SetUp() {
    Help = std::make_unique<THelpEnvironment>();
    StartSyslogger();
    RegisterZentrelHelp();
}

void HelpFixture::TearDown() {
    StopSyslogger();
    Help.reset();
}

}  // namespace zentrel::test
