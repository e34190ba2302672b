/*
 * Compares a fixed table of columns with those the connection finds and turns the gaps into one
 * row of clauses per database table. BuildUpdateStatements collects a table's missing columns,
 * InAnchorOrder sorts them, and UpdateStatement later makes the SQL text from a finished row.
 * InsertedRowsCount stands apart and only reads a server counter.
 */
#include "database/updates/SchemaUpdates.h"

#include <QByteArrayList>
#include <algorithm>
#include <array>

#include "database/connection/MysqlCustom.h"

namespace zentrel {

namespace {

struct TColumnUpdate {
    const char* Table;
    const char* Column;
    const char* Clause;
    // The column the clause places the new one after; none for the end.
    const char* Anchor;
};

// Entries of one table must stay adjacent, because BuildUpdateStatements ends a table at the first
// different name; a split table would get two rows. Anchor must repeat the column named after
// "after" in Clause, as the sorting looks at Anchor alone.
constexpr std::array<TColumnUpdate, 17> ColumnUpdates{{
    {"plate", "agarcompensation", "add agarcompensation DOUBLE after dpm", "dpm"},
    {"plate", "colonycount", "add colonycount INT after incubation_time", "incubation_time"},
    {"plate", "camera_serial", "add camera_serial INT UNSIGNED after deviceid", "deviceid"},
    {"plate", "update_time", "add update_time DATETIME after experimentid", "experimentid"},
    {"plate", "exposure", "add exposure DOUBLE after maxdiameter", "maxdiameter"},
    {"plate", "barcode", "add barcode CHAR(80) after id", "id"},
    {"plate", "temperature", "add temperature INT after incubation_time", "incubation_time"},
    {"plate", "robotid", "add robotid INT after deviceid", "deviceid"},
    {"plate", "csr", "add csr INT after robotid", "robotid"},
    {"colony", "color", "add color INT after chain", "chain"},
    {"colony", "chain", "add chain INT after exposure", "exposure"},
    {"colony", "checked", "add checked INT default 1 after name", "name"},
    {"colony", "exposure", "add exposure DOUBLE after roundness", "roundness"},
    {"class", "experimentid", "add experimentid INT after name", "name"},
    {"class", "update_time", "add update_time DATETIME after name", "name"},
    {"model", "update_time", "add update_time DATETIME after data", "data"},
    {"class_plate", "colonies", "add colonies LONGBLOB", ""},
}};

using TPendingUpdates = std::vector<const TColumnUpdate*>;

// The server applies the clauses of one statement in order and refuses an
// "after" whose column does not exist yet. A clause whose anchor is itself
// still to be added therefore waits for that clause; otherwise the table's
// order is kept.
TPendingUpdates InAnchorOrder(TPendingUpdates pending) {
    // For colony with all four columns missing, color waits for chain and chain for exposure, so
    // the result is checked, exposure, chain, color.
    TPendingUpdates ordered;
    const auto waiting = [&pending](const TColumnUpdate* update) {
        return std::any_of(pending.begin(), pending.end(), [update](const TColumnUpdate* other) {
            // Only column names are compared, so pending must hold a single table's entries. An
            // empty anchor matches no column and never waits.
            return other != update && qstrcmp(other->Column, update->Anchor) == 0;
        });
    };
    while (!pending.empty()) {
        auto next = std::find_if(pending.begin(), pending.end(), [&](const TColumnUpdate* u) { return !waiting(u); });
        // If all the remaining clauses waited for each other, none would qualify; taking the first
        // keeps the loop finite.
        if (next == pending.end()) next = pending.begin();
        ordered.push_back(*next);
        pending.erase(next);
    }
    return ordered;
}

}  // namespace

TUpdateStatements BuildUpdateStatements(TMysqlCustom& Connection) {
    TUpdateStatements rows;
    for (auto table = ColumnUpdates.begin(); table != ColumnUpdates.end();) {
        const auto tableEnd = std::find_if(table, ColumnUpdates.end(),
                                           [table](const TColumnUpdate& u) { return qstrcmp(u.Table, table->Table) != 0; });
        TPendingUpdates missing;
        for (auto update = table; update != tableEnd; ++update) {
            if (!Connection.FieldExists(QString::fromLatin1(update->Table), QString::fromLatin1(update->Column)))
                missing.push_back(&*update);
        }
        QByteArrayList clauses;
        for (const TColumnUpdate* update : InAnchorOrder(std::move(missing))) clauses << update->Clause;
        // A row without clauses would make an incomplete "alter table" statement.
        if (!clauses.isEmpty()) rows.push_back({table->Table, clauses.join(',')});
        table = tableEnd;
    }
    return rows;
}

QByteArray UpdateStatement(const TUpdateRow& row) { return "alter table " + row.Table + " " + row.Clauses; }

int64_t InsertedRowsCount(TMysqlCustom& Connection) {
    if (Connection.Amazon()) return 0;
    const TMysqlResult rows = Connection.Select("CALL moltrax_info.showinnodbstatus()");
    // The count is taken from the second column of the first row; text that is not a number also
    // gives 0.
    if (rows.empty() || rows[0].size() < 2) return 0;
    return rows[0][1].toLongLong();
}

}  // namespace zentrel
