// The plate export folder. Normal mode writes one plate into its own folder:
// B_N001.png ... (B the folder's name), B_N001_HDR.png for HDR images,
// B_N001.dat raw float images on request, B_N001.csv acquisition tables,
// "SCV.txt", "ColonyXY.csv", "METADATA.txt" and "AIM.png". One-folder mode
// writes only the colony images of many plates into one folder, B being the
// plate's DBName_ID_PlateName. Every PNG carries the tEXt "bDCM" with the
// plate camera's serial number, the mark of an image written here.

#include "analysis/plates/Plate.h"

#include "analysis/FeatureRegistry.h"
#include "analysis/plates/ExportTexts.h"
#include "core/services/Syslogger.h"
#include "core/text/FileHelpers.h"
#include "core/text/TextHelpers.h"
#include "core/windows/BusyCursor.h"
#include "imaging/images/PngImage.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zentrel {

namespace {

// What every colony of one export shares.
struct TExportJob {
    QString Stem;  // folder and base name
    bool ApplyFilters = false;
    bool Colorify = false;
    int32_t Halfs = 0;
    bool binary = false;
    bool CutCorners = false;
    bool History = false;
    QByteArray Serial;
};

bool Confirm(const QString& text) {
    return MessageDlg(text, TMsgDlgType::mtWarning, mbYes | mbCancel) == mrYes;
}

// Asks before a file of the folder's name or the image and text files of an
// existing folder are deleted; false when the operator declines.
bool MakeRoom(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        if (!Confirm("File exists: " + path + " Would you like to delete the file?")) return false;
        QFile::remove(path);
    }
    if (!QFileInfo(path).isDir()) return true;
    QStringList files;
    for (const char* mask : {"*.bmp", "*.png", "*.csv", "*.txt"}) AddFileNames(path, QString::fromLatin1(mask), files);
    if (files.isEmpty()) return true;
    if (!Confirm("Directory exists: " + path + " Would you like to delete the directory with all scatter files?"))
        return false;
    for (const QString& name : files) QFile::remove(QDir(path).filePath(name));
    return true;
}

QString FolderName(QString path) {
    path.replace('\\', '/');
    while (path.endsWith('/')) path.chop(1);
    return GetBaseName(path);
}

std::unique_ptr<TSampleBitmap> Filtered(const TSampleBitmap& image) {
    TFeatureExtractorList* filters = RegisteredFilters();
    if (!filters) return image.CreateCopy();
    if (filters->size != image.Size()) filters->Init(image.Width());
    return filters->ApplyFilters(image);
}

// Every file of the folder is written whole beside its name and then takes
// it, so a failed export (a full disk, a file-size limit) leaves no cut
// file that would make the folder unreadable for the import.
void SaveMarkedPng(TPngImage& png, const QByteArray& serial, const QString& fileName) {
    png.AddText("bDCM", serial);
    SaveFileAtomically(fileName, png.Encode(), false);
}

void SaveMarkedPng(const TSampleBitmap& image, const TExportJob& job, const QString& fileName) {
    TPngImage png = job.Colorify ? image.AsPseudoColorPng() : image.AsPng();
    SaveMarkedPng(png, job.Serial, fileName);
}

void SaveFloatFile(const TSampleBitmap& image, const QString& fileName) {
    TMemoryStream bytes;
    image.ExportAsFloat32(bytes);
    SaveFileAtomically(fileName, bytes.Bytes(), false);
}

QByteArray Lines(const QByteArrayList& lines) { return lines.join("\r\n") + "\r\n"; }

void ExportSample(TSample& s, const TExportJob& job) {
    const QString stem = job.Stem + "_N" + PadZeros(QString::number(s.xydr.ind + 1), 3);
    if (TSampleBitmap* image = s.Image()) {
        if (job.CutCorners) image->CutCorners();
        std::unique_ptr<TSampleBitmap> out = job.ApplyFilters ? Filtered(*image) : image->CreateCopy();
        if (job.Halfs > 0) out->HalfSize(job.Halfs);
        if (job.binary) SaveFloatFile(*out, stem + ".dat");
        SaveMarkedPng(*out, job, stem + ".png");
    }
    if (s.HDRLog) {
        if (job.CutCorners) s.HDRLog->CutCorners();
        SaveMarkedPng(*s.HDRLog, job, stem + "_HDR.png");
    }
    if (job.History && !s.History.empty()) {
        QByteArrayList lines{HistoryColumnsLine};
        for (const TImageInfo& info : s.History) lines.append(HistoryLine(info));
        SaveFileAtomically(stem + ".csv", Lines(lines), false);
    }
}

// "SCV.txt", "ColonyXY.csv", "METADATA.txt" and "AIM.png".
void ExportPlateFiles(TPlate& plate, const QString& folder, bool CheckedOnly, const QByteArray& serial) {
    if (plate.DPM == 0) plate.DPM = 10;
    QByteArrayList scv{ScvDomainLine(plate.Image.width(), plate.Image.height(), plate.DPM), ScvColumnsLine};
    QByteArrayList xy{ColonyXYColumnsLine};
    for (const auto& s : plate) {
        if (CheckedOnly && !s->Checked) continue;
        scv.append(ScvLine(s->xydr));
        xy.append(ColonyXYLine(s->xydr));
    }
    SaveFileAtomically(folder + "SCV.txt", Lines(scv), false);
    SaveFileAtomically(folder + "ColonyXY.csv", Lines(xy), false);
    SaveFileAtomically(folder + "METADATA.txt", MetadataText(plate), false);
    if (plate.Image.isNull()) return;
    TPngImage png(plate.Image);
    SaveMarkedPng(png, serial, folder + "AIM.png");
}

}  // namespace

void TPlate::ExportToDir(const QString& path, bool ApplyFilters, bool CheckedOnly, bool Colorify, int32_t Halfs,
                         bool binary, bool OneDir, bool CutCorners) {
    if (!OneDir && !MakeRoom(path)) return;
    const TBusyCursor busy;
    QDir().mkpath(path);
    const QString folder = NormalizeFolder(QString(path).replace('\\', '/'));
    if (CheckedOnly) RenumberChecked();
    TExportJob job{{}, ApplyFilters, Colorify, Halfs, binary, CutCorners, !OneDir, QByteArray::number(CameraSerial)};
    // The plate's name comes from the database: its separators must not
    // lead the files out of the shared folder.
    job.Stem = folder + (OneDir ? SafeFileName(DBName_ID_PlateName()) : FolderName(path));
    for (int i = 0; i < Count(); ++i) {
        if (SyslogStarted()) Syslog().Progress(int(Round(double(i * 100 + 100) / Count())));
        if (!CheckedOnly || GetSample(i)->Checked) ExportSample(*GetSample(i), job);
    }
    if (!OneDir) ExportPlateFiles(*this, folder, CheckedOnly, job.Serial);
}

}  // namespace zentrel
