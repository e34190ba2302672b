#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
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
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
}

}  // namespace zentrel::test
