// The plate's content hash and its stream. Version 13, in order: version
// (int32), PlateName, Host, dbname (ANSI strings), DeviceID (int32),
// CameraSerial (uint32), UserName, DateTime and PlatingDateTime (doubles),
// IncubationTime (uint32), Media, Source, CatalogNumber, Lab, Experiment,
// DPM (double), Path, the image flag (byte) and, when 1, the plate image as a
// BMP file image, Exposure (double), Parameters (48 bytes), the sample count
// (int32) and the sample streams.
//
// Older versions: PlateName, DeviceID, UserName and DateTime from version 6;
// PlatingDateTime, IncubationTime, Media, Source and DPM from 8;
// CatalogNumber, Lab and Experiment from 10; Host and dbname from 11;
// Exposure from 12; CameraSerial from 13. Up to version 7 two dropped doubles
// follow the image; up to version 8 the detection parameters are an older
// block, from 9 the 48-byte record. Versions 1 and 2 carry a component
// stream of the old class library and are refused.

#include "analysis/plates/Plate.h"

#include "analysis/plates/BmpStreams.h"
#include "analysis/plates/CheckedReads.h"
#include "core/streams/Streamtools.h"
#include "core/text/FileHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/NumberText.h"

#include <QCryptographicHash>
#include <QDir>
#include <cstring>

