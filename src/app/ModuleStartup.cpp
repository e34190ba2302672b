#include "app/ModuleStartup.h"

#include "app/alarms/AlarmSender.h"
#include "app/help/HelpBrowserVcl.h"
#include "app/help/ManualHelp.h"
#include "analysis/inference/Dravik.h"
#include "analysis/inference/purgatory.h"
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
#include "core/threads/UMultiThread.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "database/constants/Constants1.h"
#include "devices/io/BarcodeReader.h"
#include "devices/stages/PelsoraMotors.h"
#include "imaging/cache/Caches.h"

namespace zentrel {

void StartModules() {
    StartDefaultIniFile();
    StartSyslogger();
    StartErrorMessages();
    StartConstants1();
    StartLibCBLAS();
    StartBLASWrapper();
    LoadInferenceLibrary();
    StartSharedPool();
    StartLumoIcons();
    StartChartEditor();
    StartVideoDevice();
    StartBasler();
    StartPxlCameras();
    StartPrincipalAxis();
    StartCalibrationState();
    StartServers();
    StartMainDB();
    StartBarcodeReader();
    CreateGlobalCache();
    StartPurgatory(ModelsFolder());
    StartPelsoraMotors({&MainIniFile(), nullptr, {}});
    StartManualHelp();
    StartHelpBrowser();
    StartAlarmSender();
}

void StopModules() {
    StopAlarmSender();
    StopHelpBrowser();
    StopManualHelp();
    StopPelsoraMotors();
    StopPurgatory();
    FreeGlobalCache();
    StopBarcodeReader();
    StopMainDB();
    StopServers();
    StopCalibrationState();
    StopPrincipalAxis();
    StopVideoDevice();
    StopBasler();
    StopChartEditor();
    StopLumoIcons();
    StopSharedPool();
    StopInferenceLibrary();
    StopBLASWrapper();
    StopLibCBLAS();
    StopConstants1();
    StopErrorMessages();
    StopSyslogger();
    StopDefaultIniFile();
}

}  // namespace zentrel
