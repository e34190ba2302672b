// Colony finding on the plate image. The colony-scan unit gives the finding
// itself; until then a plate without an image has no spots and the spots of
// a plate with one stay as they are.

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"

namespace zentrel {

void TAcqForm::FindPlateColonies() {
    TPlate& plate = Plate();
    if (plate.Image.isNull()) plate.SpotList->Clear();
}

}  // namespace zentrel
