/*
 * Keeps the four servo drives, their settings and their ports in one unit that lives from
 * StartPelsoraMotors to StopPelsoraMotors. Drives come from the configured ports at start, or from
 * a search by serial number that stores the ports once all four are found. Functions that need the
 * unit reach it through Running, which throws without one, while PelsoraMotor and
 * PelsoraMotorsExist answer null or false. ConfigurePelsoraMotors comes after the drives exist,
 * since it writes the settings into the drive objects themselves.
 */
#include "devices/stages/PelsoraMotors.h"

#include "core/services/ErrorMessages.h"
#include "core/text/FileHelpers.h"

namespace zentrel {

namespace {

struct TPelsoraUnit {
    TPelsoraMotorsOptions Options;
    TMotorSettings Settings;
    std::array<std::unique_ptr<TPELMotor>, PelsoraAxisCount> Motors;
    std::array<QString, PelsoraAxisCount> Ports;
    int Created = 0;  // stage sides made
};

std::unique_ptr<TPelsoraUnit>& Unit() {
    static std::unique_ptr<TPelsoraUnit> unit;
    return unit;
}

TPelsoraUnit& Running() {
    if (!Unit()) throw std::logic_error("the two-sided stage's unit is not started");
    return *Unit();
}

std::unique_ptr<TPELMotor> Connect(const QString& port) {
    const TMotorSettings& s = Running().Settings;
    return std::make_unique<TPELMotor>(port, TPELMotorSettings{s.PeakCurrent, s.ContCurrent,
                                                               Running().Options.Clock});
}

// Needs all four drives: each slot is dereferenced without a null check.
void LogMotors() {
    TPelsoraUnit& unit = Running();
    for (int axis = 0; axis < PelsoraAxisCount; ++axis)
        ShowInfo(PelsoraAxisName(axis) + " motor S/N: " + unit.Motors[axis]->Serial() + " Port: " +
                 unit.Ports[axis]);
}

}  // namespace

void StartPelsoraMotors(const TPelsoraMotorsOptions& options) {
    // The unit is stored before any port is tried, because Connect reads the currents and the
    // clock through Running.
    Unit() = std::make_unique<TPelsoraUnit>();
    TPelsoraUnit& unit = *Unit();
    unit.Options = options;
    if (options.Settings) unit.Settings = ReadMotorSettings(*options.Settings);
    for (int axis = 0; axis < PelsoraAxisCount; ++axis) {
        const QString& port = unit.Settings.Com[axis];
        if (port.isEmpty()) continue;
        auto motor = Connect(port);
        if (motor->NotAMotor) {
            ShowInfo(PelsoraAxisName(axis) + " motor not found");
            // The unusable drive is freed here and its slot stays null, which PelsoraMotorsExist
            // later reports as false.
            continue;
        }
        unit.Motors[axis] = std::move(motor);
        unit.Ports[axis] = port;
    }
    if (PelsoraMotorsExist()) LogMotors();
}

void StopPelsoraMotors() { Unit().reset(); }

const TMotorSettings& PelsoraSettings() { return Running().Settings; }

bool MotorsNotConfigured() { return Running().Settings.NotConfigured; }

// The unit keeps ownership: the pointer dangles after FreePelsoraMotors, SearchPelsoraMotors or
// StopPelsoraMotors.
TPELMotor* PelsoraMotor(int axis) {
    if (!Unit() || axis < 0 || axis >= PelsoraAxisCount) return nullptr;
    return Unit()->Motors[axis].get();
}

bool PelsoraMotorsExist() {
    if (!Unit()) return false;
    for (const auto& motor : Unit()->Motors)
        if (!motor) return false;
    return true;
}

void FreePelsoraMotors() {
    TPelsoraUnit& unit = Running();
    for (int axis = 0; axis < PelsoraAxisCount; ++axis) {
        unit.Motors[axis].reset();
        unit.Ports[axis].clear();
    }
}

QString SearchPelsoraMotors() {
    TPelsoraUnit& unit = Running();
    // The old drives go first, so that no port is still held by one of them when the search opens
    // it.
    FreePelsoraMotors();
    const QStringList ports = unit.Options.Ports ? unit.Options.Ports() : ListComPorts();
    for (const QString& port : ports) {
        auto motor = Connect(port);
        if (motor->NotAMotor || motor->Serial().isEmpty()) continue;
        for (int axis = 0; axis < PelsoraAxisCount; ++axis) {
            // A filled slot is skipped, so a second drive with the same serial number can only
            // take a later axis configured with that number.
            if (unit.Motors[axis] || motor->Serial() != unit.Settings.Serial[axis]) continue;
            unit.Motors[axis] = std::move(motor);
            unit.Ports[axis] = port;
            // The drive has been moved into its slot, so motor is null and another pass would
            // dereference it.
            break;
        }
    }
    QString missing;
    for (int axis = 0; axis < PelsoraAxisCount; ++axis)
        if (!unit.Motors[axis]) missing += " " + PelsoraAxisName(axis);
    // With only BX missing this returns " BX"; the three drives found stay connected, and the
    // stored ports are left as they were.
    if (!missing.isEmpty()) return missing;
    LogMotors();
    if (unit.Options.Settings)
        for (int axis = 0; axis < PelsoraAxisCount; ++axis) {
            unit.Settings.Com[axis] = unit.Ports[axis];
            unit.Options.Settings->WriteString("Motors", PelsoraComKey(axis), unit.Ports[axis]);
        }
    return missing;
}

// The first call returns 0 and the second 1; a new StartPelsoraMotors begins again at 0.
int TakePelsoraIndex() { return Running().Created++; }

// All four drives must exist, as the slots are dereferenced unchecked.
void ConfigurePelsoraMotors() {
    TPelsoraUnit& unit = Running();
    for (int axis = 0; axis < PelsoraAxisCount; ++axis) {
        TPELMotor& motor = *unit.Motors[axis];
        motor.Stepmin = unit.Settings.Min[axis];
        motor.Stepmax = unit.Settings.Max[axis];
        motor.spm = unit.Settings.Spm[axis];
        motor.AxisName = PelsoraAxisName(axis);
        motor.Reverse = axis == axAX;
    }
}

}  // namespace zentrel
