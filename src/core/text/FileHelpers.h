#pragma once
// File names, folders and files. Folders are written with a trailing "/".

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/numerics/MatrixTypes.h"

class QSaveFile;

namespace zentrel {

// The running program's folder with a trailing "/", and its file name
// without folder and extension.
QString GetExeDir();
QString GetExeBaseName();
// The file name without folder and extension.
QString GetBaseName(const QString& fileName);
// The suffix put between name and extension: a/b.png with "_HDR" gives a/b_HDR.png.
QString AddFileNameSuffix(const QString& fileName, const QString& suffix);
// The parts between "\" and "/", empty ones dropped; a ":" makes everything up
// to and including it the only part so far ("C:"). Never empty: an empty path
// gives one empty part.
QStringList SplitPath(const QString& path);
// Trimmed, with a "/" appended unless it is empty or already ends in one.
QString NormalizeFolder(const QString& folder);
// The folder + prefix + counter (at least digits digits) + suffix of the first
// counter from 1 whose name is neither a file nor a folder.
QString NextFreeName(const QString& folder, const QString& prefix, const QString& suffix,
                     int digits);
// The names (without folder) of the files in the folder that match the mask;
// subfolders are not searched. A mask ending in ".*" also matches names
// without an extension ("*.*" matches every file). ListFiles clears the list
// first.
void ListFiles(const QString& folder, const QString& mask, QStringList& list);
void AddFileNames(const QString& folder, const QString& mask, QStringList& list);
// One line per row, values in the FloatToAnsi form joined by ",", lines ended
// by CR LF; raises EFCreateError when the file cannot be created.
void SaveMatrixCsv(const TDoubleMatrix& matrix, const QString& fileName);
// Replaces the file's content as a whole: the bytes go to a temporary file
// beside it, which then takes the file's name, so a failed write never
// leaves a cut file. ownerOnly gives the file the mode 0600. Raises
// EFCreateError with the cause when the file cannot be written.
void SaveFileAtomically(const QString& fileName, const QByteArray& bytes, bool ownerOnly);
// Files replaced together, each as SaveFileAtomically replaces one: Stage
// writes the bytes to a temporary file beside the file (raising
// EFCreateError with the cause); Commit gives each staged file its name, in
// the order staged, and raises EFCreateError at the first that fails. A set
// left before Commit (a later Stage or other work raised) removes its
// temporary files and leaves every file as it was.
class TStagedFiles {
public:
    TStagedFiles();
    ~TStagedFiles();
    TStagedFiles(const TStagedFiles&) = delete;
    TStagedFiles& operator=(const TStagedFiles&) = delete;

    void Stage(const QString& fileName, const QByteArray& bytes, bool ownerOnly = false);
    void Commit();

private:
    std::vector<std::unique_ptr<QSaveFile>> FFiles;
};
// The serial devices of the device folder (/dev): ttyS, ttyUSB and ttyACM
// followed only by digits, as full paths, each kind in ascending number; then
// the links in the folder named by ZENTREL_SIM_PORTS (the simulated
// instrument's lines) by name, those whose device still exists.
QStringList ListComPorts(const QString& deviceFolder = QStringLiteral("/dev"));

}  // namespace zentrel
