// Live views of the instrument window: the laser zoom.

#include <QToolButton>

#include "app/instrument/AcqForm.h"
#include "cameras/application/LaserCamera.h"
#include "devices/instrument/Device.h"

namespace zentrel {

void TAcqForm::SetZoom(int AZoom) {
    Zoom = AZoom == 2 || AZoom == 4 ? AZoom : 1;
    (Zoom == 4 ? Zoom4 : Zoom == 2 ? Zoom2 : Zoom1)->setChecked(true);
    if (TLaserCamera* laser = Instrument->LaserCamera()) laser->NewZoom = Zoom;
}

}  // namespace zentrel
