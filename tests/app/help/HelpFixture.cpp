#include "HelpFixture.h"

#include <QDir>
#include <QFile>

#include "app/help/ZentrelHelp.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"

namespace zentrel::test {

void HelpFixture::SetUp() {
    QDir(dir.path()).mkpath("tree/build/bin");
    QDir(dir.path()).mkpath("docs");
    StartDefaultIniFile({dir.path() + "/tree/build/bin/zentrel", dir.path() + "/roaming", Docs(),
                         dir.path() + "/home/Documents"});
    StartSyslogger();
    StartManualHelp();
    FPreviousBrowser = SetDefaultBrowser([this](const QString& url) { Opened << url; });
    RegisterZentrelHelp();
}

void HelpFixture::TearDown() {
    SetDefaultBrowser(FPreviousBrowser);
    StopManualHelp();
    StopSyslogger();
    StopDefaultIniFile();
}

void HelpFixture::InstallManual() {
    ASSERT_TRUE(QFile::link(QStringLiteral(ZENTREL_FIXTURES "/../../manual-zentrel"), dir.path() + "/tree/manual-zentrel"));
}

}  // namespace zentrel::test
