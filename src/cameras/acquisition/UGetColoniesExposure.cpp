// Laser auto-exposure of the colony thread.

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"

namespace zentrel {

void TGetColoniesThread::AutoExposure(TLaserCamera* cam, TImageData& Imdata) { SeekExposure(cam, Imdata, 0.5, 0.1); }

// The search over exposures is still to come: one image at the present
// exposure.
void TGetColoniesThread::SeekExposure(TLaserCamera* cam, TImageData& Imdata, double, double) {
    if (cam) cam->Take(&Imdata);
}

}  // namespace zentrel
