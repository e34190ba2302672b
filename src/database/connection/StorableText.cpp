/*
 * Tests text with NotInAnsi before it goes to the database; an empty list of misfits lets it pass.
 * Storable and StorableSecret have already shown the error when they give false.
 */
#include "database/connection/StorableText.h"

#include "core/services/ErrorMessages.h"
#include "platform/AnsiCodec.h"

namespace zentrel {

QString StorableRefusal(const QString& what, const QString& text) {
    const QStringList missing = NotInAnsi(text);
    if (missing.isEmpty()) return {};
    return what + " holds characters that cannot be stored: " + missing.join(QStringLiteral(" "));
}

bool Storable(const QString& what, const QString& text) {
    const QString refusal = StorableRefusal(what, text);
    if (refusal.isEmpty()) return true;
    ShowError(refusal);
    return false;
}

// Does not go through StorableRefusal, whose message would display characters of the secret.
bool StorableSecret(const QString& what, const QString& secret) {
    if (NotInAnsi(secret).isEmpty()) return true;
    ShowError(what + " holds characters that cannot be stored");
    return false;
}

}  // namespace zentrel
