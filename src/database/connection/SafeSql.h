#pragma once
// Pieces of SQL built from values, the only way outside text enters a
// statement:
//   SqlLiteral     a text as a string literal, escaped by the connection
//                  (aware of its character set) between single quotes;
//   SqlIdentifier  a name between back quotes, inner back quotes doubled;
//   SqlInteger     an integer.
// Ids that arrive as text are parsed with ParseSqlId first; a text that is
// not a whole number gives no id, and the caller sends nothing. Table names
// come from the program's code, never from the operator.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace zentrel {

class TMysqlCustom;

QByteArray SqlLiteral(TMysqlCustom& connection, const QString& text);
QByteArray SqlLiteral(TMysqlCustom& connection, const QByteArray& ansiText);
QByteArray SqlIdentifier(const QString& name);
QByteArray SqlIdentifier(const QByteArray& ansiName);
QByteArray SqlInteger(int64_t value);
// The integer of an id text (blanks around it allowed); none for any other text.
std::optional<int64_t> ParseSqlId(const QByteArray& text);

}  // namespace zentrel
