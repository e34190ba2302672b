#pragma once
// The text files of a plate export folder: the colony list "SCV.txt" and its
// spreadsheet form "ColonyXY.csv", a colony's acquisition table and the
// plate's "METADATA.txt". Lines are ANSI (Windows-1252) bytes; callers end
// them with CR LF. Numbers use "." whatever the locale.
//
// Fixed form: two decimals, rounded from the exact binary value; a value
// with more than seven integer digits is written in the general form at
// seven significant digits (1.234568E7), as is NaN or an infinity ("NAN",
// "INF", "-INF"); a value that rounds to zero has no sign.

#include "analysis/plates/ImageInfo.h"
#include "imaging/spots/CommonClasses.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace zentrel {

class TPlate;

QByteArray FixedTwoDecimals(double value);

// "%Scanner Domain Size (Width x Height):" with width / dpm " X " height / dpm.
QByteArray ScvDomainLine(int width, int height, double dpm);
extern const char ScvColumnsLine[];
extern const char ColonyXYColumnsLine[];
extern const char HistoryColumnsLine[];
// ind padded to 6, X to 14, Y to 13, D to 13, R to 12, in fixed form; the
// spreadsheet line puts "," between the fields.
QByteArray ScvLine(const TSampleCoords& xydr);
QByteArray ColonyXYLine(const TSampleCoords& xydr);
// Sixteen values of the record in the general form joined by ",".
QByteArray HistoryLine(const TImageInfo& info);
// The ini text of "METADATA.txt": section "Plate" and its keys in order.
QByteArray MetadataText(const TPlate& plate);

// One colony of a colony list: its index and X, Y, D, R.
using TScvRecords = std::vector<TSampleCoords>;

// The colonies of an "SCV.txt" file: two header lines are skipped; every
// further line is trimmed and split at runs of blanks and tabs; lines of
// fewer than five parts are skipped; the first part is the index (a whole
// number), parts 2 to 5 X, Y, D and R. Raises EConvertError for a part that
// is not its number, so a damaged file is refused whole.
TScvRecords ReadScvRecords(const QByteArray& bytes);

}  // namespace zentrel
