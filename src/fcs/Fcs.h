#pragma once
// TText: the TEXT segment of one FCS data set (FCS 2.0 to 3.2) as an ordered
// list of keywords. Reading a segment decodes the description of the event
// data (data type, mode, byte order, one TPar per parameter, event count,
// decimation); WriteTo writes it back in TEXT form.
//
// Text encoding: a segment is read as UTF-8 when every token is valid UTF-8
// (what FCS 3.1 and later instruments write), else as Windows-1252. It is
// written as UTF-8 when Utf8Text is set (FCS 3.1 and 3.2) and as
// Windows-1252 otherwise; ASCII text is the same bytes either way.

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/streams/Streams.h"
#include "fcs/KeywordAccess.h"
#include "platform/DateTime.h"

namespace zentrel {

class TText;

// One decoded parameter.
struct TPar {
    QString name;
    int bits = 0;
    int bytes = 0;
    int64_t resolution = 0;
    int64_t mask = 0;
    double decade = 0;
    double intersect = 0;
    double gain = 0;
    bool DisplayLog = false;
    char DataType = 0;
};

// One parameter keyword: the whole key, the part behind the parameter number
// and the value.
struct TKeyTextValue {
    QString Key, Text, Value;
};

// First and last byte offset of a segment.
struct TStartStop {
    int64_t start = 0, stop = 0;
};

// What the reading constructor needs of the data set being read: the file
// positioned at the TEXT segment, the length of the DATA segment (which the
// keywords of the TEXT being decoded may give), and the two marks that
// decoding leaves on the data set.
class TTextSource {
public:
    virtual ~TTextSource() = default;
    virtual TStream& FileStream() = 0;
    virtual int64_t DataLength(const TText& text) const = 0;
    virtual void MarkNotImplemented() = 0;
    virtual void SetBitPacked(bool packed) = 0;
};

class TText : public TKeywordAccess {
public:
    // Empty TEXT: delimiter '/', no keywords.
    TText() = default;
    // Reads len bytes (the delimiter and len - 1 more) from the source's
    // stream and decodes them; parList names the parameters to keep (all
    // when empty), adecimate goes to Decimate. Without a source or with
    // len <= 0 the TEXT is empty.
    TText(const QStringList& parList, TTextSource* src, int64_t len, int adecimate);

    int64_t IntValue(const QString& key) const;

    // Writes the keywords with Delim, or, when a key or value begins or ends
    // with it, with a byte that occurs in none of them; raises an error when
    // no printable byte is free.
    void WriteTo(TStream& f) const;
    int64_t Size() const;

    // Parameter keywords (n 0-based unless said otherwise).
    int ParCount() const;
    static int GetParNum(const QString& key);
    QString ParShortName(int n) const;
    QString ParLongName(int n) const;
    QString ParLabel(int n) const;
    QString ParOfParValue(int pnum, const QString& ppname) const;  // pnum 1-based
    int ParIndByShortName(const QString& pname) const;
    int ParIndByName(const QString& pname) const;
    int TimeParNumber() const;
    void UpdateNameToIndBefore();
    void UpdateNameToIndAfter();
    std::vector<int> NamesToIndsBefore(const QStringList& names) const;
    std::vector<int> NamesToIndsAfter(const QStringList& names) const;
    void DeleteAllPars();
    void CopyParFrom(const TText& text, int From_n, int To_n);
    std::vector<TKeyTextValue> GetKeysTextAndValuesByIndexK(int K) const;
    bool DataDoNotNeedConversion();

    void Assign(const TText* txt);
    std::unique_ptr<TText> Clone() const;

    static QString SpilloverSubset(const QString& text, const QStringList& names);
    void GetSpillover(std::vector<std::vector<double>>& matrix, std::vector<int>& inds) const;

    // Queries and editing of parameter keywords.
    static int ParKey(const QString& key, QString& prefix, QString& suffix);
    QStringList ParNameList(const std::vector<int>& parList) const;
    QString ParSomeName(int n) const;
    QStringList ParOfParNames() const;
    QStringList GetKeysWithIndexK(int K) const;
    std::vector<std::pair<QString, QString>> GetKeysAndTextByIndexK(int K) const;
    int KeyIndex(const QString& key) const;
    QString FindFirstKeyContaining(const QString& substring, bool ignoreCase) const;
    QString FindFirstValueContaining(const QString& substring, bool ignoreCase) const;
    QString FindFS() const;
    QString FindSS() const;
    bool HasPnDataTypeKey() const;
    void InsertAt(int Ind, const QString& key, const QString& value);
    void AddPar(const QString& ParName, bool IsLog);
    void AddTip(int aparcount);
    void DeleteParam(int n);
    void NoteDeletedPar(int n);

    // Fills missing date and time keywords; Fallback (usually the present
    // time) stands in for a date or time the keywords do not give.
    void CompleteDateTime(TDateTime Fallback);

    int Decimate = 0;
    std::vector<int> DeletedPars;
    QHash<QString, int> NameToIndBefore;
    QHash<QString, int> NameToIndAfter;
    std::array<int, 8> ByteOrd{};
    bool LittleEndian = false;
    char DataType = 0;
    char Mode = 0;
    bool MixedDataType = false;
    char Delim = '/';
    int TimePar = 0;
    int par_Count_after = 0;
    int par_count_before = 0;
    std::vector<TPar> pars;
    int64_t Mask = 0;
    int BytesPerPar = 0;
    int64_t tot = 0;
    int64_t OriginalTotal = 0;
    int ByteCount = 0;
    int prizmpar = -1;
    double timestep = 0;
    bool Utf8Text = false;

private:
    void Decode(const QStringList& parList, TTextSource& src);
    void ReadKeywords(const QByteArray& segment);
    void SelectParameters(const QStringList& parList);
    void DecodeByteOrder();
    void DecodeParameters(TTextSource& src);
    TPar DecodeParameter(int i, TTextSource& src);
    bool IsVariableLength(int i) const;
    bool VariableLengthAscii() const;
    void DecodeWidthsAndTotal(TTextSource& src);
    void ApplyDecimation();
    QByteArray SegmentBytes() const;
    void FillNameMap(QHash<QString, int>& map, int count, bool checkDuplicates) const;
    // The non-empty short names with their 0-based parameter index, in
    // index order, and the look-ups of ParIndByShortName and ParIndByName.
    using TNames = std::vector<std::pair<int, QString>>;
    TNames ShortNames() const;
    static int IndexByShortName(const TNames& shortNames, const QString& pname);
    static int IndexByName(const TNames& shortNames, const QString& pname);
};

}  // namespace zentrel
