#pragma once
// TStealth, the hidden main window ("Stealth"): never shown, no task-bar
// button. Its set-up (FormCreate, StealthSetup.cpp) reads the instrument
// configuration from the main settings file and makes, for each configured
// instrument, the stage, the instrument object with its cameras and the
// instrument window; it makes the plate-hotel window when [Cytomat] Cytomat
// is set, and the front panel for two model-5 instruments (through the
// factory of the options; none: no panel).
//
// While the program runs it keeps the list of instrument windows
// (DeviceList, the instrument list of the motor wizard and the jukebox),
// the baton of the two-sided stage (its model-5 windows registered, their
// stages' baton handlers bound to it), relays the plate hotel's start
// signal to every instrument window, loads a plate dropped from the
// protocol pane into the instrument it was dropped on, and carries out the
// ordered shut-down when a window asks to close (StealthClose.cpp).
//
// The shut-down starts the exit watchdog before it waits for the stages to
// go home, and waits for them answering the windows' messages, at most
// HomeWait all told: a two-sided stage's side that waits for the baton
// gets it only when the holder's window answers WM_CLEARREDZONE, and a
// stage that never ends its move leaves the end of the program to the
// watchdog.
//
// Main thread only, except the baton handlers, which the stages' workers
// call.

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "app/instrument/AcqForm.h"
#include "app/shell/DeviceList.h"
#include "app/panels/ProtocolPane.h"
#include "app/shell/RemotePanel.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/stages/StageBaton.h"

class QMimeData;

namespace zentrel {

class TDevice;
class TGizmo;
class TIniFile;
class TMessageWindow;
class TPictures;

// Makes the stage of a model on an instrument settings file.
using TStageFactory = std::function<std::unique_ptr<TGizmo>(uint8_t Model, TIniFile* ConfigFile)>;

struct TStealthOptions {
    // The stage chooser on the main settings file; True when a choice was
    // made. Empty: SelectGizmo.
    std::function<bool(TIniFile&)> SelectGizmo;
    // Empty: the stage by model (StageForModel).
    TStageFactory MakeStage;
    // The front panel of two model-5 instruments; empty: no panel.
    TRemoteFactory MakeRemote;
    // Starts the exit watchdog; empty: StartExitWatchdog.
    std::function<void(int Seconds)> StartWatchdog;
    int WatchdogSeconds = 20;
    // The longest the shut-down waits for all stages to go home.
    std::chrono::milliseconds HomeWait{15000};
    // The instrument windows' and the plate hotel's clocks and timers.
    TAcqFormOptions WindowOptions;
    TCytomatOptions HotelOptions;
    // The splash shown while the instruments start; closed and freed by the
    // set-up when it still exists.
    QPointer<QWidget> Splash;
    // Called when this window has closed (the program's message loop ends).
    std::function<void()> OnClosed;
};

// The folder of the instrument files: the settings folder (ConfigPath), beside
// the main settings file.
QString InstrumentFolder();

// The stage driver of an instrument model: TVXM for 2, TBaby1 for 3, TBaby2
// for 4, TPelsora for 5 (the first made is side A), the base stage for any
// other.
std::unique_ptr<TGizmo> StageForModel(uint8_t Model, TIniFile* ConfigFile);

class TStealth : public QWidget {
public:
    explicit TStealth(TStealthOptions options = {});
    ~TStealth() override;

    HWND Handle() const;
    int DeviceCount() { return DeviceList.DeviceCount(); }

    // Handlers.
    LRESULT CloseRequest(WPARAM wParam, LPARAM lParam);
    LRESULT WMCytomatGo(WPARAM wParam, LPARAM lParam);
    LRESULT UMRestoreApplication(WPARAM wParam, LPARAM lParam);
    void FormDragDrop(TAcqForm* Sender, const QMimeData* Source);
    TAcqForm* Add(TAcqForm* AF);
    void SetCytomat(bool On);
    bool Closed() const { return FClosed; }

    TDeviceList DeviceList;
    TStageBaton Baton;
    std::unique_ptr<TPictures> Pictures;
    QPointer<TProtocol> Protocol;  // owned by this window, docked into window 1
    std::unique_ptr<TRemotePanel> Remote;
    std::unique_ptr<TCytomat> Cytomat;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The set-up, in order (StealthSetup.cpp).
    void FormCreate();
    void ReadInstrumentKeys();
    void MigrateOldKeys();
    uint8_t FirstModel();
    void ReadSecondInstrument();
    void ReadCameraSerials();
    void CreateFirstInstrument();
    void CreateSecondInstrument();
    void StartTimeLapses();
    // An instrument's stage, with the model-5 report and baton handlers; a
    // stage that did not connect is replaced by the base stage.
    std::unique_ptr<TGizmo> MakeStage(uint8_t Model, TIniFile* ConfigFile, int Number);
    void AddCameras(TDevice& Instrument, int Number, uint32_t PlateSerial, uint32_t LaserSerial, bool Report);
    void ShowInstrumentWindow(TAcqForm* Window);
    void FormDestroy();
    // The shut-down (StealthClose.cpp).
    void SendStagesHome();

    TStealthOptions FOptions;
    TMessageWindow* FMessages = nullptr;
    bool FClosed = false;
    bool FShuttingDown = false;  // the close request passed its safety checks
    bool FDevicesEnabled = true;
    // The configuration read by the set-up.
    uint8_t FModel = 0, FModel2 = 0;
    QString FDeviceName, FDeviceName2;
    uint32_t FPlateCameraID = 0, FLaserCameraID = 0, FPlateCameraID2 = 0, FLaserCameraID2 = 0;
    int FMicroscopCameraID = -1;
};

}  // namespace zentrel
