/*
 * Finds and opens the serial boards of the stage, then turns positions in mm into command lines
 * for the stepper controller. A line is sent in two steps: ExpectChar waits until the previous one
 * is finished and arms WEvent, then SendLine writes. RxChar sets WEvent from the reader thread,
 * and WaitMotors or the next ExpectChar waits for it, for as long as charTimeOut allows the line
 * last armed. Position() holds the commanded target in steps, not a measured place. Relay
 * switching uses its own ports and lock and takes no part in this handshake.
 */
#include "devices/stages/vxm/VXM.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/services/ErrorMessages.h"
#include "core/text/FileHelpers.h"
#include "devices/stages/vxm/AccelerationTable.h"
#include "devices/stages/vxm/VXMProtocol.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

namespace zentrel {

// One value for the whole program: the time estimates and the park line both read it, so they
// agree on the ramp. It is atomic because moves and parks run on the worker thread.
std::atomic<int> AccelerationIndex{2};

namespace {

const QString Main = QStringLiteral("Main");
constexpr int ReadTimeoutMs = 500;
constexpr int DefaultSpeed = 2000;
constexpr int MaxSpeed = 6000;
constexpr int FastBaudIndex = 10;  // 38400, where "setB38" takes the controller
// Tried in this order after the configured speed fails. FastBaudIndex is among them because
// IdentifyController leaves the controller at that speed, where a later start may still find it.
constexpr int MotorBauds[] = {7, 9, 10};
constexpr int RelayBauds[] = {7, 9, 10, 11, 12, 13, 14, 15};
constexpr int ParkTravelMM = 153;

void ShowStartupMessage(const QString& text) { MessageDlg(text, TMsgDlgType::mtError, mbOK); }

}  // namespace

TVXM::TVXM(TIniFile* ConfigFile, TPortLister Lister) : TGizmo(ConfigFile), CharWait(WaitOnSteadyClock) {
    Connected = false;
    fModel = 2;
    ParkSpeed = 2000;
    X_Step = Y_step = 0.0025f;
    // No line is outstanding yet, so the first ExpectChar must not wait for a prompt.
    WEvent.SetEvent();
    // Without settings no port is opened, and the motion methods do no more than their TGizmo part
    // and bookkeeping.
    if (!ConfigFile) return;
    QStringList ports = Lister ? Lister() : ListComPorts();
    ReadAccelerationRow();
    SpeedPrefix = ConfigFile->ReadString(Main, QStringLiteral("SpeedPrefix"), QStringLiteral("SA")).toLatin1();
    // The order matters: FindMotor takes its port out of the list, so the relay search does not
    // probe the motor controller.
    FindMotor(ports);
    FindRelayBoard(ports);
    OpenHeaterBoard();
    // The heater board is optional and does not count here.
    Connected = MotorPort && RelayPort;
}

TVXM::~TVXM() {
    // The worker comes to its end first, since moves and parks use the ports that are closed
    // below.
    StopWorker();
    WEvent.SetEvent();
    if (MotorPort) MotorPort->Close();  // the reader thread ends before the member changes
    MotorPort.reset();
    RelayPort.reset();
    HeaterPort.reset();
}

void TVXM::ReadAccelerationRow() {
    // A missing entry keeps the current row, which is 2 unless an earlier TVXM has changed it.
    const int row = ConfigFile->ReadInteger(Main, QStringLiteral("Acceleration"), AccelerationIndex);
    if (IsAccelRow(row)) {
        AccelerationIndex = row;
        return;
    }
    // A row outside the table would index past it.
    ShowWarning(QStringLiteral("Acceleration %1 is outside 1..%2; row 2 is used").arg(row).arg(AccelRowCount));
    AccelerationIndex = 2;
}

void TVXM::FindMotor(QStringList& Ports) {
    const QString configured = ConfigFile->ReadString(Main, QStringLiteral("MotorPort"), QString());
    int baud = ConfigFile->ReadInteger(Main, QStringLiteral("MotorBaud"), 7);
    // OpenMotorPort alters baud only when it succeeds at another speed, so each port in the search
    // below starts from the configured one.
    if (OpenMotorPort(configured, baud)) {
        Ports.removeAll(configured);
        return;
    }
    for (const QString& port : std::as_const(Ports)) {
        if (!OpenMotorPort(port, baud)) continue;
        ShowInfo(QStringLiteral("Found motor %1@%2").arg(port).arg(baud));
        ConfigFile->WriteString(Main, QStringLiteral("MotorPort"), port);
        ConfigFile->WriteInteger(Main, QStringLiteral("MotorBaud"), baud);
        Ports.removeAll(port);
        return;
    }
    ShowStartupMessage(QStringLiteral("Error opening motor port ") + configured);
}

bool TVXM::OpenMotorPort(const QString& Name, int& Baud) {
    if (Name.isEmpty()) return false;
    auto port = std::make_unique<TComPort>();
    try {
        port->SetPort(Name);
        port->SetBaudIndex(Baud);
        port->SetDataBits(8);
        port->SetStopBits(TStopBits::sbOneStopBit);
        port->SetParity(TParityBits::prNone);
        port->SetReadTotalTimeout(ReadTimeoutMs);
        port->SetSyncMethod(TSyncMethod::smNone);
        // The handler gets the port itself: the member changes on this thread
        // while the reader thread runs.
        port->SetOnRxChar([this, raw = port.get()](int) { RxChar(*raw); });
        port->SetOnError([](const QString& text) { ShowError(text); });
        port->Open();
        // The member is set before the controller is identified, because TryMotorBaud and Query
        // work on MotorPort. It is cleared again below if no speed gets an answer.
        MotorPort = std::move(port);
        if (TryMotorBaud(Name, Baud)) return true;
        for (int baud : MotorBauds) {
            if (!TryMotorBaud(Name, baud)) continue;
            Baud = baud;
            // Stores the speed at which the controller answered. By now the port itself already
            // runs at FastBaudIndex.
            ConfigFile->WriteInteger(Main, QStringLiteral("MotorBaud"), baud);
            return true;
        }
    } catch (const Exception& e) {
        ShowError(QStringLiteral("Cannot open motor port %1 %2").arg(Name, e.Message()));
    }
    MotorPort.reset();
    return false;
}

// On success the port is no longer at Baud, since IdentifyController has switched both sides to
// the fast speed.
bool TVXM::TryMotorBaud(const QString& Name, int Baud) {
    MotorPort->SetBaudIndex(Baud);
    ShowInfo(QStringLiteral("Checking %1 Baud %2").arg(Name).arg(Baud));
    return IdentifyController();
}

// Returns whatever came before the time-out, possibly nothing or part of a reply, so the caller
// has to check its form. Old bytes are dropped first, or they could pass for the answer.
QByteArray TVXM::Query(const QByteArray& Command) {
    MotorPort->ClearBuffer(true, true);
    if (!MotorPort->WriteStr(Command)) return {};
    // The reply is what arrives within the read time-out; its CR ends it early.
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(ReadTimeoutMs);
    QByteArray reply;
    while (!reply.endsWith('\r')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) break;
        // Each read gets only the time that is left, so slow single bytes cannot stretch the
        // total: 120 ms after the start, the next read may take 380 ms.
        MotorPort->SetReadTotalTimeout(int(left.count()));
        const QByteArray got = MotorPort->Read(1);
        if (got.isEmpty()) break;
        reply += got;
    }
    // Later reads on this port expect the full time-out again, not the remainder set in the loop.
    MotorPort->SetReadTotalTimeout(ReadTimeoutMs);
    return reply;
}

