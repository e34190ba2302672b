#include "devices/stages/baby/Baby.h"

#include <chrono>
#include <cmath>
#include <numbers>

#include "core/services/ErrorMessages.h"
#include "core/text/FileHelpers.h"
#include "devices/stages/baby/BabyProtocol.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

using std::chrono::milliseconds;

const QString NotFoundMessage = QStringLiteral("Mini Velmar Motor Controller Port has not been found!!!");
constexpr milliseconds ReadTimeOut{500};   // identification reply
constexpr milliseconds AckTimeOut{5000};  // acknowledgement of a motion
constexpr int InitialSpeed = 4000;

}  // namespace

TBaby::TBaby(uint8_t Model, TIniFile* ConfigFile, TPortLister Lister)
    : TGizmo(ConfigFile), AckWait(WaitOnSteadyClock) {
    fModel = Model;
    Connected = false;
    X_Step = 0.1125f;
    Y_step = 0.015875f;
    RXCharEvent.SetEvent();
    fXSpeed = InitialSpeed;
    fYSpeed = InitialSpeed;
    FindController(Lister ? Lister() : ListComPorts());
}

TBaby::~TBaby() {
    StopWorker();
    if (MotorPort) MotorPort->Close();
}

TBaby1::TBaby1(TIniFile* ConfigFile, TPortLister Lister) : TBaby(3, ConfigFile, std::move(Lister)) {}

TBaby2::TBaby2(TIniFile* ConfigFile, TPortLister Lister) : TBaby(4, ConfigFile, std::move(Lister)) {}

// The configured port first when the computer has it, then every port of the
// list until the controller answers on one.
void TBaby::FindController(const QStringList& ports) {
    MotorPort = std::make_unique<TComPort>();
    MotorPort->SetBaudIndex(7);
    MotorPort->SetStopBits(TStopBits::sbOneStopBit);
    MotorPort->SetParity(TParityBits::prNone);
    MotorPort->SetReadTotalTimeout(int(ReadTimeOut.count()));
    MotorPort->SetSyncMethod(TSyncMethod::smNone);
    const QString configured =
        ConfigFile ? ConfigFile->ReadString("Main", "MotorPort", QString()) : QString();
    bool found = ports.contains(configured) && OpenAndIdentify(configured);
    for (const QString& port : ports) {
        if (found) break;
        found = OpenAndIdentify(port);
    }
    if (!found) {
        MotorPort.reset();
        MessageDlg(NotFoundMessage, TMsgDlgType::mtError, mbOK);
        return;
    }
    FPortName = MotorPort->Port();
    if (ConfigFile) ConfigFile->WriteString("Main", "MotorPort", FPortName);
    MotorPort->SetOnError([this](const QString& cause) { DropPort(cause); });
    MotorPort->SetOnRxChar([this](int Count) { RxChar(Count); });
    SetXSpeed(InitialSpeed);
    SetYSpeed(InitialSpeed);
    Connected = true;
}

bool TBaby::OpenAndIdentify(const QString& port) {
    MotorPort->Close();
    MotorPort->SetPort(port);
    try {
        MotorPort->Open();
    } catch (const EComPort&) {
        return false;  // missing or held by another driver: the search goes on
    }
    MotorPort->SetDTR(true);
    if (IdentifyRotaryController()) return true;
    MotorPort->Close();
    return false;
}

// The reply is read until it names the controller or the read time-out has
// passed since the query.
bool TBaby::IdentifyRotaryController() {
    MotorPort->ClearBuffer(true, true);
    if (!WriteCommand(RotaryIdentifyCommand())) return false;
    const auto deadline = std::chrono::steady_clock::now() + ReadTimeOut;
    QByteArray reply;
    while (!IsRotaryControllerReply(reply)) {
        const auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        MotorPort->SetReadTotalTimeout(int(left.count()));
        const QByteArray got = MotorPort->Read(1);
        if (got.isEmpty()) break;
        reply += got;
    }
    MotorPort->SetReadTotalTimeout(int(ReadTimeOut.count()));
    return IsRotaryControllerReply(reply);
}

