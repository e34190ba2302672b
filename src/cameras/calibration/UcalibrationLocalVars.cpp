/*
 * Creates, hands out and frees the one calibration state; Calibration() dereferences the pointer
 * and so needs StartCalibrationState to have run first.
 */
#include "cameras/calibration/UcalibrationLocalVars.h"

#include "cameras/calibration/UCalibrationThread.h"
#include "devices/instrument/Device.h"
#include "imaging/spots/CommonClasses.h"

namespace zentrel {

namespace {
std::unique_ptr<TCalibrationState> GCalibration;
}

TCalibrationState::TCalibrationState() : CalSpotList(std::make_unique<TSpotList>()) {}

// Defined here, where TSpotList is a complete type, because the unique_ptr to it needs that for
// deletion.
TCalibrationState::~TCalibrationState() = default;

bool TCalibrationState::TwoSided() const {
    constexpr uint8_t TwoSidedModel = 5;
    return CalInstrument->GetGizmoType() == TwoSidedModel;
}

void StartCalibrationState() {
    GCalibration = std::make_unique<TCalibrationState>();
}

void StopCalibrationState() {
    JoinCalibrationThreads();
    GCalibration.reset();
}

TCalibrationState& Calibration() {
    return *GCalibration;
}

}  // namespace zentrel
