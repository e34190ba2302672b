#pragma once
// Reading FCS files (FCS 2.0 to 3.2 and the older "ACS"): TFCStream walks the
// chain of data sets that "$NEXTDATA" links; each TDataSet holds its HEADER,
// its TEXT and, when asked, its events as a samples-by-features matrix.
//
// HEADER and TEXT are not trusted: a TEXT or DATA segment that begins past
// the end of the file is refused, offsets are 64-bit, and the event matrix
// is sized by the events the file holds, never by "$TOT" alone.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "chart/scales/Scales.h"
#include "core/numerics/NumericTools.h"
#include "core/streams/Streams.h"
#include "fcs/DataMatrix.h"
#include "fcs/Fcs.h"
#include "fcs/MatrixProgress.h"
#include "platform/DateTime.h"

class QComboBox;

namespace zentrel {

// A file that ends inside its DATA segment.
class EFCSBadFile : public Exception {
public:
    using Exception::Exception;
};

// Progress of reading, as the fraction of the file read.
using TOnProgress2 = std::function<void(float Total)>;

// First and last byte of TEXT, DATA and ANALYSIS, relative to the data
// set's first byte; 0, 0 where the HEADER leaves it to the TEXT.
struct THeader {
    std::vector<TStartStop> bounds;

    void Add(int64_t Start, int64_t stop) { bounds.push_back({Start, stop}); }
    int Count() const { return static_cast<int>(bounds.size()); }
    int64_t Len(int n) const {
        return n >= 0 && n < Count() ? bounds[n].stop - bounds[n].start + 1 : 0;
    }
};

class TFCStream;
class TFCSWrite;

// Whether the event with this index is exported.
using TEventFilter = std::function<bool(int64_t event)>;

class TDataSet : public TTextSource {
public:
    // Reads one data set at the stream's position: HEADER, TEXT and, with
    // LoadData, the events (parameters named in ParList, all when empty).
    TDataSet(TFCStream& src, const QStringList& ParList, int adecimate, bool LoadData,
             TOnProgress2 Progress, int FirstCell);

    // Segment offsets: the HEADER's when > 0, else the TEXT keywords.
    int64_t DataStart() const { return DataStart(*Text); }
    int64_t DataStop() const { return DataStop(*Text); }
    int64_t DataStart(const TText& text) const;
    int64_t DataStop(const TText& text) const;
    int64_t AnalysisStart() const;
    int64_t AnalysisStop() const;
    int64_t DataLen() const { return DataStop() - DataStart() + 1; }
    int64_t AnalysisLen() const { return AnalysisStop() - AnalysisStart() + 1; }
    void BeginData();
    int64_t OffsetToNextDataSet() const;

    int64_t EventCount() const { return Text->tot; }
    void SetEventCount(int64_t n);
    int ParCountBefore() const { return Text->par_count_before; }
    int ParCountAfter() const { return Text->par_Count_after; }
    int SpillCount() const { return static_cast<int>(SpillInds.size()); }
    // The parameter's decades (first "$PnE" number) are above 0.
    bool LogScale(int par) const;

    void LoadEvents(int FirstCell, const QStringList& ParList);
    // One event of ParCountBefore values into values.
    void ReadEvent(TSingleVector& values);
    float ReadValue(int i);
    float ReadMixedValue(int i);
    float ReadIntValue(int i);

    // ---- display matrix and statistics (FcsDataMatrix.cpp) ----

    // The events, compensated when ApplySpillover, clipped when
    // CropOutliers, each parameter transformed by its display scale; mins,
    // maxs, ParData, Scales, means and sigmas follow. A cancel returns what
    // is done; an error (a singular spillover matrix) is shown through the
    // message-box hook, leaves CompensatedData as it was and gives an empty
    // result. Without progress nothing is shown and nothing cancels.
    TNSingleMatrix GetDataMatrix(TMatrixProgress* progress = nullptr);
    TDoubleMatrix GetDataMatrixDouble(TMatrixProgress* progress = nullptr);
    TSingleVector GetRow(int n) const;
    TSingleVector GetCompensatedFeature(int n) const;
    // Replaces the spillover parameters of every event by the row times the
    // inverse spillover matrix. Raises the inversion's error for a singular
    // matrix, and an error when a spillover index lies outside Mat.
    void Compensate(TNSingleMatrix& Mat) const;
    void ProcessCropAndLog(int j);

