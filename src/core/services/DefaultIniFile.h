#pragma once
// The standard folders and the program settings file.
//
// StartDefaultIniFile computes the folders from the running program file and
// the user's profile, creates the per-user data folder and opens MainIniFile,
// the one settings-file object of the whole run ("<program>.ini" in the
// settings folder ConfigPath, which also holds the instrument files). It runs on the main thread before every module that reads
// a setting or a folder; StopDefaultIniFile releases the settings object and
// clears the folders after all of them have ended. Every folder text ends
// with "/"; UserHomePath does not.

#include <QString>
#include <QStringList>

#include "platform/IniFile.h"

namespace zentrel {

// Where the folders come from; PlatformFolderSources reads the running system,
// tests give their own.
struct TFolderSources {
    QString ProgramFile;      // absolute path of the running program file
    QString RoamingFolder;    // the user's application-data folder
    QString SharedDocuments;  // the all-users Documents folder; empty when there is none
    QString UserDocuments;    // the user's own Documents folder
    // The user's configuration folder ($XDG_CONFIG_HOME or ~/.config); empty:
    // the settings stay in the program folder, as for a program run in place.
    QString ConfigFolder;
};

TFolderSources PlatformFolderSources();

void StartDefaultIniFile(const TFolderSources& sources = PlatformFolderSources());
void StopDefaultIniFile();

QString ExePath();
QString ExeBase();
QString UserHomePath();
QString AppDataPath();
QString SharedDocsPath();
// The settings folder: "<ConfigFolder>/zentrel/" (owner-only, made at the
// start), else the program folder.
QString ConfigPath();
// "<AppDataPath>log/".
QString LogPath();
QString CachePath();
// The scripts folder: "<ExePath>scripts/" until a module points it elsewhere
// (SetScriptsPath, on the main thread at start-up).
QString ScriptsPath();
void SetScriptsPath(const QString& folder);

// The program settings file; raises EAssertionFailed before the module starts.
TIniFile& MainIniFile();

// When the settings file could not be opened, MainIniFile keeps the settings
// in memory for the run; this gives the cause once (then an empty text), for
// the log once it runs.
QString TakeSettingsFailure();

// The list kept as the delimited text of one value (default: empty list).
void ReadStringsFromIni(const TIniFile& IniFile, const QString& Section, const QString& Key,
                        QStringList& Strings);
void WriteStringsToIni(TIniFile& IniFile, const QString& Section, const QString& Key,
                       const QStringList& Strings);

}  // namespace zentrel
