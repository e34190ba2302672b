/*
 * Runs the moves and parkings of a stage one at a time on a worker thread. A caller claims the
 * task slot, fills in the task's fields and sets Move_Event; the worker drives the motors, records
 * LastError, sets EndMove_Event, frees the slot and posts WM_STAGEMOVED to the owner's window.
 * WaitEndMove turns a timeout or a recorded error into a logged failure. The motor and switch
 * methods here move nothing, and the upper limits are infinite.
 */
#include "devices/stages/Gizmo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr int EndMoveMargin = 5000;  // ms beyond the travel time
// How long a caller tries for the task slot before it waits for the task
// that another caller claimed meanwhile.
constexpr std::chrono::milliseconds SlotTry{10};

// Clamps v into [lo, hi]; true when it was outside (or not a number).
bool Clamp(float& v, float lo, float hi) {
    // NaN fails both comparisons and so reaches the next line, where it becomes lo; std::clamp
    // alone would not replace it.
    if (v >= lo && v <= hi) return false;
    v = std::isnan(v) ? lo : std::clamp(v, lo, hi);
    return true;
}

}  // namespace

bool WaitOnSteadyClock(TManualResetEvent& Event, std::chrono::milliseconds Timeout) {
    return Event.WaitFor(Timeout);
}

TGizmo::TGizmo(TIniFile* ConfigFile) : ConfigFile(ConfigFile), EndMoveWait(WaitOnSteadyClock) {
    // Set from the start, as no task is running; otherwise the first claim of the slot would wait
    // for the end of a task that was never queued.
    EndMove_Event.SetEvent();
    FWorker = std::thread([this] { Execute(); });
}

TGizmo::~TGizmo() { StopWorker(); }

void TGizmo::StopWorker() {
    // Makes a second call harmless, such as the destructor's after an earlier stop: a joined
    // thread is no longer joinable.
    if (!FWorker.joinable()) return;
    Terminate();
    FWorker.join();
}

void TGizmo::Terminate() {
    // The stop is requested before the wake-up; in the other order the worker could wake, see no
    // request and run the last task again.
    FStop.request_stop();
    Move_Event.SetEvent();
}

void TGizmo::Execute() {
    for (;;) {
        Move_Event.WaitFor();
        // Reset before the stop test: a Terminate that came earlier is caught by the test, and a
        // later one leaves the event set for the next round.
        Move_Event.ResetEvent();
        if (FStop.stop_requested()) return;
        RunTask();
    }
}

void TGizmo::RunTask() {
    if (Task == mtMove) {
        const float x = newx, y = newy;
        // A move to the position already reached drives no motor but still ends like any other
        // task, with event and message.
        if (x != oldx || y != oldy) {
            // MoveMotors and WaitMotors return true on failure. Error 3 means the move was not
            // started properly, 1 that waiting for its end failed, and 2 the same for a parking.
            if (MoveMotors(x, y))
                LastError = 3;
            else
                LastError = WaitMotors() ? 1 : 0;
            // Done after a failure too, so the next move compares with, and times itself from, the
            // position the stage reports.
            UpdateOldPosition();
        }
    } else {
        ParkMotors();
        LastError = WaitMotors() ? 2 : 0;
        UpdateOldPosition();
    }
    AfterMove();
    // Copied while the slot is still held; once it is free, the next task may overwrite both
    // values before the message is posted.
    const unsigned message = EndMove_Message;
    const int error = LastError;
    // Set before the slot is released. The other way round, the next caller could reset the event
    // for its own task and this line would then report that task as ended.
    EndMove_Event.SetEvent();
    Move_CS.release();
    if (TDeviceInfo* owner = fOwner)
        PostMessage(static_cast<HWND>(owner->ParentHandle), WM_STAGEMOVED, message, error);
}

void TGizmo::UpdateOldPosition() {
    if (IsRotaryModel(fModel)) {
        const TPoint p = Position();
        oldx = p.X * X_Step;
        oldy = p.Y * Y_step;
    } else {
        oldx = Xpos();
        oldy = Ypos();
    }
}

