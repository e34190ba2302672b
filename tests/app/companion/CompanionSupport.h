#pragma once
// A companion camera program for tests: a script that writes the
// folder it was started with and every signal it gets, one line each
// ("moving" SIGUSR1, "moved" SIGUSR2, "close" SIGTERM, after which it ends)
// into <folder>/signals.log, or one that ends at once.

#include <QFile>
#include <QString>
#include <QStringList>

namespace zentrel::test {

inline QString WriteScript(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(text);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

// In Python, taking its signals one at a time with sigwait, which gives
// signals pending together lowest number first (SIGUSR2 before SIGTERM); the
// signals are blocked before the folder line is written.
inline QString WriteCompanion(const QString& path) {
    return WriteScript(path,
                       "#!/usr/bin/python3\n"
                       "import signal, sys\n"
                       "names = {signal.SIGUSR1: 'moving', signal.SIGUSR2: 'moved', signal.SIGTERM: 'close'}\n"
                       "signal.pthread_sigmask(signal.SIG_BLOCK, names)\n"
                       "def note(text):\n"
                       "    with open(sys.argv[1] + '/signals.log', 'a') as f:\n"
                       "        f.write(text + '\\n')\n"
                       "note('folder ' + sys.argv[1])\n"
                       "while True:\n"
                       "    number = signal.sigwait(names)\n"
                       "    note(names[number])\n"
                       "    if number == signal.SIGTERM:\n"
                       "        break\n");
}

inline QString WriteQuitter(const QString& path) {
    return WriteScript(path, "#!/bin/bash\necho \"folder $1\" >> \"$1/signals.log\"\nexit 3\n");
}

inline QStringList SignalLog(const QString& folder) {
    QFile file(folder + "/signals.log");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace zentrel::test
