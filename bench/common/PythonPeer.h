#pragma once
// Runs a Python peer of a benchmark on the same image: the matrix goes to a
// temporary file as rows of little-endian float64, and the script, run by
// /usr/bin/python3 (Debian's, with python3-numpy and python3-scipy), gets the
// file name as sys.argv[1]; it may run `timeoutMs` long, in `environment`.

#include "platform/numerics/MatrixTypes.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryFile>

#include <optional>

namespace zentrel::bench {

// The script's standard output; nothing when it cannot run or fails.
inline std::optional<QByteArray> RunPythonPeer(
    const QString& script, const TDoubleMatrix& image, int timeoutMs = 600000,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QTemporaryFile file;
    if (!file.open()) return std::nullopt;
    for (const TDoubleVector& row : image)
        file.write(reinterpret_cast<const char*>(row.data()), row.size() * sizeof(double));
    file.flush();
    QProcess python;
    python.setProcessEnvironment(environment);
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file.fileName()});
    if (!python.waitForFinished(timeoutMs) || python.exitCode() != 0) return std::nullopt;
    return python.readAllStandardOutput();
}

}  // namespace zentrel::bench
