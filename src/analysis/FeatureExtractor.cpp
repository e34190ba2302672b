#include "analysis/FeatureExtractor.h"

#include "analysis/FeatureData.h"
#include "analysis/FeatureRegistry.h"
#include "core/streams/Streamtools.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QListWidget>
#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

[[noreturn]] void RaiseConvertError(const QVariant& value, const char* type) {
    throw Exception(QStringLiteral("'%1' is not a valid %2 value")
                        .arg(value.toString(), QLatin1String(type)));
}

}  // namespace

int32_t VariantToInt(const QVariant& value) {
    if (!value.isValid()) return 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return static_cast<int32_t>(std::nearbyint(value.toDouble()));
    bool ok = false;
    const int32_t result = value.toInt(&ok);
    if (!ok) RaiseConvertError(value, "integer");
    return result;
}

double VariantToDouble(const QVariant& value) {
    if (!value.isValid()) return 0.0;
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok) RaiseConvertError(value, "floating point");
    return result;
}

bool VariantToBool(const QVariant& value) {
    if (!value.isValid()) return false;
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    return VariantToDouble(value) != 0.0;
}

TFeatureExtractor::TFeatureExtractor(bool AIsFilter) : IsFilter(AIsFilter) {}

QVariant& TFeatureExtractor::ParSlot(int n) const {
    const size_t count = static_cast<size_t>(std::max(ParCount(), 0));
    if (fParValue.size() < count) fParValue.resize(count);
    if (n < 0 || static_cast<size_t>(n) >= fParValue.size())
        throw Exception(QStringLiteral("Parameter index %1 out of range").arg(n));
    return fParValue[static_cast<size_t>(n)];
}

QVariant TFeatureExtractor::GetParValue(int n) const { return ParSlot(n); }
void TFeatureExtractor::SetParValue(int n, const QVariant& Value) { ParSlot(n) = Value; }
int TFeatureExtractor::GetExpectedSize() const { return 0; }
bool TFeatureExtractor::Init(int Side) { return InitRoot(Side); }
QString TFeatureExtractor::FeatureName() const { return {}; }
int TFeatureExtractor::ParCount() const { return 0; }
QString TFeatureExtractor::ParName(int n) const { return QStringLiteral("Parameter%1").arg(n); }
TParType TFeatureExtractor::ParType(int) const { return TParType::ptInteger; }
QVariant TFeatureExtractor::ParMax(int) const { return {}; }
QVariant TFeatureExtractor::ParMin(int) const { return {}; }
QVariant TFeatureExtractor::ParDefault(int n) const { return ParMin(n); }
std::optional<QStringList> TFeatureExtractor::ParValueList(int) const { return std::nullopt; }

int TFeatureExtractor::Extraction(const uint8_t*, TFeatureData&) {
    throw Exception(QStringLiteral("Abstract Error"));
}

void TFeatureExtractor::Filter(uint8_t*) {}

bool TFeatureExtractor::InitRoot(int Side) {
    fWidth = Side;
    for (int n = 0; n < ParCount(); ++n) CheckPar(n);
    return true;
}

QVariant TFeatureExtractor::CheckPar(int n) {
    const QVariant current = GetParValue(n);
    const QVariant checked = CheckPar(n, current);
    if (checked != current) SetParValue(n, checked);
    return checked;
}

QVariant TFeatureExtractor::CheckPar(int n, const QVariant& Value) const {
    if (const std::optional<QStringList> list = ParValueList(n)) {
        if (list->isEmpty()) return QString();
        if (!list->contains(Value.toString(), Qt::CaseInsensitive)) return list->at(list->size() / 2);
        return Value;
    }
    if (ParType(n) == TParType::ptBoolean) return Value;
    const QVariant low = ParMin(n), high = ParMax(n);
    if (low.isValid() && VariantToDouble(low) > VariantToDouble(Value)) return low;
    if (high.isValid() && VariantToDouble(high) < VariantToDouble(Value)) return high;
    return Value;
}

QString TFeatureExtractor::GetFeatureName() const {
    const QString name = FeatureName();
    return name.isEmpty() ? FeatureIdToText(FeatureID()) : name;
}

