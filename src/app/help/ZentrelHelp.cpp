/*
 * Fills the help registry with this program's manual and its topics, then turns F1 on. The table
 * is constant data that RegisterZentrelHelp copies into the registry of ManualHelp, which has to
 * exist by then. At a key press the hook looks up the control's keys there, so nothing here runs
 * again after the set-up.
 */
#include "app/help/ZentrelHelp.h"

#include "app/help/ManualHelp.h"

namespace zentrel {

namespace {

// Key is a form's class name, or that name, a point and an object name; Page may end in an anchor.
// The keys are plain text that the compiler cannot check, so renaming a form or panel means
// changing its entry too. A control without an entry takes that of the nearest parent with one:
// anything unlisted on Panel7 opens "scanning/choosing-colonies".
struct THelpTopic {
    const char* Key;
    const char* Page;
};

// Forms by their class name; controls of the instrument window by its class
// name and their object name.
constexpr THelpTopic ZentrelTopics[] = {
    {"TAcqForm", "getting-started/tour"},
    {"TAcqForm.Panel2", "reference/toolbar"},
    {"TAcqForm.LeftPanel", "scanning/reviewing"},
    {"TAcqForm.TopPanel", "scanning/exposure"},
    {"TAcqForm.PlateImagePanel", "scanning/plate-image"},
    {"TAcqForm.Panel7", "scanning/choosing-colonies"},
    {"TAcqForm.LaserImagePanel", "scanning/reviewing#the-large-image"},
    {"TAcqForm.Panel8", "reference/profiles"},
    {"TAcqForm.TabSheet1", "reference/tabs#control"},
    {"TAcqForm.TabSheet2", "scanning/finding-colonies"},
    {"TAcqForm.TabSheet3", "scanning/reviewing#the-tables"},
    {"TAcqForm.TabSheet5", "reference/tabs#options"},
    {"TAcqForm.CalibrationSheet", "instrument/service"},
    {"TAcqForm.BigVelmarTab", "instrument/calibration#big-velmar"},
    {"TAcqForm.MiniVelmarTab", "instrument/calibration#mini-velmar"},
    {"TAcqForm.CameraPage", "instrument/calibration#colour-plate-camera"},
    {"TAcqForm.TestDrive", "automation/test-drive"},
    {"TAcqForm.TabSheet7", "instrument/service#staff-only"},
    {"TAcqForm.CacheTab", "scanning/scanning#following-colonies-over-time"},
    {"TAcqForm.ProjectPage", "plates/project"},
    {"TAcqForm.TabSheet6", "instrument/service#the-log-tab"},
    {"TAcqForm.JukeBox", "instrument/service#the-jukebox-tab"},
    {"TSavePlateDlg", "plates/saving"},
    {"TOrganismDlg", "plates/saving#organisms"},
    {"TUpdatePlateDlg", "plates/saving#saving-to-the-database"},
    {"TSelectColonyDlg", "plates/saving"},
    {"TOpenPlateDlg", "plates/opening"},
    {"TPlateSieve", "plates/opening"},
    {"TSQLMenuForm", "plates/database"},
    {"TConnectionEditor", "plates/database"},
    {"TManager", "plates/database#database-options"},
    {"TProtocol", "plates/project"},
    {"TCytomat", "automation/cytomat"},
    {"TCytomatItem", "automation/cytomat#places"},
    {"TPlateParameters", "automation/cytomat#places"},
    {"TGizmoElector", "instrument/devices#device-configurations"},
    {"TAssigncams", "instrument/devices#cameras"},
    {"TCameraSelector", "instrument/devices#cameras"},
    {"TConfigurationForm", "instrument/service#staff-only"},
    {"TStopCalibration", "instrument/calibration"},
    {"TRemote", "instrument/devices#two-instruments"},
    {"TFilterTestForm", "instrument/service#images"},
    {"TColonyCounter", "reference/toolbar#above-the-plate-image"},
    {"TCountForm", "reference/toolbar#above-the-plate-image"},
};

}  // namespace

void RegisterZentrelHelp() {
    // The registered name doubles as the mark that the set-up was done, so it must not be empty.
    if (!ManualAppName().isEmpty()) return;
    RegisterManual(QStringLiteral("Zentrel"), QStringLiteral("Zentrel User Manual"), QStringLiteral("manual-zentrel"));
    // The topics go in before the hook, so the first F1 already finds them. Of two equal keys, the
    // later entry would win.
    for (const THelpTopic& t : ZentrelTopics) RegisterHelpTopic(QString::fromLatin1(t.Key), QString::fromLatin1(t.Page));
    InstallHelpHook();
}

}  // namespace zentrel
