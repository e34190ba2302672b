#pragma once
// Bringing an application database of an older format up to the current
// schema: one "alter table" statement per table that lacks columns, built
// from the table cache of the selected database, and the server's count of
// rows inserted into InnoDB tables by which the progress of a run is shown.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace zentrel {

class TMysqlCustom;

// One table and its clauses, joined by "," without blanks.
struct TUpdateRow {
    QByteArray Table;
    QByteArray Clauses;
    bool operator==(const TUpdateRow&) const = default;
};
using TUpdateStatements = std::vector<TUpdateRow>;

// A statement of a run that failed, with the server's error.
struct TUpdateFailure {
    QByteArray Table;
    QString Error;
};
using TUpdateFailures = std::vector<TUpdateFailure>;

// The rows for the columns missing in the connection's selected database,
// in the order plate, colony, class, model, class_plate; a table that does
// not exist lacks every column. Tables that need nothing have no row.
// Within a row a clause that places its column after another missing column
// follows that column's clause, so that every "after" finds its column.
TUpdateStatements BuildUpdateStatements(TMysqlCustom& Connection);
// "alter table <table> <clauses>"
QByteArray UpdateStatement(const TUpdateRow& row);
// The server's count of rows inserted into InnoDB tables: 0 on the cloud
// host and when the server reports no such counter.
int64_t InsertedRowsCount(TMysqlCustom& Connection);

}  // namespace zentrel
