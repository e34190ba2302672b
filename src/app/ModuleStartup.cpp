#include "app/ModuleStartup.h"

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
}

void StopModules() {
    StopBLASWrapper();
    StopLibCBLAS();
    StopErrorMessages();
    StopSyslogger();
    StopDefaultIniFile();
}

}  // namespace zentrel
