// Loading a plate: one query for the plate row, then one for all its
// colonies, the colony images only when asked for. The colony rows are turned
// into samples on all processors a chunk at a time; the progress window is
// updated once per colony, and its Stop ends the load after the current
// colony.

#include "analysis/plates/Plate.h"
#include "core/threads/ParallelFor.h"
#include "core/services/ErrorMessages.h"
#include "database/connection/MysqlLibrary.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/storage/PlateRows.h"
#include "database/windows/Triprogress.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace zentrel {

bool TMysqlMoltrax::LoadPlate(const QByteArray& PlateID, TPlate& Plate, bool LoadImages) {
    TTriprogressLevel progress;
    Triprogress().Progress(1, 0, 0);
    LoadPlateError.clear();
    try {
        return LoadPlateRows(PlateID, Plate, LoadImages);
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        LoadPlateError = own ? own->Message() : QString::fromUtf8(e.what());
        ShowError(LoadPlateError);
        return false;
    }
}

// Why the plate row did not come: a server that cannot be reached is told
// as such; a missing row or a refused statement points to an old format.
QString TMysqlMoltrax::PlateNotLoaded(const QByteArray& PlateID) const {
    const QString head = "Cannot load plate ID = " + FromAnsi(PlateID);
    if (IsClientError(LastError)) return head + ": " + LastErrorStr;
    return PlateNotLoadableText(PlateID, DBName());
}

bool TMysqlMoltrax::LoadPlateRows(const QByteArray& PlateID, TPlate& Plate, bool LoadImages) {
    const std::optional<int64_t> id = ParseSqlId(PlateID);
    TMysqlResult rows;
    if (id) {
        rows = Select("SELECT " + PlateSelectColumns + PlateWithLists + " WHERE plate.id=" + SqlInteger(*id));
    }
    if (rows.empty()) {
        MessageDlg(PlateNotLoaded(PlateID), TMsgDlgType::mtError, mbOK);
        return false;
    }
    FillPlateFromRow(rows[0], Plate, FromAnsi(Host()), DBName());
    Plate.DBId = static_cast<int32_t>(*id);

    const QByteArray colour =
        FieldExists(QStringLiteral("colony"), QStringLiteral("color")) ? "color" : "16777215";
    // All colonies in one statement, the colony id last (after the cells the
    // row reader takes); a colony has at most one appendix row.
    // A database that a read-only login opened without its appendix table
    // gives its colonies without the appendix values.
    const QByteArray appendix = TableExists(QStringLiteral("appendix"))
                                    ? "appendix.hdrminexposure,appendix.hdrmaxexposure,appendix.hdrdecades,"
                                      "appendix.zoom,appendix.mygoodness,appendix.algorithm,appendix.features,"
                                      "colony.id FROM colony LEFT JOIN appendix ON colony.id=appendix.colonyid"
                                    : "NULL,NULL,NULL,NULL,NULL,NULL,NULL,colony.id FROM colony";
    const TMysqlResult colonies =
        Select("SELECT colony.name,checked,x,y,diameter,roundness,exposure,chain," + colour +
               (LoadImages ? ",imageformat,image," : ",") + appendix + " WHERE colony.plateid=" + SqlInteger(*id) +
               " ORDER BY colony.number,colony.id");
    if (LastError != 0) throw Exception(LastErrorStr);
    std::vector<const TMysqlRow*> colonyRows;
    std::vector<int64_t> ids;
    for (const TMysqlRow& row : colonies) {
        const std::optional<int64_t> colonyId = row.empty() ? std::nullopt : ParseSqlId(row.back());
        if (!colonyId) throw Exception("Invalid colony id " + (row.empty() ? QString() : FromAnsi(row.back())));
        colonyRows.push_back(&row);
        ids.push_back(*colonyId);
    }

    // The samples are decoded a chunk at a time on all processors; the
    // progress window and its Stop are served between chunks, on this thread.
    const int n = static_cast<int>(colonyRows.size());
    const int chunk = 4 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::unique_ptr<TSample>> decoded;
    for (int first = 0; first < n; first += chunk) {
        const int count = std::min(chunk, n - first);
        decoded.clear();
        decoded.resize(static_cast<size_t>(count));
        ParallelFor(count, [&](int k) { decoded[k] = SampleFromColonyRow(*colonyRows[first + k], Plate, LoadImages); });
        for (int k = 0; k < count; ++k) {
            const int i = first + k;
            Triprogress().Progress(1, i, n);
            if (Triprogress().Abort) return true;
            std::unique_ptr<TSample>& Sample = decoded[k];
            Sample->xydr.ind = i;
            Sample->PlateID = static_cast<int32_t>(*id);
            Sample->DBId = static_cast<int32_t>(ids[i]);
            Plate.Add(std::move(Sample));
        }
    }
    return true;
}

}  // namespace zentrel
