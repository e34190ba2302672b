/*
 * Saves and loads a profile through one table that pairs each ini key with a pointer to the field
 * it fills. Saving, loading and the list of key names all walk this table, so they agree on names
 * and order. std::visit picks the text, integer or Boolean overload from the pointer's type. A new
 * setting needs a table entry, or it is neither saved nor loaded.
 */
#include "app/instrument/Profile.h"

#include <QFileInfo>
#include <functional>
#include <variant>
#include <vector>

#include "core/streams/Streamtools.h"
#include "database/constants/Constants1.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

const QString Section = QStringLiteral("Profile");

using TField = std::variant<QString TProfile::*, int TProfile::*, bool TProfile::*>;

// Field is a pointer to member, so one table serves every TProfile object.
struct TKey {
    const char* Name;
    TField Field;
};

// The keys in file order with the fields they hold.
const std::vector<TKey>& Keys() {
    // The spelling of each key is part of the file format: after a rename, existing files no
    // longer supply that value and the field keeps what it had. The order here is the order in
    // which a new file is written.
    static const std::vector<TKey> keys = {
        {"Profile", &TProfile::Profile},
        {"PlateWidth", &TProfile::PlateWidth},
        {"PlateHeight", &TProfile::PlateHeight},
        {"Radius", &TProfile::Radius},
        {"RoundPlate", &TProfile::RoundPlate},
        {"AutoExposure", &TProfile::AutoExposure},
        {"MagicNumber", &TProfile::MagicNumber},
        {"MaxColonyNumber", &TProfile::MaxColonyNumber},
        {"DynamicRange", &TProfile::DynamicRange},
        {"HDRExposure", &TProfile::HDRExposure},
        {"HDRDecades", &TProfile::HDRDecades},
        {"Goodness", &TProfile::Goodness},
        {"ThicknessName", &TProfile::ThicknessName},
        {"AgarThickness", &TProfile::AgarThickness},
        {"ThiknessCompensation", &TProfile::ThiknessCompensation},
        {"LensDistance", &TProfile::LensDistance},
        {"MaxDiameter", &TProfile::MaxDiameter},
        {"MinDiameter", &TProfile::MinDiameter},
        {"Roundness", &TProfile::Roundness},
        {"Threshold", &TProfile::Threshold},
        {"Filter", &TProfile::Filter},
        {"FilterHalfWidth", &TProfile::FilterHalfWidth},
        {"Rank", &TProfile::Rank},
        {"RankAveraging", &TProfile::RankAveraging},
        {"FindingCenterTresholdLow", &TProfile::FindingCenterTresholdLow},
        {"FindingCenterTresholdHigh", &TProfile::FindingCenterTresholdHigh},
        {"MaxSteps", &TProfile::MaxSteps},
    };
    return keys;
}

struct TWriter {
    TIniFile& File;
    const TProfile& P;
    QString Key;
    void operator()(QString TProfile::*f) const { File.WriteString(Section, Key, P.*f); }
    void operator()(int TProfile::*f) const { File.WriteInteger(Section, Key, P.*f); }
    void operator()(bool TProfile::*f) const { File.WriteBool(Section, Key, P.*f); }
};

// Passes the field's present value as the default, which is how an absent key leaves it alone.
struct TReader {
    const TIniFile& File;
    TProfile& P;
    QString Key;
    void operator()(QString TProfile::*f) const { P.*f = File.ReadString(Section, Key, P.*f); }
    void operator()(int TProfile::*f) const { P.*f = File.ReadInteger(Section, Key, P.*f); }
    void operator()(bool TProfile::*f) const { P.*f = File.ReadBool(Section, Key, P.*f); }
};

}  // namespace

const QStringList& ProfileKeys() {
    static const QStringList names = [] {
        QStringList list;
        for (const TKey& key : Keys()) list << QLatin1String(key.Name);
        return list;
    }();
    return names;
}

void TProfile::SaveToFile(const QString& FileName) const {
    TIniFile file(FileName);
    // Batch groups the writes of the loop, so the file is not rewritten for each key.
    file.Batch([&] {
        for (const TKey& key : Keys()) std::visit(TWriter{file, *this, QLatin1String(key.Name)}, key.Field);
    });
}

void TProfile::LoadFromFile(const QString& FileName) {
    TIniFile file(FileName);
    // Reads into a copy that replaces the record only after the last key, so an exception midway
    // cannot leave old and new settings mixed.
    TProfile read = *this;
    file.Batch([&] {
        for (const TKey& key : Keys()) std::visit(TReader{file, read, QLatin1String(key.Name)}, key.Field);
    });
    *this = read;
}

// Trimming makes " Agar 1 " and "Agar 1" the same file, and hex text keeps characters such as a
// slash out of the file name.
QString ProfileFileName(const QString& Name) { return ProfilesFolder() + StringToHex(Name.trimmed()) + ".ini"; }

QString ProfileNameOfFile(const QString& FileName) {
    const QString name = QFileInfo(FileName).fileName();
    // Cuts at the last dot; a name without one is decoded whole.
    const int dot = name.lastIndexOf('.');
    return HexToString(dot < 0 ? name : name.left(dot));
}

}  // namespace zentrel
