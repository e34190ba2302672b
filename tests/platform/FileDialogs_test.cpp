// The default hook's file dialog: where it starts, the name it offers, the
// suffix a save dialog adds before its own overwrite question, and the
// folder kept from the last choice.

#include "platform/FileDialogSetup.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

TFileDialogRequest SaveRequest(const QString& folder, const QString& name) {
    TFileDialogRequest r;
    r.Kind = TFileDialogKind::fdSave;
    r.Caption = "Export as CSV";
    r.Folder = folder;
    r.FileName = name;
    r.Filter = "CSV files (*.csv)";
    r.DefaultSuffix = "csv";
    return r;
}

TEST(FileDialogsTest, ASaveDialogStartsInAFolderAddsTheSuffixAndAsksBeforeOverwriting) {
    QTemporaryDir dir;
    QFileDialog dialog;
    PrepareFileDialog(dialog, SaveRequest(dir.path(), "chart"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(dialog.defaultSuffix(), "csv");
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dialog.selectedFiles().constFirst()).fileName(), "chart.csv");
}

TEST(FileDialogsTest, WithoutAFolderTheLastChosenFolderThenTheDocumentsNeverTheRoot) {
    const TFileDialogRequest none = SaveRequest(QString(), "chart.csv");
    QTemporaryDir dir;
    // No dialog of the default hook ran in this test program: the documents.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(FileDialogFolder(none), documents.isEmpty() ? QDir::homePath() : documents);
    EXPECT_NE(FileDialogFolder(none), "/");
    RememberDialogFolder(dir.filePath("plate.png"));
    EXPECT_EQ(FileDialogFolder(none), QFileInfo(dir.path()).absoluteFilePath());
    QFileDialog dialog;
    PrepareFileDialog(dialog, none);
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(QFileInfo(dialog.selectedFiles().constFirst()).fileName(), "chart.csv");
    // A folder in the request wins.
    EXPECT_EQ(FileDialogFolder(SaveRequest("/var/tmp", "x")), "/var/tmp");
}

}  // namespace
}  // namespace zentrel
