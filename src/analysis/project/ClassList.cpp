/*
 * Keeps the classes of a project in order, answers lookups across them, and moves the project to
 * and from streams. Sample lookups walk the classes in list order, so a sample's place depends on
 * the classes before it. Writing is one fixed sequence of blocks, and loading reads the same
 * sequence with gates for older layouts, so the two sides must change together. Loading appends
 * classes through Add, which marks the project unsaved, so the saved flag is set last. The
 * database stream and the hash share one writer, so a change there alters both.
 */
#include "analysis/project/ClassList.h"

#include "core/services/ErrorMessages.h"
#include "core/streams/Streamtools.h"
#include "platform/Dialogs.h"

#include <QCryptographicHash>
#include <QFile>

namespace zentrel {

TClassList::TClassList() = default;

TClassList::~TClassList() { Clear(); }

int TClassList::Add(std::unique_ptr<TPlateList> aPlateList) {
    if (!aPlateList) return -1;
    TDBList<TPlateList>::Add(std::move(aPlateList));
    fSaved = false;
    return Count() - 1;
}

void TClassList::Delete(int i) {
    if (!InRange(i)) return;
    TDBList<TPlateList>::Delete(i);
    fSaved = false;
}

void TClassList::DeletePlateList(const TPlateList* pl) {
    for (int i = 0; i < Count(); ++i)
        if (Items(i) == pl) {
            Delete(i);
            break;
        }
    fSaved = false;
}

void TClassList::DeletePlate(const TPlate* pl) {
    for (const auto& c : *this) c->DeletePlate(pl);
    fSaved = false;
}

std::unique_ptr<TPlateList> TClassList::SetPlateList(int i, std::unique_ptr<TPlateList> pl) {
    fSaved = false;
    return InRange(i) ? Put(i, std::move(pl)) : nullptr;
}

bool TClassList::Belongs(const TPlate* aPlate) const {
    for (const auto& c : *this)
        if (c->Belongs(aPlate)) return true;
    return false;
}

int TClassList::IndexByClassName(const QString& cn) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->cname.compare(cn, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Tries numbers from 1 up and takes the first free one: with "class1" and "Class3" present it
// gives "Class2", since the comparison ignores case.
QString TClassList::DefaultClassName() const {
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Class%1").arg(n);
        if (IndexByClassName(name) < 0) return name;
    }
}

QString TClassList::NameOfClass(int i) const {
    if (!InRange(i)) return QStringLiteral("N/A");
    const QString& name = Items(i)->cname;
    return name.trimmed().isEmpty() ? QString::number(i) : name;
}

std::vector<TSample*> TClassList::GetSampleList() const {
    std::vector<TSample*> result;
    for (const auto& c : *this) {
        const auto s = c->GetSampleList();
        result.insert(result.end(), s.begin(), s.end());
    }
    return result;
}

// Turns a project-wide index into one within a class by subtracting the checked counts passed
// over. With 3 and 2 checked samples, n = 4 becomes 1 in the second class. It relies on SelTotal
// matching the length of GetSampleList.
TSample* TClassList::GetSelSample(int n) const {
    for (const auto& c : *this) {
        const int sel = c->SelTotal();
        if (n < sel) return n >= 0 ? c->GetSampleList()[static_cast<size_t>(n)] : nullptr;
        n -= sel;
    }
    return nullptr;
}

int TClassList::GetMinSelSampleDimention() const {
    if (Count() == 0) return 0;
    int result = Items(0)->GetMinSelSampleDimention();
    for (const auto& c : *this) result = std::min(result, c->GetMinSelSampleDimention());
    return result;
}

void TClassList::Clear() {
    TDBList<TPlateList>::Clear();
    SVM.reset();
    PC.clear();
    LastName.clear();
    Trained = false;
}

int TClassList::Total() const {
    int n = 0;
    for (const auto& c : *this) n += c->FileCount();
    return n;
}

int TClassList::SelTotal() const {
    int n = 0;
    for (const auto& c : *this) n += c->SelTotal();
    return n;
}

int TClassList::MaxDirCount() const {
    int n = 0;
    for (const auto& c : *this) n = std::max(n, c->Count());
    return n;
}

// ---- streams ----

namespace {

const QByteArray ProjectMagic("DBP", 3);

// Skips count bytes, refusing a count that the stream cannot hold.
void SkipChecked(TStream& st, int64_t count) {
    if (count < 0 || count > st.BytesLeft()) throw EReadError(QStringLiteral("Stream Read Error"));
    st.Seek(count, TSeekOrigin::soCurrent);
}

}  // namespace

void TClassList::SaveToStream(TStream& st) {
    st.WriteBuffer(ProjectMagic.constData(), ProjectMagic.size());
    WriteInt32(st, StreamVersion);
    WriteByte(st, Trained ? 1 : 0);
    WriteStringAsAnsi(st, LastName);
    WriteDoubleArray(st, FeatureNorm);
    WriteDoubleArray(st, FeatureOffset);
    FeatureSetNew.SaveToStream(st);
    FilterSet.SaveToStream(st);
    ClassifierPars.SaveToStream(st);
    WriteByte(st, Classifier);
    WriteDoubleMatrix(st, PC);
    WriteFeatureMap(st, FeatureMap);
    WriteByte(st, SVM ? 1 : 0);
    if (SVM) SVM->SaveToStream(st);
    WriteInt32(st, Count());
    for (const auto& c : *this) c->SaveToStream(st);
    fSaved = true;
}

// A wrong magic shows a message and returns with the project's fields untouched, without an
// exception. Classes are added to those already held, which is why LoadFromFile clears first.
void TClassList::LoadFromStream(TStream& st) {
    QByteArray magic(ProjectMagic.size(), '\0');
    const int64_t got = st.Read(magic.data(), magic.size());
    if (got != magic.size() || magic != ProjectMagic) {
        MessageDlg(QStringLiteral("It is not a project file! Scram!"), TMsgDlgType::mtError, mbOK);
        return;
    }
    // A version number above 13 is read with the version 13 layout.
    const int32_t v = std::min(ReadInt32(st), StreamVersion);
    LoadVersionedBody(st, v);
    fSaved = true;
}

void TClassList::LoadVersionedBody(TStream& st, int32_t v) {
    Trained = ReadByte(st) != 0;
    LastName = ReadAnsiString(st);
    if (v < 3) SkipChecked(st, 16);
    if (v >= 2) {
        FeatureNorm = ReadDoubleArray(st);
        FeatureOffset = ReadDoubleArray(st);
        if (v >= 3 && v <= 10) SkipChecked(st, ReadInt32(st));
    }
    FeatureSetNew.Clear();
    FilterSet.Clear();
    if (v >= 9) {
        // The list loader needs a parameter object; what it puts there is discarded, and from
        // version 13 the parameters have their own block.
        TClassifierPars dropped;
        FeatureSetNew.LoadFromStream(st, dropped);
        if (v >= 12) FilterSet.LoadFromStream(st, dropped);
        if (v >= 13) ClassifierPars.LoadFromStream(st);
    } else {
        // Below version 9 just the histogram equalisation flag is carried over: set outright up to
        // version 5, left at its default in 6, read from the stream in 7 and 8.
        TFeatureset old;
        if (v <= 5) {
            SkipChecked(st, 41);
            old.HistogramEqualization = true;
        } else if (v == 6) {
            SkipChecked(st, 59);
        } else {
            old.LoadFromStream(st);
        }
        if (old.HistogramEqualization) TFeatureDataList::AddHistoEqualization();
    }
    if (v >= 5) {
        Classifier = ReadByte(st) == cSVM ? cSVM : cNone;
    } else {
        uint8_t record[97];
        st.ReadBuffer(record, sizeof(record));
        // Bit value 2 of the first byte selects the model, so 3 gives cSVM and 1 gives cNone.
        Classifier = (record[0] & 2) ? cSVM : cNone;
    }
    FeatureMap.clear();
    if (v < 4) {
        // Braces evaluate left to right, so the first array in the stream becomes the first axis;
        // a function call's arguments would not promise that order.
        PC = {ReadDoubleArray(st), ReadDoubleArray(st)};
        ClassifierPars.PCACount = 2;
        ClassifierPars.PCAReduction = 0;
        ClassifierPars.PCAPercent = 100;
    } else {
        if (v < 8) {
            ClassifierPars.PCAReduction = ReadInt32(st);
            ClassifierPars.PCACount = ReadInt32(st);
            ClassifierPars.PCAPercent = ReadDouble(st);
        }
        PC = ReadDoubleMatrix(st);
        if (v >= 10) ReadFeatureMap(st, FeatureMap);
    }
    if (ReadByte(st) == 1) {
        SVM = std::make_unique<TSVMmodel>();
        if (!SVM->LoadFromStream(st)) throw EReadError(QStringLiteral("Stream Read Error"));
    } else {
        SVM.reset();
    }
    LoadClasses(st);
}

void TClassList::LoadClasses(TStream& st) {
    // The product below is formed in 64 bits so a huge count cannot wrap past the check; with 100
    // bytes left, 9 classes (108 bytes) are refused.
    const int32_t n = ReadInt32(st);
    // A plate-list stream is at least its version, name and plate count.
    if (n < 0 || int64_t(n) * 12 > st.BytesLeft()) throw EReadError(QStringLiteral("Stream Read Error"));
    for (int32_t i = 0; i < n; ++i) {
        auto pl = std::make_unique<TPlateList>();
        pl->LoadFromStream(st);
        // The callback holds this project's address, so it must not be called after the project is
        // gone.
        pl->SetOnGetNameOfClass([this](int32_t k) { return NameOfClass(k); });
        Add(std::move(pl));
    }
}

void TClassList::LoadFromFile(const QString& fname) {
    // Tested before Clear, so a missing file leaves the loaded project as it was.
    if (!QFile::exists(fname)) return;
    Clear();
    TFileStream st(fname, TFileMode::fmOpenRead);
    LoadFromStream(st);
}

void TClassList::SaveToHashStream(TStream& st) const {
    WriteByte(st, Trained ? 1 : 0);
    WriteDoubleArray(st, FeatureNorm);
    WriteDoubleArray(st, FeatureOffset);
    WriteByte(st, Classifier);
    WriteDoubleMatrix(st, PC);
    WriteFeatureMap(st, FeatureMap);
}

void TClassList::SaveToDBStream(TStream& st) {
    WriteInt32(st, DBStreamVersion);
    SaveToHashStream(st);
    fSaved = true;
}

void TClassList::LoadFromDBStream(TStream& st) {
    const int32_t v = ReadInt32(st);
    Trained = ReadByte(st) != 0;
    LoadDoubleArray(st, FeatureNorm);
    LoadDoubleArray(st, FeatureOffset);
    // Version 10 has both this length-prefixed block and the feature map, so both gates apply to
    // it.
    if (v <= 10) SkipChecked(st, ReadInt32(st));
    Classifier = ReadByte(st) == cSVM ? cSVM : cNone;
    PC = ReadDoubleMatrix(st);
    FeatureMap.clear();
    if (v >= 10) ReadFeatureMap(st, FeatureMap);
    fSaved = true;
}

// Classes enter in list order, so reordering them changes the hash unless their own hashes are
// equal. LastName, the filter set and the classifier parameters are not written to it here.
QByteArray TClassList::Hash() const {
    TMemoryStream st;
    SaveToHashStream(st);
    FeatureSetNew.SaveToStream(st);
    if (SVM) SVM->SaveToStream(st);
    for (const auto& c : *this) {
        const QByteArray h = c->Hash();
        st.WriteBuffer(h.constData(), h.size());
    }
    return QCryptographicHash::hash(st.Bytes(), QCryptographicHash::Md5).toHex();
}

}  // namespace zentrel
