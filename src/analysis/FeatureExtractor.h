#pragma once
// TFeatureExtractor: the common frame of every image filter and feature
// extractor. An extractor turns a square 8-bit image of Width x Width bytes
// (row by row) into a vector of doubles; a filter changes such an image in
// place. The frame gives each an id, a small typed parameter model (values
// held as variants, unassigned until Init or a load sets them), and the
// persistence of the parameters to streams and ini sections.

#include "analysis/FeatureIds.h"
#include "core/streams/Streams.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtCore/qnamespace.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QListWidget;

namespace zentrel {

class TFeatureData;
class TIniFile;

enum class TParType { ptBoolean, ptInteger, ptSingle, ptString };

// Variant conversions as the parameters use them: unassigned gives the
// type's zero, a text that does not convert raises Exception ("'x' is not a
// valid integer value"), as the runtime's variant conversion does.
int32_t VariantToInt(const QVariant& value);
double VariantToDouble(const QVariant& value);
bool VariantToBool(const QVariant& value);

// The item data role under which list widgets keep the member of an item.
inline constexpr int ExtractorRole = Qt::UserRole;

class TFeatureExtractor {
public:
    explicit TFeatureExtractor(bool AIsFilter);
    virtual ~TFeatureExtractor() = default;
    TFeatureExtractor(const TFeatureExtractor&) = delete;
    TFeatureExtractor& operator=(const TFeatureExtractor&) = delete;

    virtual QVariant GetParValue(int n) const;
    virtual void SetParValue(int n, const QVariant& Value);
    // The number of values the extractor produces, when known; 0 otherwise.
    virtual int GetExpectedSize() const;
    virtual bool Init(int Side);
    virtual TFeatureID FeatureID() const = 0;
    virtual QString FeatureName() const;
    virtual int ParCount() const;
    virtual QString ParName(int n) const;
    virtual TParType ParType(int n) const;
    // Unassigned (an invalid variant) when the parameter has no bound.
    virtual QVariant ParMax(int n) const;
    virtual QVariant ParMin(int n) const;
    virtual QVariant ParDefault(int n) const;
    // The allowed values of a parameter, or none when any value of its type is.
    virtual std::optional<QStringList> ParValueList(int n) const;
    // Fills fp.Data from the Width x Width image at M; returns the number of
    // values. Raises "Abstract Error" for classes that extract nothing.
    virtual int Extraction(const uint8_t* M, TFeatureData& fp);
    // Changes the Width x Width image at M in place; the base does nothing.
    virtual void Filter(uint8_t* M);
    // Whether Extraction may run on several threads at once (on different
    // images). Members that answer false are run under one process-wide lock
    // by TFeatureExtractorList::Extract.
    virtual bool ConcurrentExtraction() const { return true; }

    int Width() const { return fWidth; }
    int ExpectedSize() const { return GetExpectedSize(); }

    // fWidth := Side, then every parameter brought into its range.
    bool InitRoot(int Side);
    QVariant CheckPar(int n);
    QVariant CheckPar(int n, const QVariant& Value) const;
    QString GetFeatureName() const;
    // One line "name=value" per parameter.
    void GetParList(QStringList& List) const;
    int GetParByName(const QString& pname) const;
    QString ParValueByIndex(int n, int i) const;
    // The parameter value as the text that ini files and lists show.
    QString ParText(int n) const;

    // The parameter stream: per parameter by its type a byte, an int32, a
    // single or a UTF-16 string; no count, no version.
    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);
    void CopyParsTo(TFeatureData& fp) const;
    std::unique_ptr<TFeatureData> CreateParsCopy() const;
    bool SamePars(const TFeatureData& fp) const;

    // "Filter_" or "Extractor_" followed by the id text.
    QString IniSection() const;
    void SaveToIni(TIniFile& ini) const;
    void LoadFromIni(const TIniFile& ini);

    bool IsFilter;
    int32_t Index = 0;
    bool Checked = false;
    std::vector<TParType> ParTypeList;

protected:
    int32_t fWidth = 0;
    // One value per parameter. ParCount is virtual and so cannot size the
    // array in the base constructor; every access sizes it first.
    mutable std::vector<QVariant> fParValue;
    QVariant& ParSlot(int n) const;
};

// Reorders the items of the list widget so that the items whose member (data
// under ExtractorRole) belongs to RegisteredFilters follow registry order in
// the places such items held; other items stay where they are.
void SortList(QListWidget& List);

}  // namespace zentrel