namespace zentrel {

namespace {

// The smallest sample stream: version, two flags, an empty name, the
// centre, xydr and the class number.
constexpr int64_t SmallestSampleStream = 4 + 2 + 4 + 8 + 40 + 4;
constexpr int ParametersSize = 48;

[[noreturn]] void Refuse(const QString& why) {
    throw EReadError(QStringLiteral("Stream Read Error: ") + why);
}

template <typename T>
void Put(char* block, int offset, T value) {
    std::memcpy(block + offset, &value, sizeof(T));
}

template <typename T>
T Get(const char* block, int offset) {
    T value;
    std::memcpy(&value, block + offset, sizeof(T));
    return value;
}

void WriteParameters(TStream& st, const TPlateParametersRecord& p) {
    char block[ParametersSize] = {};
    Put(block, 0, p.Threshold);
    Put(block, 8, p.MinDiameter);
    Put(block, 16, p.MaxDiameter);
    Put(block, 24, p.Roundness);
    Put<uint8_t>(block, 32, p.RankAveraging ? 1 : 0);
    Put(block, 36, p.HalfFilterWidth);
    Put(block, 40, p.Rank);
    st.WriteBuffer(block, ParametersSize);
}

TPlateParametersRecord TakeParameters(TStream& st) {
    char block[ParametersSize];
    if (st.BytesLeft() < ParametersSize || st.Read(block, ParametersSize) != ParametersSize) RaiseReadError();
    TPlateParametersRecord p;
    p.Threshold = Get<int32_t>(block, 0);
    p.MinDiameter = Get<double>(block, 8);
    p.MaxDiameter = Get<double>(block, 16);
    p.Roundness = Get<double>(block, 24);
    p.RankAveraging = Get<uint8_t>(block, 32) != 0;
    p.HalfFilterWidth = Get<int32_t>(block, 36);
    p.Rank = Get<int32_t>(block, 40);
    return p;
}

// The last folder name of a path split at "\" and "/", a trailing
// separator ignored.
QString LastFolder(QString path) {
    path.replace('\\', '/');
    while (path.endsWith('/')) path.chop(1);
    return path.mid(path.lastIndexOf('/') + 1);
}

}  // namespace

QByteArray TPlate::Hash() const {
    QByteArray buffer(reinterpret_cast<const char*>(&DeviceID), sizeof(DeviceID));
    buffer += DateTimeToMysql(DateTime);
    buffer += ToAnsi(Barcode);
    for (const auto& s : *this) {
        if (CheckedOnlyHash && !s->Checked) continue;
        buffer += FloatToAnsi(s->xydr.X) + FloatToAnsi(s->xydr.Y) + FloatToAnsi(s->xydr.D) +
                  FloatToAnsi(s->xydr.R);
    }
    return QCryptographicHash::hash(buffer, QCryptographicHash::Md5).toHex();
}

void TPlate::SaveToStream(TStream& Stream, bool CheckedOnly) {
    if (CheckedOnly) RenumberChecked();
    WriteTo(Stream, CheckedOnly);
}

void TPlate::WriteTo(TStream& Stream, bool CheckedOnly) const {
    WriteInt32(Stream, StreamVersion);
    WriteStringAsAnsi(Stream, PlateName);
    WriteStringAsAnsi(Stream, Host);
    WriteAnsiString(Stream, dbname);
    WriteInt32(Stream, DeviceID);
    WriteInt32(Stream, static_cast<int32_t>(CameraSerial));
    WriteStringAsAnsi(Stream, UserName);
    WriteDouble(Stream, DateTime);
    WriteDouble(Stream, PlatingDateTime);
    WriteInt32(Stream, static_cast<int32_t>(IncubationTime));
    WriteStringAsAnsi(Stream, Media);
    WriteStringAsAnsi(Stream, Source);
    WriteStringAsAnsi(Stream, CatalogNumber);
    WriteStringAsAnsi(Stream, Lab);
    WriteStringAsAnsi(Stream, Experiment);
    WriteDouble(Stream, DPM);
    WriteStringAsAnsi(Stream, fPath);
    WriteByte(Stream, HasImage() ? 1 : 0);
    if (HasImage()) WriteBmpImage(Stream, Image);
    WriteDouble(Stream, Exposure);
    WriteParameters(Stream, Parameters);
    WriteInt32(Stream, CheckedOnly ? SelCount() : Count());
    for (const auto& s : *this)
        if (!CheckedOnly || s->Checked) s->SaveToStream(Stream);
}

void TPlate::LoadFromStream(TStream& Stream) {
    Clear();
    const int32_t version = Take<int32_t>(Stream);
    if (version == 1 || version == 2)
        Refuse(QStringLiteral("plate stream version %1 is too old to be read").arg(version));
    if (version < OldestStreamVersion || version > StreamVersion)
        Refuse(QStringLiteral("unknown plate stream version %1").arg(version));
    ReadHead(Stream, version);
    SetPath(ReadAnsiString(Stream));
    if (Take<uint8_t>(Stream) == 1) Image = ReadBmpImage(Stream);
    ReadParameters(Stream, version);
    ReadSamples(Stream);
    if (PlateName.isEmpty()) PlateName = LastFolder(fPath);
}

void TPlate::ReadHead(TStream& Stream, int32_t Version) {
    if (Version > 5) {
        PlateName = ReadAnsiString(Stream);
        if (Version > 10) {
            Host = ReadAnsiString(Stream);
            dbname = ToAnsi(ReadAnsiString(Stream));
        }
        DeviceID = Take<int32_t>(Stream);
        if (Version > 12) CameraSerial = Take<uint32_t>(Stream);
        UserName = ReadAnsiString(Stream);
        DateTime = Take<double>(Stream);
    }
    if (Version > 7) {
        PlatingDateTime = Take<double>(Stream);
        IncubationTime = Take<uint32_t>(Stream);
        Media = ReadAnsiString(Stream);
        Source = ReadAnsiString(Stream);
    }
    if (Version > 9) {
        CatalogNumber = ReadAnsiString(Stream);
        Lab = ReadAnsiString(Stream);
        Experiment = ReadAnsiString(Stream);
    }
    if (Version > 7) DPM = Take<double>(Stream);
}

void TPlate::ReadParameters(TStream& Stream, int32_t Version) {
    if (Version <= 7) {
        Take<double>(Stream);
        Take<double>(Stream);
    }
    if (Version <= 8) {
        if (Version >= 4) Parameters.Threshold = Take<int32_t>(Stream);
        if (Version >= 5) {
            Parameters.MinDiameter = Take<double>(Stream);
            Parameters.MaxDiameter = Take<double>(Stream);
            Parameters.Roundness = Take<double>(Stream);
        }
        Parameters.HalfFilterWidth = Version >= 7 ? Take<int32_t>(Stream) : 0;
        return;
    }
    if (Version > 11) Exposure = Take<double>(Stream);
    Parameters = TakeParameters(Stream);
}

void TPlate::ReadSamples(TStream& Stream) {
    const int32_t n = Take<int32_t>(Stream);
    if (n < 0 || n > Stream.BytesLeft() / SmallestSampleStream)
        Refuse(QStringLiteral("damaged sample count %1").arg(n));
    for (int32_t i = 0; i < n; ++i) {
        auto s = std::make_unique<TSample>();
        s->LoadFromStream(Stream, true);
        if (s->xydr.D > Parameters.MaxDiameter && DPM > 0) s->xydr.D /= DPM * DPM;
        Add(std::move(s));
    }
}

std::unique_ptr<TPlate> TPlate::Clon() const {
    TMemoryStream st;
    WriteTo(st, false);
    st.SetPosition(0);
    auto copy = std::make_unique<TPlate>();
    copy->LoadFromStream(st);
    return copy;
}

QByteArray TPlate::StreamBytes(bool CheckedOnly) {
    TMemoryStream st;
    SaveToStream(st, CheckedOnly);
    return st.Bytes();
}

void TPlate::SaveToFile(const QString& FileName, bool CheckedOnly) {
    SaveFileAtomically(FileName, StreamBytes(CheckedOnly), false);
}

void TPlate::LoadFromFile(const QString& FileName) {
    TFileStream file(FileName, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

void TPlate::SaveDB() {
    if (fPath.isEmpty() || !QDir(fPath).exists()) return;
    SaveFileAtomically(fPath + QStringLiteral("Plate.db"), StreamBytes(false), false);
}

}  // namespace zentrel
