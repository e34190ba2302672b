// stealth_hang_child FOLDER hang|quick: the program's shut-down in a
// process of its own, for the exit watchdog's test. It starts the settings
// (folders under FOLDER), the log, the data folders, the server list and
// MainDB (unconnected), makes the hidden main window with one instrument
// on the base stage and the watchdog at 2 s, prints "log=<LogPath>", asks
// to close and runs the message loop until the hidden main window has
// closed, then frees it (with the instrument window and its stage) and
// ends with exit code 0.
// The stage is moved off its home first. With "hang" the stage never ends
// its move home: the shut-down waits half a second for it, closes the windows, and freeing the stage waits for its
// worker for ever, until the watchdog ends the process.

#include <unistd.h>

#include <QDir>
#include <cstdio>

#include "app/shell/StealthForm.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "devices/instrument/Device.h"
#include "devices/stages/Gizmo.h"
#include "platform/Application.h"
#include "platform/Messages.h"

namespace zentrel {
namespace {

// A stage whose driver hangs on its way home; elsewhere it gets at once.
class TStallingStage : public TGizmo {
public:
    using TGizmo::TGizmo;
    ~TStallingStage() override { StopWorker(); }
    bool MoveMotors(float x, float y) override {
        if (x == 0 && y == 0)
            for (;;) pause();
        FX = x;
        FY = y;
        return false;
    }
    float Xpos() override { return FX; }
    float Ypos() override { return FY; }

private:
    std::atomic<float> FX{0}, FY{0};
};

}  // namespace
}  // namespace zentrel

int main(int argc, char** argv) {
    using namespace zentrel;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: stealth_hang_child FOLDER hang|quick\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool hang = QString::fromLatin1(argv[2]) == "hang";
    QDir().mkpath(folder + "/program");
    StartDefaultIniFile({folder + "/program/zentrel", folder + "/roaming", QString(), folder + "/docs", folder + "/config"});
    StartSyslogger();
    StartErrorMessages();
    StartConstants1();
    StartServers();
    StartMainDB();
    MainIniFile().WriteString("Gizmo", "GizmoModel", "ORVELA");
    MainIniFile().WriteString("Gizmo", "DeviceName", "Child");
    std::printf("log=%s\n", qPrintable(LogPath()));
    std::fflush(stdout);
    {
        TStealthOptions options;
        options.WatchdogSeconds = 2;
        options.HomeWait = std::chrono::milliseconds(500);
        options.OnClosed = [] { QApplication::quit(); };
        if (hang)
            options.MakeStage = [](uint8_t, TIniFile* ini) { return std::make_unique<TStallingStage>(ini); };
        TStealth stealth(options);
        stealth.DeviceList.Window(0)->Instrument->Gear()->MoveWait(10, 10);
        PostMessage(stealth.Handle(), WM_CLOSEREQUEST, 0, 0);
        QApplication::exec();
    }
    StopMainDB();
    StopServers();
    StopConstants1();
    StopErrorMessages();
    StopSyslogger();
    StopDefaultIniFile();
    return 0;
}
