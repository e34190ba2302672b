// A plate built back from an export folder: from its "Plate.db", or from the
// colony PNGs marked "bDCM" in the order of their numbers, the colony list
// "SCV.txt" and the plate image. Names and masks match without regard to
// letter case, as folders made on Windows may spell them either way.

#include "analysis/plates/Plate.h"

#include "analysis/CenterFinding.h"
#include "analysis/plates/BmpStreams.h"
#include "analysis/plates/ExportTexts.h"
#include "analysis/plates/PngStreams.h"
#include "core/services/Syslogger.h"
#include "core/text/FileHelpers.h"
#include "core/windows/BusyCursor.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

namespace zentrel {

namespace {

struct TNumberedName {
    QString Name;
    int Number;
};

// The digits just before the extension (Plate12_N007.png gives 7); 0 when
// there are none or they make no 32-bit number.
int NumberOf(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(".*?(\\d+)\\.(BMP|PNG)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(name);
    bool ok = false;
    const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    return ok ? number : 0;
}

// The colony PNGs of the folder by number; names of equal number in name order.
std::vector<TNumberedName> ColonyPngs(const QString& folder) {
    QStringList names;
    ListFiles(folder, QStringLiteral("*.png"), names);
    std::vector<TNumberedName> colonies;
    for (const QString& name : names) {
        const QString upper = name.toUpper();
        if (upper.contains(QLatin1String("CMA.BMP")) || upper.contains(QLatin1String("AIM.BMP")) ||
            upper.contains(QLatin1String("AIM.PNG")))
            continue;
        colonies.push_back({name, NumberOf(name)});
    }
    std::stable_sort(colonies.begin(), colonies.end(),
                     [](const TNumberedName& a, const TNumberedName& b) { return a.Number < b.Number; });
    return colonies;
}

bool HasMark(const QString& fileName) {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    try {
        return PngHasText(file, "bDCM");
    } catch (const EReadError&) {
        return false;  // not a PNG this system wrote
    }
}

bool ReadWholeFile(const QString& fileName, QByteArray& bytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// The colony coordinates of the first colony list that reads without error.
void ReadColonyList(TPlate& plate, const QString& folder) {
    QStringList names;
    ListFiles(folder, QStringLiteral("*SCV.txt"), names);
    for (const QString& name : names) {
        QByteArray bytes;
        TScvRecords records;
        try {
            if (!ReadWholeFile(folder + name, bytes)) continue;
            records = ReadScvRecords(bytes);
        } catch (const Exception&) {
            continue;
        }
        for (const TSampleCoords& r : records) {
            const auto s = std::find_if(plate.begin(), plate.end(), [&r](const auto& s) { return s->xydr.ind == r.ind; });
            if (s == plate.end()) continue;
            (*s)->xydr.X = r.X;
            (*s)->xydr.Y = r.Y;
            (*s)->xydr.D = r.D;
            (*s)->xydr.R = r.R;
        }
        return;
    }
}

// A black square with a white circle, for a folder without plate image.
QImage DrawnPlateImage() {
    QImage image(512, 512, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(QRect(0, 0, 511, 511));
    painter.end();
    return image.convertToFormat(QImage::Format_BGR888);
}

QImage LoadPlateImage(const QString& fileName) {
    QImage image;
    if (QFileInfo(fileName).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
        QByteArray bytes;
        if (!ReadWholeFile(fileName, bytes)) throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
        image = DecodePng(bytes);
    } else {
        TFileStream file(fileName, TFileMode::fmOpenRead);
        image = ReadBmpImage(file);
    }
    return image.convertToFormat(QImage::Format_BGR888);
}

void TakePlateImage(TPlate& plate, const QString& folder) {
    QStringList names;
    ListFiles(folder, QStringLiteral("*CMA.bmp"), names);
    AddFileNames(folder, QStringLiteral("*AIM.bmp"), names);
    AddFileNames(folder, QStringLiteral("*AIM.png"), names);
    if (names.isEmpty()) {
        plate.Image = DrawnPlateImage();
        return;
    }
    plate.Image = LoadPlateImage(folder + names.first());
    plate.DateTime = Now();
}

QString LastFolderName(QString path) {
    path.replace('\\', '/');
    while (path.endsWith('/')) path.chop(1);
    return path.mid(path.lastIndexOf('/') + 1);
}

// Fills the plate from the folder's colony PNGs; false for a refused PNG.
bool AddColonyPngs(TPlate& plate, const QString& folder) {
    const std::vector<TNumberedName> colonies = ColonyPngs(folder);
    const int count = int(colonies.size());
    for (int i = 0; i < count; ++i) {
        if (SyslogStarted()) Syslog().Progress((i * 100 + 100) / count);
        const int index = plate.Add(folder + colonies[size_t(i)].Name, true);
        if (index < 0) return false;
        TSample& s = *plate.GetSample(index);
        s.xydr.ind = colonies[size_t(i)].Number - 1;
        s.sName = 'N' + QString::number(colonies[size_t(i)].Number);
        s.ClassN = -1;
    }
    return true;
}

}  // namespace

std::unique_ptr<TPlate> TPlate::ImportFromDir(const QString& path, bool ignoreDB) {
    if (!QFileInfo(path).isDir()) return nullptr;
    const QString folder = NormalizeFolder(QString(path).replace('\\', '/'));
    auto plate = std::make_unique<TPlate>();
    const TBusyCursor busy;
    plate->Parameters.HalfFilterWidth = 0;
    plate->DPM = 5;
    QStringList db;
    ListFiles(folder, QStringLiteral("Plate.db"), db);
    if (!db.isEmpty() && !ignoreDB) {
        plate->LoadFromFile(folder + db.first());
        plate->SetPath(folder);
    } else {
        plate->SetPath(folder);
        if (!AddColonyPngs(*plate, folder)) {
            MessageDlg(QStringLiteral("Wrong File Format !"), TMsgDlgType::mtCustom, mbOK);
            return nullptr;
        }
        ReadColonyList(*plate, folder);
        TakePlateImage(*plate, folder);
    }
    if (plate->PlateName.isEmpty()) plate->PlateName = LastFolderName(path);
    return plate;
}

int TPlate::Add(const QString& fname, bool Checkpng) {
    auto s = std::make_unique<TSample>();
    s->sName = GetBaseName(fname);
    s->Checked = true;
    const QFileInfo file(fname);
    if (file.isFile()) {
        if (Checkpng && file.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 && !HasMark(fname))
            return -1;
        try {
            s->SetImage(TSampleBitmap::LoadFromFile(fname));
        } catch (const EFOpenError& e) {
            LogIfStarted(e.Message());  // marked, but its image data is damaged
            return -1;
        }
        int x = 0, y = 0;
        CenterSampleImage(*s->Image(), x, y, false);
        s->CenterX = x;
        s->CenterY = y;
    }
    TDBList<TSample>::Add(std::move(s));
    return Count() - 1;
}

}  // namespace zentrel
