/*
 * Brings the program's modules up in a fixed order and takes them down in reverse. Modules holds
 * the table of start and stop functions, and StartModules walks it and notes in ModuleRun what has
 * started. StopModules works from those notes, so it also serves to undo a start that ended
 * halfway. An optional recorder receives a line before each start and stop.
 */
#include "app/ModuleStartup.h"

#include <vector>

#include "analysis/FeatureRegistry.h"
#include "analysis/inference/Dravik.h"
#include "analysis/inference/purgatory.h"
#include "analysis/models/NNModels.h"
#include "analysis/svm/libsvm.h"
#include "app/alarms/AlarmSender.h"
#include "app/help/HelpBrowserVcl.h"
#include "app/help/ManualHelp.h"
#include "app/shell/InstanceCheck.h"
#include "app/shell/KeepAwake.h"
#include "app/shell/SplashForm.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "cameras/drivers/Basler.h"
#include "cameras/drivers/CameraList.h"
#include "cameras/drivers/PxL.h"
#include "cameras/minimisers/principalaxis.h"
#include "chart/elements/LumoIcons.h"
#include "chart/windows/LumoChartEdit.h"
#include "core/numerics/BLASWrapper.h"
#include "core/numerics/LibCBLAS.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "core/threads/SorvelMessaging.h"
#include "core/threads/UMultiThread.h"
#include "database/constants/Constants1.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "devices/io/BarcodeReader.h"
#include "devices/stages/PelsoraMotors.h"
#include "imaging/cache/Caches.h"
#include "imaging/filters/SlicBinding.h"

