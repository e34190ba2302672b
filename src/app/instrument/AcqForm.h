#pragma once
// TAcqForm, the window of one instrument. It owns the instrument object
// (TDevice) from construction on and frees it when it is destroyed; it is
// the receiver of every message the instrument's stage, cameras and threads
// post (its handle is the instrument's ParentHandle from the set-up on).
//
// The window's controls are grouped by where they sit (the TAcq* structs the
// window derives from, one header and one builder each); its work is split
// into one source file per role (AcqSetup*.cpp the set-up steps, AcqClose.cpp
// closing, AcqTimers.cpp the two timers, AcqLayout.cpp showing, layout and
// full screen, AcqButtons.cpp the tool bar, AcqSettings.cpp the settings
// table). A later unit adds its handlers to the block of this header named
// after it, and its own source file (docs/instrument-window.md).
//
// Time comes from an injectable clock, and the timers can be left stopped:
// tests call TimerTimer and Timer1Timer themselves. Main thread only.

#include <QImage>
#include <QRect>
#include <QVector>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "app/instrument/AcqControlTab.h"
#include "app/instrument/AcqFindTab.h"
#include "app/instrument/AcqFrame.h"
#include "app/instrument/AcqLiveViews.h"
#include "app/instrument/AcqOptionsTab.h"
#include "app/instrument/AcqOtherTabs.h"
#include "app/instrument/AcqServiceTab.h"
#include "app/instrument/AcqSettings.h"
#include "app/instrument/LapseInfo.h"
#include "app/instrument/RemoteControls.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"

