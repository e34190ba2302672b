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
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/instrument/AcqControlTab.h"
#include "app/instrument/AcqDeviceControls.h"
#include "app/instrument/AcqFindTab.h"
#include "app/instrument/AcqFrame.h"
#include "app/instrument/AcqLiveViews.h"
#include "app/instrument/AcqOptionsTab.h"
#include "app/instrument/AcqOverlay.h"
#include "app/instrument/AcqOtherTabs.h"
#include "app/instrument/AcqPlateTools.h"
#include "app/instrument/AcqServiceTab.h"
#include "app/instrument/AcqSettings.h"
#include "app/instrument/LapseInfo.h"
#include "app/instrument/Profile.h"
#include "app/instrument/RemoteControls.h"
#include "imaging/geometry/SelectionTools.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/numerics/MatrixTypes.h"

class QLabel;
class QListWidgetItem;
class QMimeData;
class QTableWidget;

namespace zentrel {

enum class TCalibrationTarget;
class TColonyCounter;
class TCytomat;
class TDevice;
class TFilterTestForm;
class TImageData;
class TInstrumentList;
class TIniFile;
class TPlate;
class TPlot3D;
class TSample;
class TSimplePort;
class TSpotList;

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
                 public TAcqOtherTabs,
                 public TAcqDeviceControls,
                 public TAcqPlateTools {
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
    // The protocol pane, set by whoever makes it; docked into ProjectPanel
    // on activation while it is docked anywhere (docs/front-panel.md).
    QPointer<QWidget> ProtocolPane;
    std::unique_ptr<TCheckList> MagicNumberCheck;
    // A plate dropped on the window: the window and the drop's data.
    std::function<void(TAcqForm* Sender, const QMimeData* Source)> OnDrop;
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
    // Plate files (AcqPlateFiles.cpp): the plate-information dialog, a plate
    // opened from the database browser, the plate's metadata by its barcode,
    // the server administration and the analysis program.
    void SaveBtnClick();
    void OpenDBClick();
    // The finding controls from the plate's parameters; fills a missing
    // plate name, instrument model and user name.
    void ShowPlateParameters();
    void ConnectDBbtnClick();
    void SetAnalystClick();
    LRESULT WMBarcode(WPARAM wParam, LPARAM lParam);
    // The protocol pane's barcode handler, which WMBarcode runs first; set
    // by whoever makes the pane.
    std::function<void()> OnProtocolBarcode;
    // The file last chosen in the plate-picture dialogs; an opened plate
    // without a name takes its base name.
    QString PlateFileName;
    // Imaging profiles (AcqProfiles.cpp, Profile.h): one entry per file of
    // the profiles folder, in the order of ProfileName's items.
    std::vector<TProfile> Profiles;
    void ListProfiles();
    void ProfileNameChange();
    void SaveProfileBtnClick();
    void DelProfileBtnClick();
    void ReloadBtnClick();
    // Applies the profile of the combo's trimmed text when its file exists;
    // false when there is none, or it did not read (the error shown).
    bool LoadNamedProfile();
    TProfile CaptureProfile() const;
    void ApplyProfile(const TProfile& P);
    // Selects the item of that text, none when there is no such item.
    void SelectProfileName(const QString& Name);
    // Printing (AcqPrinting.cpp, PlatePrint.h): the plate image at true scale
    // and the plate camera's distortion map.
    void Print1Click();
    void PrintMapClick();
    // Agar thickness (AcqAgarThickness.cpp): the working dots per mm and the
    // named thicknesses of [Thickness].
    void DPMChanged();
    void ThiknessCompensationClick();
    void agarthicknessChange();
    void lensdistanceChange();
    void CalcAgarThiknessClick();
    void LoadThicknessList();
    void ThicknessNameChange();
    void SaveThicknessClick();
    void DeleteThicknessClick();
    // Plate view (AcqPlateView.cpp): the plate image with the colony overlay,
    // the laser's place, the tour, the selected spot's label and the lassos;
    // the selected sample's images and acquisition history.
    TSelections Selections;
    std::unique_ptr<TPlot3D> Plot3D;  // the history plot, made on first use
    // The picture of an image control, sized to the control; ShowCanvas puts
    // it on the control.
    QImage& Canvas(QLabel* Target);
    void ShowCanvas(QLabel* Target);
    TPlate& Plate() const;
    bool ScanRunning() const;
    void DrawPlate();
    void DrawPlateBackdrop(QLabel* View, QImage& Picture);
    void ShowSelectedSample();
    // The selected spot's label: sample number (or "*") "/" spot number.
    QString SelectedSpotLabel() const;
    // The 17 measures of the sample's acquisitions in the 3-D plot.
    void ShowHistory(const TSample& Sample);
    void HideColoniesClick();
    void Test1Click();
    // Thumbnails (AcqThumbnails.cpp).
    void FillThumbView();
    void ScrollInThumbnail(TSample* Sample);
    void SelectThumbnail(TSample* Sample);
    void ThumbViewMouseDown(Qt::MouseButton Button, const QPoint& Pos);
    // The operator changed an item's check mark.
    void ThumbViewItemChecked(QListWidgetItem* Item);
    void SelectAllClick();
    void DeselectAllClick();
    // Colony tables and clearing (AcqColonyTables.cpp).
    void FillColonyTable();
    void FillSpotTable();
    void TableMouseUp(QTableWidget* Grid, Qt::MouseButton Button);
    void ClearAll();
    void ClearAllbtnClick();
    void ClearSamplesClick();
    void PurgeBtnClick();
    // Colony finding on the plate image (AcqFindColonies.cpp).
    void FindPlateColonies();

    // Colony scan and scan end (AcqPlateImage.cpp: the plate image and its
    // processing; AcqColonyScan.cpp: the scan and the thread's and judge's
    // messages; AcqScanEnd.cpp: the scan end and the unattended save).
    void threeinoneClick();
    void GetColoniesBtnClick();
    void TakePlateImage();
    // Completion of a plate image; takes ImageData over and frees it.
    void PlateImageTaken(TImageData* ImageData);
    void FilterPlateImage();
    void CopyFindSettings();
    void MeasureSpotColours();
    // Starts or stops the colony thread; Sender LoadBtn stops before an eject.
    void ToggleScan(QObject* Sender);
    LRESULT WMRedrawPlate(WPARAM wParam, LPARAM lParam);
    LRESULT WMSampleCaptured(WPARAM wParam, LPARAM lParam);
    LRESULT WMGoodness(WPARAM wParam, LPARAM lParam);
    LRESULT WMScanFinished(WPARAM wParam, LPARAM lParam);
    void GoodnessChange();
    void ApplyLassos();
    // The folder of the emergency plate files: AppDataPath() + "Emergency/".
    QString EmergencyFolder() const;
    // The plate has no copy anywhere: the last emergency file failed too, so
    // no unattended run goes on until the operator has dealt with it.
    bool PlateAtRisk = false;

    // Live views and exposure (AcqCameraFrames.cpp, AcqExposure.cpp,
    // AcqStageNudges.cpp, AcqWindowOdds.cpp).
    double LiveLaserImageScale = 0;  // view pixels per camera pixel of the last laser frame
    QPoint LLIMouse;
    LRESULT WMCameraFrame(WPARAM wParam, LPARAM lParam);
    void ShowLiveFrame(TImageData& ImageData, bool OnPlateImage);
    void DrawFrameOnPlateImage(const QImage& Bitmap, const TSpotList& Spots);
    void ShowCalibrationMatrix(const TByteMatrix& Matrix);
    void FillMeasures(TImageData& ImageData);
    // Row 2 of the measures grid: the laser's spot in the camera image.
    void ShowLaserSpot();
    void PlateExposureChange();
    void LaserExposureChange();
    void MicroscopExposureChange();
    void SetPlateExposurePosition();
    void SetLaserExposurePosition();
    void MirrorLaserExposure();
    void LivePlateImageDblClick();
    void LiveLaserImageDblClick();
    void SaveExposureBtnClick();
    void LivePlateBtnClick();
    void LiveLaserBtnClick();
    void LiveMicroscopBtnClick();
    // The laser zoom (1, 2 or 4), kept in the settings; ApplyZoom without
    // writing it.
    void SetZoom(int AZoom);
    void ApplyZoom(int AZoom);
    void ApplyHDRSettings();
    void DynamicRangeClick();
    void HDRExposureChange();
    void HDRDecadesChange();
    void AutoExposureBoxClick();
    void AutoExposureAlgChange();
    void AutoexpFractionChange();
    void InvertClick();
    void NoCorrectionClick();
    void NoBackgroundClick();
    void PositiveImageClick();
    void Mapto255boxChange();
    void AutobtnClick();
    void MicroscopBoxClick();
    void LiveLaserImageMouseMove(const QPoint& Pos);
    void LiveLaserImageMouseDown(Qt::MouseButton Button, const QPoint& Pos);
    void LiveLaserImageMouseUp(Qt::MouseButton Button, const QPoint& Pos);
    void ScrollLaserXScroll();
    void ScrollLaserYScroll();
    // True when the key was one of the four arrows (consumed).
    bool ScrollLaserKeyDown(int Key);
    void StageDragMove(int dx, int dy);
    void LiveLaserPanelResize();
    void LivePlatePanelResize();
    bool LiveSplitterCanResize(int NewSize) const;
    void LiveSplitterMoved();
    void ScrollXChange();
    void ScrollYChange();
    void ScrollXScroll();
    void ScrollYScroll();
    void EmergencyBtnClick();
    void PlateImagePanelResize();
    void HideThumbViewClick();
    bool CentralPanelDragOver(const QMimeData* Data) const;
    void CentralPanelDragDrop(const QMimeData* Source);
    void LaserSwitched(bool State);
    void PlateLightSwitched(bool State);
    void HeaterFanSwitched(bool State);
    void HeaterCoilSwitched(bool State);
    void LogMessage(const QString& Line);
    void LogProgress(int Percent);
    // Stage and device controls. Set by the window that makes this one: the
    // plate hotel's window (its temperature event drives CytomatTemperature;
    // null once freed, by this or another window) and the list of
    // instruments the motor wizard works on.
    QPointer<TCytomat> CytomatForm;
    TInstrumentList* Instruments = nullptr;
    // Makes Hotel the plate hotel's window and binds its temperature, error
    // and before-start events.
    void BindCytomat(TCytomat* Hotel);
    // Switches and heating under the hotel's set point (AcqDeviceSwitches.cpp).
    void LaserBtnClick();
    void PlateLightBtnClick();
    void HeaterFanBtnClick();
    void HeaterCoilBtnClick();
    void CytomatTemperature();
    // Motion (AcqStageMoves.cpp).
    void SpeedBtnClick();
    void ParkBtnClick();
    void ResetStageBtnClick();
    void LoadBtnClick();
    void GripButtonClick();
    void DropButtonClick();
    void GobtnClick();
    void ShowStagePosition();
    void UpdateScrollLimits();
    // The stage's OnRawModeChange; from another thread it posts itself to the
    // window.
    void RawModeChanged();
    void RawModeCheckClick();
    void EclipseBtnClick();
    void EclipseLaser();
    // The stage's messages (AcqStageMessages.cpp).
    LRESULT WMStageMoved(WPARAM wParam, LPARAM lParam);
    LRESULT WMClearRedZone(WPARAM wParam, LPARAM lParam);
    LRESULT WMEjectDone(WPARAM wParam, LPARAM lParam);
    // Ports, motor power and the program's configuration (AcqDeviceSettings.cpp).
    void MotorPortPickerChange();
    void RelayPortPickerChange();
    void HeaterPortPickerChange();
    void VXMSpeedPrefixClick();
    void MotorConfigBtnClick();
    void ChangeGizmoBtnClick();
    void SwapCamerasClick();
    void NoGizmoClick();
    void CameraSettingsClick();
    void ExternalLaserClick();
    // White balance of the plate camera (AcqWhiteBalance.cpp).
    void RedTrackChange();
    void ShowWhiteBalance();
    void LoadWhiteBalance();
    // Jukebox (AcqJukebox.cpp).
    void songClick();
    void SongButtonClick();
    // E-mail alarms (AcqEmails.cpp): the test mail, the address list kept in
    // the settings, and the alarm of a failure (sent only while DangerButton
    // is hidden, which then shows with Hint).
    void TestEmailsClick();
    void emailsChange();
    void EmailAlarm(const QString& Subject, const QString& Hint);
    // Plate-image tools (AcqPlateMouse.cpp: the mouse tools and the lassos;
    // AcqRadialAnalysis.cpp: a spot's radial profile in the chart;
    // AcqPlateImages.cpp: plate images from the camera and from files;
    // AcqSnap.cpp: single scatter images; AcqRefilter.cpp: filtering again,
    // the filter test and the colony counter).
    TPlateImageModes PlateImageMode() const;
    void PlateImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& Pos);
    void PlateImageMouseMove(Qt::MouseButtons Buttons, const QPoint& Pos);
    void PlateImageMouseUp(Qt::MouseButton Button, const QPoint& Pos);
    void DefCurBtnClick();
    void CrossBtnClick();
    void HandBtnClick();
    void NooseBtnClick();
    void NoNooseBtnClick();
    void RadialAnalysis();
    void SnapButtonClick();
    void ReSnapAClick();
    void PlateImageBtnClick();
    void PlateRawImageClick();
    void TestPlateImageClick();
    void LoadPlateImageBtnClick();
    void SavePlateImageBtnClick();
    void RefilterPlate();
    void FilterMouseUp();
    void FlatFieldClick();
    void RankAveragingClick();
    void FilterWidthChange();
    void testfilterClick();
    void BitBtn1Click();
    // Both made on first use, owned by this window.
    TColonyCounter* ColonyCounter = nullptr;
    TFilterTestForm* FilterTestForm = nullptr;
    // Colony finding, centring and cache settings (AcqFindingSettings.cpp,
    // AcqCacheSettings.cpp).
    void ThresholdChange();
    void MinDiameterChange();
    void MaxdiameterChange();
    void RoundnessChange();
    // The key pressed in one of the three finding edits.
    void MaxdiameterKeyDown(int Key);
    void ApplyBtnClick();
    void CenterThresholdLowscrollChange();
    void CenterThresholdHighScrollChange();
    void MaxStepsChange();
    void MagicNumberEditChange();
    void MagicNumberBarChange();
    void ColonyLimitChange();
    void LaserBeamDiameterChange();
    void GroovesChange();
    void OrderChange();
    void ColorifyClick();
    void ShowPlotChange();
    void UseLaserOffsetClick();
    void RoundPlateClick();
    void RadiusChange();
    void PlateWidthChange();
    void PlateHeightChange();
    void CheckBoxClick(QCheckBox* Sender);
    void ReadCheckBox(QCheckBox* Box);
    void ClearCacheBtnClick();
    void ExportCacheBtnClick();
    void CytomatRun();
    // Binds the plate hotel window's run event to CytomatRun.
    void BindCytomat(TCytomat& Hotel);
    // Plate-hotel runs (AcqCytomat.cpp: the cycle of the hotel's plates;
    // AcqCytomatControls.cpp: the hotel's events, the window's hotel and
    // companion camera controls).
    LRESULT WMCytomatGo(WPARAM wParam, LPARAM lParam);
    // wParam: the eject's LastError; a failed eject stops the cycle.
    LRESULT WMNextPlate(WPARAM wParam, LPARAM lParam);
    LRESULT WMPlateUnloaded(WPARAM wParam, LPARAM lParam);
    LRESULT WMReturnPlate(WPARAM wParam, LPARAM lParam);
    LRESULT WMPlateLoaded(WPARAM wParam, LPARAM lParam);
    void CytomatError(const QString& Text);
    void CytomatBeforeStart(bool& CanStart);
    // Set by the owner of the hotel window (the hidden main window's
    // SetCytomat): switches the hotel window on or off.
    std::function<void(bool On)> OnCytomatSwitch;
    void CytomatBtnClick();
    void CytomatOnClick();
    void CameraAppChange();
    void CameraOutputDirChange();
    // Calibration (AcqCalibration.cpp: the full calibration, from the start
    // button through the eject and the question to its end message;
    // AcqMiniCalibration.cpp: the rotary stage's calibration and the stage
    // positions set by hand; AcqTargetPrints.cpp: the printed targets,
    // drawn by CalibrationTargets.h).
    void StartFullCalibrationClick();
    void StartCalibration();
    void StopBtnClick();
    LRESULT WMCalibrationDone(WPARAM wParam, LPARAM lParam);
    void MiniCalibrationBtnClick();
    void SetPlatePostionClick();
    void SetLaserPositionClick();
    void SetMicroscopPositionBtnClick();
    void GotoMicroscopClick();
    void SetEclipseBtnClick();
    void PrintRoundCalibrationPlateClick();
    void PrintRectCalibrationPlateClick();
    void PrintRoundTestPlateClick();
    void FineplateClick();
    // Laser camera test series (AcqTestSeries.cpp): the exposure sweep and
    // the image stack, written into the user's test-series folder.
    void AutoExposureTestClick();
    void TakeStackofImagesClick();
    int LiveStackFrames = 0;  // frame objects of an image stack not yet freed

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
    void ConnectPlateViewHandlers();
    void ConnectLiveViewHandlers();
    void ConnectScanHandlers();
    void ConnectDeviceHandlers();
    void ConnectStageMessages();
    // Unbinds the hotel and the stage's raw-mode event and stops a tune on
    // this instrument, before the instrument goes.
    void ReleaseDevices();
    void StopJukeboxOfWindow();
    // The saver timer: started when a switch goes on, stopped when the last
    // one goes off.
    void RestartSaverTimer();
    void StopSaverTimer();
    void SwitchBySaver(bool on, const std::function<void(int)>& Switch);
    // The device controls' part of the set-up.
    void SetupDeviceControls();
    void ConnectPlateToolHandlers();
    void ConnectFindingHandlers();
    // Snap and re-snap: the colony thread for one sample.
    void RunOneSample();
    void ConnectPlateShapeHandlers();
    void ConnectCacheHandlers();
    // The hotel cycle's parts (AcqCytomat.cpp).
    void ConnectCytomatHandlers();
    void TakeNextPlate();
    // The scan end of a hotel plate: its bay's last run is now, and the
    // stage ejects for the plate's way back.
    void ReturnPlateToHotel();
    void EjectFailed(WPARAM Error);
    // The Camera and Heater steps run under these conditions.
    bool CameraSteps() const;
    bool HeaterSteps() const;
    void ConnectCalibrationHandlers();
    // The calibration's start and end (steps a to e of WMCalibrationDone).
    void PrepareCalibrationDisplay();
    void EndCalibrationDisplay();
    void SaveCalibrationResults();
    void ShowCalibrationErrors();
    // CalLaserSpotArea from LaserBeamDiameter at the binning of the zoom.
    void SetCalLaserSpotArea(double BeamDiameter);
    void PrintTargets(TCalibrationTarget Kind);
    bool FWaitCursor = false;  // the calibration's hourglass is on
    // The scan button's picture: the stop picture while scanning.
    static constexpr int ScanStartPicture = 11, ScanStopPicture = 15;
    void ShowScanPicture(bool Scanning);
    void StartScan();
    void StopScan();
    // The scan end's parts (AcqScanEnd.cpp).
    void WarnOfVariableExposure();
    void SaveUnattended();
    void SaveTimeLapsePlate();
    void EndTimeLapseRound();
    // Writes the plate into a new emergency file; false when that failed too.
    bool SaveEmergencyFile(TPlate& plate);
    // The plate stays in the window and the unattended run ends here.
    void StopUnattendedRun();
    // An unattended run whose plate has no scan to save: the alarm, and the
    // plate goes back.
    void EndUnsavedRun();
    void BindInstrumentEvents();
    // Mouse, key, resize and drag events of the views; true when consumed.
    bool ViewEvent(QObject* watched, QEvent* event);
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
    // The frame handler's work per camera, after the frame was drawn.
    void PlateFrameShown(TImageData& Frame);
    void LaserFrameShown(TImageData& Frame);
    void MicroscopeFrameShown(TImageData& Frame);
    void ShowLaserFrame(const TImageData& ImageData, const QImage& Bitmap);
    // Geometry read from [MainForm] on showing.
    void ApplyStoredGeometry();
    void ShowInstrumentName();
    void ConnectPlateFileHandlers();
    // The opened plate's thumbnails, colonies, drawing and name.
    void ShowOpenedPlate();
    // The cause of a plate that did not open, in an error box.
    void ShowOpenError(const QString& cause);

    TMessageWindow* FMessages = nullptr;
    std::unique_ptr<TAcqSettings> FSettings;
    std::map<unsigned, TAcqMessageHandler> FMessageHandlers;
    TAcqClock FClock;
    bool FStartTimers = true;
    bool FShown = false;
    std::map<QLabel*, QImage> FCanvases;
    std::map<QLabel*, TPlateBackdrop> FPlateBackdrops;  // DrawPlate's, per view
    int FFrameDepth = 0;  // frame handlers answering pending messages
    int FDrawnSamples = 0;  // the plate's samples when a move during a scan last drew it
};

// Whole minutes from the plate's plating to now; 0 for a plating time later
// than now.
uint32_t IncubationMinutes(const TPlate& plate, TDateTime now);

}  // namespace zentrel
