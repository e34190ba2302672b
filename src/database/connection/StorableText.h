#pragma once
// Text the database can store. The stored character set is Windows-1252
// (the server's "latin1"); a character outside it would silently become "?",
// so that different names, barcodes or passwords meet in one stored value.
// Such text is refused where it enters, never converted with a loss.
//
// StorableRefusal names what is refused and the characters that cannot be
// stored; empty when the text can be stored as it is. Storable shows that
// message through ShowError (which also logs it) and answers whether the
// text may go on. The test of each character is NotInAnsi (AnsiCodec.h).

#include <QString>

namespace zentrel {

QString StorableRefusal(const QString& what, const QString& text);
bool Storable(const QString& what, const QString& text);
// For a password: the message does not name its characters.
bool StorableSecret(const QString& what, const QString& secret);

}  // namespace zentrel
