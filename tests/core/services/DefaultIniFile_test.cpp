/*
 * Checks how the folders and the settings file of the program are derived from a TFolderSources
 * value, using paths inside a temporary folder. The fixture builds the tree, a test starts the
 * service with the sources it wants, and TearDown stops it again. The started service is global
 * state: the path functions and MainIniFile() take no argument and answer for the latest start, so
 * a test that wants other sources stops it first. The last test runs without the fixture and
 * checks how the sources themselves are taken from the environment.
 */
#include "core/services/DefaultIniFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/services/Syslogger.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

class DefaultIniFileTest : public ::testing::Test {
protected:
    // Must stay above root, whose initializer reads dir.path(); members are initialized in the
    // order of declaration.
    QTemporaryDir dir;
    QString root = dir.path();

    void SetUp() override {
        // No Scan.ini and no roaming/Scan folder is made here, so a test that finds one knows that
        // the service created it.
        QDir(root).mkpath("Lab");
        QDir(root).mkpath("roaming");
    }
    // Also runs after a test that has stopped the service in its own body, so a second stop must
    // do no harm.
    void TearDown() override { StopDefaultIniFile(); }

    // The last field, ConfigFolder, stays empty here, which puts the settings file beside the
    // program file.
    TFolderSources Sources(const QString& sharedDocs = "/srv/docs") {
        return {root + "/Lab/Scan.exe", root + "/roaming", sharedDocs, root + "/home/Documents", QString()};
    }
};

}  // namespace

TEST_F(DefaultIniFileTest, FoldersFollowTheProgramFileAndTheProfile) {
    StartDefaultIniFile(Sources());
    EXPECT_EQ(ExePath(), root + "/Lab/");
    // The program file without folder and extension: Lab/Scan.exe gives "Scan", which then names
    // both the data folder roaming/Scan/ and Scan.ini.
    EXPECT_EQ(ExeBase(), "Scan");
    EXPECT_EQ(UserHomePath(), root + "/roaming");
    EXPECT_EQ(AppDataPath(), root + "/roaming/Scan/");
    EXPECT_EQ(SharedDocsPath(), "/srv/docs/");
    EXPECT_EQ(ConfigPath(), root + "/Lab/");
    EXPECT_EQ(LogPath(), root + "/roaming/Scan/log/");
    EXPECT_EQ(CachePath(), root + "/roaming/Scan/cache/");
    EXPECT_EQ(MainIniFile().FileName(), root + "/Lab/Scan.ini");
    EXPECT_TRUE(QDir(AppDataPath()).exists());

    StopDefaultIniFile();
    // After the stop a path function returns an empty string, while MainIniFile() has no object to
    // return and raises.
    EXPECT_EQ(ExePath(), "");
    EXPECT_THROW(MainIniFile(), EAssertionFailed);
}

TEST_F(DefaultIniFileTest, AConfigFolderHoldsTheSettingsInAnOwnerOnlyFolder) {
    TFolderSources sources = Sources();
    sources.ConfigFolder = root + "/config/";
    StartDefaultIniFile(sources);
    EXPECT_EQ(ConfigPath(), root + "/config/zentrel/");
    EXPECT_EQ(MainIniFile().FileName(), root + "/config/zentrel/Scan.ini");
    // In QFileDevice::Permissions the mask 0x0077 covers the group bits (0x0070) and the bits for
    // others (0x0007), so a zero result means that only the owner has access.
    EXPECT_EQ(QFile::permissions(ConfigPath()) & 0x0077, QFileDevice::Permissions());
    MainIniFile().WriteBool("Main", "NoGizmoMode", true);
    EXPECT_TRUE(QFile::exists(root + "/config/zentrel/Scan.ini"));
    EXPECT_FALSE(QFile::exists(root + "/Lab/Scan.ini"));
}

TEST_F(DefaultIniFileTest, NoSettingsFileGivesDefaultsAndTheFirstWriteCreatesIt) {
    StartDefaultIniFile(Sources());
    EXPECT_FALSE(MainIniFile().ReadBool("Main", "NoGizmoMode", false));
    // Reading a missing key returns the given default and must not create the file.
    EXPECT_FALSE(QFile::exists(root + "/Lab/Scan.ini"));
    MainIniFile().WriteBool("Main", "NoGizmoMode", true);
    EXPECT_TRUE(QFile::exists(root + "/Lab/Scan.ini"));
    // A second TIniFile reads from disk, which shows that the write was not just held in memory.
    // The lower-case names show that sections and keys match regardless of case.
    EXPECT_TRUE(TIniFile(root + "/Lab/Scan.ini").ReadBool("main", "nogizmomode", false));
}

