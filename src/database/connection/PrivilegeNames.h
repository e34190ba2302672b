#pragma once
// Database names as the server's privilege tables and GRANT statements read
// them. There a database name is a pattern: "_" stands for any character,
// "%" for any run of characters, and "\" escapes the next one. A literal
// name written unescaped would grant rights on every database it matches
// ("lab_1" also on "labX1", "mysq_" on "mysql").
//
// GrantPattern escapes a literal name; GrantPatternName reads a pattern of
// the privilege table back as the name it stands for. GrantNameRefusal tells
// why a name cannot be granted literally (a "%", or a pattern longer than the
// table's 64 characters); empty when it can.

#include <QByteArray>
#include <QString>

namespace zentrel {

// The length of the database column of the server's privilege tables.
inline constexpr int PrivilegeDatabaseLength = 64;

QByteArray GrantPattern(const QByteArray& name);
QByteArray GrantPatternName(const QByteArray& pattern);
QString GrantNameRefusal(const QByteArray& name);

}  // namespace zentrel
