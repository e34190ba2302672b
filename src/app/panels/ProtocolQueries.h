#pragma once
// The protocol pane's statements on the application database: the users,
// a user's experiments, an experiment's plates, the plates of a scanned
// barcode, and the plate rows behind one row of the pane. Names and
// barcodes enter a statement only as escaped literals, ids as integers.
// Each function gives an empty answer when a statement fails (the
// connection logs the failure). Main thread only, like MainDB.

#include <QString>
#include <vector>

#include "database/connection/MysqlCustom.h"

namespace zentrel {

// One row of the pane: a plate's barcode and name.
struct TProtocolPlate {
    QString Barcode;
    QString Name;
    bool operator==(const TProtocolPlate&) const = default;
};

// A plate's experiment and user, as the barcode look-up finds them.
struct TPlateOwner {
    int ExperimentId = 0;
    int UserId = 0;
};

// The user table's names with their ids.
TListItems ProtocolUsers(TMysqlCustom& Db);
// The experiments the user's plates refer to, ordered by name; an
// experiment whose row is missing is listed with an empty name.
TListItems UserExperiments(TMysqlCustom& Db, int UserId);
// The distinct barcode and name pairs of the user's plates in the
// experiment, in the server's order.
std::vector<TProtocolPlate> ExperimentPlates(TMysqlCustom& Db, int UserId, int ExperimentId);
// The experiments and users of the plates that carry Barcode.
std::vector<TPlateOwner> PlatesWithBarcode(TMysqlCustom& Db, const QString& Barcode);
// The ids of the plate rows of one pane row; with OnlyUnscanned, only those
// without a plate image (placeholders).
std::vector<int> PlateRowIds(TMysqlCustom& Db, const TProtocolPlate& Plate, int UserId, int ExperimentId,
                             bool OnlyUnscanned);
// Deletes a plate row (its colonies go with it).
bool DeletePlateRow(TMysqlCustom& Db, int Id);

}  // namespace zentrel
