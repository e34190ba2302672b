#pragma once
// A test fixture for the inference binding and the judge: a program log in
// a temporary folder whose lines are collected, message boxes recorded
// instead of shown, and the binding stopped again after each test.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include "analysis/inference/Dravik.h"
#include "core/services/Syslogger.h"
#include "platform/Dialogs.h"
#include "TestSupport.h"

namespace zentrel::test {

class InferenceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList logLines;   // every line that reached the program log
    QStringList messages;   // texts of the message boxes shown
    TDialogHook previousHook;

    void SetUp() override {
        StartSyslogger(dir.filePath("log/"));
        Syslog().SetOnLog([this](const QString& line) { logLines << line; });
        TDialogHook hook = DefaultDialogHook();
        hook.MessageBox = [this](const TMessageBoxRequest& r) {
            messages << r.Text;
            return mrOk;
        };
        previousHook = SetDialogHook(hook);
    }

    void TearDown() override {
        StopInferenceLibrary();
        SetDialogHook(previousHook);
        StopSyslogger();
    }

    // The log lines containing text, after the lines of other threads arrived.
    QStringList LinesWith(const QString& text) {
        QCoreApplication::processEvents();
        return logLines.filter(text);
    }

    static QString Model(const QString& name) {
        return FixturePath(QStringLiteral("models/generated/%1.json").arg(name));
    }
};

}  // namespace zentrel::test