namespace zentrel {

class TDevice;
class TIniFile;
class TSimplePort;

using TAcqClock = std::function<TDateTime()>;
using TAcqMessageHandler = std::function<LRESULT(WPARAM wParam, LPARAM lParam)>;

struct TAcqFormOptions {
    TAcqClock Clock;          // empty: Now()
    bool StartTimers = true;  // false: the timers never run by themselves
};

// The identifier this program answers to UM_APPIDCHECK and expects with
// UM_GETAPPHANDLE (docs/instrument-window.md).
inline constexpr LRESULT ZentrelAppID = 0x5A4E5452;  // "ZNTR"

class TAcqForm : public QWidget,
                 public TAcqFrame,
                 public TAcqLiveViews,
                 public TAcqControlTab,
                 public TAcqFindTab,
                 public TAcqOptionsTab,
                 public TAcqServiceTab,
                 public TAcqOtherTabs {
public:
    // The first instrument's window: made without an owner widget; the close
    // request goes to AOwnerHandle.
    static TAcqForm* CreateNew(HWND AOwnerHandle, std::unique_ptr<TDevice> Gear, TAcqFormOptions options = {});
    // A window owned by AOwner, whose message handle is the close request's
    // target.
    TAcqForm(QWidget* AOwner, std::unique_ptr<TDevice> Gear, TAcqFormOptions options = {});
    ~TAcqForm() override;

    // --- set-up and close ----------------------------------------------------
    bool SafetyCheck();
    HWND Handle() const;
    TDateTime NowTime() const;
    // Lets a unit answer a window message; one handler a message number.
    void BindMessage(unsigned msg, TAcqMessageHandler handler);
    // The window's keys in the instrument and main settings files.
    TAcqSettings& Settings() { return *FSettings; }

    // Fields.
    std::unique_ptr<TDevice> Instrument;
    TIniFile* ConfigFile = nullptr;
    QString StateFile;
    HWND OwnerHandle = 0;
    TLapseInfo LapseInfo;
    bool Closing = false;
    bool FullScreen = false;
    Qt::WindowStates FSws;
    QRect FSrect;
    int RightPanelWidth = 0;
    int LeftPanelWidth = 0;
    bool SafetyChecked = false;
    TRemoteControls RemoteControls;
    std::unique_ptr<TCheckList> MagicNumberCheck;
    std::function<void(QWidget* Target)> OnDrop;
    std::unique_ptr<TSimplePort> BiomekPort;
    bool ManualMode = false, ManualPlateImageClick = false, threeinonemode = false, RobotMode = false,
         TakingPlateImage = false, GetlostFlag = false;
    bool CalibrationMode = false, StartingCalibration = false;
    bool RemoteHeating = false;
    TDateTime HeatCycleStart = 0;
    HWND SwitchHandle = 0;
    QImage OriginalPlateImage, RawImage;
    bool BitmapErased = false;
    double LaserX = 0, LaserY = 0;
    QVector<QRgb> Palette;
    int GroovesPerMM = 0, GratingOrder = 0;
    int Zoom = 1;
    QString PanoramaDir;

    // Events of set-up, showing and closing.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormResize();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    // Layout.
    void TopPanelResize();
    void BottomPanelResize();
    void PageControl1Resize();
    void Panel3Resize();
    void CentralSplitterMoved();
    void BottomSplitterMoved();
    void Splitter1Moved();
    bool PageControl1UnDock();
    void StatusBarDrawPanel(int Panel);
    void HideBtnClick();
    void FullScreenBtnClick();
    void SetFullScreen();
    // Tool bar.
    void ExitBtnClick();
    void HelpBtnClick();
    void DBLabelClick();
    void DangerButtonClick();
    // Timers: the saver timer (laser, plate light, heater) and the lid lamp.
    void TimerTimer();
    void Timer1Timer();
    // The heater runs under the plate hotel's set point.
    bool RemoteHeatingActive() const;
    // Answers to another instance of the program.
    LRESULT UMAppIDCheck(WPARAM wParam, LPARAM lParam);
    LRESULT UMGetAppHandle(WPARAM wParam, LPARAM lParam);
    LRESULT UMRestoreApplication(WPARAM wParam, LPARAM lParam);

    // --- units of the later roles add their blocks below ------------------------
    // User-manual help (AcqHelp.cpp).
    void RegisterHelpTopics();
    // Plate files (AcqPlateFiles.cpp): the plate's save dialog.
    void SaveBtnClick();
    // Agar thickness (AcqAgarThickness.cpp): recomputes the working dots per mm.
    void DPMChanged();
    // Live views and exposure (AcqLiveView.cpp): the laser zoom, 1, 2 or 4.
    void SetZoom(int AZoom);
    // E-mail alarms (AcqEmails.cpp): the test mail, the address list kept in
    // the settings, and the alarm of a failure (sent only while DangerButton
    // is hidden, which then shows with Hint).
    void TestEmailsClick();
    void emailsChange();
    void EmailAlarm(const QString& Subject, const QString& Hint);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Construct(std::unique_ptr<TDevice> Gear, TAcqFormOptions options);
    void BuildLayout();
    void ConnectHandlers();
    void BindMessages();
    LRESULT DispatchMessage(unsigned msg, WPARAM wParam, LPARAM lParam);
    // Set-up steps, in order (AcqSetup*.cpp).
    void SetupWindow();
    void SetupCaption();
    void SetupPlateCamera();
    void SetupExposures();
    void SetupFinding();
    void SetupPositions();
    void SetupLaserCentre();
    void SetupAutoExposure();
    void SetupStatusAndSwitches();
    void SetupDatabase();
    void SetupPorts();
    void SetupModelTabs();
    void SetupHDR();
    void SetupOptions();
    void SetupMicroscope();
    void EnableLidLamp();
    // Geometry read from [MainForm] on showing.
    void ApplyStoredGeometry();
    void ShowInstrumentName();

    TMessageWindow* FMessages = nullptr;
    std::unique_ptr<TAcqSettings> FSettings;
    std::map<unsigned, TAcqMessageHandler> FMessageHandlers;
    TAcqClock FClock;
    bool FStartTimers = true;
    bool FShown = false;
};

}  // namespace zentrel
