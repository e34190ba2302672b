#pragma once
// The program side of a database benchmark: settings in a temporary profile,
// the device constants and the server list (which loads the MySQL client
// library), started on construction and stopped when the object goes.
// Needs the QApplication first.

#include <QDir>
#include <QTemporaryDir>

#include "core/services/DefaultIniFile.h"
#include "database/servers/Servers.h"
#include "database/constants/Constants1.h"

class TBenchProfile {
public:
    TBenchProfile() {
        QDir(FWork.path()).mkpath("program");
        zentrel::StartDefaultIniFile({FWork.filePath("program/zentrel"), FWork.filePath("roaming"), QString(),
                                      FWork.filePath("docs"), QString()});
        zentrel::StartConstants1();
        zentrel::StartServers();
    }
    ~TBenchProfile() {
        zentrel::StopServers();
        zentrel::StopConstants1();
        zentrel::StopDefaultIniFile();
    }
    TBenchProfile(const TBenchProfile&) = delete;
    TBenchProfile& operator=(const TBenchProfile&) = delete;

private:
    QTemporaryDir FWork;
};
