// Saving a plate: its row with the plate image and thumbnail inline, one
// colony row per sample with an image and one appendix row per colony.
//
// Each statement is assembled in one buffer (text, then the escaped bytes of
// the images) and sent with its length, so no second copy as text is made.
// A new plate is written in one transaction: a failed statement, an image
// that cannot be written or a failed commit roll everything back and the
// save gives 0, so that the caller keeps its own copy (an unattended run
// writes its emergency file). "Replace Entire Plate" deletes the stored row
// in the same transaction, so a failed write keeps the stored plate.

#include <QBuffer>
#include <QImageWriter>
#include <cmath>

#include "analysis/plates/Plate.h"
#include "core/graphics/FittedImage.h"
#include "core/services/Syslogger.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UUpdatePlate.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

namespace zentrel {

namespace {

// Column widths of the plate and colony tables: longer texts are cut here,
// as servers outside strict mode did, since a strict server refuses them.
constexpr qsizetype PlateTextChars = 80;
constexpr qsizetype ColonyNameChars = 8;

QByteArray Number(int64_t value) { return QByteArray::number(static_cast<qlonglong>(value)); }

QByteArray PlateText(const QString& text) { return ToAnsi(text).left(PlateTextChars); }

// A colony's name keeps its last eight characters (a file name's tail).
QByteArray ColonyName(const QString& name) { return ToAnsi(name).right(ColonyNameChars); }

QByteArray Temperature(float value) { return Number(std::lround(value * 10.0)); }

// Qt's PNG writer compresses hardest by default; quality 50 gives files of
// the same size in half the time, which is most of a save's time.
constexpr int StoredPngQuality = 50;

QByteArray StoredPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(StoredPngQuality);
    if (!writer.write(image)) throw Exception("The image could not be written as PNG: " + writer.errorString());
    return bytes;
}

struct TListIds {
    int experiment, media, source, catalognumber, lab, user;
};

QByteArray FingerprintBytes(const TSingleVector& values) {
    return QByteArray(reinterpret_cast<const char*>(values.data()),
                      static_cast<qsizetype>(values.size() * sizeof(float)));
}

}  // namespace

void TMysqlMoltrax::CheckStatement(bool succeeded) {
    if (!succeeded || TransactionFailed()) throw Exception("Plate not saved: " + LastErrorStr);
}

int TMysqlMoltrax::SavePlate(TPlate& Plate, bool Ignore) {
    if (!Connected()) {
        LogIfStarted(QStringLiteral("ERROR TMySQLMoltrax.SavePlate: no connection to database"));
        return 0;
    }
    DropLeftoverPlateRow(Plate);
    const int id = StoredPlateWithHash(Plate.Hash());
    if (id <= 0) return SaveNewPlate(Plate);

    Plate.DBId = id;
    const TMysqlResult colonies = GetPlateColonyIds(QByteArray::number(id));
    for (size_t i = 0; i < colonies.size() && i < static_cast<size_t>(Plate.Count()); ++i) {
        Plate.GetSample(static_cast<int>(i))->DBId = colonies[i][0].toInt();
    }
    if (Ignore) {
        LogIfStarted("Plate " + Plate.PlateName + " was not saved HASH conflict");
        return id;
    }
    if (!UpdatePlateDlg().Execute(id)) return id;
    if (!UpdatePlateDlg().ReplaceEntirePlate) return ReplacePlateInfo(Plate, id);
    StartTransaction();
    if (!MysqlQuery("DELETE FROM plate WHERE id=" + SqlInteger(id)) || TransactionFailed()) {
        Rollback();
        return 0;
    }
    const int newId = SaveNewPlate(Plate);
    if (newId == 0) return 0;  // rolled back with the deletion
    if (Commit()) return newId;
    Plate.DBId = id;
    return 0;
}

// An earlier save that wrote the plate row but nothing else leaves a row of
// the same barcode, name, user and experiment without colonies and image.
void TMysqlMoltrax::DropLeftoverPlateRow(const TPlate& Plate) {
    const int user = GetListId("user", Plate.UserName);
    const int experiment = GetListId("experiment", Plate.Experiment);
    const TMysqlResult rows = Select("SELECT id FROM plate WHERE barcode=" + SqlLiteral(*this, PlateText(Plate.Barcode)) +
                                     " and name=" + SqlLiteral(*this, PlateText(Plate.PlateName)) +
                                     " and userid=" + SqlInteger(user) + " and experimentid=" + SqlInteger(experiment));
    if (rows.empty()) return;
    const std::optional<int64_t> id = ParseSqlId(rows[0][0]);
    if (!id) return;
    const TMysqlResult count = Select("SELECT count(*) FROM colony WHERE plateid=" + SqlInteger(*id));
    if (count.empty() || count[0][0] != "0") return;
    const TMysqlResult image = Select("SELECT image FROM plate WHERE id=" + SqlInteger(*id));
    if (!image.empty() && image[0][0].isEmpty()) MysqlQuery("DELETE FROM plate WHERE id=" + SqlInteger(*id));
}

