/*
 * Shared helpers for waiting, dialogs, files and matrices. The waiting helper runs the Qt event
 * loop in the calling thread, so that posted events and timers are delivered while a test waits.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"

namespace zentrel::test {

void InstallFailingDialogHook() {
    TDialogHook hook;
    hook.MessageBox = [](const TMessageBoxRequest& r) {
        ADD_FAILURE() << "unexpected message box: " << r.Text.toStdString();
        return mrCancel;
    };
    hook.FileDialog = [](const TFileDialogRequest& r) {
        ADD_FAILURE() << "unexpected file dialog: " << r.Caption.toStdString();
        return QString();
    };
    SetDialogHook(hook);
}

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // A ticking timer wakes the blocking event wait so the predicate is
    // checked again even when nothing else arrives.
    QTimer tick;
    tick.start(10);
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Asks once more, so a condition met just as the time ran out still counts.
        if (timer.elapsed() > timeout.count()) return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QString FixturePath(const QString& relative) {
    return QStringLiteral(ZENTREL_FIXTURES) + "/" + relative;
}

QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    // ASSERT_TRUE returns from this function only; the calling test runs on, marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
}

// Compares bytes, so 0.0 and -0.0 differ although == calls them equal.
bool SameBits(const TDoubleMatrix& a, const TDoubleMatrix& b) {
    if (a.size() != b.size()) return false;
    for (size_t r = 0; r < a.size(); ++r)
        if (a[r].size() != b[r].size() || std::memcmp(a[r].data(), b[r].data(), a[r].size() * sizeof(double)) != 0)
            return false;
    return true;
}

TRowMatrix RowBlock(const TDoubleMatrix& rows) {
    // The first row sets the width, so the caller must pass rows of equal length; no rows give a 0
    // by 0 block.
    TRowMatrix block(rows.size(), rows.empty() ? 0 : rows[0].size());
    for (size_t r = 0; r < rows.size(); ++r) std::copy(rows[r].begin(), rows[r].end(), block[r].begin());
    return block;
}

}  // namespace zentrel::test
