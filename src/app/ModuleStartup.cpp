#include "app/ModuleStartup.h"

#include "app/alarms/AlarmSender.h"
#include "app/help/HelpBrowserVcl.h"
#include "app/help/ManualHelp.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "cameras/drivers/Basler.h"
#include "cameras/drivers/CameraList.h"
#include "cameras/drivers/PxL.h"
#include "cameras/minimisers/principalaxis.h"
#include "cameras/windows/CameraSel.h"
#include "cameras/windows/MicroscopLive.h"
#include "cameras/windows/UCalibrationStop.h"
#include "chart/elements/LumoIcons.h"
#include "chart/windows/LumoChartEdit.h"
#include "core/numerics/BLASWrapper.h"
#include "core/numerics/LibCBLAS.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "database/constants/Constants1.h"

namespace zentrel {

void StartModules() {
    StartDefaultIniFile();
    StartSyslogger();
    StartErrorMessages();
    StartConstants1();
    StartLibCBLAS();
    StartBLASWrapper();
    StartLumoIcons();
    StartChartEditor();
    StartVideoDevice();
    StartBasler();
    StartPxlCameras();
    StartPrincipalAxis();
    StartMicroscopView();
    StartCameraSelector();
    StartCalibrationState();
    CreateStopCalibration();
    StartServers();
    StartMainDB();
    StartManualHelp();
    StartHelpBrowser();
    StartAlarmSender();
}

void StopModules() {
    StopAlarmSender();
    StopHelpBrowser();
    StopManualHelp();
    StopMainDB();
    StopServers();
    FreeStopCalibration();
    StopCalibrationState();
    StopCameraSelector();
    StopMicroscopView();
    StopPrincipalAxis();
    StopVideoDevice();
    StopBasler();
    StopChartEditor();
    StopLumoIcons();
    StopBLASWrapper();
    StopLibCBLAS();
    StopConstants1();
    StopErrorMessages();
    StopSyslogger();
    StopDefaultIniFile();
}

}  // namespace zentrel
