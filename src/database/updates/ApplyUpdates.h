#pragma once
// The "Apply Updates (Full Access List)" command of the administration
// window: every database of Databases, in order, is selected on the
// administration connection (which runs the application database's
// acceptance check), and when accepted and lacking columns its statements
// run in the update window on a thread that reaches the server at Port.
// "The database "<name>" is up to date" is logged when every statement
// succeeded (or none was needed); otherwise each failed statement is
// reported as an error with the database, the table and the server's error.
// The connection leaves every database at the end.

#include <QStringList>

namespace zentrel {

class TMysqlMoltrax;
class Tupdatetable;

void ApplyUpdates(TMysqlMoltrax& Connection, int Port, const QStringList& Databases, Tupdatetable& Window);

}  // namespace zentrel
