#pragma once
// The service database "moltrax_info" that every server of the program
// carries: the table db, the function setaccess through which a user with
// full access gets its rights on a database it creates, and the procedure
// showinnodbstatus that reports the server's count of rows inserted into
// InnoDB tables.
//
// setaccess(hostname, dbname, username) runs as root@localhost. It answers
// 0 and changes nothing for the server's own databases, the service
// database, a name holding "%", a name or user name too long for the
// privilege table, and, when the caller is not root, for another user's name
// or a database that exists already. Otherwise it inserts a row into
// mysql.db (an existing row is left as it is), the name escaped as the
// table's patterns need it (PrivilegeNames.h), giving the
// user at the host pattern Select, Insert, Update, Delete, Create, Drop,
// Alter, Create view and References on that database, and answers 1. The
// row bypasses GRANT: callers run "flush privileges" before relying on it.

#include <QByteArray>
#include <vector>

namespace zentrel {

class TMysqlCustom;

inline constexpr const char* ServiceDatabaseName = "moltrax_info";

// The statements of InitServiceDatabase in the order they are sent; the
// function and the procedure are left out on the cloud host.
std::vector<QByteArray> ServiceDatabaseStatements(bool cloudHost);
// Drops and makes the service database on the connection's server, which
// must be connected as root. True when every statement succeeded.
bool InitServiceDatabase(TMysqlCustom& Connection);

}  // namespace zentrel