namespace zentrel {

namespace {

// The single-instance check and the splash: a start that ends here shows
// nothing.
bool StartSplash() {
    // A false result makes StartModules stop the modules above this one in the table and return
    // false.
    if (!RunSingleInstanceCheck()) return false;
    ShowSplash(NoGizmoMode);
    return true;
}

void StopSplash() {
    // Undoes StartSplash in reverse: the splash goes first, the instance check last.
    FreeSplash();
    EndSingleInstanceCheck();
}

// The camera list and the cameras the vendor drivers enumerate into it
// (none in no-device mode); the list and its cameras go before the Basler
// library that made some of them.
void StartCameras() {
    // The list has to exist before the two drivers add their cameras to it.
    StartVideoDevice();
    StartBasler();
    StartPxlCameras();
}

void StopCameras() {
    StopVideoDevice();
    StopBasler();
}

// One row of the table. Name appears in the recorder's lines, and a row marked InstrumentOnly is
// skipped unless the start kind is skInstrument.
struct TModule {
    const char* Name;
    std::function<bool()> Start;  // false: this start ends
    std::function<void()> Stop;
    bool InstrumentOnly = false;
};

template <typename F>
std::function<bool()> Always(F start) {
    // Adapts a start function that reports no result to the bool form of TModule::Start. The
    // callable is captured by value because the wrapper outlives this call.
    return [start] {
        start();
        return true;
    };
}

struct TModuleRun {
    // Points into the static table of Modules, which does not change once built, so the pointers
    // stay valid. The order is that of the starts.
    std::vector<const TModule*> Started;
    std::function<void(const QString&)> Recorder;
    TFolderSources Sources;  // of the start in progress
};

TModuleRun& ModuleRun() {
    // Made on first use, so a recorder can be set before StartModules runs.
    static TModuleRun run;
    return run;
}

// The modules in the program's order.
const std::vector<TModule>& Modules() {
    // The order is part of the behaviour: a module can count on the rows above it both while it
    // starts and while it stops. Moving a row changes both sequences. The lambdas read their
    // arguments, such as ModuleRun().Sources or ModelsFolder(), when the module starts and not
    // when the table is built.
    static const std::vector<TModule> modules{
        {"DefaultIniFile", Always([] { StartDefaultIniFile(ModuleRun().Sources); }), StopDefaultIniFile},
        {"Syslogger", Always([] { StartSyslogger(); }), StopSyslogger},
        {"ErrorMessages", Always(StartErrorMessages), StopErrorMessages},
        {"LibCBLAS", Always(StartLibCBLAS), StopLibCBLAS},
        {"BLASWrapper", Always(StartBLASWrapper), StopBLASWrapper},
        {"Constants1", Always(StartConstants1), StopConstants1},
        {"Splash", StartSplash, StopSplash, true},
        {"SlicBinding", Always(StartSlicBinding), StopSlicBinding},
        {"InferenceLibrary", Always([] { LoadInferenceLibrary(); }), StopInferenceLibrary},
        {"ModelCatalogue", Always(ReadModelCatalogue), FreeModelCatalogue},
        {"LibSvm", Always(StartLibSvm), UnloadSvmLibrary},
        {"FeatureExtractors", Always(RegisterFeatureExtractors), UnregisterFeatureExtractors},
        {"Messaging", Always(StartMessaging), StopMessaging},
        {"SharedPool", Always(StartSharedPool), StopSharedPool},
        {"LumoIcons", Always(StartLumoIcons), StopLumoIcons},
        {"ChartEditor", Always(StartChartEditor), StopChartEditor},
        {"Cameras", Always(StartCameras), StopCameras},
        {"PrincipalAxis", Always(StartPrincipalAxis), StopPrincipalAxis},
        {"Servers", Always(StartServers), StopServers},
        {"MainDB", Always(StartMainDB), StopMainDB},
        {"BarcodeReader", Always(StartBarcodeReader), StopBarcodeReader},
        {"GlobalCache", Always([] { CreateGlobalCache(); }), FreeGlobalCache},
        {"CalibrationState", Always(StartCalibrationState), StopCalibrationState},
        {"Purgatory", Always([] { StartPurgatory(ModelsFolder()); }), StopPurgatory},
        {"PelsoraMotors", Always([] { StartPelsoraMotors({&MainIniFile(), nullptr, {}}); }), StopPelsoraMotors},
        {"ManualHelp", Always(StartManualHelp), StopManualHelp},
        {"HelpBrowser", Always(StartHelpBrowser), StopHelpBrowser},
        {"AlarmSender", Always(StartAlarmSender), StopAlarmSender},
        {"KeepAwake", Always(StartKeepAwake), StopKeepAwake},
    };
    return modules;
}

void Record(const char* what, const TModule& module) {
    // Gives lines such as "start Syslogger"; without a recorder nothing happens.
    if (ModuleRun().Recorder) ModuleRun().Recorder(QString::fromLatin1(what) + u' ' + QLatin1String(module.Name));
}

}  // namespace

void SetModuleRecorder(std::function<void(const QString& line)> recorder) { ModuleRun().Recorder = std::move(recorder); }

void RecordStartupStep(const QString& step) {
    if (ModuleRun().Recorder) ModuleRun().Recorder(step);
}

bool RecordingStartup() { return bool(ModuleRun().Recorder); }

bool StartModules(TStartKind kind, const TFolderSources& sources) {
    auto& run = ModuleRun();
    // Stored before the loop because the first row, DefaultIniFile, reads it in its start
    // function.
    run.Sources = sources;
    for (const TModule& module : Modules()) {
        if (module.InstrumentOnly && kind != TStartKind::skInstrument) continue;
        // Recorded before the call, so a module whose start returns false leaves a "start" line
        // without a matching "stop" line.
        Record("start", module);
        if (!module.Start()) {
            // The failed module is not in Started yet, so its own Stop is not called. If Splash
            // returns false, the six modules above it stop, from Constants1 back to
            // DefaultIniFile.
            StopModules();
            return false;
        }
        run.Started.push_back(&module);
    }
    return true;
}

void StopModules() {
    auto& started = ModuleRun().Started;
    while (!started.empty()) {
        const TModule& module = *started.back();
        // Taken off the list before Stop runs, so no entry is stopped twice, even if Stop leads
        // back here. The reference stays valid because it refers to the table and not to the list.
        // With an empty list the function does nothing.
        started.pop_back();
        Record("stop", module);
        module.Stop();
    }
}

}  // namespace zentrel
