// Saving a plate: its row with the plate image and thumbnail inline, one
// colony row per sample with an image and one appendix row per colony, the
// colony and appendix rows sent as multi-row inserts. The images are encoded
// on all processors while the rows before them are sent; the plate row goes
// first without its picture, which takes longest to encode, and receives it
// after the colonies.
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
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "analysis/plates/Plate.h"
#include "core/graphics/FittedImage.h"
#include "core/graphics/EightBitPng.h"
#include "core/threads/ParallelFor.h"
#include "core/services/Syslogger.h"
#include "database/connection/SafeSql.h"
#include "database/connection/StorableText.h"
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
// the same size in half the time. Grey and indexed images, the usual ones,
// take the libdeflate writer: the same image read back, in half the time
// again, the files a few percent larger.
constexpr int StoredPngQuality = 50;

QByteArray StoredPng(const QImage& image) {
    if (std::optional<QByteArray> png = EightBitPng(image, StoredPngLevel)) return *std::move(png);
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

struct TEncodedImage {
    QByteArray Thumb, Png;
};

QByteArray FingerprintBytes(const TSingleVector& values) {
    return QByteArray(reinterpret_cast<const char*>(values.data()),
                      static_cast<qsizetype>(values.size() * sizeof(float)));
}

// The plate's texts as they would be stored; the first that the stored
// character set cannot hold is reported and stops the save.
bool TextsStorable(const TPlate& Plate) {
    const std::pair<const char*, const QString*> texts[] = {
        {"The plate name", &Plate.PlateName}, {"The barcode", &Plate.Barcode},
        {"The user name", &Plate.UserName},   {"The experiment", &Plate.Experiment},
        {"The medium", &Plate.Media},         {"The source", &Plate.Source},
        {"The catalog number", &Plate.CatalogNumber}, {"The lab", &Plate.Lab}};
    for (const auto& [what, text] : texts) {
        if (!Storable(QString::fromLatin1(what) + " \"" + *text + "\"", *text)) return false;
    }
    for (int i = 0; i < Plate.Count(); ++i) {
        const QString name = Plate.GetSample(i)->sName.right(ColonyNameChars);
        if (!Storable("The colony name \"" + name + "\"", name)) return false;
    }
    return true;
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
    if (!TextsStorable(Plate)) return 0;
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

// The plate row without its picture (empty thumb, format and image).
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
         ",exposure=" + FloatToAnsi(Plate.Exposure) + ",thumb='',imageformat='',image=''";
}

void AppendPictureStatement(TMysqlCustom& db, QByteArray& b, int plateid, const TEncodedImage& image) {
    b = "UPDATE plate SET thumb='";
    AppendText(db, b, image.Thumb);
    b += "',imageformat='PNG',image='";
    AppendText(db, b, image.Png);
    b += "' WHERE id=" + Number(plateid);
}

// One colony's values for the multi-row insert of ColonyColumns.
void AppendColonyValues(TMysqlCustom& db, QByteArray& b, const TSample& Sample, int number, int plateid,
                        bool withColour, const TEncodedImage& image) {
    b += "('";
    AppendText(db, b, ColonyName(Sample.sName));
    b += "'," + Number(Sample.Checked ? 1 : 0) + "," + Number(number) + "," + Number(plateid) + "," +
         FloatToAnsi(Sample.xydr.X) + "," + FloatToAnsi(Sample.xydr.Y) + "," + FloatToAnsi(Sample.xydr.D) + "," +
         FloatToAnsi(Sample.xydr.R) + "," + FloatToAnsi(Sample.Exposure) + "," + Number(Sample.Chain);
    if (withColour) b += "," + Number(Sample.Color);
    b += ",'";
    AppendText(db, b, image.Thumb);
    b += "','PNG','";
    AppendText(db, b, image.Png);
    b += "')";
}

QByteArray ColonyColumns(bool withColour) {
    return QByteArray("INSERT INTO colony (name,checked,number,plateid,x,y,diameter,roundness,exposure,chain") +
           (withColour ? ",color" : "") + ",thumb,imageformat,image) VALUES ";
}

const QByteArray AppendixColumns =
    "INSERT INTO appendix (colonyid,hdrminexposure,hdrmaxexposure,hdrdecades,zoom,mygoodness,algorithm,features)"
    " VALUES ";

// One appendix row's values; features NULL (the column's default) for a
// sample without fingerprint.
void AppendAppendixValues(TMysqlCustom& db, QByteArray& b, const TSample& Sample) {
    const THDRInfo& hdr = Sample.Image()->hdr;
    b += "(" + Number(Sample.DBId) + "," + FloatToAnsi(hdr.MinExposure) + "," + FloatToAnsi(hdr.MaxExposure) +
         "," + FloatToAnsi(hdr.Decades) + "," + Number(Sample.Zoom) + "," + FloatToAnsi(Sample.mygoodness) + ",1,";
    if (Sample.Fingerprint.empty()) {
        b += "NULL)";
        return;
    }
    b += "'";
    AppendText(db, b, FingerprintBytes(Sample.Fingerprint));
    b += "')";
}

// Encodes the thumbnails and PNGs of the plate image and of every sample
// with an image on all processors, in the background, while the rows
// already encoded are sent: Get waits for one. The plate image, the largest,
// starts first, the samples follow in order.
class TImageEncoder {
public:
    explicit TImageEncoder(const TPlate& Plate)
        : FPlate(Plate), FCount(Plate.Count()), FImages(size_t(FCount) + 1), FReady(size_t(FCount) + 1, 0),
          FThread([this] { Run(); }) {}

    // Stops encoding what is left (a failed save) and waits for the images
    // being encoded.
    ~TImageEncoder() {
        FStop = true;
        FThread.join();
    }

    // The images of sample i, of the plate for i = Count. Raises the
    // encoder's error when image i could not be made.
    const TEncodedImage& Get(int i) {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [&] { return FReady[size_t(i)] || FFinished; });
        if (FReady[size_t(i)]) return FImages[size_t(i)];
        if (FFailure) std::rethrow_exception(FFailure);
        throw Exception(QStringLiteral("The images of colony %1 were not encoded").arg(i));
    }

private:
    void Run() {
        std::exception_ptr failure;
        try {
            ParallelFor(FCount + 1, [&](int k) {
                if (FStop) return;
                const int i = k == 0 ? FCount : k - 1;
                const TSample* Sample = i < FCount ? FPlate.GetSample(i) : nullptr;
                const QImage image = Sample ? (Sample->Image() ? Sample->Image()->Bitmap() : QImage()) : FPlate.Image;
                TEncodedImage encoded;
                if (!image.isNull()) encoded = {ThumbnailJpeg(image, TSample::ThumbSide), StoredPng(image)};
                const std::lock_guard guard(FLock);
                FImages[size_t(i)] = std::move(encoded);
                FReady[size_t(i)] = 1;
                FChanged.notify_all();
            });
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard guard(FLock);
        FFailure = failure;
        FFinished = true;
        FChanged.notify_all();
    }

    const TPlate& FPlate;
    const int FCount;
    std::vector<TEncodedImage> FImages;
    std::vector<char> FReady;
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FFinished = false;
    std::exception_ptr FFailure;
    std::atomic<bool> FStop{false};
    std::thread FThread;  // last: starts when the rest is ready
};

// Half the server's largest packet (room for the escaping of the last row
// added), between 1 MB and 2 MB: the last batch waits for the last image to
// be encoded, so small batches keep the encoding and the sending overlapped.
size_t StatementLimit(TMysqlCustom& db) {
    constexpr size_t Smallest = 1 << 20, Largest = 2 << 20;
    const TMysqlResult rows = db.Select("SELECT @@max_allowed_packet");
    const size_t packet = rows.empty() || rows[0].empty() ? 0 : rows[0][0].toULongLong();
    return std::clamp(packet / 2, Smallest, Largest);
}

// Sends rows as multi-row inserts of at most about Limit bytes each (a
// single larger row goes alone).
class TBatchedInsert {
public:
    using TSend = std::function<void(const QByteArray&)>;
    TBatchedInsert(TSend send, QByteArray head, size_t limit)
        : FSend(std::move(send)), FHead(std::move(head)), FLimit(limit) {}

    template <typename Append>
    void Add(Append append) {
        FRow.clear();
        append(FRow);
        if (FRows > 0 && static_cast<size_t>(FBuffer.size() + FRow.size()) + 1 > FLimit) Flush();
        FBuffer += FRows == 0 ? FHead : QByteArray(",");
        FBuffer += FRow;
        ++FRows;
    }

    void Flush() {
        if (FRows == 0) return;
        FSend(FBuffer);
        FBuffer.clear();
        FRows = 0;
    }

private:
    const TSend FSend;
    const QByteArray FHead;
    const size_t FLimit;
    QByteArray FBuffer, FRow;
    int FRows = 0;
};

}  // namespace

