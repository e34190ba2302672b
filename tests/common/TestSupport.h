#pragma once
// Helpers shared by the test suites.

#include "platform/numerics/MatrixTypes.h"
#include "platform/numerics/RowMatrix.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

namespace zentrel::test {

// A dialog hook under which any message box or file dialog fails the running
// test and answers Cancel; installed by the test main.
void InstallFailingDialogHook();

// Processes Qt events until the predicate holds or the time-out passes;
// returns the predicate's last value. The time-out only bounds a failing test.
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Path of a file in tests/fixtures.
QString FixturePath(const QString& relative);

// The whole file; empty when it cannot be read.
QByteArray ReadFile(const QString& name);
// Makes the file hold exactly the bytes; fails the test when it cannot.
void WriteFile(const QString& name, const QByteArray& bytes);

// Same shape and the same bits in every element (a NaN equals the same NaN).
bool SameBits(const TDoubleMatrix& a, const TDoubleMatrix& b);
// The rows, each as long as the first, in one block.
TRowMatrix RowBlock(const TDoubleMatrix& rows);

}  // namespace zentrel::test