    // ---- parameters, merging and scales (FcsDataSetEditing.cpp) ----

    // Adds s as a new parameter, or replaces the values of the parameter of
    // that short name; returns its index.
    int AddPar(const QString& parname, const TSingleVector& s, bool IsLog);
    bool Add(const TDataSet& ds);
    // Appends the first data set of the file, its time running on from this
    // data set's last event. False for a bad file or other parameters.
    bool Append(const QString& aname, const QStringList& ParList, TOnProgress2 Progress = {});
    bool ParMap(const TDataSet& adataset, std::vector<int>& Map) const;
    void SetSize(int64_t EventCount);
    bool LogPars(const std::vector<int>& Inds) const;
    TScale ScaleForRibbon(const std::vector<int>& Inds) const;
    float MaxOfMaxOfLogPars() const;
    bool HasSpillover() const { return SpillInds.size() > 1; }
    bool SpilloverIs1() const;
    QString SpilloverAsStr() const;
    QString SpilloverAsStr(const std::vector<int>& ParList) const;
    QString GetParShortName(int n) const { return Text->ParShortName(n); }
    QString GetParLongName(int n) const { return Text->ParLongName(n); }
    void SetParShortName(int n, const QString& AValue);
    void SetParLongName(int n, const QString& AValue);
    QString ParName(int par) const;
    void FillComboBox(QComboBox& box) const;
    // The first parameter whose name contains "TIME" (any case); -1 when none.
    int TimePar() const;
    QString FCSHeaderfilename() const;
    // The acquisition time: FCS 3.2 "$BEGINDATETIME" (else "$DATE" and
    // "$BTIM"), 3.1 "$DATE" and "$BTIM"; 0 for other versions.
    TDateTime DateTime() const;
    bool Straighten(const std::vector<int>& ParInds);

    // ---- export and copy (FcsExport.cpp) ----

    // Exports events offset .. offset + count - 1 (count 0: all) of the
    // listed parameters (all when empty) as an FCS 3.2 file. The file is
    // written beside Filename and renamed when complete; when no event
    // passes the filter no file is left.
    void SaveAsFCS(const QString& Filename, int64_t offset, int64_t count, const TEventFilter& EventFilter,
                   const std::vector<int>& ParList, const std::optional<QStringList>& NewNames = std::nullopt,
                   const std::optional<QStringList>& NewStains = std::nullopt, const TText* Source = nullptr);
    void SaveAsFCStoStream(TStream& stream, const QString& Filename, int64_t offset, int64_t count,
                           const TEventFilter& EventFilter, const std::vector<int>& ParList,
                           const std::optional<QStringList>& NewNames = std::nullopt,
                           const std::optional<QStringList>& NewStains = std::nullopt);
    void ExportTo(TFCSWrite& writer, int64_t offset, int64_t count, const TEventFilter& EventFilter,
                  const std::vector<int>& ParList, const std::optional<QStringList>& NewNames,
                  const std::optional<QStringList>& NewStains, const TText* Source);
    // Copies the data set with its current TEXT to f's position; the
    // segments behind a grown TEXT move. With HasNext "$NEXTDATA" is the
    // distance to the copy that follows right behind this one, else 0.
    // Returns the bytes this copy takes.
    int64_t WriteTo(TStream& f, bool HasNext = false);

    // TTextSource
    TStream& FileStream() override;
    int64_t DataLength(const TText& text) const override;
    void MarkNotImplemented() override { notimplemented = true; }
    void SetBitPacked(bool packed) override { compressed = packed; }

