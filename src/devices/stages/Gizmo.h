#pragma once
// TGizmo, the base of every stage, and the stage of model 1 and of a run whose
// stage driver could not connect (every motion then completes at once).
//
// Each stage owns one worker thread that performs one task at a time, a move
// or a park, while its callers go on. A caller claims the task slot (a binary
// semaphore: claimed by the caller, released by the worker), fills in the
// task and wakes the worker; callers wait for the end of a task with
// WaitEndMove. After every task the worker posts WM_STAGEMOVED to the owner's
// ParentHandle with wParam the task's follow-up message number (0 none) and
// lParam LastError: 0 done, 1 the end-of-motion wait failed after a move,
// 2 the same after a park, 3 the move step failed. Nothing is posted while the
// stage has no owner.
//
// Callers wait through the stage's EndMoveWait hook, for the end of the task
// in flight and for the task slot alike, so a caller on the main thread
// waits the way the hook does: bounded, or answering the windows' messages
// (WaitAnsweringMessages) where a task may wait for the other side's baton.
// Terminating the worker also asks the baton wait of its task to give up;
// that task then fails as a failed move step (LastError 3).
//
// The worker calls no virtual operation before its first task, so a driver's
// constructor may finish before the worker uses it. A driver's destructor
// calls StopWorker first, so that the worker ends before the driver's own
// members go (the base destructor runs last). MoveMotors, WaitMotors,
// ParkMotors, AfterMove and the baton handlers run on the worker; switch
// operations run on the calling thread.
//
// The base stage has no upper limits: XMax and YMax are +infinity, XMin and
// YMin 0, so every target with non-negative coordinates is inside them.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <semaphore>
#include <stop_token>
#include <thread>

#include "core/threads/ManualResetEvent.h"
#include "devices/constants/DeviceInfo.h"
#include "platform/IniFile.h"
#include "platform/PointTypes.h"

namespace zentrel {

enum TMoveTask { mtMove, mtPark };

class TGizmo;
// Asked on the worker before a move enters the red zone; returns True when
// this side may enter, False when the wait was given up because the worker
// is told to stop (Expector->StopToken()).
using TOnGetBaton = std::function<bool(TGizmo* Expector)>;
// Told on the worker after a task ends outside the red zone.
using TOnReleaseBaton = std::function<void(TGizmo* Holder)>;
using TGizmoNotifyEvent = std::function<void(TGizmo* Sender)>;
// Waits for the end-of-task event at most Timeout; returns whether it came.
// The real one waits on the steady clock; tests give their own.
using TEndMoveWait =
    std::function<bool(TManualResetEvent& Event, std::chrono::milliseconds Timeout)>;
// The real wait of the drivers: on the steady clock.
bool WaitOnSteadyClock(TManualResetEvent& Event, std::chrono::milliseconds Timeout);
// The same wait, but on the main thread it goes on delivering the thread's
// posted events and timers (user input stays queued) in short slices, so
// windows keep answering their messages while a stage call waits there.
bool WaitAnsweringMessages(TManualResetEvent& Event, std::chrono::milliseconds Timeout);

class TGizmo {
public:
    // ConfigFile is the instrument's settings file, not owned. The worker
    // starts at once.
    explicit TGizmo(TIniFile* ConfigFile);
    virtual ~TGizmo();
    TGizmo(const TGizmo&) = delete;
    TGizmo& operator=(const TGizmo&) = delete;

private:
    // The worker protocol: written by a caller while it holds the slot and
    // before it wakes the worker, read by the worker afterwards.
    TManualResetEvent Move_Event;  // wakes the worker
    std::binary_semaphore Move_CS{1};  // the task slot
    std::atomic<float> newx{0}, newy{0};  // target of the queued move
    std::atomic<float> oldx{0}, oldy{0};  // position reached by the last task
    std::atomic<TMoveTask> Task{mtMove};
    std::atomic<int> WaitTimeOut{5000};  // ms that WaitEndMove waits
    std::atomic<unsigned> EndMove_Message{0};

public:
    std::atomic<int> LastError{0};
    TManualResetEvent EndMove_Event;  // set while no task is in flight
    float X_Step = 0.1f;  // one motor step in stage units
    float Y_step = 0.1f;

protected:
    std::atomic<TDeviceInfo*> fOwner{nullptr};
    uint8_t fModel = 0;  // set by the drivers before any task
    std::atomic<bool> fRawMode{false};
    std::atomic<int> fXSpeed{0}, fYSpeed{0};
    std::atomic<bool> fOutOfReach{false};
    mutable std::mutex fPositionLock;
    TPoint fPosition;  // motor position in steps; guarded by fPositionLock
    int fVersion = 0;  // hardware version of the two-sided stage

public:
    std::atomic<bool> Microscop{false};  // the microscope, not the laser, is the target
    TIniFile* ConfigFile = nullptr;
    std::atomic<int> Error{0};  // driver error flag
    std::atomic<bool> Connected{true};
    float VirtualStep = 0;  // step of relative moves
    QByteArray SpeedPrefix;
    int ParkSpeed = 0;
    // The shared middle zone of the two-sided stage: beyond XRed, below it
    // when XRedLess, above it otherwise.
    float XRed = 0;
    bool XRedLess = false;
    TRectF LaserRect, PlateRect, LoadingRect;
    float TransPointX = 0, TransPointY = 0;
    // Set before the first task; called on the worker.
    TOnGetBaton OnGetBaton;
    TOnReleaseBaton OnReleaseBaton;
    TGizmoNotifyEvent OnRawModeChange;
    // How WaitEndMove waits; set before the stage is used.
    TEndMoveWait EndMoveWait;

