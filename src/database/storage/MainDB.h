#pragma once
// MainDB: the program-wide application database connection. Every window
// that works on the application database first connects it to its own nick,
// so the selected database is the one chosen by the last caller.
//
// StartMainDB makes it (after the server list has started) and connects it
// to the selected nick; a failing connect is shown and the program goes on
// with MainDB unconnected. StopMainDB frees it, closing the connection.
//
// Threads: main thread only; MainDB has no lock.

#include "database/schema/MysqlMoltrax.h"

namespace zentrel {

void StartMainDB();
void StopMainDB();
// The connection; raises EAssertionFailed outside StartMainDB ... StopMainDB.
TMysqlMoltrax& MainDB();

}  // namespace zentrel