QString TFeatureExtractor::ParText(int n) const {
    const QVariant value = GetParValue(n);
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

void TFeatureExtractor::GetParList(QStringList& List) const {
    List.clear();
    for (int n = 0; n < ParCount(); ++n) List.append(ParName(n) + QLatin1Char('=') + ParText(n));
}

int TFeatureExtractor::GetParByName(const QString& pname) const {
    for (int n = 0; n < ParCount(); ++n)
        if (ParName(n) == pname) return n;
    return -1;
}

QString TFeatureExtractor::ParValueByIndex(int n, int i) const {
    const std::optional<QStringList> list = ParValueList(n);
    if (!list || i < 0 || i >= list->size())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
    return list->at(i);
}

void TFeatureExtractor::SaveToStream(TStream& st) const {
    for (int n = 0; n < ParCount(); ++n) {
        const QVariant value = GetParValue(n);
        switch (ParType(n)) {
            case TParType::ptBoolean: WriteByte(st, VariantToBool(value) ? 1 : 0); break;
            case TParType::ptInteger: WriteInt32(st, VariantToInt(value)); break;
            case TParType::ptSingle: WriteSingle(st, static_cast<float>(VariantToDouble(value))); break;
            case TParType::ptString: WriteUnicodeString(st, value.toString()); break;
        }
    }
}

void TFeatureExtractor::LoadFromStream(TStream& st) {
    for (int n = 0; n < ParCount(); ++n) {
        switch (ParType(n)) {
            case TParType::ptBoolean: SetParValue(n, ReadByte(st) != 0); break;
            case TParType::ptInteger: SetParValue(n, ReadInt32(st)); break;
            case TParType::ptSingle: SetParValue(n, ReadSingle(st)); break;
            case TParType::ptString: SetParValue(n, ReadUnicodeString(st)); break;
        }
    }
}

void TFeatureExtractor::CopyParsTo(TFeatureData& fp) const {
    fp.FeatureID = FeatureID();
    fp.Pars.Clear();
    SaveToStream(fp.Pars);
}

std::unique_ptr<TFeatureData> TFeatureExtractor::CreateParsCopy() const {
    auto fp = std::make_unique<TFeatureData>();
    CopyParsTo(*fp);
    return fp;
}

bool TFeatureExtractor::SamePars(const TFeatureData& fp) const { return CreateParsCopy()->Equal(fp); }

QString TFeatureExtractor::IniSection() const {
    return (IsFilter ? QStringLiteral("Filter_") : QStringLiteral("Extractor_")) + FeatureIdToText(FeatureID());
}

void TFeatureExtractor::SaveToIni(TIniFile& ini) const {
    const QString section = IniSection();
    ini.WriteInteger(section, QStringLiteral("Index"), Index);
    ini.WriteBool(section, QStringLiteral("Checked"), Checked);
    for (int n = 0; n < ParCount(); ++n) ini.WriteString(section, ParName(n), ParText(n));
    if (IsFilter) return;
    const TFeatureExtractorList* filters = RegisteredFilters();
    const int count = filters ? filters->Count() : 0;
    ini.WriteInteger(section, QStringLiteral("FilterCount"), count);
    for (int i = 0; i < count; ++i)
        ini.WriteString(section, QStringLiteral("FilterID%1").arg(i),
                        FeatureIdToText(filters->Items(i).FeatureID()));
}

void TFeatureExtractor::LoadFromIni(const TIniFile& ini) {
    const QString section = IniSection();
    Index = ini.ReadInteger(section, QStringLiteral("Index"), Index);
    Checked = ini.ReadBool(section, QStringLiteral("Checked"), Checked);
    for (int n = 0; n < ParCount(); ++n) SetParValue(n, ini.ReadString(section, ParName(n), ParText(n)));
}

void SortList(QListWidget& List) {
    const TFeatureExtractorList* filters = RegisteredFilters();
    if (!filters) return;
    auto positionOf = [&](const QListWidgetItem* item) {
        return filters->IndexOf(static_cast<const TFeatureExtractor*>(
            item->data(ExtractorRole).value<void*>()));
    };
    std::vector<int> rows;
    std::vector<QListWidgetItem*> members;
    for (int row = 0; row < List.count(); ++row) {
        if (positionOf(List.item(row)) < 0) continue;
        rows.push_back(row);
        members.push_back(List.item(row));
    }
    std::stable_sort(members.begin(), members.end(),
                     [&](auto* a, auto* b) { return positionOf(a) < positionOf(b); });
    for (size_t i = rows.size(); i-- > 0;) List.takeItem(rows[i]);
    for (size_t i = 0; i < rows.size(); ++i) List.insertItem(rows[i], members[i]);
}

}  // namespace zentrel
