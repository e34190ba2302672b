// The three grids of the database browser, the selection of plates and the
// thumbnails of the plate clicked.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <cmath>

#include "core/text/TextHelpers.h"
#include "database/connection/BlobImages.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/storage/MainDB.h"
#include "database/windows/SortStringGrid.h"
#include "database/windows/UOpenPlateDlg.h"
#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

// Both numbers count from 0 through the select list of PlateListQuery: id is 0, experiment 1, name
// 2, incubation_time 3, and exposure 6. Moving a column in the query means changing them, the sort
// columns in GetPlateList and the filter column in ApplyNameFilter.
constexpr int IncubationColumn = 3;
constexpr int ExposureColumn = 6;

}  // namespace

// The LEFT JOINs keep a plate in the list when it has no experiment, media, user or other
// looked-up entry. The text ends after the joins because GetPlateList appends a further join, a
// WHERE clause or nothing.
const QByteArray PlateListQuery =
    "SELECT plate.id,experiment.name as experiment,plate.name,incubation_time,date_time,colonycount,exposure,"
    "catalognumber.name as catalognumber,lab.name as lab,media.name as media,source.name as source,"
    "user.name as user,deviceid,camera_serial FROM plate LEFT JOIN experiment ON experimentid=experiment.id "
    "LEFT JOIN media ON mediaid=media.id LEFT JOIN source ON sourceid=source.id "
    "LEFT JOIN catalognumber ON catalognumberid=catalognumber.id LEFT JOIN lab ON labid=lab.id "
    "LEFT JOIN user ON userid=user.id";

namespace {

// The image of a blob, or nothing when it is missing or does not decode.
std::unique_ptr<QImage> DecodeThumb(const QByteArray& blob) {
    // A thumbnail that throws while decoding, yields no image or yields a null image ends up as a
    // null pointer, so one damaged blob does not stop the rest from showing.
    try {
        std::unique_ptr<QImage> image = BlobToBitmap("jpg", blob);
        if (image && !image->isNull()) return image;
    } catch (const std::exception&) {
    }
    return nullptr;
}

}  // namespace

// Whole numbers are shown through FormatMinutes. Text that is no integer is shown as it is, only
// trimmed.
QString FormatIncubationCell(const QByteArray& cell) {
    const QByteArray text = cell.trimmed();
    if (text.isEmpty()) return QString::fromLatin1(text);
    bool ok = false;
    const int minutes = text.toInt(&ok);
    return ok ? FormatMinutes(minutes) : QString::fromLatin1(text);
}

QString FormatExposureCell(const QByteArray& cell) {
    const QByteArray text = cell.trimmed();
    if (text.isEmpty()) return QString::fromLatin1(text);
    try {
        const double value = ValFloat(QLatin1StringView(text));
        // Rounds to five decimals: 0.0123456 divided by 1e-5 is 1234.56, which rounds to 1235 and
        // gives 0.01235. This hides the trailing digits of a stored floating-point value.
        return FloatToText(std::nearbyint(value / 1e-5) * 1e-5);
    } catch (const EConvertError&) {
        return QString::fromLatin1(text);
    }
}

// The result is written anew from the parsed number and not copied from the input, so only the
// digits of an integer can reach a query built by concatenation. Text that does not parse gives
// nullopt.
std::optional<QByteArray> CheckedId(const QByteArray& text) {
    const std::optional<int64_t> id = ParseSqlId(text);
    return id ? std::optional<QByteArray>(SqlInteger(*id)) : std::nullopt;
}

std::optional<QByteArray> RowId(const TRow& row) { return CheckedId(RowCell(row, 0)); }

// A column outside the row, negative ones included, gives an empty cell, so callers need not check
// the row's length.
QByteArray RowCell(const TRow& row, int column) {
    return column >= 0 && column < int(row.Cells.size()) ? row.Cells[column] : QByteArray();
}

// Gives text for an SQL IN list, such as "4,9". Rows without a valid id are left out, so the
// result can be empty even with rows selected; callers must test for that, as "IN ()" is not valid
// SQL.
QByteArray SelectedIdList(const TSortStringGrid& grid) {
    QByteArrayList ids;
    for (const TRow* row : grid.SelectedRow)
        if (const std::optional<QByteArray> id = RowId(*row)) ids << *id;
    return ids.join(',');
}