// Stops at the first answer that does not fit, so a wrong speed usually costs one time-out. The
// speed change comes last, once two motors are confirmed, and must be made on both sides or later
// lines would be unreadable.
bool TVXM::IdentifyController() {
    if (!IsVersionReply(Query(VXMVersionQuery()))) return false;
    if (!IsDateReply(Query(VXMDateQuery()))) return false;
    switch (MotorCountOf(Query(VXMMotorQuery()))) {
        case TMotorCount::mcOne:
            ShowStartupMessage(QStringLiteral("Found just 1 stepper motor ! Need 2 !"));
            return false;
        case TMotorCount::mcNone:
            ShowStartupMessage(QStringLiteral("No motors !!!"));
            return false;
        case TMotorCount::mcTwo:
            break;
    }
    MotorPort->ClearBuffer(true, true);
    MotorPort->WriteStr(VXMFastBaud());
    // The controller changes its speed once the command is through.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    MotorPort->SetBaudIndex(FastBaudIndex);
    return true;
}

bool TVXM::ProbeRelayBoard(TComPort* Port) {
    if (!Port || !Port->Connected()) return false;
    if (!Port->WriteStr(RelayProbeFrame())) return false;
    if (!IsRelayProbeReply(Port->Read(5))) return false;
    // The answer to these frames is not read here, which is why SetRelay empties the input before
    // each round.
    Port->WriteStr(RelaySetupFrames());
    return true;
}

