#pragma once
// The plate hotel's driver, operator panel and bay scheduler, a top-level
// window with its own task-bar entry. It polls the hotel's status and
// temperature every second, sends its queued commands one at a time while the
// hotel is idle and error-free, tells the asking window when a transfer has
// finished, shows the eight status lamps, the error and warning texts and the
// heater's set point, and offers manual commands on its "Advanced" page. Its
// "Tower 1" and "Tower 2" pages hold the 42 bays; while the scheduler runs it
// posts WM_CYTOMATGO to its owner every second a bay is due.
//
// Time comes from an injectable clock; tests switch the timers off and call
// StatusTimerTimer and SchedulerTimerTimer themselves. The bays' lists come
// from MainDB and the database label from the server list, so both must be
// started before the window is made. Threads: main thread only (the port
// delivers its replies there).

#include <QDateTime>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "devices/hotel/BaySchedule.h"
#include "devices/hotel/CytomatCommands.h"
#include "devices/hotelwindows/CytomatItem.h"
#include "devices/hotel/PortWrap.h"
#include "platform/IniFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace zentrel {

using TCytomatClock = std::function<QDateTime()>;
using TOnError = std::function<void(const QString& err)>;
using TNotifyEvent = std::function<void()>;
using TOnBeforeStart = std::function<void(bool& CanStart)>;

// The section of "Cytomat.ini" that holds the hotel's own settings (port,
// heater, plate state); each bay has a section of its own.
inline const QString CytomatSettings = QStringLiteral("Cytomat");

struct TCytomatOptions {
    QString IniFileName;     // empty: CytomatIniFileName()
    TCytomatClock Clock;     // empty: the local time
    bool StartTimers = true;
    HWND OwnerHandle = 0;    // where WM_CYTOMATGO goes
};

class TCytomat : public QWidget {
public:
    explicit TCytomat(TCytomatOptions options = {}, QWidget* parent = nullptr);
    ~TCytomat() override;

    void SendCommand(const QString& Command, bool Show, unsigned Message, WPARAM Obj,
                     HWND SenderHandle);
    void SendNow(const QString& Command, bool Show);
    // Bay to transfer table; back from the table into the bay (0: nothing).
    void UnloadPlate(int Bay, HWND SenderHandle);
    void LoadPlate(int Bay, HWND SenderHandle);
    bool RemoteSetPointActive() const;
    void PortReply(const QString& rep);
    void StatusTimerTimer();

    bool PlateIsOut() const { return fPlateIsOut; }
    void SetPlateIsOut(bool value);
    int CurrentPlate() const { return fCurrentPlate; }
    void SetCurrentPlate(int value);
    double SetPoint() const { return fSetPoint; }
    int CycleSeconds() const { return fCycleSeconds; }
    int DutyPercent() const { return fDutyPercent; }
    double ActualTemperature() const { return fActualTemperature; }

    TPortWrap Port;
    TCytomatCommandList CommandQueue;
    std::unique_ptr<TIniFile> CytomatIniFile;
    QString LastCommand;
    int TimerCounter = 0;
    uint8_t Status = 0;
    int SpinnerCounter = 0;
    QString BarcodeDB;

    TOnError OnError;
    TNotifyEvent OnRun;
    TOnBeforeStart OnBeforeStart;
    TNotifyEvent OnTemperature;

    // Controls the panel's handlers and tests use.
    QLabel* Lamps[8] = {};
    QLabel* ErrorLabel = nullptr;
    QLabel* WarningLabel = nullptr;
    QLabel* RunErrorLabel = nullptr;
    QLabel* TemperatureLabel = nullptr;
    QLineEdit* SetPointEdit = nullptr;
    QLineEdit* CycleEdit = nullptr;
    QLineEdit* DutyEdit = nullptr;
    QCheckBox* RemoteSetPointBox = nullptr;
    QCheckBox* NoTableSensorBox = nullptr;
    QPushButton* PlateOutButton = nullptr;
    QComboBox* PortBox = nullptr;
    QPushButton* OpenButton = nullptr;
    QLineEdit* CommandEdit = nullptr;
    QPushButton* SendButton = nullptr;
    QListWidget* Terminal = nullptr;
    QListWidget* QueueList = nullptr;
    QSpinBox* BaySpin = nullptr;
    QTimer* StatusTimer = nullptr;

    // --- the scheduler ---------------------------------------------------
    TCytomatItemList Plates;
    TDateTime minNextRun = 0;
    bool FromClick = false;
    HWND OwnerHandle = 0;