bool TGizmo::Move(float x, float y, unsigned EndMoveMessage) {
    // The limits are tried on copies: a target outside them is refused, not moved to the nearest
    // allowed point.
    float cx = x, cy = y;
    if (EnsureLimits(cx, cy) != 0) return false;
    // A failed task has been reported by WaitEndMove; nothing new is queued.
    if (!ClaimTaskSlot()) return false;
    // Must come before Move_Event is set, or a waiter could take the end of the previous task for
    // the end of this one.
    EndMove_Event.ResetEvent();
    Task = mtMove;
    EndMove_Message = EndMoveMessage;
    // The axis with the longer travel time decides, plus the margin. With the travel time of 0
    // given here, the wait is 5000 ms.
    WaitTimeOut = std::max(GetTravelTime(oldx - x), GetTravelTime(oldy - y)) + EndMoveMargin;
    newx = x;
    newy = y;
    Move_Event.SetEvent();
    return true;
}

// A move that was not queued is a failure too, never a wait on nothing.
bool TGizmo::MoveWait(float x, float y) {
    return Move(x, y, 0) && WaitEndMove();
}

bool TGizmo::MoveBy(float x, float y, unsigned EndMoveMessage) {
    return Move(Xpos() + x, Ypos() + y, EndMoveMessage);
}

void TGizmo::GoHome() { Move(0, 0, 0); }

void TGizmo::Eject(unsigned EndMoveMessage) { Move(XLoading(), YLoading(), EndMoveMessage); }

void TGizmo::Park() {
    if (!ClaimTaskSlot()) return;
    Task = mtPark;
    EndMove_Message = 0;
    // With the park time of 1000 given here, this is 3 * 1000 + 10000 = 13000 ms.
    WaitTimeOut = 3 * GetParkTime() + 10000;
    EndMove_Event.ResetEvent();
    Move_Event.SetEvent();
}

// Another caller may claim the slot between the end of one task and this
// caller's try; its task is then waited for in turn, never on the slot
// itself, which would wait without limit and without the hook.
bool TGizmo::ClaimTaskSlot() {
    for (;;) {
        if (!WaitEndMove()) return false;
        if (Move_CS.try_acquire_for(SlotTry)) return true;
    }
}

bool TGizmo::WaitEndMove() {
    // Read once, so the log names the time that was really waited.
    const int timeout = WaitTimeOut;
    if (EndMoveWait(EndMove_Event, std::chrono::milliseconds(timeout)) && LastError == 0)
        return true;
    ShowError(QStringLiteral("Waiting for End Move Timeout(%1 mS). Error code: %2")
                  .arg(timeout)
                  .arg(LastError.load()));
    // Cleared once reported; otherwise each later claim of the slot would fail on the same old
    // error.
    LastError = 0;
    return false;
}

// The border itself lies outside: with XRed at 50 and XRedLess true, 49 is in the zone and 50 is
// not.
bool TGizmo::InRedZone(float x) const { return XRedLess ? x < XRed : x > XRed; }

void TGizmo::StampOwner() {
    if (TDeviceInfo* owner = fOwner) owner->LastEventTime = Now();
}

bool TGizmo::MoveMotors(float x, float /*y*/) {
    const bool failed = WaitMotors();
    StampOwner();
    // The baton is asked for only when the target lies in the red zone, after the motors have been
    // waited for. A refusal counts as a failure, which RunTask records as error 3.
    if (OnGetBaton && InRedZone(x) && !OnGetBaton(this)) return true;
    return failed;
}

void TGizmo::AfterMove() {
    StampOwner();
    // Judged by the reported position, not the target, so a stage still standing in the zone keeps
    // the baton. The call also follows tasks that never asked for it.
    if (OnReleaseBaton && !InRedZone(Xpos())) OnReleaseBaton(this);
}

void TGizmo::ParkMotors() { WaitMotors(); }

bool TGizmo::WaitMotors() { return false; }

// Corrects both values in place and tells which were changed: 1 for x, 2 for y, 3 for both.
int TGizmo::EnsureLimits(float& x, float& y) {
    int result = 0;
    if (Clamp(x, XMin(), XMax())) result |= 1;
    if (Clamp(y, YMin(), YMax())) result |= 2;
    return result;
}

bool TGizmo::IsPointReacheable(float x, float y, float Tolerance) {
    // The tolerance narrows the range at both ends: with limits of 0 and 100 and a tolerance of 2,
    // values from 2 to 98 pass.
    return x - Tolerance >= XMin() && y - Tolerance >= YMin() && x + Tolerance <= XMax() &&
           y + Tolerance <= YMax();
}

bool TGizmo::IsPointReacheable(const TPointDouble& p, float Tolerance) {
    return IsPointReacheable(static_cast<float>(p.X), static_cast<float>(p.Y), Tolerance);
}

