#pragma once
// Real processes of the program for the start-up tests: each test gets a
// temporary user tree (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and
// HOME) whose main settings file sets NoGizmoMode, and starts the program
// in it, offscreen, with its message boxes answered from a script and its
// modules recorded. The program runs as a copy under a file name of the
// tree's own (with the build's libraries), so that the hung-copy check of
// one test never meets the programs of another test, or of anyone else on
// the machine. Every wait is bounded.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "platform/InstanceLink.h"

namespace zentrel::test {

class TProgramTree {
public:
    TProgramTree();
    QString Path(const QString& relative) const { return FRoot.filePath(relative); }
    QString RuntimeFolder() const { return Path("run"); }
    QString SocketPath() const;
    QProcessEnvironment Environment() const;
    // The text of the program's daily logs.
    QString LogText() const;
    // The tree's program file name ("zentrel-" and a random number).
    QString Name() const { return FName; }
    // A copy of the program file in "bin" of the folder (relative to the
    // tree) under the name (default: Name()), the build's libraries in its
    // "lib", libdravik.so among them or not; its main settings file (named
    // after it) sets NoGizmoMode.
    QString ProgramCopy(const QString& folder, QString name = {}, bool withDravik = true) const;
    // The tree's own copy, with libdravik.so.
    QString Program() const { return FProgram; }

private:
    QTemporaryDir FRoot;
    QString FName;
    QString FProgram;
};

class TProgram {
public:
    // Starts the program file (default: the tree's copy) with its boxes
    // answered by answers (comma-separated) and its modules recorded in
    // record (relative to the tree; empty: a file of its own).
    TProgram(const TProgramTree& tree, const QString& answers = {}, const QString& record = {},
             const QString& program = {});
    ~TProgram();
    QProcess& Process() { return FProcess; }
    qint64 Pid() const { return FProcess.processId(); }
    // Waits until the message loop runs with the instrument window shown
    // (the record's "ready").
    bool WaitReady();
    // The handle of the running copy's window of the form class, 0 for none.
    LRESULT Find(const QString& className);
    std::optional<LRESULT> Send(const QString& className, unsigned msg, WPARAM wParam, LPARAM lParam);
    // Asks the hidden main window to close and waits for the end.
    bool Close();
    bool WaitEnd(int timeoutMs = 60000);
    QString ErrorText();

private:
    const TProgramTree& FTree;
    QProcess FProcess;
    QString FRecord;
    QByteArray FError;
};

// The "start NAME", "stop NAME" and "ready" lines of a record file,
// without their times.
QStringList RecordLines(const QString& fileName);

}  // namespace zentrel::test
