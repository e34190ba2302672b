// Renaming a class or a model, and the plate information of the newest
// stored plate with a barcode or a name.

#include "analysis/plates/Plate.h"
#include "core/services/ErrorMessages.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

// The column order here is the index order CopyPlateInfo reads, from 0 for the barcode to 13 for
// csr, so both must change together. Left joins keep a plate whose list ids match no row. The text
// ends before any WHERE, which LoadProjectData appends with a leading space.
constexpr const char* PlateInfoQuery =
    "SELECT plate.barcode,plate.name,experiment.name as experiment,incubation_date_time,temperature,media.name as "
    "media,source.name as source,colonyid,catalognumber.name as catalognumber,lab.name as lab,user.name as "
    "user,deviceid,robotid,csr FROM plate LEFT JOIN experiment ON experimentid=experiment.id LEFT JOIN media ON "
    "mediaid=media.id LEFT JOIN source ON sourceid=source.id LEFT JOIN catalognumber ON "
    "catalognumberid=catalognumber.id LEFT JOIN lab ON labid=lab.id LEFT JOIN user ON userid=user.id";

void CopyPlateInfo(const TMysqlRow& row, TPlate& Plate) {
    Plate.Barcode = FromAnsi(row[0]);
    Plate.PlateName = FromAnsi(row[1]);
    Plate.Experiment = FromAnsi(row[2]);
    Plate.PlatingDateTime = MysqlToDateTime(row[3]);
    // The INT column holds tenths of a degree: 375 becomes 37.5. Dividing by 10 instead of 10.0
    // would drop the fraction and give 37.
    Plate.Temperature = static_cast<float>(row[4].toInt() / 10.0);
    Plate.Media = FromAnsi(row[5]);
    Plate.Source = FromAnsi(row[6]);
    Plate.Colonyid = row[7].toInt();
    Plate.CatalogNumber = FromAnsi(row[8]);
    Plate.Lab = FromAnsi(row[9]);
    Plate.UserName = FromAnsi(row[10]);
    Plate.DeviceID = row[11].toInt();
    Plate.RobotID = row[12].toInt();
    Plate.CSR = row[13].toInt();
}

}  // namespace

bool TMysqlMoltrax::Rename(const QByteArray& TableName, const QByteArray& ID, const QByteArray& NewName) {
    // The table name goes into the statement unquoted, so just these two exact spellings may pass.
    if (TableName != "class" && TableName != "model") return false;
    const std::optional<int64_t> id = ParseSqlId(ID);
    if (!id) return false;
    StartTransaction();
    MysqlQuery("UPDATE " + TableName + " SET name=" + SqlLiteral(*this, NewName) + " WHERE id=" + SqlInteger(*id));
    if (!TransactionFailed() && Commit()) return true;
    Rollback();
    return false;
}

bool TMysqlMoltrax::LoadProjectData(const QString& Barcode, const QString& PlateName, TPlate& Plate) {
    // After a miss or a failed query Plate still holds the two search keys. On a hit CopyPlateInfo
    // overwrites both with the stored values.
    Plate.Barcode = Barcode;
    Plate.PlateName = PlateName;
    try {
        TMysqlResult rows;
        if (!Barcode.isEmpty()) {
            rows = Select(PlateInfoQuery + (" WHERE plate.barcode=" + SqlLiteral(*this, Barcode)) +
                          " ORDER BY plate.date_time DESC");
        }
        // The name is tried when the barcode is empty or matched nothing. With both empty no query
        // is sent and the warning follows.
        if (rows.empty() && !PlateName.isEmpty()) {
            rows = Select(PlateInfoQuery + (" WHERE plate.name=" + SqlLiteral(*this, PlateName)) +
                          " ORDER BY plate.date_time DESC");
        }
        if (rows.empty()) {
            ShowWarning("Cannot load plate data : barcode = " + Barcode + " Name: " + PlateName);
            return false;
        }
        // Descending date_time puts the newest match first.
        CopyPlateInfo(rows[0], Plate);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace zentrel
