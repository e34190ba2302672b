// Agar thickness compensation of the instrument window: the working scale of
// the plate image. Without a compensation the calibrated scale is used as it is.

#include "app/instrument/AcqForm.h"
#include "devices/instrument/Device.h"

namespace zentrel {

void TAcqForm::DPMChanged() { Instrument->Dot_Per_MM = Instrument->DotPerMMCal; }

}  // namespace zentrel
