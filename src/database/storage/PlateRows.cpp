/*
 * Turns the text cells of plate and colony rows into typed fields. Cells are found by position, so
 * the select lists and the indexes here must change together. A row's length is checked once,
 * before its first cell is read. The plate has to be filled before its colonies, because
 * SampleFromColonyRow reads the plate's parameters and DPM. Cells that may be empty get a default,
 * while required numbers raise an exception.
 */
#include "database/storage/PlateRows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstring>
#include <optional>

#include "analysis/plates/Plate.h"
#include "core/text/TextHelpers.h"
#include "database/connection/BlobImages.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"

namespace zentrel {

// The order is the contract with FillHead, which reads cells 0 (hash) to 15 (user), and
// FillInstrument, which reads 16 (deviceid) to 31 (image). A column added or moved shifts the
// indexes after it and may change PlateRowCells.
const QByteArray PlateSelectColumns =
    "plate.hash,plate.id,plate.barcode,plate.name,experiment.name as experiment, update_time, "
    "date_time,incubation_date_time,incubation_time,temperature, media.name as media,"
    "source.name as source,colonyid,catalognumber.name as catalognumber,lab.name as lab,"
    "user.name as user,deviceid,robotid,csr,camera_serial,host,dbname,dpm,agarcompensation,"
    "threshold,filterwidth,roundness,mindiameter,maxdiameter,exposure,imageformat,image";

// Left joins keep a plate whose list entry is missing; that name is then NULL instead of the whole
// row vanishing.
const QByteArray PlateWithLists =
    " FROM plate LEFT JOIN experiment ON experimentid=experiment.id"
    " LEFT JOIN media ON mediaid=media.id LEFT JOIN source ON sourceid=source.id"
    " LEFT JOIN catalognumber ON catalognumberid=catalognumber.id"
    " LEFT JOIN lab ON labid=lab.id LEFT JOIN user ON userid=user.id";

QString PlateNotLoadableText(const QByteArray& PlateID, const QByteArray& DBName) {
    return "Cannot load plate ID = " + FromAnsi(PlateID) + ". Probably database \"" + FromAnsi(DBName) +
           "\" has old format. Try to update it.";
}

namespace {

constexpr TColor White = 0xFFFFFF;

void RequireCells(const TMysqlRow& row, size_t cells) {
    if (row.size() < cells) throw Exception(QStringLiteral("Too few columns in the result row"));
}

// A decimal number with "." as separator; an empty cell gives Empty, or
// fails when the column must hold a number.
double Float(const QByteArray& cell, std::optional<double> Empty) {
    // from_chars does not skip leading blanks, so they are trimmed first.
    const QByteArray text = cell.trimmed();
    if (text.isEmpty()) {
        if (Empty) return *Empty;
        throw Exception(QStringLiteral("A required number is empty"));
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // The whole text must be consumed: "1.5x" stops at the "x" and raises, as does a value too
    // large for a double.
    if (error != std::errc() || end != text.constData() + text.size()) {
        throw Exception("\"" + FromAnsi(text) + "\" is not a number");
    }
    return value;
}

double Optional(const QByteArray& cell, double Empty) { return Float(cell, Empty); }
// Passing no default is what makes Float raise on an empty cell.
double Required(const QByteArray& cell) { return Float(cell, std::nullopt); }

int32_t Int(const QByteArray& cell, int32_t Empty) {
    return cell.trimmed().isEmpty() ? Empty : AnsiToInt(cell);
}

// Missing or undecodable data that yields no image leaves the plate with a null image. Coloured
// images become BGR888, grey ones 8-bit indexed.
QImage PlateImageFromBlob(const QByteArray& format, const QByteArray& data) {
    const std::unique_ptr<QImage> image = BlobToBitmap(format, data);
    if (!image || image->isNull()) return {};
    if (!image->allGray()) return image->convertToFormat(QImage::Format_BGR888);
    // Entry i of the palette is grey level i, so a pixel's index equals its intensity: grey 130 is
    // stored as 130.
    QList<QRgb> grey(256);
    for (int i = 0; i < 256; ++i) grey[i] = qRgb(i, i, i);
    return image->convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_Indexed8, grey);
}

void FillHead(const TMysqlRow& row, TPlate& Plate) {
    Plate.HashBefore = row[0];
    Plate.DBId = AnsiToInt(row[1]);
    Plate.Barcode = FromAnsi(row[2]);
    Plate.PlateName = FromAnsi(row[3]);
    Plate.Experiment = FromAnsi(row[4]);
    Plate.UpdateTime = MysqlToDateTime(row[5]);
    Plate.DateTime = MysqlToDateTime(row[6]);
    Plate.PlatingDateTime = MysqlToDateTime(row[7]);
    Plate.IncubationTime = static_cast<uint32_t>(AnsiToInt(row[8]));
    // The column holds tenths of a degree: 365 becomes 36.5.
    Plate.Temperature = static_cast<float>(AnsiToInt(row[9]) / 10.0);
    Plate.Media = FromAnsi(row[10]);
    Plate.Source = FromAnsi(row[11]);
    Plate.Colonyid = AnsiToInt(row[12]);
    Plate.CatalogNumber = FromAnsi(row[13]);
    Plate.Lab = FromAnsi(row[14]);
    Plate.UserName = FromAnsi(row[15]);
}

void FillInstrument(const TMysqlRow& row, TPlate& Plate, const QString& Host, const QByteArray& DBName) {
    Plate.DeviceID = AnsiToInt(row[16]);
    Plate.RobotID = AnsiToInt(row[17]);
    // Clears the lowest bit, so 7 becomes 6 and 6 stays 6.
    Plate.CSR = AnsiToInt(row[18]) & ~1;
    // Read as 64 bits because a serial such as 3000000000 fits an unsigned but not a signed 32-bit
    // integer.
    Plate.CameraSerial = static_cast<uint32_t>(row[19].trimmed().toLongLong());
    Plate.Host = row[20].isEmpty() ? Host : FromAnsi(row[20]);
    Plate.dbname = row[21].isEmpty() ? DBName : row[21];
    Plate.DPM = Required(row[22]);
    Plate.AgarCompensation = Optional(row[23], 0.0);
    Plate.Parameters.Threshold = AnsiToInt(row[24]);
    Plate.Parameters.HalfFilterWidth = AnsiToInt(row[25]);
    Plate.Parameters.Roundness = Required(row[26]);
    Plate.Parameters.MinDiameter = Required(row[27]);
    Plate.Parameters.MaxDiameter = Required(row[28]);
    Plate.Exposure = Optional(row[29], 0.0);
    Plate.Image = PlateImageFromBlob(row[30], row[31]);
}

// A FLOAT column's value as a single; values beyond its range are cut.
float Single(double value) {
    // Converting a double beyond the float range is undefined in C++, so 1e300 is cut to about
    // 3.4e38 first. NaN bypasses the clamp and stays NaN.
    constexpr double Largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::isnan(value) ? value : std::clamp(value, -Largest, Largest));
}

// Empty, non-numeric and zero cells, and numbers above 32 bits, all give white, so a stored 0
// never shows as black.
TColor ColourCell(const QByteArray& cell) {
    if (cell.trimmed().isEmpty() || !IsDigitsAnsi(cell)) return White;
    bool ok = false;
    const uint32_t colour = cell.toUInt(&ok);
    return ok && colour != 0 ? colour : White;
}

TSingleVector SinglesOf(const QByteArray& bytes) {
    // The division drops an incomplete last value: 10 bytes give two 4-byte floats. The bytes are
    // copied, not cast, since a byte array need not be aligned for float.
    TSingleVector values(static_cast<size_t>(bytes.size()) / sizeof(float));
    if (!values.empty()) std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(float));
    return values;
}