// The stored row with the hash; a row that holds neither an image nor
// colonies is deleted and counts as none.
int TMysqlMoltrax::StoredPlateWithHash(const QByteArray& hash) {
    const int id = HashIndexOf("plate", hash);
    if (id <= 0) return id;
    TPlate stored;
    LoadPlate(QByteArray::number(id), stored, false);
    if (!stored.Image.isNull() || stored.Count() > 0) return id;
    MysqlQuery("DELETE FROM plate WHERE id=" + SqlInteger(id));
    return -1;
}

int TMysqlMoltrax::SaveNewPlate(TPlate& Plate) {
    TTriprogressLevel progress;
    Triprogress().Progress(1, 100, 0);
    QByteArray buffer;
    try {
        StartTransaction();
        const int plateid = WriteNewPlate(Plate, buffer);
        if (!Commit()) return 0;
        Plate.DBId = plateid;
        return plateid;
    } catch (const std::exception& e) {
        Rollback();
        LogIfStarted("Plate " + Plate.PlateName + " not saved: " + QString::fromUtf8(e.what()));
        return 0;
    }
}

namespace {

TListIds SaveListIds(TMysqlCustom& db, const TPlate& Plate) {
    TListIds ids{};
    ids.experiment = db.SaveListItem("experiment", Plate.Experiment);
    ids.media = db.SaveListItem("media", Plate.Media);
    ids.source = db.SaveListItem("source", Plate.Source);
    ids.catalognumber = db.SaveListItem("catalognumber", Plate.CatalogNumber);
    ids.lab = db.SaveListItem("lab", Plate.Lab);
    ids.user = db.SaveListItem("user", Plate.UserName);
    return ids;
}

void AppendText(TMysqlCustom& db, QByteArray& buffer, const QByteArray& text) {
    db.AppendEscaped(buffer, text.constData(), static_cast<size_t>(text.size()));
}

void AppendPlateStatement(TMysqlCustom& db, QByteArray& b, const TPlate& Plate, const TListIds& ids) {
    const TPlateParametersRecord& p = Plate.Parameters;
    b = "INSERT INTO plate SET barcode='";
    AppendText(db, b, PlateText(Plate.Barcode));
    b += "',name='";
    AppendText(db, b, PlateText(Plate.PlateName));
    b += "',date_time='" + DateTimeToMysql(Plate.DateTime) + "',hash='" + Plate.Hash() +
         "',update_time='" + DateTimeToMysql(Now()) + "',incubation_date_time='" +
         DateTimeToMysql(Plate.PlatingDateTime) + "',incubation_time=" + Number(Plate.IncubationTime) +
         ",temperature=" + Temperature(Plate.Temperature) + ",colonycount=" + Number(Plate.Count()) +
         ",experimentid=" + Number(ids.experiment) + ",mediaid=" + Number(ids.media) +
         ",sourceid=" + Number(ids.source) + ",colonyid=" + Number(Plate.Colonyid) +
         ",catalognumberid=" + Number(ids.catalognumber) + ",labid=" + Number(ids.lab) +
         ",userid=" + Number(ids.user) + ",deviceid=" + Number(Plate.DeviceID) +
         ",robotid=" + Number(Plate.RobotID) + ",csr=" + Number(Plate.CSR) +
         ",camera_serial=" + Number(Plate.CameraSerial) + ",dpm=" + FloatToAnsi(Plate.DPM) +
         ",agarcompensation=" + FloatToAnsi(Plate.AgarCompensation) + ",threshold=" + Number(p.Threshold) +
         ",filterwidth=" + Number(p.HalfFilterWidth) + ",roundness=" + FloatToAnsi(p.Roundness) +
         ",mindiameter=" + FloatToAnsi(p.MinDiameter) + ",maxdiameter=" + FloatToAnsi(p.MaxDiameter) +
         ",exposure=" + FloatToAnsi(Plate.Exposure) + ",thumb='";
    if (Plate.Image.isNull()) {
        b += "',imageformat='',image='";
    } else {
        AppendText(db, b, ThumbnailJpeg(Plate.Image, TSample::ThumbSide));
        b += "',imageformat='PNG',image='";
        AppendText(db, b, StoredPng(Plate.Image));
    }
    b += "'";
}

void AppendColonyStatement(TMysqlCustom& db, QByteArray& b, const TSample& Sample, int number, int plateid,
                           bool withColour) {
    const QImage image = Sample.Image()->Bitmap();
    b = "INSERT INTO colony SET name='";
    AppendText(db, b, ColonyName(Sample.sName));
    b += "',checked=" + Number(Sample.Checked ? 1 : 0) + ",number=" + Number(number) +
         ",plateid=" + Number(plateid) + ",x=" + FloatToAnsi(Sample.xydr.X) + ",y=" + FloatToAnsi(Sample.xydr.Y) +
         ",diameter=" + FloatToAnsi(Sample.xydr.D) + ",roundness=" + FloatToAnsi(Sample.xydr.R) +
         ",exposure=" + FloatToAnsi(Sample.Exposure) + ",chain=" + Number(Sample.Chain);
    if (withColour) b += ",color=" + Number(Sample.Color);
    b += ",thumb='";
    AppendText(db, b, ThumbnailJpeg(image, TSample::ThumbSide));
    b += "',imageformat='PNG',image='";
    AppendText(db, b, StoredPng(image));
    b += "'";
}

void AppendAppendixStatement(TMysqlCustom& db, QByteArray& b, const TSample& Sample) {
    const THDRInfo& hdr = Sample.Image()->hdr;
    b = "INSERT INTO appendix SET colonyid=" + Number(Sample.DBId) + ",hdrminexposure=" +
        FloatToAnsi(hdr.MinExposure) + ",hdrmaxexposure=" + FloatToAnsi(hdr.MaxExposure) +
        ",hdrdecades=" + FloatToAnsi(hdr.Decades) + ",zoom=" + Number(Sample.Zoom) +
        ",mygoodness=" + FloatToAnsi(Sample.mygoodness) + ",algorithm=1";
    if (Sample.Fingerprint.empty()) return;
    b += ",features='";
    AppendText(db, b, FingerprintBytes(Sample.Fingerprint));
    b += "'";
}

}  // namespace