// The caller owns the returned port. On null the port has been released again and Baud is
// unchanged, so the next name can be tried with the same value.
std::unique_ptr<TComPort> TVXM::OpenRelayPort(const QString& Name, int& Baud) {
    if (Name.isEmpty()) return nullptr;
    auto port = std::make_unique<TComPort>();
    try {
        port->SetPort(Name);
        port->SetBaudIndex(Baud);
        port->SetReadTotalTimeout(ReadTimeoutMs);
        port->Open();
        port->SetDTR(true);
        if (ProbeRelayBoard(port.get())) return port;
        for (int baud : RelayBauds) {
            port->SetBaudIndex(baud);
            if (!ProbeRelayBoard(port.get())) continue;
            Baud = baud;
            return port;
        }
    } catch (const Exception& e) {
        ShowError(QStringLiteral("Cannot open relay port %1 %2").arg(Name, e.Message()));
    }
    return nullptr;
}

void TVXM::FindRelayBoard(QStringList& Ports) {
    const QString configured = ConfigFile->ReadString(Main, QStringLiteral("RelayPort"), QString());
    int baud = ConfigFile->ReadInteger(Main, QStringLiteral("RelayBaud"), 13);
    QString found = configured;
    RelayPort = OpenRelayPort(configured, baud);
    // The loop ends as soon as a board answers, and found then names its port for the settings
    // below.
    for (qsizetype i = 0; !RelayPort && i < Ports.size(); ++i) {
        found = Ports[i];
        RelayPort = OpenRelayPort(found, baud);
    }
    if (!RelayPort) {
        ShowStartupMessage(QStringLiteral("Error opening relay port ") + configured);
        return;
    }
    ConfigFile->WriteString(Main, QStringLiteral("RelayPort"), found);
    ConfigFile->WriteInteger(Main, QStringLiteral("RelayBaud"), baud);
    Ports.removeAll(found);
}

void TVXM::OpenHeaterBoard() {
    const QString name = ConfigFile->ReadString(Main, QStringLiteral("HeaterPort"), QString());
    // No name means no heater board, which is not an error. Unlike the relay board, it is not
    // searched for on other ports or at other speeds.
    if (name.isEmpty()) return;
    auto port = std::make_unique<TComPort>();
    try {
        port->SetPort(name);
        port->SetBaudIndex(ConfigFile->ReadInteger(Main, QStringLiteral("HeaterBaud"), 13));
        port->SetReadTotalTimeout(ReadTimeoutMs);
        port->Open();
        if (ProbeRelayBoard(port.get())) {
            HeaterPort = std::move(port);
            return;
        }
    } catch (const Exception& e) {
        ShowError(QStringLiteral("Cannot open heater port %1 %2").arg(name, e.Message()));
    }
    ShowStartupMessage(QStringLiteral("Error opening heater port ") + name);
}

// Switches, reads the state back and repeats up to four times until it matches. OnOff should be 0
// or 1, because the state byte is compared with the value itself. Laser(1), for example, sends FE
// 09 0D and then asks with FE 11 0D. The lock keeps two threads from mixing their exchanges.
void TVXM::SetRelay(TComPort* Board, int n, int OnOff) {
    if (!Board || !Board->Connected()) return;
    std::lock_guard guard(FSwitchLock);
    try {
        for (int round = 0; round < 4; ++round) {
            // A stray byte (a set-up frame's answer) must not pass for the state.
            Board->ClearBuffer(true, false);
            Board->WriteStr(RelaySwitchFrame(n, OnOff != 0));
            Board->Read(1);
            Board->WriteStr(RelayQueryFrame(n));
            const QByteArray state = Board->Read(1);
            if (state.size() == 1 && state[0] == char(OnOff)) return;
        }
    } catch (const Exception&) {
        // Switching is not reported.
    }
}

void TVXM::PlateLight(int OnOff) { SetRelay(RelayPort.get(), 0, OnOff); }
void TVXM::Laser(int OnOff) { SetRelay(RelayPort.get(), 1, OnOff); }
void TVXM::HeaterFan(int OnOff) { SetRelay(HeaterPort.get(), 0, OnOff); }
void TVXM::HeaterCoil(int OnOff) { SetRelay(HeaterPort.get(), 1, OnOff); }
void TVXM::DisableSwitchCheck(int /*n*/) {}

QString TVXM::MotorCOMPort() const { return MotorPort ? MotorPort->Port() : QString(); }

// While a move is running this is already its target, as MoveMotors stores the position before it
// sends the line.
float TVXM::Xpos() { return X_Step * Position().X; }
float TVXM::Ypos() { return Y_step * Position().Y; }

