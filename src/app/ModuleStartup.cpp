#include "app/ModuleStartup.h"

#include "chart/elements/LumoIcons.h"
#include "chart/windows/LumoChartEdit.h"
#include "core/numerics/BLASWrapper.h"
#include "core/numerics/LibCBLAS.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"

namespace zentrel {

void StartModules() {
    StartDefaultIniFile();
    StartSyslogger();
    StartErrorMessages();
    StartLibCBLAS();
    StartBLASWrapper();
    StartLumoIcons();
    StartChartEditor();
}

void StopModules() {
    StopChartEditor();
    StopLumoIcons();
    StopBLASWrapper();
    StopLibCBLAS();
    StopErrorMessages();
    StopSyslogger();
    StopDefaultIniFile();
}

}  // namespace zentrel
