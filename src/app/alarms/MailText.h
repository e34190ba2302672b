#pragma once
// The text rules of an outgoing mail message: what may stand in a header, how
// a text that is not plain ASCII is written there (RFC 2047 encoded words),
// and how an address list is read.
//
// Header values come from outside (plate names, the plate hotel's error
// text, the address lines of the operator): control characters are dropped
// from them, so that no value can end its header line and add another.
// Pure functions; any thread.

#include <QByteArray>
#include <QList>
#include <QString>

namespace zentrel {

// The text without control characters (C0, DEL, C1) and line or paragraph
// separators.
QString StripControl(const QString& text);

// The text less leading and trailing blanks and control characters.
QString TrimAddressLine(const QString& line);

// An unstructured header value (the subject): plain printable ASCII stays as
// it is; any other text is written as UTF-8 "B" encoded words of at most 75
// characters, each holding whole characters, on folded lines. Control
// characters are dropped first.
QByteArray EncodeHeaderText(const QString& text);

// A display name for From, To and Cc: a quoted string when it is printable
// ASCII, else encoded words. Empty for an empty name.
QByteArray EncodeDisplayName(const QString& name);

struct TMailAddress {
    QString Name;     // the display name; empty when none
    QString Address;  // the address itself, "local@domain"
};

// The addresses of a list text as mail programs accept it: entries
// separated by commas or semicolons (not inside quotes or angle brackets),
// each "address", "<address>" or "Name <address>" with the name optionally
// quoted. Blank entries are skipped; control characters are dropped.
QList<TMailAddress> ParseAddressList(const QString& text);

// The header value of addresses: "Name" <address> or the address alone,
// separated by ", " on folded lines.
QByteArray AddressHeader(const QList<TMailAddress>& addresses);

}  // namespace zentrel
