/*
 * Reads and writes the classifier parameters and the older feature records as flat binary streams.
 * Each record starts with an int32 version and its fields follow without names or lengths, so
 * writer and reader must keep the same order and widths. The two feature records use the version
 * on loading to decide which later fields are present.
 */
#include "analysis/FeatureRecords.h"

#include "core/streams/Streamtools.h"

namespace zentrel {

namespace {

bool ReadBool(TStream& st) { return ReadByte(st) != 0; }

}  // namespace

void TClassifierPars::SaveToStream(TStream& st) const {
    WriteInt32(st, 1);
    WriteInt32(st, PCAReduction);
    WriteInt32(st, PCACount);
    WriteDouble(st, PCAPercent);
    WriteByte(st, Reduction ? 1 : 0);
    WriteDouble(st, Resolution);
    WriteDouble(st, Correlation);
    WriteInt32(st, MaxParNumber);
    WriteByte(st, NormalizeColumns ? 1 : 0);
}

void TClassifierPars::LoadFromStream(TStream& st) {
    // Read only to move past the version; the fields start right after it.
    ReadInt32(st);
    PCAReduction = ReadInt32(st);
    PCACount = ReadInt32(st);
    PCAPercent = ReadDouble(st);
    Reduction = ReadBool(st);
    Resolution = ReadDouble(st);
    Correlation = ReadDouble(st);
    MaxParNumber = ReadInt32(st);
    NormalizeColumns = ReadBool(st);
}

void TFeatureset::SaveToStream(TStream& st) const {
    WriteInt32(st, 5);
    WriteInt32(st, ScaleDown);
    WriteInt32(st, SquareSize);
    WriteByte(st, Features.Bits);
    // This order is part of the format and must match the pointer list in LoadFromStream.
    for (int32_t v : {ZOrder, HMode, HDistanceMin, HDistanceMax, HDistanceStep, LumoNum, HScaleMax, HScaleStep})
        WriteInt32(st, v);
    WriteByte(st, HistogramEqualization ? 1 : 0);
    WriteByte(st, NormalizeColumns ? 1 : 0);
    WriteInt32(st, PCAReduction);
    WriteInt32(st, PCACount);
    WriteDouble(st, PCAPercent);
}

void TFeatureset::LoadFromStream(TStream& st) {
    const int32_t version = ReadInt32(st);
    ScaleDown = ReadInt32(st);
    SquareSize = ReadInt32(st);
    Features.Bits = ReadByte(st);
    for (int32_t* v : {&ZOrder, &HMode, &HDistanceMin, &HDistanceMax, &HDistanceStep, &LumoNum, &HScaleMax, &HScaleStep})
        *v = ReadInt32(st);
    HistogramEqualization = ReadBool(st);
    // In a version 4 stream the PCA fields follow HistogramEqualization directly, so reading this
    // byte there would shift all that comes after. For older versions the member keeps the value
    // it had before the load.
    if (version > 4) NormalizeColumns = ReadBool(st);
    if (version >= 4) {
        PCAReduction = ReadInt32(st);
        PCACount = ReadInt32(st);
        PCAPercent = ReadDouble(st);
    }
}

TDoubleVector TFeatureVectors::AsOneVector() const {
    // The order Zernike, Haralick, Tembrook fixes the position of each value; sizes 2, 3 and 1 put
    // the first Haralick value at index 2.
    TDoubleVector all = Zernike;
    all.insert(all.end(), Haralick.begin(), Haralick.end());
    all.insert(all.end(), Tembrook.begin(), Tembrook.end());
    return all;
}

void TFeatureVectors::SaveToStream(TStream& st) const {
    WriteInt32(st, 2);
    WriteDoubleArray(st, Zernike);
    WriteDoubleArray(st, Haralick);
    WriteDoubleArray(st, Tembrook);
}

void TFeatureVectors::LoadFromStream(TStream& st) {
    const int32_t version = ReadInt32(st);
    LoadDoubleArray(st, Zernike);
    LoadDoubleArray(st, Haralick);
    if (version >= 2)
        LoadDoubleArray(st, Tembrook);
    else
        Tembrook.clear();
}

}  // namespace zentrel
