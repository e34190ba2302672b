#pragma once
// A companion camera program for tests: a shell script that writes the
// folder it was started with and every signal it gets, one line each
// ("moving" SIGUSR1, "moved" SIGUSR2, "close" SIGTERM, after which it ends)
// into <folder>/signals.log, or one that ends at once.

#include <QFile>
#include <QString>
#include <QStringList>

namespace zentrel::test {

inline QString WriteScript(const QString& path, const QByteArray& body) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("#!/bin/bash\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

inline QString WriteCompanion(const QString& path) {
    return WriteScript(path,
                       "log=\"$1/signals.log\"\n"
                       "trap 'echo moving >> \"$log\"' USR1\n"
                       "trap 'echo moved >> \"$log\"' USR2\n"
                       "trap 'echo close >> \"$log\"; exit 0' TERM\n"
                       "echo \"folder $1\" >> \"$log\"\n"
                       "while true; do sleep 1 & wait $!; done\n");
}

inline QString WriteQuitter(const QString& path) {
    return WriteScript(path, "echo \"folder $1\" >> \"$1/signals.log\"\nexit 3\n");
}

inline QStringList SignalLog(const QString& folder) {
    QFile file(folder + "/signals.log");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace zentrel::test
