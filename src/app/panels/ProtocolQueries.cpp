/*
 * Builds the statements on the plate, user and experiment tables and turns the result rows into
 * plain values. Text goes into a statement through SqlLiteral and numbers through SqlInteger,
 * while names and barcodes come back through FromAnsi. A pane row is a barcode and name pair that
 * may stand for several plate rows; PlateRowIds resolves it to the single ids that DeletePlateRow
 * takes.
 */
#include "app/panels/ProtocolQueries.h"

#include "database/connection/SafeSql.h"
#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

QByteArray PlateRowCondition(TMysqlCustom& Db, const TProtocolPlate& Plate, int UserId, int ExperimentId) {
    return "barcode=" + SqlLiteral(Db, Plate.Barcode) + " AND name=" + SqlLiteral(Db, Plate.Name) +
           " AND userid=" + SqlInteger(UserId) + " AND experimentid=" + SqlInteger(ExperimentId);
}

}  // namespace

TListItems ProtocolUsers(TMysqlCustom& Db) {
    TListItems users;
    Db.GetList("user", users);
    return users;
}

TListItems UserExperiments(TMysqlCustom& Db, int UserId) {
    const TMysqlResult rows = Db.Select(
        "SELECT DISTINCT plate.experimentid, experiment.name FROM plate LEFT JOIN experiment ON "
        "plate.experimentid=experiment.id WHERE plate.userid=" +
        SqlInteger(UserId) + " ORDER BY experiment.name");
    TListItems experiments;
    // The columns arrive as id, name, but the list item takes the name first.
    for (const TMysqlRow& row : rows) experiments.push_back({FromAnsi(row[1]), row[0].toInt()});
    return experiments;
}

std::vector<TProtocolPlate> ExperimentPlates(TMysqlCustom& Db, int UserId, int ExperimentId) {
    // Grouping folds repeated rows: three plate rows with the same barcode and name give one entry
    // here, while PlateRowIds returns three ids for it.
    const TMysqlResult rows = Db.Select("SELECT barcode, name FROM plate WHERE userid=" + SqlInteger(UserId) +
                                        " AND experimentid=" + SqlInteger(ExperimentId) + " GROUP BY barcode, name");
    std::vector<TProtocolPlate> plates;
    for (const TMysqlRow& row : rows) plates.push_back({FromAnsi(row[0]), FromAnsi(row[1])});
    return plates;
}

std::vector<TPlateOwner> PlatesWithBarcode(TMysqlCustom& Db, const QString& Barcode) {
    const TMysqlResult rows =
        Db.Select("SELECT experimentid, userid FROM plate WHERE barcode=" + SqlLiteral(Db, Barcode));
    std::vector<TPlateOwner> owners;
    // There is one entry for each matching plate row, so the same experiment and user can occur
    // more than once.
    for (const TMysqlRow& row : rows) owners.push_back({row[0].toInt(), row[1].toInt()});
    return owners;
}

std::vector<int> PlateRowIds(TMysqlCustom& Db, const TProtocolPlate& Plate, int UserId, int ExperimentId,
                             bool OnlyUnscanned) {
    QByteArray query = "SELECT id FROM plate WHERE " + PlateRowCondition(Db, Plate, UserId, ExperimentId);
    // Both tests are needed, as LENGTH of NULL is NULL and not 0. The brackets keep the OR from
    // escaping the conditions before it.
    if (OnlyUnscanned) query += " AND (image IS NULL OR LENGTH(image)=0)";
    std::vector<int> ids;
    for (const TMysqlRow& row : Db.Select(query)) ids.push_back(row[0].toInt());
    return ids;
}

bool DeletePlateRow(TMysqlCustom& Db, int Id) { return Db.MysqlQuery("DELETE FROM plate WHERE id=" + SqlInteger(Id)); }

}  // namespace zentrel