void TOpenPlateDlg::GetPlateList() {
    ClearThumb();
    // Index 0 or no entry at all means no restriction to an experiment, which the code below
    // carries as id 0.
    const int experiment = Experiment->currentIndex() > 0 ? Experiment->currentData().toInt() : 0;
    PlateGrid->Clear();
    const QByteArray classes = SelectedIdList(*ClassGrid);
    QByteArray filter;
    // Selected classes restrict the list only while ClassCheck is ticked. Ticked but with no class
    // selected, the code falls through to the experiment filter, or to all plates if there is
    // none.
    if (ClassCheck->isChecked() && !classes.isEmpty()) {
        filter = " INNER JOIN class_plate ON plate.id=class_plate.plateid WHERE class_plate.classid IN (" + classes;
        filter += experiment ? ") AND plate.experimentid=" + SqlInteger(experiment) + " ORDER BY plate.id"
                             : QByteArray(") ORDER BY plate.id");
    } else if (experiment) {
        filter = " WHERE plate.experimentid=" + SqlInteger(experiment);
    }
    const TMysqlResult rows = MainDB().Select(PlateListQuery + filter, PlateGrid->Fields);
    if (rows.empty()) return;
    // The formatters go in after Select, which fills Fields, and before the rows are added. The
    // count is tested so that a shorter field list is not indexed past its end.
    if (IncubationColumn < PlateGrid->Fields.Count())
        PlateGrid->Fields[IncubationColumn].FormatFunc = FormatIncubationCell;
    if (ExposureColumn < PlateGrid->Fields.Count())
        PlateGrid->Fields[ExposureColumn].FormatFunc = FormatExposureCell;
    PlateGrid->Add(rows);
    // Without a remembered order the least important key is sorted first: incubation time, then
    // name, then experiment. The combined order relies on Sort leaving equal rows in their
    // previous order.
    if (!PlateGrid->RestoreSortOrder()) {
        PlateGrid->Sort(3);
        PlateGrid->Sort(2);
        PlateGrid->Sort(1);
    }
    NameFilterChange();
    // The rows are new objects after a reload, so the selection is carried over by id, comparing
    // the same column 0 text that CollectSelection stored. Only enabled rows are marked again.
    const QSet<QByteArray> selected(SelectedIDs.begin(), SelectedIDs.end());
    for (int r = 0; r < PlateGrid->EnabledCount; ++r)
        if (selected.contains(RowCell(*PlateGrid->EnabledRow[r], 0))) PlateGrid->EnabledRow[r]->Selected = true;
    PlateGrid->SetSize();
    PlateGrid->viewport()->update();
}

void TOpenPlateDlg::GetClassList() {
    ClassGrid->Clear();
    QByteArray query =
        "SELECT class.id,class.name,update_time as `Update Time`,experiment.name as `Experiment` FROM class "
        "LEFT JOIN experiment ON experimentid=experiment.id";
    const QByteArray models = SelectedIdList(*ModelGrid);
    // The GROUP BY lists a class once even when several of the selected models use it.
    if (Modelcheck->isChecked() && !models.isEmpty())
        query += " INNER JOIN model_class ON model_class.classid=class.id WHERE modelid IN (" + models +
                 ") GROUP BY class.id";
    ClassGrid->Add(MainDB().Select(query, ClassGrid->Fields));
    if (!ClassGrid->RestoreSortOrder()) ClassGrid->Sort(1);
}

void TOpenPlateDlg::GetModelList() {
    ModelGrid->Clear();
    ModelGrid->Add(MainDB().Select("SELECT id,name,update_time as `Update Time` FROM model", ModelGrid->Fields));
    if (!ModelGrid->RestoreSortOrder()) ModelGrid->Sort(1);
}

// Reads the grid's selection into SelectedCount, SelectedIDs and the counter text, for example "0
// of 12 is selected" or "2 of 12 are selected". The ids are stored as raw cell text, so whoever
// puts them into SQL must pass them through CheckedId.
void TOpenPlateDlg::CollectSelection() {
    SelectedCount = PlateGrid->SelectedCount;
    Counter->setText(QString::number(SelectedCount) + " of " + QString::number(PlateGrid->EnabledCount) +
                     (SelectedCount > 1 ? " are selected" : " is selected"));
    SelectedIDs.clear();
    for (const TRow* row : PlateGrid->SelectedRow) SelectedIDs.push_back(RowCell(*row, 0));
}

void TOpenPlateDlg::ApplyNameFilter() {
    FNameFilterPending = false;
    ++NameFilterRuns;
    // All rows are enabled first, so that shortening the filter text brings back rows an earlier
    // filter hid. The selection is collected last because the counter shows the number of enabled
    // rows.
    PlateGrid->EnableAll();
    PlateGrid->Filter(2, ToAnsi(NameFilter->text()));
    CollectSelection();
}

void TOpenPlateDlg::ExperimentChange() {
    RememberExperiment();
    GetPlateList();
}

void TOpenPlateDlg::ShowThumbs(const QByteArray& id) {
    const std::optional<QByteArray> plateId = CheckedId(id);
    const TMysqlResult plate = plateId ? MainDB().Select("plate", "thumb", "id=" + *plateId) : TMysqlResult();
    std::unique_ptr<QImage> picture = plate.empty() || plate[0].empty() ? nullptr : DecodeThumb(plate[0][0]);
    if (picture)
        Thumb->setPixmap(QPixmap::fromImage(*picture));
    else
        Thumb->clear();
    Thumbs.clear();
    // An invalid id and a missing plate both arrive here as an empty result. Returning now also
    // guarantees that plateId holds a value where the colony query uses it.
    if (plate.empty()) {
        ThumbGrid->setRowCount(1);
        return;
    }
    // A colony without a usable thumbnail still adds a null entry, so positions in Thumbs keep
    // following the rows of the result.
    for (const TMysqlRow& colony : MainDB().Select("colony", "thumb", "plateid=" + *plateId))
        Thumbs.push_back(colony.empty() ? nullptr : DecodeThumb(colony[0]));
    ThumbGrid->setRowCount(std::max<int>(1, int(Thumbs.size())));
    ThumbGrid->viewport()->update();
}

}  // namespace zentrel