TEST_F(DefaultIniFileTest, RegressionSharedDocumentsFallBackToTheUsersDocumentsNotTheRoot) {
    StartDefaultIniFile(Sources(""));
    EXPECT_EQ(SharedDocsPath(), root + "/home/Documents/");
    StopDefaultIniFile();
    TFolderSources none = Sources("");
    // With both document folders empty, simply adding the slash to an empty path would give "/",
    // the root of the file system.
    none.UserDocuments.clear();
    StartDefaultIniFile(none);
    EXPECT_NE(SharedDocsPath(), "/");
    EXPECT_TRUE(SharedDocsPath().endsWith("/Documents/"));
}

TEST_F(DefaultIniFileTest, RegressionUnusableSettingsFileKeepsSettingsInMemoryAndLogsOnce) {
    ASSERT_TRUE(QDir(root).mkpath("Lab/Scan.ini"));  // a folder where the file belongs
    StartDefaultIniFile(Sources());
    ASSERT_TRUE(MainIniFile().IsInMemory());
    MainIniFile().WriteString("Gizmo", "Model", "Duo");
    EXPECT_EQ(MainIniFile().ReadString("Gizmo", "Model", ""), "Duo");

    // The logger starts after the settings file has failed to open, so the message must have been
    // held back until now. The fixed clock makes the file name 20240305.log.
    StartSyslogger(LogPath(), [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); });
    Syslog().Log("next", true);
    StopSyslogger();
    StartSyslogger(LogPath());  // a second start finds nothing left to report
    StopSyslogger();
    QFile log(root + "/roaming/Scan/log/20240305.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // Two lines, each ended by CR LF, split at LF into three parts, the last one empty; the CR
    // stays on the parts.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("Cannot open settings file")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("kept in memory"));
    EXPECT_EQ(lines[1], "next\r");
}

TEST_F(DefaultIniFileTest, StringListsAreStoredAsDelimitedText) {
    StartDefaultIniFile(Sources());
    TIniFile& ini = MainIniFile();
    WriteStringsToIni(ini, "emails", "emails", {"a b", "c"});
    // The item with a blank is quoted, so that reading does not split it in two.
    EXPECT_EQ(ini.ReadString("emails", "emails", ""), "\"a b\",c");
    QStringList list{"old"};
    ReadStringsFromIni(ini, "emails", "emails", list);
    EXPECT_EQ(list, QStringList({"a b", "c"}));

    // A missing key empties the list and does not keep the items from the read before.
    ReadStringsFromIni(ini, "emails", "missing", list);
    EXPECT_TRUE(list.isEmpty());
    // Without quotes a blank separates items just as a comma does.
    ini.WriteString("emails", "plain", "a b");
    ReadStringsFromIni(ini, "emails", "plain", list);
    EXPECT_EQ(list, QStringList({"a", "b"}));
}

TEST(DefaultIniFile, PlatformSourcesFollowTheRunningProgramAndTheXdgFolders) {
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldDocs = qgetenv("XDG_DOCUMENTS_DIR"),
                     oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", "/data/home");
    qputenv("XDG_DOCUMENTS_DIR", "relative/is/ignored");
    qputenv("XDG_CONFIG_HOME", "/etc/lab");
    const TFolderSources sources = PlatformFolderSources();
    qputenv("XDG_CONFIG_HOME", "relative/config");
    const TFolderSources relative = PlatformFolderSources();
    // qgetenv returns a null array for a variable that is not set, so null means unset it again,
    // while an empty value is put back as empty.
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_DATA_HOME", oldData);
    restore("XDG_DOCUMENTS_DIR", oldDocs);
    restore("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(sources.ProgramFile, QCoreApplication::applicationFilePath());
    EXPECT_EQ(sources.RoamingFolder, "/data/home");
    EXPECT_EQ(sources.SharedDocuments, "");
    EXPECT_FALSE(sources.UserDocuments.isEmpty());
    EXPECT_EQ(sources.ConfigFolder, "/etc/lab");
    // A relative XDG_CONFIG_HOME is passed over in favour of .config in the home folder.
    EXPECT_EQ(relative.ConfigFolder, QDir::homePath() + "/.config");
}
