// The window's e-mail alarms: the "Test Emails" button, the address list
// written to the instrument settings at each change, and the alarm of a
// failure, on the alarm rule of DangerButton (app/alarms/EmailAlarms.h).

#include <QPlainTextEdit>
#include <QPushButton>

#include "app/alarms/EmailAlarms.h"
#include "app/instrument/AcqForm.h"
#include "core/services/DefaultIniFile.h"
#include "database/constants/Constants1.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

QStringList Lines(const QPlainTextEdit& memo) { return memo.toPlainText().split(u'\n'); }

}  // namespace

void TAcqForm::TestEmailsClick() { SendTestEmails(Lines(*emails)); }

void TAcqForm::emailsChange() {
    if (ProgrammaticChange || !ConfigFile) return;
    WriteStringsToIni(*ConfigFile, "emails", "emails", Lines(*emails));
}

void TAcqForm::EmailAlarm(const QString& Subject, const QString& Hint) {
    RaiseAlarm(*DangerButton, Subject, Hint, Lines(*emails));
}

}  // namespace zentrel
