#pragma once
// The error lines waiting for the error window, without their "ERROR: "
// prefix, for tests of code that reports through ShowError.

#include <QRegularExpression>
#include <QStringList>

#include "core/services/ErrorMessages.h"

namespace zentrel::test {

inline QStringList ReportedErrors() {
    QStringList texts;
    for (int i = 0; i < PendingErrors()->Count(); ++i)
        texts.append(PendingErrors()->GetString(i).remove(QRegularExpression("^ERROR: ")));
    return texts;
}

inline void ClearReportedErrors() {
    while (PendingErrors()->Count() > 0) PendingErrors()->Delete(0);
}

}  // namespace zentrel::test
