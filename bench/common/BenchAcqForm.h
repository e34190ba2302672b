#pragma once
// The instrument window of the window benchmarks, on an instrument object
// without stage or cameras: a program profile, the log and MainDB in a
// temporary folder, the window 1600 x 1000. Everything is stopped when the
// object goes. Needs the QApplication first.

#include <QTemporaryDir>
#include <memory>

#include "BenchProfile.h"
#include "app/instrument/AcqForm.h"
#include "core/services/Syslogger.h"
#include "database/storage/MainDB.h"
#include "devices/instrument/Device.h"
#include "platform/IniFile.h"

namespace zentrel::bench {

class TBenchAcqForm {
public:
    TBenchAcqForm() {
        StartSyslogger(FWork.filePath("log"));
        StartMainDB();
        auto device = std::make_unique<TDevice>(nullptr);
        device->ConfigFile = new TIniFile(FWork.filePath("Device1.ini"));
        FWindow = TAcqForm::CreateNew(0, std::move(device), TAcqFormOptions{{}, false});
        FWindow->resize(1600, 1000);
    }
    ~TBenchAcqForm() {
        delete FWindow;
        StopMainDB();
        StopSyslogger();
    }
    TBenchAcqForm(const TBenchAcqForm&) = delete;
    TBenchAcqForm& operator=(const TBenchAcqForm&) = delete;

    TAcqForm& Window() const { return *FWindow; }

private:
    const TBenchProfile FProfile;
    QTemporaryDir FWork;
    TAcqForm* FWindow = nullptr;
};

}  // namespace zentrel::bench