int TMysqlMoltrax::WriteNewPlate(TPlate& Plate, QByteArray& buffer) {
    const TListIds ids = SaveListIds(*this, Plate);
    CheckStatement(true);
    AppendPlateStatement(*this, buffer, Plate, ids);
    CheckStatement(MysqlQuery(buffer.constData(), static_cast<size_t>(buffer.size())));
    const int plateid = static_cast<int>(LastInsertId());
    const bool withColour = FieldExists(QStringLiteral("colony"), QStringLiteral("color"));
    const int count = Plate.Count();
    int written = 0;
    for (int i = 0; i < count; ++i) {
        Triprogress().Progress(1, count - i - 1, count);
        TSample& Sample = *Plate.GetSample(i);
        if (!Sample.Image()) continue;
        AppendColonyStatement(*this, buffer, Sample, i, plateid, withColour);
        CheckStatement(MysqlQuery(buffer.constData(), static_cast<size_t>(buffer.size())));
        Sample.DBId = static_cast<int32_t>(LastInsertId());
        AppendAppendixStatement(*this, buffer, Sample);
        CheckStatement(MysqlQuery(buffer.constData(), static_cast<size_t>(buffer.size())));
        ++written;
    }
    if (written != count) {
        CheckStatement(MysqlQuery("UPDATE plate SET colonycount=" + Number(written) + " WHERE id=" + Number(plateid)));
    }
    return plateid;
}

int TMysqlMoltrax::ReplacePlateInfo(const TPlate& Plate, int id) {
    try {
        StartTransaction();
        const TListIds ids = SaveListIds(*this, Plate);
        CheckStatement(true);
        QByteArray b = "UPDATE plate SET barcode=" + SqlLiteral(*this, PlateText(Plate.Barcode)) +
                       ",name=" + SqlLiteral(*this, PlateText(Plate.PlateName)) + ",update_time='" +
                       DateTimeToMysql(Now()) + "',incubation_date_time='" + DateTimeToMysql(Plate.PlatingDateTime) +
                       "',incubation_time=" + Number(Plate.IncubationTime) +
                       ",temperature=" + Temperature(Plate.Temperature) + ",deviceid=" + Number(Plate.DeviceID) +
                       ",robotid=" + Number(Plate.RobotID) + ",csr=" + Number(Plate.CSR) +
                       ",experimentid=" + Number(ids.experiment) + ",mediaid=" + Number(ids.media) +
                       ",sourceid=" + Number(ids.source) + ",colonyid=" + Number(Plate.Colonyid) +
                       ",catalognumberid=" + Number(ids.catalognumber) + ",labid=" + Number(ids.lab) +
                       ",userid=" + Number(ids.user) + " WHERE id=" + Number(id);
        CheckStatement(MysqlQuery(b));
        if (!Commit()) throw Exception(QStringLiteral("Commit failed"));
    } catch (const std::exception&) {
        Rollback();
        MessageDlg(QStringLiteral("Cannot Update the plate!"), TMsgDlgType::mtError, mbOK);
    }
    return id;
}

}  // namespace zentrel
