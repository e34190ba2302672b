// The user manual from the instrument window: the program's topic map at
// the start of the first window's set-up, the start page from Help.

#include "app/help/ManualHelp.h"
#include "app/help/ZentrelHelp.h"
#include "app/instrument/AcqForm.h"

namespace zentrel {

void TAcqForm::RegisterHelpTopics() { RegisterZentrelHelp(); }

void TAcqForm::HelpBtnClick() { ShowManualTopic(QString()); }

}  // namespace zentrel
