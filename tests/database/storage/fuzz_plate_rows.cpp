// The reader of the plate load's result rows over arbitrary cells. The first
// byte says whether colony images are read; the rest is cells separated by
// the byte 0x1E: first the plate row, then colony rows of the width that
// byte asks for. Cells may hold anything (images, features of any length).

#include <cstddef>
#include <cstdint>

#include "analysis/plates/Plate.h"
#include "database/storage/PlateRows.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool images = data[0] & 1;
    const QList<QByteArray> cells =
        QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)).split('\x1e');
    const qsizetype plateCells = std::min<qsizetype>(cells.size(), zentrel::PlateRowCells);
    const zentrel::TMysqlRow plateRow(cells.begin(), cells.begin() + plateCells);
    zentrel::TPlate plate;
    try {
        zentrel::FillPlateFromRow(plateRow, plate, QStringLiteral("host"), "db");
    } catch (const zentrel::Exception&) {
    }
    const qsizetype width = images ? zentrel::ColonyRowCellsWithImage : zentrel::ColonyRowCells;
    for (qsizetype first = plateCells; first < cells.size(); first += width) {
        const qsizetype last = std::min(cells.size(), first + width);
        const zentrel::TMysqlRow colonyRow(cells.begin() + first, cells.begin() + last);
        try {
            plate.Add(zentrel::SampleFromColonyRow(colonyRow, plate, images));
        } catch (const zentrel::Exception&) {
        }
    }
    return 0;
}