bool TBaby::WriteCommand(const QByteArray& text) {
    std::lock_guard guard(CritSection);
    return MotorPort->WriteStr(FramedRotaryCommand(text));
}

bool TBaby::SendCommand(const QByteArray& text) {
    if (!HasPort() || FPortLost) return false;
    if (WriteCommand(text)) return true;
    DropPort(QStringLiteral("the command %1 could not be written").arg(QString::fromLatin1(text)));
    return false;
}

// On the port's reader thread (or on the writing thread for a failed write).
void TBaby::DropPort(const QString& cause) {
    if (FPortLost.exchange(true)) return;
    Connected = false;
    ShowError(QStringLiteral("Motor controller port %1 lost: %2").arg(FPortName, cause));
    RXCharEvent.SetEvent();  // a motion waiting for its acknowledgement ends now
}

// On the port's reader thread.
void TBaby::RxChar(int Count) {
    QByteArray text;
    MotorPort->ReadStr(text, Count);
    if (IsRotaryAcknowledgement(text)) RXCharEvent.SetEvent();
}

float TBaby::RadialTravel() const { return fModel == 3 ? 36.0f : 56.0f; }

TPointDouble TBaby::StagePoint() {
    const TPoint p = Position();
    return TPointDouble(double(X_Step) * p.X, double(Y_step) * p.Y);
}

TPointDouble TBaby::PlatePoint(const TPointDouble& stage) {
    TDeviceInfo* owner = fOwner;
    return owner ? owner->BB_StageToPlate(stage) : stage;
}

TPointDouble TBaby::StepSizeAtPosition() {
    if (RawMode()) return TPointDouble(X_Step, Y_step);
    const TPointDouble here = StagePoint();
    const TPointDouble a = PlatePoint(here);
    const TPointDouble b = PlatePoint(here + TPointDouble(X_Step, Y_step));
    return TPointDouble(std::fabs(b.X - a.X), std::fabs(b.Y - a.Y));
}

float TBaby::XStep() { return float(StepSizeAtPosition().X); }
float TBaby::YStep() { return float(StepSizeAtPosition().Y); }
float TBaby::XMax() { return RawMode() ? 360.0f : PlateRadius; }
float TBaby::XMin() { return RawMode() ? 0.0f : -PlateRadius; }
float TBaby::YMax() { return RawMode() ? RadialTravel() : PlateRadius; }
float TBaby::YMin() { return RawMode() ? 0.0f : -PlateRadius; }

float TBaby::Xpos() {
    const TPointDouble stage = StagePoint();
    return float(RawMode() ? stage.X : PlatePoint(stage).X);
}

float TBaby::Ypos() {
    const TPointDouble stage = StagePoint();
    return float(RawMode() ? stage.Y : PlatePoint(stage).Y);
}

void TBaby::SetXSpeed(int Value) {
    fXSpeed = LimitRotarySpeed(Value);
    SendCommand(RotarySpeedCommand('X', fXSpeed));
}

void TBaby::SetYSpeed(int Value) {
    fYSpeed = LimitRotarySpeed(Value);
    SendCommand(RotarySpeedCommand('Y', fYSpeed));
}

void TBaby::SetOwner(TDeviceInfo* Value) {
    TGizmo::SetOwner(Value);
    if (!Value) return;
    Value->DefaultPlatePositionX = 0;
    Value->DefaultPlatePositionY = fModel == 3 ? 25.5f : 0.0f;
    Value->DefaultLaserPositionX = 0;
    Value->DefaultLaserPositionY = 26;
    Value->DefaultDotPerMM = 13;
    Value->DotPerMMCal = 13;
    Value->Dot_Per_MM = 13;
    Value->BB_PlatePositionX = Value->PlatePositionX;
    Value->BB_PlatePositionY = Value->PlatePositionY;
    Value->Deviation = 0;
    Value->DefaultRadius = 380;
    Value->PlatePositionX = 0;
    Value->PlatePositionY = 0;
    Value->LaserPositionX = 0;
    Value->LaserPositionY = 0;
    Value->RotationCenterX = 0;
    Value->RotationCenterY = 26;
    Value->MinExcludeRadius = 3;
    PlateRadius = 32.5f;
    VirtualStep = 0.1f;
}

