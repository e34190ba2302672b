// Colony finding on the plate image: the spots of the plate's (filtered)
// image with the finding settings of the Find Colonies tab, their colours,
// their number and the spot table. The colony thread's last tour is dropped
// with the old spots.

#include <QLabel>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "devices/instrument/Device.h"

namespace zentrel {

void TAcqForm::FindPlateColonies() {
    TPlate& plate = Plate();
    Instrument->GetColonies->Salesman.Travel.clear();
    plate.SpotList->Clear();
    if (plate.Image.isNull() || plate.Image.width() == 0) return;
    CopyFindSettings();
    plate.FindColonies(*plate.SpotList);
    MeasureSpotColours();
    NOF->setText(QString::number(plate.SpotList->SelectedCount()));
    FillSpotTable();
}

}  // namespace zentrel