    // Properties.
    virtual void SetEnabled(bool Value);
    virtual float XStep();
    virtual float YStep();
    virtual void SetRawMode(bool Value);
    virtual bool RawMode();
    virtual float XMax();
    virtual float XMin();
    virtual float Xpos();
    virtual int XSpeed();
    virtual float YMax();
    virtual float YMin();
    virtual float Ypos();
    virtual int YSpeed();
    virtual void SetXMax(float Value);
    virtual void SetXMin(float Value);
    virtual void SetXpos(float Value);
    virtual void SetXSpeed(int Value);
    virtual void SetYMax(float Value);
    virtual void SetYMin(float Value);
    virtual void SetYpos(float Value);
    virtual void SetYSpeed(int Value);
    virtual int Speed();
    virtual void SetSpeed(int Value);
    virtual void SetOwner(TDeviceInfo* Value);
    virtual int XRaw();
    virtual int YRaw();
    virtual float XLoading();
    virtual float YLoading();
    virtual void SetPosition(const TPoint& Value);
    virtual TPoint Position();
    TDeviceInfo* Owner() const { return fOwner; }
    bool OutOfReach() const { return fOutOfReach; }
    int Version() const { return fVersion; }
    uint8_t Model() const { return fModel; }

    // Motion. MoveMotors and WaitMotors return True on failure.
    virtual bool MoveMotors(float x, float y);
    virtual void AfterMove();
    virtual void ParkMotors();
    virtual bool WaitMotors();
    // Queues a move and returns at once: False when the target is outside the
    // limits or the previous task failed (then nothing is queued).
    virtual bool Move(float x, float y, unsigned EndMoveMessage);
    virtual bool MoveBy(float x, float y, unsigned EndMoveMessage);
    virtual void GoHome();
    virtual void Eject(unsigned EndMoveMessage);
    // Waits for the end of the task in flight at most WaitTimeOut ms; True
    // when it ended without error. Otherwise the error is shown once and
    // LastError is reset, so that the next call proceeds.
    virtual bool WaitEndMove();
    virtual float Dist(const TPointDouble& p1, const TPointDouble& p2);
    virtual int GetTravelTime(float Distance);  // ms
    virtual int GetParkTime();                  // ms

    virtual void PlateLight(int OnOff);
    virtual void Laser(int OnOff);
    virtual void HeaterFan(int OnOff);
    virtual void HeaterCoil(int OnOff);
    virtual void DisableSwitchCheck(int n);
    virtual void Grab();
    virtual void Drop();
    virtual void ClearRedZone();
    // Plate mm to stage mm and back, about the laser position (or the
    // microscope's while Microscop is set); the stage's X runs opposite to
    // the plate's.
    virtual TPointDouble LaserToStage(const TPointDouble& p);
    virtual TPointDouble StageToLaser(const TPointDouble& p);
    virtual TPointDouble GetDelta(float dx, float dy);
    // Clamps x and y into the limits; 1 when x was outside, 2 when y was, 3
    // both. A coordinate that is not a number counts as outside.
    virtual int EnsureLimits(float& x, float& y);
    // Whether the square of half-side Tolerance about (x, y) lies inside the
    // limits, edges included.
    virtual bool IsPointReacheable(float x, float y, float Tolerance);
    virtual bool LoadingDeckIsBusy();

    bool MoveWait(float x, float y);
    void Park();
    // Asks the worker to end after its task in flight, and a baton wait of
    // that task to give up.
    void Terminate();
    // Set once Terminate has been called.
    std::stop_token StopToken() const { return FStop.get_token(); }
    bool IsPointReacheable(const TPointDouble& p, float Tolerance);

protected:
    // Ends the worker and waits for it; the destructor of each driver calls
    // it first. Calling it again does nothing.
    void StopWorker();

private:
    void Execute();
    void RunTask();
    void UpdateOldPosition();
    // Claims the task slot for the caller, waiting for each task in flight
    // through WaitEndMove; False when such a wait failed (nothing claimed).
    bool ClaimTaskSlot();
    bool InRedZone(float x) const;
    void StampOwner();
    // The laser's stage position, or the microscope's while Microscop is set.
    TPointDouble ReferencePosition() const;

    std::stop_source FStop;
    std::thread FWorker;
};

}  // namespace zentrel
