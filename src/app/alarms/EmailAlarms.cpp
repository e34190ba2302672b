/*
 * Lets the alarm button's state decide whether an alarm is mailed; a repeated alarm only renews
 * the hint.
 */
#include "app/alarms/EmailAlarms.h"

#include <QAbstractButton>

#include "app/alarms/SendEmails.h"

namespace zentrel {

void RaiseAlarm(QAbstractButton& DangerButton, const QString& Subject, const QString& Hint,
                const QStringList& AddressLines) {
    // Tested before show(), which ends the hidden state.
    if (DangerButton.isHidden()) SendEmails(Subject, AddressLines);
    DangerButton.setToolTip(Hint);
    DangerButton.show();
}

void SendTestEmails(const QStringList& AddressLines) { SendEmails(TestMailSubject, AddressLines); }

}  // namespace zentrel