void TVXM::SetOwner(TDeviceInfo* Value) {
    TGizmo::SetOwner(Value);
    if (!Value) return;
    Value->DefaultPlatePositionX = Value->PlatePositionX = 145;
    Value->DefaultPlatePositionY = Value->PlatePositionY = 44;
    Value->DefaultLaserPositionX = Value->LaserPositionX = 81.34f;
    Value->DefaultLaserPositionY = Value->LaserPositionY = 94.24f;
    Value->DefaultDotPerMM = 9.11f;
    Value->DotPerMMCal = Value->Dot_Per_MM = 9.11;
    // Covers an empty entry and a stage made without settings, where the prefix was never read.
    if (SpeedPrefix.isEmpty()) SpeedPrefix = "SA";
}

int TVXM::GetTravelTime(float Distance) {
    // X_Step serves for both axes because the constructor gives them the same step. 10 mm are 4000
    // steps, which take 2216 ms at speed 2000 with row 2.
    return MoveTimeMM(std::abs(Distance), X_Step, Speed(), AccelerationIndex);
}

int TVXM::GetParkTime() { return MoveTimeMM(ParkTravelMM, X_Step, ParkSpeed, AccelerationIndex); }

void TVXM::SetSpeed(int Value) {
    // Zero or less selects the default: 0 gives 2000, while 9000 is cut to 6000.
    const int speed = std::clamp(Value <= 0 ? DefaultSpeed : Value, 1, MaxSpeed);
    TGizmo::SetSpeed(speed);
    if (!MotorPort) return;
    ExpectChar('^', 1000);
    SendLine(VXMSpeedCommand(SpeedPrefix, speed));
    // Blocks the calling thread until the prompt comes or the 1000 ms are over.
    WaitMotors();
}

void TVXM::RxChar(const TComPort& Port) {
    // Only looks: the identification reads the same bytes synchronously.
    std::lock_guard guard(FRxLock);
    if (HoldsPrompt(Port.PeekInput(), wchar)) WEvent.SetEvent();
}

// Call it before sending, since it clears the input and would discard a quick answer. It waits by
// the time-out of the previous line and only then stores t for the new one. MotorPort must exist,
// as the callers here check first.
bool TVXM::ExpectChar(char c, unsigned t) {
    if (MotorPortLost() || !CharWait(WEvent, std::chrono::milliseconds(charTimeOut.load())))
        return false;
    std::lock_guard guard(FRxLock);
    wchar = c;
    charTimeOut = t;
    // What is waiting belongs to earlier lines.
    MotorPort->ClearBuffer(true, false);
    WEvent.ResetEvent();
    return true;
}

// True means failure here, the reverse of ExpectChar: the port is lost or the prompt did not come
// in time. WEvent stays set after a success, so a following ExpectChar passes at once.
bool TVXM::WaitMotors() {
    if (!MotorPort) return false;
    if (MotorPortLost()) return true;
    return !CharWait(WEvent, std::chrono::milliseconds(charTimeOut.load()));
}

bool TVXM::MotorPortLost() const { return MotorPort && !MotorPort->Connected(); }

bool TVXM::SendLine(const QByteArray& Line) { return MotorPort->WriteStr(Line); }

bool TVXM::MoveMotors(float x, float y) {
    const bool failed = TGizmo::MoveMotors(x, y);
    if (!MotorPort) return failed;
    Error = 0;
    const int X = RoundToInt32(x / X_Step), Y = RoundToInt32(y / Y_step);
    const TPoint from = Position();
    // The longer axis decides the time. From 0,0 to 10 mm and 5 mm it is 4000 steps, so at speed
    // 2000 with row 2 the wait is 2216 + 1000 ms.
    const int steps = std::max(std::abs(X - from.X), std::abs(Y - from.Y));
    const unsigned wait = unsigned(MoveTimeSteps(steps, Speed(), AccelerationIndex) + 1000);
    if (!ExpectChar('^', wait)) {
        Error = 1;
        return true;
    }
    SetPosition(TPoint{X, Y});
    if (!SendLine(VXMMoveCommand(X, Y))) {
        Error = 1;
        return true;
    }
    return failed;
}

void TVXM::ParkMotors() {
    TGizmo::ParkMotors();
    if (!MotorPort) {
        TGizmo::ParkMotors();
        return;
    }
    // GetParkTime covers a single run over the full travel. The park line contains further moves
    // after that run, hence twice the time: about 61.6 s at speed 2000 with row 2.
    if (!ExpectChar('^', unsigned(2 * GetParkTime()))) return;
    SendLine(VXMParkCommand(SpeedPrefix, ParkSpeed, AccelerationIndex, Speed()));
    SetPosition(TPoint{0, 0});
}

}  // namespace zentrel
