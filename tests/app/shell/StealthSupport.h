#pragma once
// The hidden main window on the simulated instrument: the main settings
// file and the instrument files in the test's folders, the simulated
// instrument in-process with its lines linked in the port list
// (ZENTREL_SIM_PORTS), MainDB on the test's application database, message
// boxes answered from a script and recorded, the stage chooser and the exit
// watchdog replaced by recorders, the windows' and the hotel's timers
// stopped.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <array>
#include <map>
#include <memory>
#include <optional>

#include "../../database/windows/WindowsTestSupport.h"
#include "PelsoraDrives.h"
#include "ScriptedDialogs.h"
#include "SimHarness.h"
#include "app/shell/StealthForm.h"

namespace zentrel::test {

class TStealthTest : public TWindowsDbTest {
protected:
    TStealthTest();
    ~TStealthTest() override;
    void SetUp() override;
    void TearDown() override;

    // Writes [Gizmo] keys of the main settings file.
    void Gizmo(const std::map<QString, QString>& keys);
    // The settings file of an instrument name.
    static QString InstrumentFile(const QString& name);
    // The stepper and relay lines of a model-2 instrument, named in its file.
    void AddStepperLines(const QString& deviceName);
    // The four drives of the two-sided stage, started as the program does.
    void AddPelsoraDrives();
    // Makes the hidden main window (its set-up runs).
    TStealth& Make();
    // The lines of today's log file; whether one containing text was
    // logged, and the index of the first such line (-1: none).
    QStringList LogLines() const;
    bool LoggedLine(const QString& text) const;
    int LogIndex(const QString& text) const;
    // Lines logged before the mark are not seen by LoggedLine and LogIndex.
    void MarkLog() { FLogMark = AllLogLines().size(); }

    QTemporaryDir Dir;
    const QString Links = Dir.filePath("ports");
    const bool MadeLinks = QDir().mkpath(Links);
    TScopedEnv Ports{"ZENTREL_SIM_PORTS", Links.toLocal8Bit()};
    TSimHarness Sim{sim::TSimOptions{Links, 1, 0.01}};
    // Made after the database fixture's set-up, whose hook it replaces.
    std::optional<TScriptedDialogs> Dialogs;
    TStealthOptions Options;
    std::unique_ptr<TStealth> Stealth;
    // What the recorders saw: the stage chooser's calls, the watchdog's
    // seconds (-1: not started).
    int ChooserCalls = 0;
    QString ChooserModel;  // written as GizmoModel by the chooser; empty: no choice
    int WatchdogSeconds = -1;

private:
    static QStringList AllLogLines();
    bool FPelsoraStarted = false;
    int FLogMark = 0;
};

}  // namespace zentrel::test
