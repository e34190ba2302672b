// The user manual from the instrument window. The help unit registers the
// windows' help topics here and opens the manual's start page.

#include "app/instrument/AcqForm.h"

namespace zentrel {

void TAcqForm::RegisterHelpTopics() {}

void TAcqForm::HelpBtnClick() {}

}  // namespace zentrel