    bool Running() const { return fRunning; }
    void SetRunning(bool value);
    bool GetNextPlate(TCytomatItem*& pr);
    bool RightNowRunning() const;
    void UpdateNextRuns();
    void PlatesAreDone();
    void Reset();
    void StartBtnClick();
    void RunRightNOWBtnClick();
    void SchedulerTimerTimer();
    void DuplicateBay(int Number);
    TDuplicateMode DuplicateMode() const { return fDuplicateMode; }
    void SetDuplicateMode(TDuplicateMode value);
    unsigned CheckedSections() const { return fCheckedSections; }
    void FooterClick(int column);
    void CheckAllClick();
    void CheckNoneClick();
    void SaveBtnClick();
    void LoadBtnClick();
    void LoadSettings();
    void SaveSchedule(TIniFile& ini) const;
    void LoadSchedule(TIniFile& ini);
    // The bay 1..42.
    TCytomatItem* Bay(int number) const { return Plates.at(number - 1); }
    // --- the database lists ----------------------------------------------
    void DatabaseLabelClick();
    // Takes the label's nick when it differs from BarcodeDB, connects MainDB
    // to it and fills the experiment lists.
    void CheckBarcodeDB();
    void FillExperimentLists();
    void FillParameterLists();
    void GetPlateList(const QString& Experiment, QStringList& List);
    void HideAllPars();
    // Another window became active: every parameter window is hidden unless
    // it is one of them or the organism dialog.
    void WindowActivated(QWidget* active);

    QTabWidget* Pages = nullptr;
    QPushButton* StartBtn = nullptr;
    QPushButton* RunRightNOWBtn = nullptr;
    QPushButton* CheckAllBtn = nullptr;
    QPushButton* CheckNoneBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* LoadBtn = nullptr;
    QComboBox* ModeBox = nullptr;
    QLabel* NextRunLabel = nullptr;
    QLabel* TimeLeftLabel = nullptr;
    QLabel* DatabaseLabel = nullptr;
    QLabel* FooterLabels[BayColumnCount] = {};
    QTimer* SchedulerTimer = nullptr;
    QList<QWidget*> ManualControls;

    void PortBoxChange();
    void OpenButtonClick();
    void PlateOutButtonClick();
    void SendButtonClick();
    void ButtonCommand(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    QWidget* BuildTower(int tower);
    QWidget* BuildSchedulerBar();
    QWidget* BuildFooter();
    void CreateBays();
    void ShowFooter();
    TBayList RefreshReady();
    bool CanStart();
    bool KeyEvent(QEvent* event);
    int VisibleTower() const;
    // Checks or clears the bays of the tower page last shown.
    void CheckVisibleTower(bool checked);
    TDateTime NowDateTime() const;
    void FormDestroy();
    void BuildPanel();
    QWidget* BuildStatusPane();
    QWidget* BuildTemperaturePane();
    QWidget* BuildAdvancedPage();
    void AddTerminalLine(const QString& line);
    void ShowQueue();
    void TerminalReply(const QString& line);
    void QueueReply(const QString& line);
    void StatusReply(const QString& line);
    void TemperatureReply(const QString& line);
    void AdvanceQueue();
    void ShowLamps();
    void CommandFailed(const QString& text);
    bool TransferAwaitingAnswer() const;
    void CheckSilence();
    void LineLost(const QString& cause);
    void SetPointChange();
    void CycleChange();
    void DutyChange();
    void WholeNumberChange(QLineEdit* box, int lo, int hi, int& field, const QString& key);
    QDateTime Now() const;
    static void MarkBox(QLineEdit* box, bool valid);

    TCytomatClock FClock;
    bool fPlateIsOut = false;
    int fCurrentPlate = 0;
    double fSetPoint = 37;
    int fCycleSeconds = 60;
    int fDutyPercent = 50;
    double fActualTemperature;
    QDateTime fTemperatureTime;
    bool FErrorLampRed = false;
    QDateTime FLastHeard;
    bool FSilenceReported = false;
    bool fRunning = false;
    bool FTimersEnabled = true;
    TDuplicateMode fDuplicateMode = TDuplicateMode::dmMoveUp;
    unsigned fCheckedSections = AllBaySections;
    int fVisibleTower = 0;
};

// Bytes of the calling thread's stack in use.
qint64 StackBytesInUse();

}  // namespace zentrel
