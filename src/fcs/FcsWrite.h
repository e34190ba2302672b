#pragma once
// TFCSWrite: writes one list-mode data set as an FCS 3.2 file: the HEADER,
// the TEXT from byte 256 and the DATA on a 256-byte boundary behind it.
// Callers set the keywords, call BeginData, write the events and finish with
// EndData, which rewrites HEADER and TEXT with the final offsets and count.
// The TEXT is UTF-8, as FCS 3.1 and later require.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/streams/Streams.h"
#include "fcs/Fcs.h"
#include "platform/DateTime.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

struct TPar31 {
    QString NumberOfBits, Scale, Name, Range, Calibration, DisplayScale, Filter, AmplifierGain,
        ExcitantionWL, ExiitationPower, Stain, Detector, DetectorVoltage;
};

struct TPar32 {
    TPar31 par31;
    QString Analyte;
    char DataType = 0;
    QString Detector, Feature, Tag, pType;
};

// The largest offset the header's 8-character fields hold.
inline constexpr int64_t FcsLargestOffset = 99999999;
// The decimal number right-aligned in 8 characters.
QByteArray OffsetField(int64_t value);
// The 58-byte HEADER: "FCS" + version in 10 bytes, then six offset fields;
// a pair whose end is 100000000 or more is written as 0, 0.
void WriteFCSHeader(TStream& stream, const QString& version, int64_t textStart, int64_t textEnd,
                    int64_t dataStart, int64_t dataEnd, int64_t analysisStart, int64_t analysisEnd);

class TFCSWrite {
public:
    // Creates (or replaces) the file, written through a 32 KiB buffer; sets
    // "$FIL" to the name without its folder. created stamps "$BEGINDATETIME"
    // and stands in for missing dates in InheritText.
    TFCSWrite(const QString& filename, const QString& FCSVersion, TDateTime created = Now());
    // Writes into the caller's stream, which stays the caller's.
    TFCSWrite(TStream& stream, const QString& FCSVersion, TDateTime created = Now());
    ~TFCSWrite();
    TFCSWrite(const TFCSWrite&) = delete;
    TFCSWrite& operator=(const TFCSWrite&) = delete;

    QString GetValue(const QString& key) const { return Text->GetValue(key); }
    void SetValue(const QString& key, const QString& value) { Text->SetValue(key, value); }

    // The keywords every file starts with, all offsets "0".
    void ResetText();
    void BeginData();
    void WriteData(const TSingleVector& values);
    void WriteData(const std::vector<uint32_t>& values);
    void WriteData(const TDoubleVector& values);
    void WriteData(float value);
    // A whole table, one row per event: ranges, time keywords, data.
    void WriteData(const TSingleMatrix& data);
    // Completes the file; EventCount 0 takes the number of events written.
    void EndData(int EventCount);

    void InheritText(const TText& Source);
    void CopyPar(const TText& Source, int From_n, int To_n);
    void FloatPar(int n);
    void LinearTime();
    int TimeInTicks(double& Step) const;
    void GetRanges(const TSingleVector& row);
    void GetRanges(const TDoubleVector& row);
    void SetRanges();
    void WritePar(int Num, const TPar32& Par);

    void Write16(uint16_t value);
    void Write32(const void* value);
    void Write64(const void* value);

    TStream* Stream = nullptr;
    bool OwnStream = false;
    int64_t textstart = 0, textstop = 0, datastart = 0, datastop = 0;
    int Count = 0;
    TSingleVector MaxValueSingle;
    TDoubleVector MaxValueDouble;
    std::unique_ptr<TText> Text;
    QString FileName;
    QString FCSVersion = QStringLiteral("3.2");

private:
    void Init(TDateTime created);
    void WriteRaw(const void* data, int64_t size);
    void MoveDataBehindText();
    void WriteHeaderAndText();
    int64_t TextEnd() const { return textstart + Text->Size() - 1; }

    TDateTime FCreated = 0;
};

}  // namespace zentrel
