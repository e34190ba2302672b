// The text export of the colony cache: every room, its colonies numbered from
// 0 and their observations, one per line.

#include <QStringList>

#include "core/text/TextHelpers.h"
#include "imaging/cache/AnsiTextFile.h"
#include "imaging/cache/Caches.h"

namespace zentrel {

namespace {

QString ObservationLine(const TSpotInfo& info) {
    const TSampleCoords& c = info.xydr;
    return QStringLiteral("        %1, %2, %3, %4, %5, %6")
        .arg(DateTimeToStr(info.Time))
        .arg(c.ind)
        .arg(FloatToText(c.X), FloatToText(c.Y), FloatToText(c.D), FloatToText(c.R));
}

}  // namespace

void TCache::ExportAsText(const QString& Filename) const {
    std::lock_guard lock(FLock);
    QStringList lines;
    for (const auto& room : FItems) {
        lines << room->Room;
        for (int i = 0; i < room->Count(); ++i) {
            lines << QStringLiteral("    %1").arg(i);
            const TSpotHistory& colony = (*room)[i];
            for (int k = 0; k < colony.Count(); ++k) lines << ObservationLine(colony[k]);
        }
    }
    SaveAnsiLines(Filename, lines);
}

}  // namespace zentrel