int TMysqlMoltrax::WriteNewPlate(TPlate& Plate, QByteArray& buffer) {
    TImageEncoder images(Plate);
    const TListIds ids = SaveListIds(*this, Plate);
    CheckStatement(true);
    const int count = Plate.Count();
    AppendPlateStatement(*this, buffer, Plate, ids);
    CheckStatement(MysqlQuery(buffer.constData(), static_cast<size_t>(buffer.size())));
    const int plateid = static_cast<int>(LastInsertId());
    const auto sendPicture = [&] {
        if (Plate.Image.isNull()) return;
        AppendPictureStatement(*this, buffer, plateid, images.Get(count));
        CheckStatement(MysqlQuery(buffer.constData(), static_cast<size_t>(buffer.size())));
    };
    const bool withColour = FieldExists(QStringLiteral("colony"), QStringLiteral("color"));
    const size_t limit = StatementLimit(*this);
    const auto send = [this](const QByteArray& b) {
        CheckStatement(MysqlQuery(b.constData(), static_cast<size_t>(b.size())));
    };
    TBatchedInsert colonies(send, ColonyColumns(withColour), limit);
    int written = 0;
    for (int i = 0; i < count; ++i) {
        Triprogress().Progress(1, count - i - 1, count);
        const TSample& Sample = *Plate.GetSample(i);
        if (!Sample.Image()) continue;
        const TEncodedImage& image = images.Get(i);
        colonies.Add([&](QByteArray& b) { AppendColonyValues(*this, b, Sample, i, plateid, withColour, image); });
        ++written;
    }
    colonies.Flush();
    sendPicture();
    if (written == 0) return plateid;

    // The new colonies' ids by their numbers, which are unique in the plate.
    const TMysqlResult rows = Select("SELECT number,id FROM colony WHERE plateid=" + Number(plateid));
    CheckStatement(LastError == 0);
    std::vector<int32_t> colonyIds(static_cast<size_t>(count), 0);
    for (const TMysqlRow& row : rows) {
        const int number = row.size() == 2 ? row[0].toInt() : -1;
        if (number >= 0 && number < count) colonyIds[number] = row[1].toInt();
    }
    TBatchedInsert appendices(send, AppendixColumns, limit);
    for (int i = 0; i < count; ++i) {
        TSample& Sample = *Plate.GetSample(i);
        if (!Sample.Image()) continue;
        if (colonyIds[i] <= 0) throw Exception("Plate not saved: colony " + QString::number(i) + " was not stored");
        Sample.DBId = colonyIds[i];
        appendices.Add([&](QByteArray& b) { AppendAppendixValues(*this, b, Sample); });
    }
    appendices.Flush();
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
