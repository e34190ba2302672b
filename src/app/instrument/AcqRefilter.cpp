// Filtering the plate image again when a filter switch changes, the filter
// width and the rank's range, the filter test window on the raw plate image
// and the colony counter on the plate.

#include <QCheckBox>
#include <QSpinBox>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "devices/instrument/Device.h"
#include "imaging/windows/ColonyCounter.h"
#include "imaging/windows/FilterTestForm.h"

namespace zentrel {

void TAcqForm::RefilterPlate() {
    FilterPlateImage();
    FindPlateColonies();
    DrawPlate();
}

void TAcqForm::FilterMouseUp() { RefilterPlate(); }

void TAcqForm::FlatFieldClick() { RefilterPlate(); }

void TAcqForm::RankAveragingClick() { RefilterPlate(); }

// The rank runs over the (2 w + 1)^2 pixels of the filter's square.
void TAcqForm::FilterWidthChange() {
    const int width = FilterWidth->value();
    Instrument->PlateParameters.HalfFilterWidth = width;
    Filter->setChecked(false);
    Rank->setMaximum((2 * width + 1) * (2 * width + 1) - 1);
}

void TAcqForm::testfilterClick() {
    if (!FilterTestForm) {
        FilterTestForm = new TFilterTestForm(this);
        FilterTestForm->setWindowFlag(Qt::Window);
    }
    FilterTestForm->Execute(RawImage, !Instrument->RectPlate);
}

void TAcqForm::BitBtn1Click() {
    if (!ColonyCounter) ColonyCounter = new TColonyCounter(this);
    ColonyCounter->Execute(&Plate());
}

}  // namespace zentrel
