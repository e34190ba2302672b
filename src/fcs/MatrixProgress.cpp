/*
 * Forwards progress calls to a window that exists only between the first Restart and Close;
 * outside that time StepIt does nothing and Cancelled is false.
 */
#include "fcs/MatrixProgress.h"

#include "core/windows/ProgressWndThread.h"

namespace zentrel {

TProgressWindowSteps::TProgressWindowSteps() = default;
// Defined here because unique_ptr needs the complete window type to delete it.
TProgressWindowSteps::~TProgressWindowSteps() = default;

void TProgressWindowSteps::Restart(const QString& title, double max) {
    if (FWindow)
        FWindow->Restart(title, max);
    else
        FWindow = std::make_unique<TProgressWndThread>(title, max, true);
}

void TProgressWindowSteps::StepIt() {
    if (FWindow) FWindow->StepIt();
}

bool TProgressWindowSteps::Cancelled() const { return FWindow && FWindow->FCancelled(); }

void TProgressWindowSteps::Close() { FWindow.reset(); }

}  // namespace zentrel
