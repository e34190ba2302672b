// Stage controls of the instrument window. The stage-controls unit gives the
// go button; until then it moves the stage to the position bars' place (bar
// position times the motor step) and waits for the move.

#include <QScrollBar>

#include "app/instrument/AcqForm.h"
#include "devices/instrument/Device.h"

namespace zentrel {

void TAcqForm::GobtnClick() {
    TGizmo* stage = Instrument->Gear();
    if (!stage) return;
    stage->MoveWait(ScrollX->value() * stage->XStep(), ScrollY->value() * stage->YStep());
}

}  // namespace zentrel