// Reads seven cells from first on: 9 to 15 without image cells, 11 to 17 with them. A colony
// without an appendix row has NULL in all of them and gets the defaults.
void FillAppendix(const TMysqlRow& row, int first, TSample& Sample) {
    Sample.Sethdrminexposure(Optional(row[first], 0.0));
    Sample.Sethdrmaxexposure(Optional(row[first + 1], 0.0));
    Sample.Setdecades(Optional(row[first + 2], 0.0));
    Sample.Zoom = Int(row[first + 3], 1);
    Sample.mygoodness = Single(Optional(row[first + 4], 2.0));
    Sample.Algorithm = Int(row[first + 5], 0);
    const QByteArray& features = row[first + 6];
    // Stored features are kept with their stored algorithm number. Without them that number is
    // discarded, and the fingerprint is computed from the image under algorithm 1, or left unset
    // under 0 when there is no image.
    if (!features.isEmpty()) {
        Sample.Fingerprint = SinglesOf(features);
        return;
    }
    Sample.Algorithm = 0;
    if (Sample.Image()) {
        Sample.Algorithm = 1;
        Sample.Fingerprint = Sample.Image()->IntensityDistributionNorm1();
    }
}

}  // namespace

void FillPlateFromRow(const TMysqlRow& row, TPlate& Plate, const QString& Host, const QByteArray& DBName) {
    RequireCells(row, PlateRowCells);
    FillHead(row, Plate);
    FillInstrument(row, Plate, Host, DBName);
}

// LoadPlateRows runs this for many rows in parallel with the same Plate, so it may only read Plate
// and write to its own new sample.
std::unique_ptr<TSample> SampleFromColonyRow(const TMysqlRow& row, const TPlate& Plate, bool LoadImages) {
    RequireCells(row, LoadImages ? ColonyRowCellsWithImage : ColonyRowCells);
    auto Sample = std::make_unique<TSample>();
    Sample->sName = FromAnsi(row[0]);
    Sample->Checked = row[1] == "1";
    Sample->xydr.X = Optional(row[2], 0.0);
    Sample->xydr.Y = Optional(row[3], 0.0);
    Sample->xydr.D = Optional(row[4], 0.0);
    Sample->xydr.R = Optional(row[5], 0.0);
    if (Sample->xydr.D > Plate.Parameters.MaxDiameter && Plate.DPM > 0) {
        Sample->xydr.D /= Plate.DPM * Plate.DPM;
    }
    Sample->Exposure = Optional(row[6], 0.0);
    Sample->Chain = Int(row[7], -1);
    Sample->Color = ColourCell(row[8]);
    // Cells 0 to 8 are the colony's own; the two image cells, when selected, push the appendix
    // cells to 11.
    int appendix = 9;
    if (LoadImages) {
        const std::unique_ptr<QImage> image = BlobToBitmap(row[9], row[10]);
        if (image && !image->isNull()) Sample->SetImage(TSampleBitmap::CreateBMP(*image));
        appendix = 11;
    }
    // Must follow SetImage, because a missing fingerprint is computed from the sample's image.
    FillAppendix(row, appendix, *Sample);
    return Sample;
}

}  // namespace zentrel
