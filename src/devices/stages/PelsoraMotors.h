#pragma once
// The program-wide part of the two-sided stage: the [Motors] settings and
// the four servo axis drives AX, AY, BX, BY, which both sides share.
//
// StartPelsoraMotors (program start, main thread) reads [Motors] from the
// main settings file and connects a drive on each of A_comX, A_comY, B_comX,
// B_comY that is not empty; a port that cannot be opened frees its drive and
// logs "AX motor not found" (and likewise) through ShowInfo. When all four
// exist, "AX motor S/N: <serial> Port: <port>" is logged for each.
// SearchPelsoraMotors (side A's creation) finds the drives on the computer's
// serial ports by their serial numbers. StopPelsoraMotors frees the drives.
//
// Threads: start, search and stop run on the main thread while no stage
// uses the drives; the drives themselves may then be used from any thread.

#include <QStringList>
#include <functional>
#include <memory>

#include "devices/drives/PELMotor.h"
#include "devices/stages/MotorSettings.h"

namespace zentrel {

// The model number of the two-sided stage's instruments.
inline constexpr uint8_t PelsoraModel = 5;

struct TPelsoraMotorsOptions {
    TIniFile* Settings = nullptr;  // the main settings file; not owned
    std::shared_ptr<TWaitClock> Clock;  // the drives' waits; null: real time
    // The serial ports searched for drives; empty: ListComPorts.
    std::function<QStringList()> Ports;
};

void StartPelsoraMotors(const TPelsoraMotorsOptions& options);
void StopPelsoraMotors();

const TMotorSettings& PelsoraSettings();
bool MotorsNotConfigured();
// The drive of an axis (TPelsoraAxis), or null.
TPELMotor* PelsoraMotor(int axis);
// True when all four drives exist.
bool PelsoraMotorsExist();
// Frees all four drives.
void FreePelsoraMotors();
// Connects a drive on every serial port and keeps those whose serial number
// matches an axis (first match in the order AX, AY, BX, BY). When all four
// are found they are logged and their ports written to [Motors]. Returns
// the names of the missing axes (" AX", " BY", ...), empty when all came.
QString SearchPelsoraMotors();
// The number of stage sides created so far, then counts this one (0 is
// side A).
int TakePelsoraIndex();
// Sets limits, counts per mm, axis names and AX's reversal from [Motors].
void ConfigurePelsoraMotors();

}  // namespace zentrel
