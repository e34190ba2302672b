/*
 * Turns a plate into JSON drag data and back. Parse makes the checks on the content, and ReadFrom
 * reaches it only when the drop offers the plate type, so foreign drags are never parsed.
 */
#include "app/instrument/PlateDrag.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace zentrel {

void TPlateDragObj::WriteTo(QMimeData& Data) const {
    const QJsonObject plate{{QStringLiteral("PlateName"), PlateName}, {QStringLiteral("Barcode"), Barcode}};
    Data.setData(QLatin1String(PlateDragMimeType), QJsonDocument(plate).toJson(QJsonDocument::Compact));
}

std::optional<TPlateDragObj> TPlateDragObj::ReadFrom(const QMimeData* Data) {
    if (!Data || !Data->hasFormat(QLatin1String(PlateDragMimeType))) return std::nullopt;
    return Parse(Data->data(QLatin1String(PlateDragMimeType)));
}

std::optional<TPlateDragObj> TPlateDragObj::Parse(const QByteArray& Content) {
    const QJsonDocument document = QJsonDocument::fromJson(Content);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject plate = document.object();
    const QJsonValue name = plate.value(QStringLiteral("PlateName"));
    const QJsonValue barcode = plate.value(QStringLiteral("Barcode"));
    // Malformed JSON has already ended as a non-object; a missing key or a number such as 12 fails
    // here, while empty texts pass.
    if (!name.isString() || !barcode.isString()) return std::nullopt;
    return TPlateDragObj{name.toString(), barcode.toString()};
}

}  // namespace zentrel
