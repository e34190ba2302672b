#pragma once
// A throw-away user profile for the fuzz targets of the server list: the
// settings module and the device constants run on a temporary folder that
// lives as long as the fuzzing process.

#include <QDir>
#include <QTemporaryDir>

#include "core/services/DefaultIniFile.h"
#include "database/constants/Constants1.h"

namespace zentrel::test {

inline void StartFuzzProfile() {
    static QTemporaryDir dir;
    QDir(dir.path()).mkpath("program");
    StartDefaultIniFile({dir.path() + "/program/zentrel", dir.path() + "/roaming", QString(), dir.path() + "/docs", QString()});
    StartConstants1();
}

}  // namespace zentrel::test
