/*
 * Drives one side of a stage whose laser and plate rectangles form an L. MoveMotors corrects the
 * target into that area and moves both axes at once when start and target share a rectangle;
 * otherwise it travels in two phases around the inner corner, with OnTranspointReached collecting
 * both axes' reports before it wakes TransThread. WaitMotors waits for the axes in travelling
 * order, and ForgetTransfer drops an unfinished transfer. Both sides share the drives, GPIO pins
 * and settings, and side A has to connect the drives before side B can use them.
 */
#include "devices/stages/Pelsora.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "core/services/ErrorMessages.h"
#include "devices/drives/PELMotor.h"
#include "devices/io/FintekGPIO.h"
#include "devices/stages/PelsoraMotors.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr int GripperPinA = 4, GripperPinB = 5, PlateLightPin = 6, DeckSensorPin = 0;
constexpr auto GripperPause = std::chrono::milliseconds(200);
constexpr auto PlateLightPause = std::chrono::milliseconds(500);
// The end of a task is waited for without limit, in rounds of this length.
constexpr auto EndMoveRound = std::chrono::milliseconds(1000);

bool Near(float a, float b, float t) {
    // With t of 0 the tolerance is a ten-thousandth of the smaller magnitude, but at least 0.0001:
    // about 0.02 at 200 mm. This absorbs float rounding at the rectangles' edges.
    const float tol = t != 0 ? t : std::max(1e-4f * std::min(std::fabs(a), std::fabs(b)), 1e-4f);
    return std::fabs(a - b) <= tol;
}

bool Between(float v, float lo, float hi, float t) {
    return (v >= lo || Near(v, lo, t)) && (v <= hi || Near(v, hi, t));
}

bool Succeeded(TWaitResult result) { return result == TWaitResult::wrSignaled; }

}  // namespace

bool PointInRectTolerant(const TRectF& r, float x, float y, float t) {
    return Between(x, r.Left, r.Right, t) && Between(y, r.Top, r.Bottom, t);
}

TPelsora::TPelsora(TIniFile* ConfigFile)
    : TGizmo(ConfigFile), Pause([](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }) {
    // A task may wait for the other side's baton as long as that side holds
    // it; the main thread goes on answering the windows meanwhile.
    EndMoveWait = WaitAnsweringMessages;
    // Stays false on the early return below, when the drives do not exist; XS and YS are then not
    // assigned either.
    Connected = false;
    fModel = PelsoraModel;
    // The side that takes index 0 becomes side A, and it alone searches for and configures the
    // drives.
    ASide = TakePelsoraIndex() == 0;
    const TMotorSettings& settings = PelsoraSettings();
    fVersion = settings.Version;
    const TMotorsSide& side = settings.Side(ASide);
    LaserRect = side.LaserRect;
    PlateRect = side.PlateRect;
    LoadingRect = side.LoadingRect;
    if (ASide) ConnectSideA();
    if (!Exists()) return;
    if (ASide)
        UseMotors(axAX, axAY);
    else
        UseMotors(axBX, axBY);
    TransPointX = side.TransPointX;
    TransPointY = side.TransPointY;
    XRed = side.XRed;
    XRedLess = !ASide;
    Connected = true;
}

TPelsora::~TPelsora() {
    // Once the worker has ended, no task can arm another transfer behind ForgetTransfer.
    StopWorker();
    // The drives outlive the side; none may call back into it.
    ForgetTransfer();
}

bool TPelsora::Exists() { return PelsoraMotorsExist(); }

void TPelsora::ConnectSideA() {
    if (!Exists()) {
        const QString missing = SearchPelsoraMotors();
        if (!missing.isEmpty()) {
            // The length picks the wording: a space and one two-letter axis name make 3
            // characters, two names make more. A partial set is not kept: one missing drive frees
            // them all.
            ShowError(missing.size() < 4 ? "Motor" + missing + " is not found!"
                                         : "Motors" + missing + " are not found!");
            FreePelsoraMotors();
            return;
        }
    }
    ConfigurePelsoraMotors();
}

void TPelsora::UseMotors(int xAxis, int yAxis) {
    XS = PelsoraMotor(xAxis);
    YS = PelsoraMotor(yAxis);
    TransThread = std::make_unique<TTransThread>(XS, YS);
    X_Step = 1.0f / static_cast<float>(XS->spm);
    Y_step = 1.0f / static_cast<float>(YS->spm);
}

// XS and YS are borrowed from the shared set, so being non-null does not show that the set still
// exists.
bool TPelsora::HasMotors() const { return XS && YS && Exists(); }

QString TPelsora::DeviceLabel() const {
    // fOwner is atomic and may change meanwhile; one read into a local makes the null test and the
    // use see the same owner.
    const TDeviceInfo* owner = fOwner;
    return owner ? owner->DeviceName() : QString();
}

