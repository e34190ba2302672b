/*
 * Checks the file and path helpers with tables of path strings and with real files. Each test that
 * needs files makes its own QTemporaryDir, which is removed when it leaves scope, so no test
 * depends on what another left behind. Expected lists hold exact names in exact order, so a change
 * of sorting fails as surely as a missing file. QCoreApplication::applicationFilePath needs an
 * application object to exist before the tests run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/text/FileHelpers.h"
#include "core/streams/Streams.h"

using namespace zentrel;

namespace {

// Creates an empty file; the parent folder must exist already. ASSERT_TRUE returns from this
// function only, so after a failed open the calling test is marked as failed but still goes on.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

}  // namespace

TEST(FileHelpers, NamesAndSuffixes) {
    EXPECT_TRUE(GetExeDir().endsWith('/'));
    EXPECT_EQ(GetExeDir() + GetExeBaseName(), QCoreApplication::applicationFilePath());
    const std::pair<const char*, const char*> bases[] = {
        {"/data/plate.png", "plate"}, {"plate", "plate"}, {"a/b.c.d", "b.c"}, {"/x/", ""}};
    for (auto [name, base] : bases) EXPECT_EQ(GetBaseName(name), base) << name;
    // The suffix goes before the last dot of the file name. A dot in a folder name does not count,
    // so "a.d/b" gets it at the end.
    const std::pair<const char*, const char*> suffixed[] = {
        {"a/b.png", "a/b_HDR.png"}, {"a/b", "a/b_HDR"}, {"a.d/b", "a.d/b_HDR"},
        {"a/b.tar.gz", "a/b.tar_HDR.gz"}};
    for (auto [name, result] : suffixed) EXPECT_EQ(AddFileNameSuffix(name, "_HDR"), result) << name;
}

TEST(FileHelpers, SplitPathAndNormalizeFolder) {
    // Empty parts are dropped, yet a path with nothing left gives one empty string and not an
    // empty list. Text up to a colon stays one part, slash included: "a/b:c/d" starts with "a/b:".
    const std::pair<const char*, QStringList> cases[] = {
        {"C:\\data\\plate.png", {"C:", "data", "plate.png"}},
        {"/home//user/", {"home", "user"}},
        {"", {""}},
        {"///", {""}},
        {"a/b:c/d", {"a/b:", "c", "d"}},
        {"rel\\x/y", {"rel", "x", "y"}},
    };
    for (const auto& [path, parts] : cases) EXPECT_EQ(SplitPath(path), parts) << path;
    EXPECT_EQ(NormalizeFolder("  /data "), "/data/");
    EXPECT_EQ(NormalizeFolder("/data/"), "/data/");
    EXPECT_EQ(NormalizeFolder("   "), "");
}

TEST(FileHelpers, NextFreeNameSkipsFilesAndFolders) {
    QTemporaryDir dir;
    Touch(dir.filePath("Scan001.png"));
    EXPECT_EQ(NextFreeName(dir.path(), "Scan", ".png", 3), dir.filePath("Scan002.png"));
    QDir(dir.path()).mkdir("Scan002.png");
    // A folder takes a name just as a file does, so 002 is skipped. The slash at the end of the
    // folder must not be doubled in the result.
    EXPECT_EQ(NextFreeName(dir.path() + "/", "Scan", ".png", 3), dir.filePath("Scan003.png"));
    // Width 0 means no padding, and "Scan1.png" is free because the names in use are the padded
    // ones.
    EXPECT_EQ(NextFreeName(dir.path(), "Scan", ".png", 0), dir.filePath("Scan1.png"));
}

TEST(FileHelpers, ListFilesMatchesTheMaskWithoutSubfolders) {
    QTemporaryDir dir;
    Touch(dir.filePath("b.png"));
    Touch(dir.filePath("a.PNG"));
    Touch(dir.filePath("c.txt"));
    QDir(dir.path()).mkpath("sub.png");
    Touch(dir.filePath("sub.png/d.png"));
    // The old entry shows that ListFiles replaces the content of the list, while AddFileNames
    // below appends to it.
    QStringList list{"old"};
    ListFiles(dir.path(), "*.png", list);
    EXPECT_EQ(list, (QStringList{"a.PNG", "b.png"}));
    AddFileNames(dir.path(), "*.txt", list);
    EXPECT_EQ(list, (QStringList{"a.PNG", "b.png", "c.txt"}));
}

// "*.*" used to miss the files without an extension; on the desktop it
// matches every file, and "name.*" matches "name" too.
TEST(FileHelpers, RegressionStarDotStarMatchesEveryFile) {
    QTemporaryDir dir;
    for (const char* name : {"a.txt", "README", "b.tar.gz", "log."}) Touch(dir.filePath(name));
    QDir(dir.path()).mkpath("folder");
    QStringList list;
    ListFiles(dir.path(), "*.*", list);
    // Capitals sort before small letters here, so "README" precedes "a.txt". The folder is left
    // out although the mask would fit it.
    EXPECT_EQ(list, (QStringList{"README", "a.txt", "b.tar.gz", "log."}));
    ListFiles(dir.path(), "README.*", list);
    EXPECT_EQ(list, QStringList{"README"});
    ListFiles(dir.path(), "*.txt", list);
    EXPECT_EQ(list, QStringList{"a.txt"});
}

TEST(FileHelpers, SaveMatrixCsvByteExact) {
    QTemporaryDir dir;
    const QString name = dir.filePath("m.csv");
    SaveMatrixCsv({{1.5, -2, 1e-5}, {}, {0.1}}, name);
    // Reading the file back as raw bytes keeps the line ends visible: CR LF after each row, and a
    // bare CR LF for the empty row.
    TMemoryStream written;
    written.LoadFromFile(name);
    EXPECT_EQ(written.Bytes(), QByteArray("1.5,-2,1E-5\r\n\r\n0.1\r\n"));
    EXPECT_THROW(SaveMatrixCsv({{1}}, dir.filePath("missing/m.csv")), EFCreateError);
}

TEST(FileHelpers, ListComPortsFromADeviceFolder) {
    QTemporaryDir dir;
    for (const char* name : {"ttyUSB10", "ttyS1", "ttyUSB2", "ttyS0", "ttyACM0", "ttySx", "tty0",
                             "ttyUSB", "console"})
        Touch(dir.filePath(name));
    const QString d = dir.path() + "/";
    // Ports are ordered by kind and then by number, so ttyUSB2 precedes ttyUSB10, which a plain
    // text sort would turn round. Names without a number after the kind, such as "ttySx" and
    // "ttyUSB", are left out.
    EXPECT_EQ(ListComPorts(dir.path()), (QStringList{d + "ttyS0", d + "ttyS1", d + "ttyUSB2",
                                                    d + "ttyUSB10", d + "ttyACM0"}));
    EXPECT_TRUE(ListComPorts(dir.filePath("none")).isEmpty());
}
