/*
 * Builds and splits file names, lists files and serial ports, and writes files. NormalizeFolder
 * supplies the trailing slash needed where a folder and a name are joined. Saving through
 * TStagedFiles has two steps: Stage writes the new content to a temporary file with QSaveFile, and
 * Commit then puts the staged files in place; SaveFileAtomically runs both for one file.
 * SaveMatrixCsv writes its target directly instead.
 */
#include "core/text/FileHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

#include "core/streams/Streams.h"
#include "core/text/TextHelpers.h"

namespace zentrel {

QString GetExeDir() { return NormalizeFolder(QCoreApplication::applicationDirPath()); }

QString GetExeBaseName() { return GetBaseName(QCoreApplication::applicationFilePath()); }

QString GetBaseName(const QString& fileName) { return QFileInfo(fileName).completeBaseName(); }

QString AddFileNameSuffix(const QString& fileName, const QString& suffix) {
    const QString extension = QFileInfo(fileName).suffix();
    if (extension.isEmpty() && !fileName.endsWith(u'.')) return fileName + suffix;
    // For "data.csv" and the suffix "_1" this is 8 - 3 - 1 = 4, giving "data_1.csv". A name ending
    // in a dot has an empty extension: "data." gives "data_1.".
    const qsizetype dot = fileName.size() - extension.size() - 1;
    return fileName.left(dot) + suffix + fileName.mid(dot);
}

QStringList SplitPath(const QString& path) {
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c == u'\\' || c == u'/') {
            if (!part.isEmpty()) parts.append(part);
            part.clear();
        } else if (c == u':') {
            // A colon discards the parts gathered so far and makes everything up to it the first
            // part: "C:\a\b" gives "C:", "a" and "b".
            parts = QStringList{path.left(i + 1)};
            part.clear();
        } else {
            part += c;
        }
    }
    // Keeps the result from being empty: "" and "/" both give one empty part, while the trailing
    // slash of "a/" adds none.
    if (!part.isEmpty() || parts.isEmpty()) parts.append(part);
    return parts;
}

QString NormalizeFolder(const QString& folder) {
    const QString trimmed = folder.trimmed();
    // Empty stays empty, since a lone slash would turn a relative name into one at the root.
    if (trimmed.isEmpty() || trimmed.endsWith(u'/')) return trimmed;
    return trimmed + u'/';
}

QString NextFreeName(const QString& folder, const QString& prefix, const QString& suffix,
                     int digits) {
    const QString base = NormalizeFolder(folder) + prefix;
    // Takes the lowest unused number, so with 1 and 3 present it gives 2. The file is not created:
    // a second call before that returns the same name.
    for (int counter = 1;; ++counter) {
        const QString name = base + PadZeros(QString::number(counter), digits) + suffix;
        if (!QFileInfo::exists(name)) return name;
    }
}

void ListFiles(const QString& folder, const QString& mask, QStringList& list) {
    list.clear();
    AddFileNames(folder, mask, list);
}

void AddFileNames(const QString& folder, const QString& mask, QStringList& list) {
    // As on the desktop, a mask ending in ".*" also matches the name without
    // an extension, so "*.*" matches every file.
    QStringList masks{mask};
    if (mask.endsWith(QStringLiteral(".*"))) masks << mask.chopped(2);
    // The names come without the folder and go behind what list already holds.
    list.append(QDir(folder).entryList(masks, QDir::Files | QDir::Hidden, QDir::Name));
}

namespace {

// Writes all bytes; a short write (the disk filling up, a file-size limit)
// is followed by another, which then fails with the system's reason.
bool WriteAll(QSaveFile& file, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as a failure too, or the loop might never end.
        if (written <= 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

TStagedFiles::TStagedFiles() = default;
// Files staged but not committed are discarded by the destructor of QSaveFile, and their targets
// stay as they were.
TStagedFiles::~TStagedFiles() = default;

// The permissions are set before the content is written, so an owner-only file does not hold data
// under wider rights. A file that fails is not added to FFiles; those staged earlier stay there.
void TStagedFiles::Stage(const QString& fileName, const QByteArray& bytes, bool ownerOnly) {
    auto file = std::make_unique<QSaveFile>(fileName);
    // Unbuffered, so that a failed write reports the system's reason (a full
    // disk, a quota, a file-size limit); buffered, the failure would come out
    // of the final flush as an "Unknown error".
    const bool written =
        file->open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        (!ownerOnly || file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) &&
        WriteAll(*file, bytes);
    if (!written)
        throw EFCreateError(QString("Cannot write \"%1\": %2").arg(fileName, file->errorString()));
    FFiles.push_back(std::move(file));
}

void TStagedFiles::Commit() {
    std::vector<std::unique_ptr<QSaveFile>> files;
    // The swap empties FFiles whatever the outcome. If the second of three files fails, the first
    // is already replaced, and the third is discarded when files goes out of scope.
    files.swap(FFiles);
    for (const std::unique_ptr<QSaveFile>& file : files)
        if (!file->commit())
            throw EFCreateError(
                QString("Cannot write \"%1\": %2").arg(file->fileName(), file->errorString()));
}

void SaveFileAtomically(const QString& fileName, const QByteArray& bytes, bool ownerOnly) {
    TStagedFiles file;
    file.Stage(fileName, bytes, ownerOnly);
    file.Commit();
}

void SaveMatrixCsv(const TDoubleMatrix& matrix, const QString& fileName) {
    // The whole text is built before the file is opened, because fmCreate empties an existing one.
    QByteArray text;
    for (const TDoubleVector& row : matrix) {
        QByteArrayList values;
        for (double value : row) values.append(FloatToAnsi(value));
        text += values.join(',') + "\r\n";
    }
    TFileStream file(fileName, TFileMode::fmCreate);
    file.WriteBuffer(text.constData(), text.size());
}

QStringList ListComPorts(const QString& deviceFolder) {
    const QStringList kinds{"ttyS", "ttyUSB", "ttyACM"};
    QStringList ports;
    // QDir::System is needed to list device nodes, which are not regular files.
    const QStringList names = QDir(deviceFolder).entryList(QDir::System | QDir::Files | QDir::Hidden);
    for (const QString& kind : kinds) {
        const QRegularExpression pattern(QStringLiteral("^%1(\\d+)$").arg(kind));
        std::vector<std::pair<qulonglong, QString>> found;
        for (const QString& name : names) {
            const QRegularExpressionMatch match = pattern.match(name);
            if (match.hasMatch()) found.emplace_back(match.captured(1).toULongLong(), name);
        }
        // The number is compared first, so ttyUSB2 comes before ttyUSB10.
        std::sort(found.begin(), found.end());
        for (const auto& [number, name] : found) ports.append(NormalizeFolder(deviceFolder) + name);
    }
    const QString simulated = qEnvironmentVariable("ZENTREL_SIM_PORTS");
    if (simulated.isEmpty()) return ports;
    // The simulated instrument's lines: links to its pseudo-terminals.
    const QFileInfoList links = QDir(simulated).entryInfoList(QDir::Files | QDir::System, QDir::Name);
    // The exists() call follows the link, so a link whose target is gone is left out.
    for (const QFileInfo& link : links)
        if (link.exists()) ports.append(link.absoluteFilePath());
    return ports;
}

}  // namespace zentrel
