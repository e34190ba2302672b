/*
 * Clears the way for a start by ending other copies of the executable with the operator's consent.
 * The question is put once for all copies left after the filter, which are then ended one by one.
 * If the process list cannot be read, the start goes on unasked.
 */
#include "app/shell/HungInstances.h"

#include <unistd.h>

#include "core/services/Syslogger.h"
#include "platform/Dialogs.h"
#include "platform/Processes.h"

namespace zentrel {

bool EndHungInstances(const TStartingProcess& starting) { return EndHungInstancesNamed(OwnExeName(), starting); }

bool EndHungInstancesNamed(const QString& exeName, const TStartingProcess& starting) {
    const auto snapshot = ProcessSnapshot();
    if (!snapshot) return true;
    std::vector<pid_t> copies = ProcessesNamed(*snapshot, exeName, getuid());
    if (starting) std::erase_if(copies, starting);
    if (copies.empty()) return true;
    const QString caption = QStringLiteral("Zentrel");
    if (MessageDlg(QString::fromLatin1(HungCopyQuestion), TMsgDlgType::mtWarning, mbYes | mbNo, caption) != mrYes)
        return false;
    // A failure does not stop the loop, so the remaining copies are still tried and the error box
    // appears once.
    bool failed = false;
    for (const pid_t pid : copies) {
        QString error;
        if (KillAndWait(pid, kHungCopyWaitMs, error)) {
            LogIfStarted(QStringLiteral("Ended the Zentrel process %1 that did not respond").arg(pid));
        } else {
            LogIfStarted(QStringLiteral("Could not end the Zentrel that did not respond: %1").arg(error));
            failed = true;
        }
    }
    if (!failed) return true;
    MessageDlg(QString::fromLatin1(HungCopyNotEnded), TMsgDlgType::mtError, mbOK, caption);
    return false;
}

}  // namespace zentrel
