// The plate's contents: life, the sample list, backup, copies, the path and
// colour setters, selections, the HDR exchange, purging, names and look-ups.

#include "analysis/plates/Plate.h"

#include "core/services/Syslogger.h"
#include "core/text/TextHelpers.h"
#include "platform/AnsiCodec.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>

namespace zentrel {

namespace {

// The folder part of a file name, up to and including its last separator.
QString FolderOf(const QString& name) {
    // A name without a separator gives cut -1, so left(0) answers an empty folder. Taking the
    // later of the two separators copes with mixed names: "a\b/c.png" has the folder "a\b/".
    const qsizetype cut = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    return name.left(cut + 1);
}

QString FileNameOf(const QString& name) { return name.mid(FolderOf(name).size()); }

// Links the sample to the file of its name in the folder when that file
// holds a picture; otherwise the sample keeps its name and its image.
void RelinkSample(TSample& s, const QString& folder) {
    const QString fileName = folder + FileNameOf(s.sName);
    if (!QFileInfo(fileName).isFile()) return;
    try {
        // When the file cannot be opened the load throws before SetImage runs, so the sample keeps
        // both its image and its name; sName changes only once the new image is in place.
        s.SetImage(TSampleBitmap::LoadFromFile(fileName));
    } catch (const EFOpenError& e) {
        LogIfStarted(e.Message());
        return;
    }
    s.sName = fileName;
}

}  // namespace

TPlate::TPlate() : SpotList(std::make_unique<TSpotList>()) {}

TPlate::~TPlate() { MoveBack(); }

// Samples parked by MoveToBackup are not touched, so a later MoveBack still brings them back.
void TPlate::Clear() {
    TDBList<TSample>::Clear();
    Image = QImage();
    AgarCompensation = 0.0;
    HashBefore.clear();
    Saved = true;
}

void TPlate::ClearSampleList() { TDBList<TSample>::Clear(); }

std::unique_ptr<TSample> TPlate::SetSample(int i, std::unique_ptr<TSample> Sample) {
    return Put(i, std::move(Sample));
}

void TPlate::DeleteAllExceptClass(int32_t ClassNumber) {
    // Runs from the end because a deletion moves the later samples down by one; going forwards
    // would skip the sample after each deleted one.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetSample(i)->ClassN != ClassNumber) Delete(i);
}

void TPlate::Replace(int n, std::unique_ptr<TSample> Sample) {
    Delete(n);
    // Count is read after the deletion, so replacing the last of 3 samples (n = 2, Count now 2)
    // goes through Add, which puts the new one at index 2 again.
    if (n < 0 || n > Count() - 1)
        Add(std::move(Sample));
    else
        Insert(n, std::move(Sample));
}

void TPlate::MoveToBackup() {
    // A backup already held is kept: a second call returns at once and leaves the present samples
    // in the list.
    if (Backup) return;
    Backup = std::make_unique<TDBList<TSample>>();
    Backup->DBId = DBId;
    while (Count() > 0) Backup->Add(Extract(0));
}

void TPlate::MoveBack() {
    // This test has to come before the Clear, or a call without a backup would empty the plate.
    // With a backup, the samples added since MoveToBackup are freed and the old ones return in
    // their old order.
    if (!Backup) return;
    TDBList<TSample>::Clear();
    while (Backup->Count() > 0) Add(Backup->Extract(0));
    Backup.reset();
}

void TPlate::AssignPlateInfo(const TPlate& Plate) {
    Lab = Plate.Lab;
    CatalogNumber = Plate.CatalogNumber;
    Experiment = Plate.Experiment;
    Barcode = Plate.Barcode;
    PlateName = Plate.PlateName;
    DeviceID = Plate.DeviceID;
    RobotID = Plate.RobotID;
    UserName = Plate.UserName;
    PlatingDateTime = Plate.PlatingDateTime;
    IncubationTime = Plate.IncubationTime;
    Temperature = Plate.Temperature;
    Media = Plate.Media;
    Source = Plate.Source;
    Colonyid = Plate.Colonyid;
}

std::unique_ptr<TPlate> TPlate::ClonNoSamples() const {
    auto p = std::make_unique<TPlate>();
    p->Selected = Selected;
    p->PlateName = PlateName;
    p->DeviceID = DeviceID;
    p->CameraSerial = CameraSerial;
    p->UserName = UserName;
    p->UpdateTime = UpdateTime;
    p->DateTime = DateTime;
    p->PlatingDateTime = PlatingDateTime;
    p->IncubationTime = IncubationTime;
    p->Media = Media;
    p->Source = Source;
    p->Host = Host;
    p->dbname = dbname;
    p->Lab = Lab;
    p->CatalogNumber = CatalogNumber;
    p->Experiment = Experiment;
    p->DPM = DPM;
    p->AgarCompensation = AgarCompensation;
    p->HashBefore = HashBefore;
    p->Colonyid = Colonyid;
    p->PlateImageRect = PlateImageRect;
    p->PlateImageScale = PlateImageScale;
    p->Exposure = Exposure;
    p->Parameters = Parameters;
    p->Saved = Saved;
    p->CheckedOnlyHash = CheckedOnlyHash;
    p->Thumb = Thumb.copy();
    p->Image = Image.copy();
    return p;
}

bool TPlate::IsImageColor() const { return HasImage() && Image.depth() == 24; }

void TPlate::SetPath(const QString& Value) {
    fPath = Value.trimmed().replace('\\', '/');
    if (!fPath.isEmpty() && !fPath.endsWith('/')) fPath += '/';
    if (Count() == 0) return;
    // The first sample's folder stands for the whole list; when it matches, apart from case and
    // kind of separator, no image is loaded again.
    if (FolderOf(GetSample(0)->sName).replace('\\', '/').compare(fPath, Qt::CaseInsensitive) == 0) return;
    for (const auto& s : *this) RelinkSample(*s, fPath);
}

void TPlate::SetColor(TColor Value) {
    fColor = Value;
    for (const auto& s : *this) s->Color = Value;
}

void TPlate::SetClass(int32_t n) {
    for (const auto& s : *this) s->ClassN = n;
}

int TPlate::ClassCount(int32_t n) const {
    return int(std::count_if(begin(), end(), [n](const auto& s) { return s->ClassN == n; }));
}

bool TPlate::Classified() const {
    return std::any_of(begin(), end(), [](const auto& s) { return s->ClassN >= 0; });
}

int TPlate::SelCount() const {
    return int(std::count_if(begin(), end(), [](const auto& s) { return s->Checked; }));
}

int TPlate::GetSelCountofClass(int32_t ClassNum) const {
    return int(std::count_if(begin(), end(),
                             [ClassNum](const auto& s) { return s->Checked && s->ClassN == ClassNum; }));
}

// The && lets seen advance at checked samples only: with the checks no, yes, no, yes, i = 1
// answers index 3. Count(), one past the last index, means that fewer samples are checked.
int TPlate::CheckedIndex(int i) const {
    int seen = 0;
    for (int k = 0; k < Count(); ++k)
        if (GetSample(k)->Checked && seen++ == i) return k;
    return Count();
}

TSample* TPlate::GetSelSampleofClass(int i, int32_t ClassNum) const {
    int seen = 0;
    for (const auto& s : *this)
        if (s->Checked && s->ClassN == ClassNum && seen++ == i) return s.get();
    return nullptr;
}

// Numbers the checked samples from 0 in list order. Unchecked samples keep their old ind, which
// may equal a new one, so ind is unique only among the checked; ExportToDir builds its file names
// from ind + 1.
int TPlate::RenumberChecked() {
    int n = 0;
    for (const auto& s : *this)
        if (s->Checked) s->xydr.ind = n++;
    return n;
}

// Answers INT_MAX when no checked sample has an image, so callers must test for that before using
// the value as a size.
int TPlate::GetMinSelSampleDimention() const {
    int smallest = INT_MAX;
    for (const auto& s : *this)
        if (s->Checked && s->Image())
            smallest = std::min({smallest, int(s->Image()->Width()), int(s->Image()->Height())});
    return smallest;
}

std::vector<TPointF> TPlate::SamplesPoints() const {
    std::vector<TPointF> points;
    for (const auto& s : *this) points.push_back(s->xydr.AsPointF());
    return points;
}

bool TPlate::HasHDR() const {
    return std::any_of(begin(), end(), [](const auto& s) { return s->HDRLog != nullptr; });
}

// The HDR image is moved out first, because HDRLog is about to receive the normal image and would
// otherwise free it. The centre is saved before and written back after, so nothing the image
// exchange does to it lasts. For a sample without an HDR image, SetImage gets null and the picture
// waits in HDRLog until the next swap.
void TPlate::SwapHDR() {
    for (const auto& s : *this) {
        const int32_t cx = s->CenterX, cy = s->CenterY;
        std::unique_ptr<TSampleBitmap> hdr = std::move(s->HDRLog);
        s->HDRLog = s->ReleaseImage();
        s->SetImage(std::move(hdr));
        s->CenterX = cx;
        s->CenterY = cy;
        std::swap(s->mygoodness, s->mygoodnesshdr);
        std::swap(s->Checked, s->CheckedHDR);
        std::swap(s->Fingerprint, s->Fingerprinthdr);
    }
}

// Without an HDR image, Checked alone decides. With one, there are four cases: only CheckedHDR set
// moves the HDR image, fingerprint and score into the normal place; only Checked set drops the HDR
// image; both set keeps both images; neither set deletes the sample. The loop runs backwards so
// that deletions do not shift samples still to be visited.
void TPlate::Purge() {
    for (int i = Count() - 1; i >= 0; --i) {
        TSample& s = *GetSample(i);
        if (!s.HDRLog) {
            if (!s.Checked) Delete(i);
        } else if (!s.Checked && s.CheckedHDR) {
            s.SetImage(std::move(s.HDRLog));
            s.Checked = true;
            s.CheckedHDR = false;
            s.Fingerprint = std::move(s.Fingerprinthdr);
            s.Fingerprinthdr.clear();
            s.mygoodness = s.mygoodnesshdr;
        } else if (s.Checked && !s.CheckedHDR) {
            s.HDRLog.reset();
        } else if (!s.Checked) {
            Delete(i);
        }
    }
    // Numbering needs its own pass, since the final indexes are known only after all deletions.
    for (int i = 0; i < Count(); ++i) {
        GetSample(i)->xydr.ind = i;
        GetSample(i)->SetDefaultName();
    }
}

// The list gets plain pointers while the plate keeps ownership and its own order, so the pointers
// are good only as long as the samples stay in the plate.
std::unique_ptr<TSortSampleList> TPlate::CreateSortedList(TSortOrder SortOrder, bool Desc) {
    auto list = std::make_unique<TSortSampleList>();
    for (const auto& s : *this) list->Add(s.get());
    list->Sort(SortOrder, Desc);
    LastSortOrder = SortOrder;
    LastSortDesc = Desc;
    return list;
}

QString TPlate::PlateNameWithIncubation() const {
    return (PlateName + ' ' + FormatMinutes(int(IncubationTime))).trimmed();
}

QString TPlate::Time_PlateName_Incubation() const {
    const QDateTime t = ToQDateTime(DateTime);
    return t.toString(QStringLiteral("yyyyMMdd_HHmmss")) + '_' + PlateName + '_' +
           FormatMinutes(int(IncubationTime));
}

QString TPlate::ID_PlateName() const {
    // The number is filled with zeros to six digits: DBId 42 with the name "A" gives "000042_A".
    return QStringLiteral("%1_%2").arg(DBId, 6, 10, QLatin1Char('0')).arg(PlateName);
}

QString TPlate::DBName_ID_PlateName() const {
    return dbname.isEmpty() ? ID_PlateName() : FromAnsi(dbname) + '_' + ID_PlateName();
}

// Takes plate millimetres and answers the first sample in list order whose circle holds the point,
// not the nearest one. The comparison is strict, so a sample with D = 0 is never found.
TSample* TPlate::FindSample(double x, double y) const {
    for (const auto& s : *this)
        if (std::hypot(s->xydr.X - x, s->xydr.Y - y) < s->xydr.D / 2) return s.get();
    return nullptr;
}

// Eps starts as the distance to beat, so a sample exactly Eps away does not count, and of two
// equally near samples the earlier wins. With Eps 0.5 and distances 0.4, 0.2, 0.2 the answer is 1;
// with none nearer than Eps it is -1.
int TPlate::FindClosest(double x, double y, double Eps) const {
    int best = -1;
    double bestDistance = Eps;
    for (int i = 0; i < Count(); ++i) {
        const double d = std::hypot(GetSample(i)->xydr.X - x, GetSample(i)->xydr.Y - y);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

TSample* TPlate::FindSampleByDBID(int32_t ID) const {
    for (const auto& s : *this)
        if (s->DBId == ID) return s.get();
    return nullptr;
}

TSample* TPlate::FindSampleByID(int64_t ID, bool HDR) const {
    for (const auto& s : *this)
        if ((HDR ? s->IDhdr : s->ID) == ID) return s.get();
    return nullptr;
}

// Gives one radius and one intensity for each point of the active spot, unsorted. Without an
// active spot it answers false and leaves both vectors as they were. DPM must not be 0: at DPM 10,
// a point 3 columns and 4 rows from the mass centre has the radius 0.5 mm.
bool TPlate::GetRadialDistribution(std::vector<double>& Radius, std::vector<double>& Intensity) const {
    const TPointList* spot = SpotList->ActiveSpot();
    if (!spot) return false;
    const TPointDouble c = spot->MassCenter();
    Radius.clear();
    Intensity.clear();
    for (int i = 0; i < spot->Count(); ++i) {
        const TPoint& p = spot->data(i);
        Radius.push_back(std::hypot(c.X - p.X, c.Y - p.Y) / DPM);
        // A spot point outside the image counts as 0 rather than being skipped, which keeps the
        // two vectors in step. Red serves as the grey value.
        Intensity.push_back(Image.valid(p.X, p.Y) ? qRed(Image.pixel(p.X, p.Y)) : 0);
    }
    return true;
}

}  // namespace zentrel
