// Loading a plate: one query for the plate row, then one per colony, the
// colony images only when asked for. The progress window is updated once
// per colony, and its Stop ends the load after the current colony.

#include "analysis/plates/Plate.h"
#include "core/services/ErrorMessages.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/storage/PlateRows.h"
#include "database/windows/Triprogress.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

bool TMysqlMoltrax::LoadPlate(const QByteArray& PlateID, TPlate& Plate, bool LoadImages) {
    TTriprogressLevel progress;
    Triprogress().Progress(1, 0, 0);
    try {
        return LoadPlateRows(PlateID, Plate, LoadImages);
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        ShowError(own ? own->Message() : QString::fromUtf8(e.what()));
        return false;
    }
}

bool TMysqlMoltrax::LoadPlateRows(const QByteArray& PlateID, TPlate& Plate, bool LoadImages) {
    const std::optional<int64_t> id = ParseSqlId(PlateID);
    TMysqlResult rows;
    if (id) {
        rows = Select("SELECT " + PlateSelectColumns +
                      " FROM plate LEFT JOIN experiment ON experimentid=experiment.id"
                      " LEFT JOIN media ON mediaid=media.id LEFT JOIN source ON sourceid=source.id"
                      " LEFT JOIN catalognumber ON catalognumberid=catalognumber.id"
                      " LEFT JOIN lab ON labid=lab.id LEFT JOIN user ON userid=user.id WHERE plate.id=" +
                      SqlInteger(*id));
    }
    if (rows.empty()) {
        MessageDlg("Cannot load plate ID = " + FromAnsi(PlateID) + ". Probably database \"" + FromAnsi(DBName()) +
                       "\" has old format. Try to update it.",
                   TMsgDlgType::mtError, mbOK);
        return false;
    }
    FillPlateFromRow(rows[0], Plate, FromAnsi(Host()), DBName());
    Plate.DBId = static_cast<int32_t>(*id);

    const QByteArray colour =
        FieldExists(QStringLiteral("colony"), QStringLiteral("color")) ? "color" : "16777215";
    const QByteArray columns = "SELECT colony.name,checked,x,y,diameter,roundness,exposure,chain," + colour +
                               (LoadImages ? ",imageformat,image," : ",") +
                               "appendix.hdrminexposure,appendix.hdrmaxexposure,appendix.hdrdecades,"
                               "appendix.zoom,appendix.mygoodness,appendix.algorithm,appendix.features"
                               " FROM colony LEFT JOIN appendix ON colony.id=appendix.colonyid WHERE colony.id=";
    const TMysqlResult colonies = GetPlateColonyIds(SqlInteger(*id));
    const int n = static_cast<int>(colonies.size());
    for (int i = 0; i < n; ++i) {
        Triprogress().Progress(1, i, n);
        if (Triprogress().Abort) break;
        const std::optional<int64_t> colonyId = ParseSqlId(colonies[i][0]);
        if (!colonyId) throw Exception("Invalid colony id " + FromAnsi(colonies[i][0]));
        const TMysqlResult colony = Select(columns + SqlInteger(*colonyId));
        if (LastError != 0) throw Exception(LastErrorStr);
        if (colony.empty()) throw Exception("Colony " + QString::number(*colonyId) + " not found");
        std::unique_ptr<TSample> Sample = SampleFromColonyRow(colony[0], Plate, LoadImages);
        Sample->xydr.ind = i;
        Sample->PlateID = static_cast<int32_t>(*id);
        Sample->DBId = static_cast<int32_t>(*colonyId);
        Plate.Add(std::move(Sample));
    }
    return true;
}

}  // namespace zentrel