    std::vector<uint32_t> tmpDWordbuffer;
    std::vector<uint16_t> tmpWordbuffer;
    std::vector<uint8_t> tmpBytebuffer;
    std::vector<double> tmpDoublebuffer;
    bool DataIsOk = false;
    TFCStream* Parent = nullptr;
    int EventSize = 0;
    int64_t ParentSize = 0;
    TNSingleMatrix data;
    TNSingleMatrix CompensatedData;
    bool DoNotDeleteWithParent = false;
    QString Version;
    int64_t Offset = 0;
    THeader Header;
    std::unique_ptr<TText> Text;
    bool notimplemented = false;
    bool compressed = false;
    bool Straightened = false;
    std::vector<TScale> Scales;
    std::vector<TMinMax> ParData;
    TSingleVector mins, maxs, means, sigmas;
    bool ApplySpillover = false;
    std::vector<std::vector<double>> spillover;
    std::vector<int> SpillInds;
    bool NormalizeSpillOver = false;
    TScaleType ScaleType = TScaleType::stHyperlog;
    std::vector<bool> logpar;
    double Decades = 4, NegDecades = 1;
    bool CropOutliers = false;
    TOnProgress2 OnProgress;
    int64_t StreamSize = 0;
    QString RealFileName;

private:
    void ReadHeaderAndText(const QStringList& ParList, int adecimate);
    void CheckDataSegment() const;
    // The TEXT that describes every parameter of the file, in file order:
    // the TEXT itself unless a selection renumbered it.
    TText& Layout() const { return FLayout ? *FLayout : *Text; }
    // How many events of the file lie whole inside the file; and how many of
    // them decimation keeps at most.
    int64_t EventsInFile() const;
    int64_t KeptEventsAtMost(int64_t inFile) const;
    int64_t EventBytes() const;
    void ReadEvents(int64_t n, int FirstCell, const std::vector<int>& selected);
    void SkipEvents(int64_t count);
    void StoreEvent(int64_t sample, const TSingleVector& values, const std::vector<int>& selected);
    // Whole events of one width: plain integers (DataIsOk), or floats or
    // doubles of one type. They are decoded from bytes read in one piece,
    // and without decimation many events are read at once.
    int WholeEventBytes() const;
    void ReadEventBlocks(int64_t n, int FirstCell, const std::vector<int>& selected);
    void DecodeWholeEvent(const uint8_t* bytes, TSingleVector& values) const;
    void ScaleTime(TSingleVector& values) const;
    void ReportProgress(int64_t position);
    float ReadTypedValue(int i, char type);
    void Linearise();
    void FlagLogParameters();
    // Display matrix steps.
    void CropAndScale(TNSingleMatrix& result, TMatrixProgress* progress);
    void TransformAndMeasure(TNSingleMatrix& result, TMatrixProgress* progress);
    void CopySegment(TStream& f, int64_t from, int64_t length, int64_t to) const;

    std::unique_ptr<TText> FLayout;
    int64_t FDataEndInFile = 0;  // one past the last DATA byte the file holds
};

class TFCStream {
public:
    // Opens the file through a 32 KiB buffer; a missing or unreadable file
    // leaves the reader bad (the cause logged) and without data sets.
    TFCStream(const QString& Filename, const QStringList& ParList = {}, int aDecimate = 0,
              bool LoadData = true, TOnProgress2 Progress = {}, int FirstCell = 0);
    // Reads the caller's stream from position 0; failures of the first data
    // set propagate.
    TFCStream(TStream& stream, const QString& Filename, const QStringList& ParList = {},
              int aDecimate = 0, bool LoadData = true, TOnProgress2 Progress = {},
              int FirstCell = 0);
    ~TFCStream();
    TFCStream(const TFCStream&) = delete;
    TFCStream& operator=(const TFCStream&) = delete;

    int Count() const { return static_cast<int>(dataset.size()); }
    QString Version(int n) const;
    int ParCount() const;
    QString ParName(int n) const;
    QString ParStain(int n) const;
    QString ParName_Stain(int n) const;
    // Writes every data set into fname (beside it, renamed when complete),
    // each "$NEXTDATA" the distance to the next copy. False for a bad file.
    bool SaveAs(const QString& fname);

    int64_t Position() const { return fstream->Position(); }
    void SetPosition(int64_t p);
    int64_t Size() const { return FSize; }

    int64_t Read(void* buffer, int64_t count);
    int64_t Read(std::vector<double>& values);
    int64_t Read(std::vector<float>& values);
    QString ReadStr(int len);
    int ReadInt(int len);
    double ReadFloat(int len);
    uint64_t ReadUB(int bits);
    int ReadBit();

    TStream* fstream = nullptr;
    bool OwnStream = false;
    int bitnum = 0;
    bool badfile = false;
    std::vector<TDataSet*> dataset;
    QString fname;

private:
    void ReadDataSets(const QStringList& ParList, int aDecimate, bool LoadData,
                      const TOnProgress2& Progress, int FirstCell);

    int64_t FSize = 0;
};

}  // namespace zentrel