bool TBaby::MoveMotors(float a, float b) {
    const bool failed = TGizmo::MoveMotors(a, b);
    const TPointDouble stage = StagePoint();
    MoveRelative(a - stage.X, b - stage.Y);
    return failed || FPortLost;
}

void TBaby::MoveRelative(double da, double dr) {
    Error = 0;
    if (!HasPort() || FPortLost) return;
    const TRotaryMotion motion = PlanRotaryMotion(Position(), da, dr, X_Step, Y_step, RadialTravel());
    MotorPort->ClearBuffer(true, false);
    RXCharEvent.ResetEvent();
    if (SendCommand(RotaryMoveCommand(motion.h, motion.l))) SetPosition(motion.Position);
}

// The controller homes both axes and sends no acknowledgement; the motion
// to (0, 0) that follows is acknowledged once the homing is done.
void TBaby::ParkMotors() {
    TGizmo::ParkMotors();
    if (!HasPort() || FPortLost) return;
    SendCommand(RotaryParkHomeCommand());
    SendCommand(RotaryParkSpeedCommand(XSpeed(), YSpeed()));
    SetPosition(TPoint{0, 0});
    MoveMotors(0, 0);  // stage coordinates whatever the mode
}

bool TBaby::WaitMotors() {
    if (!HasPort()) return false;
    if (FPortLost) return true;
    const bool acknowledged = AckWait(RXCharEvent, AckTimeOut);
    return !acknowledged || FPortLost;
}

bool TBaby::Move(float x, float y, unsigned EndMoveMessage) {
    if (!RawMode()) {
        TDeviceInfo* owner = fOwner;
        if (owner) {
            const TPointDouble stage = owner->BB_PlateToStage(TPointDouble(x, y));
            x = float(stage.X);
            y = float(stage.Y);
        }
    }
    return TGizmo::Move(x, y, EndMoveMessage);
}

// Home and the loading position are stage coordinates: they go to the base
// Move as they are, whatever the operator's mode. The stage-wide raw mode
// is not switched for them, or another thread's plate target would be taken
// as a stage one meanwhile.
void TBaby::GoHome() { TGizmo::Move(0, 0, 0); }

void TBaby::Eject(unsigned EndMoveMessage) { TGizmo::Move(XLoading(), YLoading(), EndMoveMessage); }

float TBaby::YLoading() { return RadialTravel(); }

int TBaby::GetTravelTime(float Distance) {
    return RotaryTravelTime(Distance, X_Step, Y_step, XSpeed(), YSpeed());
}

int TBaby::GetParkTime() {
    return RotaryParkTime(XMax(), YMax(), X_Step, Y_step, XSpeed(), YSpeed());
}

void TBaby::PlateLight(int OnOff) { SendCommand(RotarySwitchCommand(RotaryPlateLightBit, OnOff != 0)); }

void TBaby::Laser(int OnOff) { SendCommand(RotarySwitchCommand(RotaryLaserBit, OnOff != 0)); }

// The table turns the plate by its angle under the laser (BB_StageToPlate
// turns the laser's point back by it), so a move seen in the laser's frame is
// the plate move turned by the angle: turning it back gives the plate move.
TPointDouble TBaby::GetDelta(float dx, float dy) {
    const double angle = double(X_Step) * Position().X * std::numbers::pi / 180;
    return TPointDouble(dx, dy).TurnBack(angle);
}

int TBaby::EnsureLimits(float& /*x*/, float& /*y*/) { return 0; }

bool TBaby::IsPointReacheable(float x, float y, float Tolerance) {
    TDeviceInfo* owner = fOwner;
    const double laserX = owner ? owner->BB_LaserPositionX : 0.0;
    return TGizmo::IsPointReacheable(x, y, Tolerance) && x > 2 * std::fabs(laserX);
}

}  // namespace zentrel