void TPelsora::SetEnabled(bool Value) {
    if (!XS || !YS) return;
    const QString command = Value ? QStringLiteral("EN") : QStringLiteral("DI");
    XS->SendCommand(command);
    YS->SendCommand(command);
}

float TPelsora::XMax() { return XS ? XS->MaxX() : TGizmo::XMax(); }
float TPelsora::XMin() { return XS ? XS->MinX() : TGizmo::XMin(); }
// Each drive knows just its own axis, so the Y limits come from the MaxX and MinX of the Y drive.
float TPelsora::YMax() { return YS ? YS->MaxX() : TGizmo::YMax(); }
float TPelsora::YMin() { return YS ? YS->MinX() : TGizmo::YMin(); }
float TPelsora::Xpos() { return XS ? XS->Position() : 0; }
float TPelsora::Ypos() { return YS ? YS->Position() : 0; }

int TPelsora::XSpeed() {
    const TMotorSettings& s = PelsoraSettings();
    // Counts per second, from revolutions per minute: 3000 * 500 / 60 = 25000 with the default
    // settings.
    return static_cast<int>(Round(s.StepsPerRevolution * static_cast<double>(s.HomingSpeed) / 60));
}

int TPelsora::YSpeed() { return XSpeed(); }

TPoint TPelsora::Position() {
    TPoint p;
    if (XS) XS->ReadEncoder(p.X);
    if (YS) YS->ReadEncoder(p.Y);
    return p;
}

float TPelsora::XLoading() {
    const TDeviceInfo* owner = fOwner;
    return owner ? owner->DefaultLoadingPositionX : 0;
}

float TPelsora::YLoading() {
    const TDeviceInfo* owner = fOwner;
    return owner ? owner->DefaultLoadingPositionY : 0;
}

void TPelsora::SetOwner(TDeviceInfo* Value) {
    TGizmo::SetOwner(Value);
    if (!Value) return;
    // Besides the defaults this overwrites the owner's current plate and laser positions and dots
    // per mm, so values it held before are lost. XLoading and YLoading later read the loading
    // position back from the owner.
    const TMotorsSide& side = PelsoraSettings().Side(ASide);
    Value->DefaultPlatePositionX = side.PlatePositionX;
    Value->DefaultPlatePositionY = side.PlatePositionY;
    Value->DefaultLaserPositionX = side.LaserPositionX;
    Value->DefaultLaserPositionY = side.LaserPositionY;
    Value->DefaultLoadingPositionX = side.LoadingPositionX;
    Value->DefaultLoadingPositionY = side.LoadingPositionY;
    LaserRect = side.LaserRect;
    PlateRect = side.PlateRect;
    LoadingRect = side.LoadingRect;
    Value->DefaultDotPerMM = 9;
    Value->PlatePositionX = side.PlatePositionX;
    Value->PlatePositionY = side.PlatePositionY;
    Value->LaserPositionX = side.LaserPositionX;
    Value->LaserPositionY = side.LaserPositionY;
    Value->DotPerMMCal = 9;
    Value->Dot_Per_MM = 9;
}

float TPelsora::Dist(const TPointDouble& p1, const TPointDouble& p2) {
    const TMotorSettings& s = PelsoraSettings();
    const double ratio = s.Spm[axAX] != 0 ? std::sqrt(s.Spm[axAY] / static_cast<double>(s.Spm[axAX])) : 1;
    // The axes travel together, so the longer one counts, not the straight line. With 1500 and
    // 3000 counts per mm Y is weighted by 1.41: 10 mm in X and 8 mm in Y give 11.3.
    return static_cast<float>(std::max(std::fabs(p1.X - p2.X), std::fabs(p1.Y - p2.Y) * ratio));
}

int TPelsora::GetTravelTime(float Distance) {
    const double d = std::fabs(Distance);
    // The distance is taken as if either axis had to cover it, and the slower one decides. By
    // default 100 mm is 6 s in X and 12 s in Y, which with the added second gives 13000 ms.
    const double seconds = std::max(d / Y_step / YSpeed(), d / X_Step / XSpeed());
    return static_cast<int>(Round(seconds * 1000)) + 1000;
}

int TPelsora::GetParkTime() {
    const TMotorSettings& s = PelsoraSettings();
    const double counts = std::max((XMax() - XMin()) / X_Step, (YMax() - YMin()) / Y_step);
    return static_cast<int>(Round(counts / (static_cast<double>(s.HomingSpeed) * s.StepsPerRevolution) * 1000));
}

// X first, then Y; the axis that stands at the transfer corner while the
// other travels is waited for second: its wait watches the encoder for a
// stall, and an axis parked at the corner does not move until its own phase
// begins.
bool TPelsora::WaitMotors() {
    if (!HasMotors()) return false;
    TPELMotor* first = YLeads ? YS : XS;
    TPELMotor* second = YLeads ? XS : YS;
    // If the first wait fails the second is skipped, and dropping the transfer releases an axis
    // still held at the corner.
    const bool failed = !Succeeded(first->WaitMove(0)) || !Succeeded(second->WaitMove(0));
    if (failed) ForgetTransfer();
    return failed;
}

