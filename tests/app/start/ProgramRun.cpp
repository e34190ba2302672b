/*
 * Runs the real program in a throwaway user tree and talks to it from outside. TProgramTree lays
 * out the folders, the program copy and the environment; TProgram starts a process in that tree,
 * follows its start through the record file and reaches its windows over the instance socket. The
 * tree must outlive its programs, which keep a reference to it. Calls to the process open a new
 * link each time and give up after a set time.
 */
#include "ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>

#include "TestSupport.h"
#include "platform/InstanceChannel.h"

namespace zentrel::test {

// The random number is padded to eight hex digits, so 0xabcd gives "zentrel-0000abcd".
TProgramTree::TProgramTree()
    : FName(QStringLiteral("zentrel-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'))) {
    for (const char* folder : {"config/zentrel", "data", "home", "run"}) QDir().mkpath(Path(folder));
    // The XDG rules want the runtime folder open to its owner alone (mode 0700).
    QFile::setPermissions(RuntimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FProgram = ProgramCopy("program");
}

QString TProgramTree::SocketPath() const { return InstanceSocketPath(RuntimeFolder(), "zentrel"); }

// Starts from the test's own environment and overrides only what would lead to the user's real
// folders or display.
QProcessEnvironment TProgramTree::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Path("config"));
    env.insert("XDG_DATA_HOME", Path("data"));
    env.insert("XDG_RUNTIME_DIR", RuntimeFolder());
    env.insert("HOME", Path("home"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DISPLAY");
    return env;
}

QString TProgramTree::LogText() const {
    QString text;
    // The files are joined in the order the iterator finds them, which need not be that of their
    // dates.
    QDirIterator logs(Path("data"), {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile log(logs.next());
        if (log.open(QIODevice::ReadOnly)) text += QString::fromLatin1(log.readAll());
    }
    return text;
}

// The copy finds the libraries it opens by name in "../lib" (its run path):
// links to the build's, libdravik.so left out on request.
QString TProgramTree::ProgramCopy(const QString& folder, QString name, bool withDravik) const {
    QDir().mkpath(Path(folder + "/bin"));
    QDir().mkpath(Path(folder + "/lib"));
    const QDir built = QFileInfo(DRAVIK_LIBRARY).dir();
    for (const QString& library : built.entryList({"*.so", "*.so.*"}, QDir::Files))
        if (withDravik || library != "libdravik.so") QFile::link(built.filePath(library), Path(folder + "/lib/" + library));
    if (name.isEmpty()) name = FName;
    const QString copy = Path(folder + "/bin/" + name);
    QFile::copy(ZENTREL_PROGRAM, copy);
    // The main settings file is named after the program file.
    QFile ini(Path("config/zentrel/" + name + ".ini"));
    if (ini.open(QIODevice::WriteOnly)) ini.write("[Main]\r\nNoGizmoMode=1\r\n");
    return copy;
}

TProgram::TProgram(const TProgramTree& tree, const QString& answers, const QString& record, const QString& program)
    : FTree(tree) {
    QProcessEnvironment env = tree.Environment();
    // Counts over all trees of the test process, so two programs in one tree get separate record
    // files by default.
    static int programs = 0;
    FRecord = tree.Path(record.isEmpty() ? QStringLiteral("record-%1.txt").arg(++programs) : record);
    env.insert("ZENTREL_DIALOG_ANSWERS", answers);
    env.insert("ZENTREL_MODULE_RECORD", FRecord);
    FProcess.setProcessEnvironment(env);
    FProcess.setWorkingDirectory(tree.Path("home"));
    FProcess.start(program.isEmpty() ? tree.Program() : program, {});
    FProcess.waitForStarted(10000);
}

// A program still running is killed, with a bounded wait, so that a failed test leaves no process
// behind.
TProgram::~TProgram() {
    if (FProcess.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(FProcess.processId()), SIGCONT);
    FProcess.kill();
    FProcess.waitForFinished(10000);
}

// 0 stands both for no such window and for a copy that could not be reached.
LRESULT TProgram::Find(const QString& className) {
    TInstanceLink link;
    if (!link.Connect(FTree.SocketPath(), 1000)) return 0;
    return link.Find(className, 3000).value_or(0);
}

std::optional<LRESULT> TProgram::Send(const QString& className, unsigned msg, WPARAM wParam, LPARAM lParam) {
    TInstanceLink link;
    if (!link.Connect(FTree.SocketPath(), 1000)) return std::nullopt;
    const auto window = link.Find(className, 3000);
    if (!window || *window == 0) return std::nullopt;
    return link.Send(static_cast<HWND>(*window), msg, wParam, lParam, {}, 3000);
}

// The wait also ends when the process does, so that a failed start need not use up the 90 seconds;
// the state is therefore checked again afterwards to tell "ready" from "ended".
bool TProgram::WaitReady() {
    return ProcessEventsUntil(
        [&] {
            if (FProcess.state() == QProcess::NotRunning) return true;
            if (RecordLines(FRecord).contains("ready")) return true;
            QThread::msleep(100);
            return false;
        },
        std::chrono::seconds(90)) &&
           FProcess.state() == QProcess::Running;
}

bool TProgram::Close() {
    TInstanceLink link;
    if (!link.Connect(FTree.SocketPath(), 1000)) return false;
    const auto stealth = link.Find("TStealth", 3000);
    if (!stealth || !link.Post(static_cast<HWND>(*stealth), WM_CLOSEREQUEST, 0, 0, {})) return false;
    return WaitEnd();
}

bool TProgram::WaitEnd(int timeoutMs) { return FProcess.waitForFinished(timeoutMs); }

// Reading empties the process's buffer, so the bytes are collected in FError and each call returns
// the whole text so far.
QString TProgram::ErrorText() {
    FError += FProcess.readAllStandardError();
    return QString::fromLocal8Bit(FError);
}

// A missing file gives an empty list, which lets WaitReady poll before the program has written
// anything.
QStringList RecordLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Keeps what stands before the first tab: "ready", a tab and a time become "ready".
    for (QString& line : lines) line = line.section('\t', 0, 0);
    return lines;
}

}  // namespace zentrel::test
