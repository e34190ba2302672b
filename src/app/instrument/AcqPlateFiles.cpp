// Plate files of the instrument window. The plate-files unit gives the save
// dialog; until then saving leaves the plate as it is.

#include "app/instrument/AcqForm.h"

namespace zentrel {

void TAcqForm::SaveBtnClick() {}

}  // namespace zentrel
