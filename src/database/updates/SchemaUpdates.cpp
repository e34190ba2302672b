#include "database/updates/SchemaUpdates.h"

#include <array>

#include "database/connection/MysqlCustom.h"

namespace zentrel {

namespace {

struct TColumnUpdate {
    const char* Table;
    const char* Column;
    const char* Clause;
};

// Checked in this order, which is also the order of the clauses: a column
// added earlier may anchor a later "after".
constexpr std::array<TColumnUpdate, 17> ColumnUpdates{{
    {"plate", "agarcompensation", "add agarcompensation DOUBLE after dpm"},
    {"plate", "colonycount", "add colonycount INT after incubation_time"},
    {"plate", "camera_serial", "add camera_serial INT UNSIGNED after deviceid"},
    {"plate", "update_time", "add update_time DATETIME after experimentid"},
    {"plate", "exposure", "add exposure DOUBLE after maxdiameter"},
    {"plate", "barcode", "add barcode CHAR(80) after id"},
    {"plate", "temperature", "add temperature INT after incubation_time"},
    {"plate", "robotid", "add robotid INT after deviceid"},
    {"plate", "csr", "add csr INT after robotid"},
    {"colony", "color", "add color INT after chain"},
    {"colony", "chain", "add chain INT after exposure"},
    {"colony", "checked", "add checked INT default 1 after name"},
    {"colony", "exposure", "add exposure DOUBLE after roundness"},
    {"class", "experimentid", "add experimentid INT after name"},
    {"class", "update_time", "add update_time DATETIME after name"},
    {"model", "update_time", "add update_time DATETIME after data"},
    {"class_plate", "colonies", "add colonies LONGBLOB"},
}};

}  // namespace

TUpdateStatements BuildUpdateStatements(TMysqlCustom& Connection) {
    TUpdateStatements rows;
    for (const TColumnUpdate& update : ColumnUpdates) {
        if (Connection.FieldExists(QString::fromLatin1(update.Table), QString::fromLatin1(update.Column))) continue;
        if (rows.empty() || rows.back().Table != update.Table) {
            rows.push_back({update.Table, update.Clause});
        } else {
            rows.back().Clauses += QByteArray(",") + update.Clause;
        }
    }
    return rows;
}

QByteArray UpdateStatement(const TUpdateRow& row) { return "alter table " + row.Table + " " + row.Clauses; }

int64_t InsertedRowsCount(TMysqlCustom& Connection) {
    if (Connection.Amazon()) return 0;
    const TMysqlResult rows = Connection.Select("CALL moltrax_info.showinnodbstatus()");
    if (rows.empty() || rows[0].size() < 2) return 0;
    return rows[0][1].toLongLong();
}

}  // namespace zentrel
