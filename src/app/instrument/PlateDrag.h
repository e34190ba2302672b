#pragma once
// The drag object of a plate (dragged from the protocol pane's plate list):
// its MIME type and its content, the plate's name and barcode as a JSON
// object {"PlateName": ..., "Barcode": ...} in UTF-8. The instrument window
// accepts only drags of this type; a drop whose content is not such an
// object carries no plate.

#include <QString>
#include <optional>

class QMimeData;

namespace zentrel {

inline constexpr char PlateDragMimeType[] = "application/x-zentrel-plate";

struct TPlateDragObj {
    QString PlateName;
    QString Barcode;

    void WriteTo(QMimeData& Data) const;
    // The plate of a drop; none for another type or content.
    static std::optional<TPlateDragObj> ReadFrom(const QMimeData* Data);
    static std::optional<TPlateDragObj> Parse(const QByteArray& Content);
};

}  // namespace zentrel
