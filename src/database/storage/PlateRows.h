#pragma once
// Reading the result rows of the plate load into a plate and its samples:
// the plate row (hash, id, barcode, ... imageformat, image, the columns of
// PlateSelectColumns) and one colony row (name, checked, x, y, diameter,
// roundness, exposure, chain, colour, [imageformat, image,] the seven
// appendix columns).
//
// Cells come from the server but are checked as outside bytes: a row with
// too few cells, a number that does not read or an image that does not
// decode raises Exception; the fields read before stay set.

#include <QByteArray>
#include <QString>
#include <memory>

#include "database/connection/MysqlCustom.h"

namespace zentrel {

class TPlate;
class TSample;

extern const QByteArray PlateSelectColumns;
// " FROM plate" with the plate's list tables joined, for PlateSelectColumns.
extern const QByteArray PlateWithLists;

// The message for a plate id that gives no row.
QString PlateNotLoadableText(const QByteArray& PlateID, const QByteArray& DBName);
constexpr int PlateRowCells = 32;
// Cells of a colony row without and with the two image cells.
constexpr int ColonyRowCells = 16;
constexpr int ColonyRowCellsWithImage = 18;

// Host and DBName stand in for empty host and dbname cells.
void FillPlateFromRow(const TMysqlRow& row, TPlate& Plate, const QString& Host, const QByteArray& DBName);

// A new sample from a colony row; the diameter is taken back to millimetres
// with the plate's DPM when it exceeds the plate's largest diameter.
std::unique_ptr<TSample> SampleFromColonyRow(const TMysqlRow& row, const TPlate& Plate, bool LoadImages);

}  // namespace zentrel
