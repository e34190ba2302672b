/*
 * Works out laser, plate light and gripper states from drive outputs and GPIO pins, with source
 * and polarity chosen by hardware version, and converts encoder counts to millimetres.
 */
#include "PelsoraModel.h"

namespace zentrel::sim {

bool TPelsoraModel::LaserOn(bool aSide) const {
    // At version 2 own is false, so side A compares unequal and reads "BX".
    const bool own = FVersion != 2;
    return FWorld.DigitalOutput(aSide == own ? QStringLiteral("AX") : QStringLiteral("BX"));
}

bool TPelsoraModel::PlateLightOn() const {
    if (FVersion == 1) return FWorld.DigitalOutput(QStringLiteral("BY"));
    const bool high = FWorld.GpioChip().PinLevel(TSimGpioChip::PlateLightPin) != 0;
    return FVersion == 2 ? !high : high;
}

bool TPelsoraModel::GripperClosed(bool aSide) const {
    if (FVersion <= 1) return false;
    const int pin = aSide ? TSimGpioChip::GripperPinA : TSimGpioChip::GripperPinB;
    const bool high = FWorld.GpioChip().PinLevel(pin) != 0;
    return FVersion == 3 ? !high : high;
}

double TPelsoraModel::XMillimetres(const TServoDrivePeer& x, bool aSide, int spm) {
    // The cast keeps the fraction: -300 counts at 200 per mm give 1.5 mm on side A.
    return (aSide ? -x.Encoder() : x.Encoder()) / static_cast<double>(spm);
}

double TPelsoraModel::YMillimetres(const TServoDrivePeer& y, int spm) {
    return y.Encoder() / static_cast<double>(spm);
}

}  // namespace zentrel::sim