bool TPelsora::WaitEndMove() {
    // A False here means that one round has passed, not that the task failed, so the loop simply
    // starts another.
    while (!EndMoveWait(EndMove_Event, EndMoveRound)) {
    }
    const bool ok = LastError == 0;
    LastError = 0;
    return ok;
}

void TPelsora::SetGripperPin(bool open) {
    // Version 3 drives the gripper with the opposite level.
    const bool level = (fVersion == 3) == open;
    // Opening writes True on version 3 and False on the others; closing writes the reverse.
    WriteGpioPin(ASide ? GripperPinA : GripperPinB, level);
}

void TPelsora::Drop() {
    if (fVersion < 2) return;
    SetGripperPin(true);
    Pause(GripperPause);
    GripperIsOpen = true;
}

void TPelsora::Grab() {
    // The flag makes repeated calls free: MoveMotors and ParkMotors call this before every motion,
    // and the pause is spent only when Drop has opened the gripper.
    if (fVersion <= 1 || !GripperIsOpen) return;
    SetGripperPin(false);
    Pause(GripperPause);
    GripperIsOpen = false;
}

void TPelsora::Laser(int OnOff) {
    TPELMotor* output = XS;
    if (fVersion == 2) {
        if (!Exists()) return;
        // On version 2 the laser is switched by the X drive of the opposite side, so that drive's
        // existence has to be checked here.
        output = PelsoraMotor(ASide ? axBX : axAX);
    }
    if (!output) return;
    if (OnOff != 0)
        output->SetOutput();
    else
        output->ClearOutput();
}

void TPelsora::PlateLight(int OnOff) {
    if (fVersion != 1) {
        // Version 2 lights the plate with a low level, later versions with a high one. The pin
        // does not depend on ASide, so both sides switch the same light.
        WriteGpioPin(PlateLightPin, (fVersion == 2) == (OnOff == 0));
        return;
    }
    TPELMotor* by = PelsoraMotor(axBY);
    if (!by) return;
    by->ClearOutput();
    // The output has been cleared by now, which is all that switching off needs. Switching on
    // holds the calling thread for the pause before the output is set.
    if (OnOff == 0) return;
    Pause(PlateLightPause);
    by->SetOutput();
}

// A low pin means a plate is on the deck; versions below 2 report it free without reading the pin.
bool TPelsora::LoadingDeckIsBusy() { return fVersion >= 2 && ReadGpioPin(DeckSensorPin) == 0; }

void TPelsora::ClearRedZone() {
    // Goes 10 mm out of the red zone, to X 74.5 on side A by default, and caps Y at the laser
    // rectangle's bottom so that the target lies within it. The move is only queued; a caller that
    // needs the zone clear must wait for its end.
    Move(ASide ? XRed - 10 : XRed + 10, std::min(Ypos(), TransPointY), 0);
}

int TPelsora::EnsureLimits(float& x, float& y) {
    int flags = TGizmo::EnsureLimits(x, y);
    if (PointInRectTolerant(LaserRect, x, y, 0) || PointInRectTolerant(PlateRect, x, y, 0)) return flags;
    // The plate rectangle's inner edge, where the L bends.
    const float p = XS && XS->Reverse ? PlateRect.Left : PlateRect.Right;
    // The target is in the notch of the L, so the coordinate nearer to an edge is shifted. On side
    // A by default, (180, 120) is 5 from X 185 and 21 from Y 99 and becomes (185, 120), while
    // (150, 120) becomes (150, 99).
    if (std::fabs(y - LaserRect.Bottom) > std::fabs(x - p)) {
        x = p;
        flags |= 1;
    } else {
        y = LaserRect.Bottom;
        flags |= 2;
    }
    x = std::clamp(x, LaserRect.Left, LaserRect.Right);
    const bool underPlate = Between(x, PlateRect.Left, PlateRect.Right, 0);
    // The Y range depends on the corrected X: only under the plate rectangle may Y go beyond the
    // laser rectangle's bottom.
    const TRectF& yRange = underPlate ? PlateRect : LaserRect;
    y = std::clamp(y, yRange.Top, yRange.Bottom);
    return flags;
}

bool TPelsora::IsPointReacheable(float x, float y, float Tolerance) {
    // Both opposite corners of the square must lie in the same rectangle; being covered by two of
    // them together is not enough.
    for (const TRectF* r : {&LaserRect, &PlateRect, &LoadingRect})
        if (PointInRectTolerant(*r, x - Tolerance, y - Tolerance, 0) &&
            PointInRectTolerant(*r, x + Tolerance, y + Tolerance, 0))
            return true;
    return false;
}

