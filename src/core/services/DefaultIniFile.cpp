#include "core/services/DefaultIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <memory>

#include "platform/DelimitedText.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

struct TDefaultIniFile {
    QString ExePath, ExeBase, UserHomePath, AppDataPath, SharedDocsPath, ConfigPath, LogPath,
        CachePath, ScriptsPath;
    std::unique_ptr<TIniFile> MainIniFile;
    QString Failure;
};

// Set on the main thread before other threads exist, only read afterwards.
std::unique_ptr<TDefaultIniFile> state;

QString WithSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString AbsoluteEnv(const char* name) {
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}

// The settings file, made once more after a failure; when both fail the run
// keeps its settings in memory, so that every module still has its settings
// object, and the cause is kept for the log.
// The file holds secrets (the administrator password preset), so it is
// written owner-only.
void OpenMainIniFile(TDefaultIniFile& s, const QString& programFile) {
    const QString fileName = s.ConfigPath + s.ExeBase + ".ini";
    try {
        s.MainIniFile = std::make_unique<TIniFile>(fileName);
        s.MainIniFile->SetOwnerOnly();
        return;
    } catch (const Exception&) {
    }
    const QFileInfo program(programFile);
    const QString retryName = program.path() + u'/' + program.completeBaseName() + ".ini";
    try {
        s.MainIniFile = std::make_unique<TIniFile>(retryName);
    } catch (const Exception& e) {
        s.MainIniFile = TIniFile::InMemory(retryName);
        s.Failure = e.Message() + "; settings are kept in memory for this run";
    }
    s.MainIniFile->SetOwnerOnly();
}

// The settings folder holds the instrument files next to the main settings,
// secrets among them, so a folder made here is readable by its owner only.
void MakeOwnerOnlyFolder(const QString& folder, bool ownFolder) {
    if (!ownFolder || QDir(folder).exists()) return;
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

const TDefaultIniFile& Started() {
    if (!state) throw EAssertionFailed("The settings module is not started");
    return *state;
}

QString Folder(QString TDefaultIniFile::*field) { return state ? (*state).*field : QString(); }

}  // namespace

TFolderSources PlatformFolderSources() {
    TFolderSources sources;
    std::error_code error;
    sources.ProgramFile =
        QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe", error).string());
    sources.RoamingFolder = AbsoluteEnv("XDG_DATA_HOME");
    if (sources.RoamingFolder.isEmpty()) sources.RoamingFolder = QDir::homePath() + "/.local/share";
    sources.SharedDocuments = AbsoluteEnv("XDG_DOCUMENTS_DIR");
    sources.UserDocuments = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    sources.ConfigFolder = AbsoluteEnv("XDG_CONFIG_HOME");
    if (sources.ConfigFolder.isEmpty()) sources.ConfigFolder = QDir::homePath() + "/.config";
    return sources;
}

void StartDefaultIniFile(const TFolderSources& sources) {
    auto s = std::make_unique<TDefaultIniFile>();
    const QFileInfo program(sources.ProgramFile);
    s->ExeBase = program.completeBaseName();
    s->ExePath = WithSlash(program.path());
    s->UserHomePath = sources.RoamingFolder.endsWith(u'/') && sources.RoamingFolder.size() > 1
                          ? sources.RoamingFolder.chopped(1)
                          : sources.RoamingFolder;
    // Without an all-users Documents folder the user's own is shared, never
    // the file-system root that a lone separator would name.
    QString docs = sources.SharedDocuments;
    if (docs.isEmpty()) docs = sources.UserDocuments;
    if (docs.isEmpty()) docs = QDir::homePath() + "/Documents";
    s->SharedDocsPath = WithSlash(docs);
    s->AppDataPath = s->UserHomePath + u'/' + s->ExeBase + u'/';
    s->ConfigPath = sources.ConfigFolder.isEmpty()
                        ? s->ExePath
                        : WithSlash(sources.ConfigFolder) + QStringLiteral("zentrel/");
    s->LogPath = s->AppDataPath + "log/";
    s->CachePath = s->AppDataPath + "cache/";
    s->ScriptsPath = s->ExePath + "scripts/";
    // A fresh account may lack the roaming folder itself; a failure shows
    // later to whoever writes there.
    QDir().mkpath(s->AppDataPath);
    MakeOwnerOnlyFolder(s->ConfigPath, !sources.ConfigFolder.isEmpty());
    OpenMainIniFile(*s, sources.ProgramFile);
    state = std::move(s);
}

void StopDefaultIniFile() { state.reset(); }

QString ExePath() { return Folder(&TDefaultIniFile::ExePath); }
QString ExeBase() { return Folder(&TDefaultIniFile::ExeBase); }
QString UserHomePath() { return Folder(&TDefaultIniFile::UserHomePath); }
QString AppDataPath() { return Folder(&TDefaultIniFile::AppDataPath); }
QString SharedDocsPath() { return Folder(&TDefaultIniFile::SharedDocsPath); }
QString ConfigPath() { return Folder(&TDefaultIniFile::ConfigPath); }
QString LogPath() { return Folder(&TDefaultIniFile::LogPath); }
QString CachePath() { return Folder(&TDefaultIniFile::CachePath); }
QString ScriptsPath() { return Folder(&TDefaultIniFile::ScriptsPath); }

void SetScriptsPath(const QString& folder) {
    if (state) state->ScriptsPath = WithSlash(folder);
}

TIniFile& MainIniFile() { return *Started().MainIniFile; }

QString TakeSettingsFailure() {
    return state ? std::exchange(state->Failure, QString()) : QString();
}

void ReadStringsFromIni(const TIniFile& IniFile, const QString& Section, const QString& Key,
                        QStringList& Strings) {
    Strings = SplitDelimitedText(IniFile.ReadString(Section, Key, QString()));
}

void WriteStringsToIni(TIniFile& IniFile, const QString& Section, const QString& Key,
                       const QStringList& Strings) {
    IniFile.WriteString(Section, Key, DelimitedText(Strings));
}

}  // namespace zentrel
