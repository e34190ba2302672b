#pragma once
// A test fixture whose program log goes to a temporary folder with its lines
// collected, and whose message boxes are recorded instead of shown: as their
// text, or as "caption|text" where the fixture asks for captions.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include "core/services/Syslogger.h"
#include "platform/Dialogs.h"

namespace zentrel::test {

class TLoggedTest : public ::testing::Test {
protected:
    explicit TLoggedTest(bool withCaptions = false) : FWithCaptions(withCaptions) {}

    QTemporaryDir dir;
    QStringList logLines;  // every line that reached the program log
    QStringList messages;  // the message boxes shown
    TDialogHook previousHook;

    void SetUp() override {
        StartSyslogger(dir.filePath("log/"));
        Syslog().SetOnLog([this](const QString& line) { logLines << line; });
        TDialogHook hook = DefaultDialogHook();
        hook.MessageBox = [this](const TMessageBoxRequest& r) {
            messages << (FWithCaptions ? r.Caption + "|" + r.Text : r.Text);
            return mrOk;
        };
        previousHook = SetDialogHook(hook);
    }

    void TearDown() override {
        SetDialogHook(previousHook);
        StopSyslogger();
    }

    // The log lines containing text, after the lines of other threads arrived.
    QStringList LinesWith(const QString& text) {
        QCoreApplication::processEvents();
        return logLines.filter(text);
    }

private:
    bool FWithCaptions;
};

}  // namespace zentrel::test