void TPelsora::ForgetTransfer() {
    // The callbacks go first, so that later arrivals are no longer reported to this side.
    if (XS) XS->SetOnTranspoint(nullptr);
    if (YS) YS->SetOnTranspoint(nullptr);
    const bool secondPhasePending = TransThread && TransThread->Disarm();
    std::lock_guard guard(TransCritSection);
    if (secondPhasePending)
        for (TPELMotor* motor : AtCorner) {
            // These axes still count as moving because their second phase was to follow. It will
            // not come now, so their events are set to release whoever waits for them.
            motor->Moving = false;
            motor->MoveEvent.SetEvent();
        }
    AtCorner.clear();
    // A leftover True would make the next transfer take its first arrival for the second and wake
    // the thread too early.
    TransDone = false;
}

bool TPelsora::MoveMotors(float x, float y) {
    ForgetTransfer();
    Grab();
    const bool failed = TGizmo::MoveMotors(x, y);
    YLeads = false;
    // The baton wait gave up: the side is being freed.
    if (StopToken().stop_requested()) return true;
    if (!HasMotors()) return failed;
    const float b = XS->Position(), c = YS->Position();
    // The measured start position gets 0.1 mm of slack, since an axis seldom stops exactly on an
    // edge; the corrected target below needs only the rounding tolerance.
    const bool e = PointInRectTolerant(LaserRect, b, c, 0.1f);
    const bool f = PointInRectTolerant(PlateRect, b, c, 0.1f);
    const bool g = PointInRectTolerant(LoadingRect, b, c, 0.1f);
    if (!e && !f) {
        fOutOfReach = true;
        ShowError("Device " + DeviceLabel() + " Error: Plate holder is out of limits!");
        return true;
    }
    // A corrected target is not a failure: the move goes on to the nearest allowed point and
    // OutOfReach tells the difference.
    fOutOfReach = EnsureLimits(x, y) != 0;
    const bool o = PointInRectTolerant(LaserRect, x, y, 0);
    const bool u = PointInRectTolerant(PlateRect, x, y, 0);
    const bool B = PointInRectTolerant(LoadingRect, x, y, 0);
    // The deck matters when the target lies in the plate rectangle beyond the laser one, or when
    // the move enters the loading rectangle from outside. The sensor is read only in these cases.
    if (((u && !o) || (B && !g)) && LoadingDeckIsBusy()) {
        ShowError("Remove the plate");
        return true;
    }
    // Whatever the speeds of the two axes, the path stays between start and target coordinates and
    // so inside the shared rectangle.
    if ((e && o) || (f && u)) {
        YS->Move(y);
        XS->Move(x);
        return false;
    }
    // The final targets, the arming and the callbacks must be in place before either axis is told
    // to move, since it may report the corner at once.
    XS->FinalPos = x;
    YS->FinalPos = y;
    TransThread->Arm();
    auto reached = [this](TPELMotor& motor) { OnTranspointReached(motor); };
    XS->SetOnTranspoint(reached);
    YS->SetOnTranspoint(reached);
    // From the laser rectangle X goes first, from the plate rectangle Y. On side A by default,
    // (150, 50) to (190, 120) passes (190, 50); with Y first it would pass (150, 120), outside
    // both rectangles.
    YLeads = !e;
    if (e) {
        // Y is sent to where it already stands, because the second phase starts only after both
        // axes have reported.
        YS->Move(c);
        XS->Move(x);
    } else {
        YS->Move(y);
        XS->Move(b);
    }
    return false;
}

void TPelsora::OnTranspointReached(TPELMotor& Sender) {
    // Taken off at once, so that the end of this axis' second phase is not counted as another
    // arrival at the corner.
    Sender.SetOnTranspoint(nullptr);
    std::lock_guard guard(TransCritSection);
    AtCorner.push_back(&Sender);
    // The first axis to arrive only leaves a mark; the second finds it and wakes the thread. The
    // lock keeps two simultaneous arrivals from both taking themselves for the first.
    if (TransDone)
        TransThread->Wake();
    else
        TransDone = true;
}

void TPelsora::ParkMotors() {
    Grab();
    TGizmo::ParkMotors();
    YLeads = false;
    if (!HasMotors()) return;
    // Y goes home before X, since far out in the plate rectangle X has no room to travel. If Y
    // fails, X is therefore left where it is.
    YS->Home();
    if (!Succeeded(YS->WaitMove(0))) {
        ShowError("Device " + DeviceLabel() + ": Y-slider cannot get to Home position!");
        return;
    }
    XS->Home();
    if (!Succeeded(XS->WaitMove(0)))
        ShowError("Device " + DeviceLabel() + ": X-slider cannot get to Home position!");
}

}  // namespace zentrel
