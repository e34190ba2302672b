// The smaller plate queries, the two maintenance operations and copying a
// plate between databases.

#include "analysis/plates/Plate.h"
#include "core/graphics/FittedImage.h"
#include "database/connection/BlobImages.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "imaging/images/ULumoBitmap.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"

namespace zentrel {

// The newest update_time comes first, so row 0 is the plate updated last among those sharing the
// name. No match gives an empty id.
QByteArray TMysqlMoltrax::FindLast(const QString& PlateName) {
    const TMysqlResult rows =
        Select("SELECT id FROM plate WHERE name=" + SqlLiteral(*this, PlateName) + " ORDER BY update_time DESC");
    return rows.empty() ? QByteArray() : rows[0][0];
}

// An id that does not parse gives an empty result without any query being sent.
TMysqlResult TMysqlMoltrax::GetPlateColonyIds(const QByteArray& PlateID) {
    const std::optional<int64_t> id = ParseSqlId(PlateID);
    if (!id) return {};
    return Select("SELECT id FROM colony WHERE plateid=" + SqlInteger(*id) + " ORDER BY number");
}

QString TMysqlMoltrax::GetPlateName(int PlateID) {
    const TMysqlResult rows = Select("plate", "name", "id=" + SqlInteger(PlateID));
    return rows.empty() ? QString() : FromAnsi(rows[0][0]);
}

namespace {

// A null image becomes a null pointer, so callers test one thing only.
std::unique_ptr<TThumbBitmap> ThumbOf(const QImage& image) {
    if (image.isNull()) return nullptr;
    return TThumbBitmap::CreateBMP(image);
}

}  // namespace

// Tries the stored thumbnail first and scales the full image down only when that is missing or
// does not decode, so the large image column is not fetched needlessly. Any standard exception
// ends as a null result; Name may already be set by then.
std::unique_ptr<TThumbBitmap> TMysqlMoltrax::GetColonyThumb(int ColonyID, QString& Name) {
    if (!ConnectedToDB()) return nullptr;
    try {
        const TMysqlResult rows = Select("SELECT name,thumb FROM colony WHERE id=" + SqlInteger(ColonyID));
        if (!rows.empty()) {
            Name = FromAnsi(rows[0][0]);
            const std::unique_ptr<QImage> thumb = BlobToBitmap("JPG", rows[0][1]);
            if (thumb && !thumb->isNull()) return ThumbOf(*thumb);
        }
        const TMysqlResult images =
            Select("SELECT name, imageformat,image FROM colony WHERE id=" + SqlInteger(ColonyID));
        // No row here means the colony does not exist; a colony that merely lacks a thumbnail
        // continues with its full image.
        if (images.empty()) return nullptr;
        Name = FromAnsi(images[0][0]);
        const std::unique_ptr<QImage> image = BlobToBitmap(images[0][1], images[0][2]);
        if (!image || image->isNull()) return nullptr;
        return ThumbOf(MakeThumbnail(*image, TSample::ThumbSide));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Loads each plate into a scratch object and writes back the hash computed from it. The colony
// images are left out of the load.
void TMysqlMoltrax::Rehash() {
    if (!ConnectedToDB()) return;
    for (const TMysqlRow& row : Select("SELECT id FROM plate")) {
        const std::optional<int64_t> id = ParseSqlId(row[0]);
        if (!id) continue;
        TPlate scratch;
        // A plate that fails to load keeps its stored hash, and the loop goes on with the next
        // one.
        if (!LoadPlate(row[0], scratch, false)) continue;
        MysqlQuery("UPDATE plate SET hash='" + scratch.Hash() + "' WHERE id=" + SqlInteger(*id));
    }
    ShowMessage(QStringLiteral("Done"));
}

// The outer join leaves plate.experimentid null for experiments that no plate refers to, and just
// those are deleted: with experiments 1, 2 and 3 and plates on 1 and 3, only 2 goes.
void TMysqlMoltrax::PurgeExperimentTable() {
    if (!ConnectedToDB()) return;
    MysqlQuery("delete from experiment using experiment left outer join plate on "
               "plate.experimentid=experiment.id where plate.experimentid is null");
}

}  // namespace zentrel