TPointDouble TGizmo::ReferencePosition() const {
    const TDeviceInfo* owner = fOwner;
    if (!owner) return {};
    return Microscop ? TPointDouble(owner->MicroscopPositionX, owner->MicroscopPositionY)
                     : owner->LaserPosition();
}

TPointDouble TGizmo::LaserToStage(const TPointDouble& p) {
    const TPointDouble P = ReferencePosition();
    // X is mirrored and Y shifted; StageToLaser undoes it. With the reference at (100, 50), (10,
    // 5) becomes (90, 55), and that gives (10, 5) again.
    return TPointDouble(P.X - p.X, P.Y + p.Y);
}

TPointDouble TGizmo::StageToLaser(const TPointDouble& p) {
    const TPointDouble P = ReferencePosition();
    return TPointDouble(P.X - p.X, p.Y - P.Y);
}

TPointDouble TGizmo::GetDelta(float dx, float dy) { return TPointDouble(dx, dy); }

float TGizmo::Dist(const TPointDouble& p1, const TPointDouble& p2) {
    return static_cast<float>(p1.Dist(p2));
}

int TGizmo::GetTravelTime(float /*Distance*/) { return 0; }
int TGizmo::GetParkTime() { return 1000; }

void TGizmo::SetEnabled(bool /*Value*/) {}
float TGizmo::XStep() { return X_Step; }
float TGizmo::YStep() { return Y_step; }

void TGizmo::SetRawMode(bool Value) {
    fRawMode = Value;
    // Called after the value is stored, and also when it has not changed.
    if (OnRawModeChange) OnRawModeChange(nullptr);
}

bool TGizmo::RawMode() { return fRawMode; }
float TGizmo::XMax() { return std::numeric_limits<float>::infinity(); }
float TGizmo::XMin() { return 0; }
float TGizmo::Xpos() { return 0; }
int TGizmo::XSpeed() { return fXSpeed; }
float TGizmo::YMax() { return std::numeric_limits<float>::infinity(); }
float TGizmo::YMin() { return 0; }
float TGizmo::Ypos() { return 0; }
int TGizmo::YSpeed() { return fYSpeed; }
void TGizmo::SetXMax(float /*Value*/) {}
void TGizmo::SetXMin(float /*Value*/) {}

void TGizmo::SetXpos(float Value) {
    std::lock_guard guard(fPositionLock);
    // Kept in whole motor steps: 10 with a step of 0.25 is stored as 40. X_Step must not be 0.
    fPosition.X = RoundToInt32(Value / X_Step);
}

void TGizmo::SetXSpeed(int Value) { fXSpeed = Value; }
void TGizmo::SetYMax(float /*Value*/) {}
void TGizmo::SetYMin(float /*Value*/) {}

void TGizmo::SetYpos(float Value) {
    std::lock_guard guard(fPositionLock);
    fPosition.Y = RoundToInt32(Value / Y_step);
}

void TGizmo::SetYSpeed(int Value) { fYSpeed = Value; }
int TGizmo::Speed() { return fXSpeed; }

void TGizmo::SetSpeed(int Value) {
    fXSpeed = Value;
    fYSpeed = Value;
}

void TGizmo::SetOwner(TDeviceInfo* Value) {
    fOwner = Value;
    if (Value) Value->LastEventTime = Now();
}

int TGizmo::XRaw() { return Position().X; }
int TGizmo::YRaw() { return Position().Y; }
float TGizmo::XLoading() { return 0; }
float TGizmo::YLoading() { return YMax(); }

void TGizmo::SetPosition(const TPoint& Value) {
    std::lock_guard guard(fPositionLock);
    fPosition = Value;
}

TPoint TGizmo::Position() {
    // Copied under the lock, so a reader never gets X from one SetPosition and Y from another.
    std::lock_guard guard(fPositionLock);
    return fPosition;
}

void TGizmo::PlateLight(int /*OnOff*/) {}
void TGizmo::Laser(int /*OnOff*/) {}
void TGizmo::HeaterFan(int /*OnOff*/) {}
void TGizmo::HeaterCoil(int /*OnOff*/) {}
void TGizmo::DisableSwitchCheck(int /*n*/) {}
void TGizmo::Grab() {}
void TGizmo::Drop() {}
void TGizmo::ClearRedZone() {}
bool TGizmo::LoadingDeckIsBusy() { return false; }

}  // namespace zentrel
