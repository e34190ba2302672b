#pragma once
// What the hidden main window asks of the front panel of the two-sided
// instrument (TRemote, app/panels/RemoteControl.h, a layer above this
// one): the panel is made through TRemoteFactory for two model-5 windows
// (side A and side B) and, while it exists, only the panel ends the
// program. No factory: no panel. Main thread only.

#include <QString>
#include <functional>
#include <memory>

namespace zentrel {

class TAcqForm;
class TStealth;

class TRemotePanel {
public:
    virtual ~TRemotePanel() = default;
    // Takes the input focus; a failure is ignored.
    virtual void FocusPanel() = 0;
    virtual void SetSafetyChecked(bool Checked) = 0;
    // Closes the panel; it frees itself.
    virtual void ClosePanel() = 0;
    // Shows the plate name of side 0 (A) or 1 (B).
    virtual void ShowPlateName(int Side, const QString& Name) = 0;
};

// Makes the panel of Owner wired to SideA and SideB; raises Exception when
// the wiring fails.
using TRemoteFactory =
    std::function<std::unique_ptr<TRemotePanel>(TStealth& Owner, TAcqForm& SideA, TAcqForm& SideB)>;

}  // namespace zentrel
