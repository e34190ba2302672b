#pragma once
// Runs the Python peer of a benchmark with /usr/bin/python3 (Debian's, with
// the peer's packages). A peer that works on the same image gets it in a
// temporary file as rows of little-endian float64.

#include "platform/numerics/MatrixTypes.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <optional>

namespace zentrel::bench {

// The standard output of /usr/bin/python3 run with `arguments`, for at most
// `timeoutMs`, in `environment`; nothing when it cannot run or fails.
inline std::optional<QByteArray> RunPython(
    const QStringList& arguments, int timeoutMs = 600000,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess python;
    python.setProcessEnvironment(environment);
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!python.waitForFinished(timeoutMs) || python.exitCode() != 0) return std::nullopt;
    return python.readAllStandardOutput();
}

// A temporary file holding a matrix as rows of little-endian float64.
class TMatrixFile {
public:
    explicit TMatrixFile(const TDoubleMatrix& matrix) {
        FOpen = FFile.open();
        if (!FOpen) return;
        for (const TDoubleVector& row : matrix)
            FFile.write(reinterpret_cast<const char*>(row.data()), qint64(row.size() * sizeof(double)));
        FFile.flush();
    }
    bool IsOpen() const { return FOpen; }
    QString FileName() const { return FFile.fileName(); }

private:
    QTemporaryFile FFile;
    bool FOpen = false;
};

// The output of the Python code `script` run on the image, whose file name
// it gets as sys.argv[1]; nothing when it cannot run or fails.
inline std::optional<QByteArray> RunPythonPeer(
    const QString& script, const TDoubleMatrix& image, int timeoutMs = 600000,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    const TMatrixFile file(image);
    if (!file.IsOpen()) return std::nullopt;
    return RunPython({QStringLiteral("-c"), script, file.FileName()}, timeoutMs, environment);
}

}  // namespace zentrel::bench
