// Copying a plate to another database as its stored rows: the plate row,
// its colony rows and their appendix rows, every column the two databases
// share copied as it is (images, thumbnails and features byte for byte),
// only the ids remapped: the list ids to the destination's items of the
// same names, the plate id and the colony ids to the new rows.
//
// On one server the rows move with INSERT ... SELECT and never pass through
// the program; across servers they are read and written as raw bytes. The
// copy is one transaction of the destination: it is wholly there or absent.

#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/storage/PlateRows.h"
#include "core/services/Syslogger.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

#include <QSet>
#include <functional>
#include <map>
#include <optional>

namespace zentrel {

namespace {

// The list tables of a plate row and their id columns.
const std::pair<QByteArray, QByteArray> PlateLists[] = {
    {"experiment", "experimentid"}, {"media", "mediaid"}, {"source", "sourceid"},
    {"catalognumber", "catalognumberid"}, {"lab", "labid"}, {"user", "userid"}};

// Multi-row inserts of about this many bytes at most.
constexpr qsizetype BatchBytes = 4 << 20;

QByteArray Cell(const TMysqlRow& row, size_t c) {
    return c < row.size() ? row[c] : QByteArray();
}

void Check(TMysqlCustom& db, bool succeeded) {
    if (!succeeded || db.TransactionFailed()) throw Exception("Plate not copied: " + db.LastErrorStr);
}

void Send(TMysqlCustom& db, const QByteArray& statement) {
    Check(db, db.MysqlQuery(statement.constData(), static_cast<size_t>(statement.size())));
}

TMysqlResult Rows(TMysqlCustom& db, const QByteArray& query) {
    TMysqlResult rows = db.Select(query);
    Check(db, db.LastError == 0);
    return rows;
}

// The columns of table in both databases, without the auto-increment id.
QList<QByteArray> SharedColumns(TMysqlCustom& src, TMysqlCustom& dst, const QByteArray& table) {
    QSet<QByteArray> there;
    for (const TMysqlRow& row : Rows(dst, "DESCRIBE " + table)) there.insert(Cell(row, 0));
    QList<QByteArray> shared;
    for (const TMysqlRow& row : Rows(src, "DESCRIBE " + table))
        if (Cell(row, 0) != "id" && there.contains(Cell(row, 0))) shared.append(Cell(row, 0));
    return shared;
}

QByteArray Joined(const QList<QByteArray>& parts) {
    QByteArray text;
    for (const QByteArray& part : parts) text += (text.isEmpty() ? "" : ",") + part;
    return text;
}

// Column names, each replaced by its value from Fixed where that has one.
QByteArray SelectList(const QList<QByteArray>& columns, const std::map<QByteArray, QByteArray>& Fixed,
                      const QByteArray& prefix = {}) {
    QList<QByteArray> parts;
    for (const QByteArray& column : columns) {
        const auto fixed = Fixed.find(column);
        parts.append(fixed != Fixed.end() ? fixed->second : prefix + column);
    }
    return Joined(parts);
}

// The cells of a row as an SQL value list, NULL for NULL cells.
void AppendValues(TMysqlCustom& dst, QByteArray& b, const TMysqlRow& row, size_t count) {
    b += '(';
    for (size_t c = 0; c < count; ++c) {
        if (c > 0) b += ',';
        if (row[c].isNull()) {
            b += "NULL";
            continue;
        }
        b += '\'';
        dst.AppendEscaped(b, row[c].constData(), static_cast<size_t>(row[c].size()));
        b += '\'';
    }
    b += ')';
}

// Rows with the columns of Columns first, written as multi-row inserts.
void InsertRows(TMysqlCustom& dst, const QByteArray& table, const QList<QByteArray>& columns,
                const TMysqlResult& rows) {
    const QByteArray head = "INSERT INTO " + table + " (" + Joined(columns) + ") VALUES ";
    QByteArray b;
    for (const TMysqlRow& row : rows) {
        if (row.size() < static_cast<size_t>(columns.size())) throw Exception("Plate not copied: short row");
        b += b.isEmpty() ? head : QByteArray(",");
        AppendValues(dst, b, row, static_cast<size_t>(columns.size()));
        if (b.size() >= BatchBytes) {
            Send(dst, b);
            b.clear();
        }
    }
    if (!b.isEmpty()) Send(dst, b);
}

// The first cells, integer ids, written again as SQL integers.
QList<QByteArray> Ids(const TMysqlResult& rows) {
    QList<QByteArray> ids;
    for (const TMysqlRow& row : rows) {
        const std::optional<int64_t> id = ParseSqlId(Cell(row, 0));
        if (!id) throw Exception(QStringLiteral("Plate not copied: a colony id is not a number"));
        ids.append(SqlInteger(*id));
    }
    return ids;
}

// True when dst reaches src's database on the same server.
bool SameServer(TMysqlMoltrax& src, TMysqlMoltrax& dst) {
    if (src.Host() != dst.Host() || src.Port() != dst.Port()) return false;
    dst.Select("SELECT 1 FROM " + SqlIdentifier(src.DBName()) + ".plate LIMIT 0");
    return dst.LastError == 0;
}

// The rows of plate id of Src written to Dst, inside Dst's open
// transaction; the new plate's id.
int CopyPlateRows(TMysqlMoltrax& Src, TMysqlMoltrax& Dst, int64_t id, const TMysqlRow& listNames, bool sameServer) {
    const QByteArray source = SqlIdentifier(Src.DBName()) + ".";
    const QByteArray plateId = SqlInteger(id);

    std::map<QByteArray, QByteArray> fixed;
    for (size_t k = 0; k < std::size(PlateLists); ++k) {
        const int item = Dst.SaveListItem(PlateLists[k].first, FromAnsi(Cell(listNames, k)));
        Check(Dst, true);
        fixed[PlateLists[k].second] = SqlInteger(item);
    }
    const QList<QByteArray> plateColumns = SharedColumns(Src, Dst, "plate");
    if (sameServer) {
        Send(Dst, "INSERT INTO plate (" + Joined(plateColumns) + ") SELECT " + SelectList(plateColumns, fixed) +
                      " FROM " + source + "plate WHERE id=" + plateId);
    } else {
        InsertRows(Dst, "plate", plateColumns,
                   Rows(Src, "SELECT " + SelectList(plateColumns, fixed) + " FROM plate WHERE id=" + plateId));
    }
    const QByteArray newPlate = SqlInteger(Dst.LastInsertId());

    // Colonies in the order of their ids, so that the new ids, given in the
    // order of insertion, pair with the old ones.
    const QList<QByteArray> colonyColumns = SharedColumns(Src, Dst, "colony");
    const std::map<QByteArray, QByteArray> colonyFixed{{"plateid", newPlate}};
    const QByteArray colonies = "SELECT " + SelectList(colonyColumns, colonyFixed);
    const QByteArray ofPlate = " WHERE plateid=" + plateId + " ORDER BY id";
    if (sameServer) {
        Send(Dst, "INSERT INTO colony (" + Joined(colonyColumns) + ") " + colonies + " FROM " + source + "colony" +
                      ofPlate);
    } else {
        InsertRows(Dst, "colony", colonyColumns, Rows(Src, colonies + " FROM colony" + ofPlate));
    }
    const QList<QByteArray> oldIds = Ids(Rows(Src, "SELECT id FROM colony" + ofPlate));
    const QList<QByteArray> newIds =
        Ids(Rows(Dst, "SELECT id FROM colony WHERE plateid=" + newPlate + " ORDER BY id"));
    if (oldIds.size() != newIds.size()) throw Exception("Plate not copied: the colonies differ in number");
    if (oldIds.isEmpty()) return static_cast<int>(newPlate.toInt());

    // The appendix rows with their colony ids mapped: the new id is the
    // element of the new list at the old id's place in the old list.
    QList<QByteArray> appendixColumns = SharedColumns(Src, Dst, "appendix");
    appendixColumns.removeAll("colonyid");
    appendixColumns.prepend("colonyid");
    const std::map<QByteArray, QByteArray> appendixFixed{
        {"colonyid", "ELT(FIELD(colonyid," + Joined(oldIds) + ")," + Joined(newIds) + ")"}};
    const QByteArray appendix = "SELECT " + SelectList(appendixColumns, appendixFixed);
    const QByteArray ofColonies = " WHERE colonyid IN (" + Joined(oldIds) + ")";
    if (sameServer) {
        Send(Dst, "INSERT INTO appendix (" + Joined(appendixColumns) + ") " + appendix + " FROM " + source +
                      "appendix" + ofColonies);
    } else {
        InsertRows(Dst, "appendix", appendixColumns, Rows(Src, appendix + " FROM appendix" + ofColonies));
    }
    return static_cast<int>(newPlate.toInt());
}

}  // namespace

int TMysqlMoltrax::CopyPlate(TMysqlMoltrax& Dst, const QByteArray& ID, bool& Abort) {
    const QByteArray hash = HashOfIndex("plate", ID);
    const int stored = hash.isEmpty() ? 0 : Dst.HashIndexOf("plate", hash);
    if (stored > 0) return stored;
    const std::optional<int64_t> id = ParseSqlId(ID);
    TMysqlResult names;
    if (id) {
        names = Select("SELECT experiment.name,media.name,source.name,catalognumber.name,lab.name,user.name" +
                       PlateWithLists + " WHERE plate.id=" + SqlInteger(*id));
    }
    if (names.empty()) {
        MessageDlg(PlateNotLoaded(ID), TMsgDlgType::mtError, mbOK);
        if (MessageDlg(QStringLiteral("Continue"), TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrNo) Abort = true;
        return 0;
    }
    if (Abort) return 0;
    const bool sameServer = SameServer(*this, Dst);
    Dst.StartTransaction();
    try {
        const int plateid = CopyPlateRows(*this, Dst, *id, names[0], sameServer);
        return Dst.Commit() ? plateid : 0;
    } catch (const std::exception& e) {
        Dst.Rollback();
        LogIfStarted("Plate " + FromAnsi(ID) + " not copied: " + QString::fromUtf8(e.what()));
        return 0;
    }
}

}  // namespace zentrel
