// The binary form of a scale: version 7 written, every version from 3 read.
// Versions 3, 5 and 6 number the types one higher, 0 standing for linear.

#include "chart/scales/Scales.h"

#include "core/streams/Streamtools.h"

namespace zentrel {

namespace {

constexpr int32_t CurrentVersion = 7;
constexpr int32_t FirstNumberedVersion = 7;
constexpr uint8_t LastType = static_cast<uint8_t>(TScaleType::stBiExp);
// Bytes of the fields after the Logicle block, with and without negdecades;
// version 3 has no Logicle block and no negdecades either.
constexpr int64_t FieldBytes = 53;
constexpr int64_t FieldBytesWithoutNegDecades = 49;

TScaleType TypeFromByte(uint8_t v, int32_t version) {
    const int type = version >= FirstNumberedVersion ? v : (v > 0 ? v - 1 : 0);
    return type <= LastType ? static_cast<TScaleType>(type) : TScaleType::stLin;
}

// The fields from the type byte on, common to every version.
void LoadTypeAndCoefficients(TStream& stream, TScale& s, int32_t version) {
    s.scaletype = TypeFromByte(ReadByte(stream), version);
    s.Width = ReadSingle(stream);
    s.order = ReadInt32(stream);
    s.a = ReadSingle(stream);
    s.b = ReadSingle(stream);
    s.a1 = ReadSingle(stream);
    s.b1 = ReadSingle(stream);
    s.c = ReadSingle(stream);
}

void LoadRange(TStream& stream, TScale& s) {
    s.minval = ReadSingle(stream);
    s.positivemin1 = ReadSingle(stream);
    s.maxval = ReadSingle(stream);
    s.NP = ReadSingle(stream);
    s.decade = ReadSingle(stream);
}

// Version 3: no Logicle block and no negdecades; a1 is not taken. A block cut
// short is refused before any field is taken, as in the later versions.
void LoadVersion3(TStream& stream, TScale& s) {
    RequireScaleBytes(stream, FieldBytesWithoutNegDecades);
    LoadRange(stream, s);
    const float a1 = s.a1;
    LoadTypeAndCoefficients(stream, s, 3);
    s.a1 = a1;
}

}  // namespace

void TScale::SaveToStream(TStream& stream) const {
    WriteInt32(stream, CurrentVersion);
    Logicle.SaveToStream(stream);
    for (float v : {minval, positivemin1, maxval, NP, decade, negdecades}) WriteSingle(stream, v);
    WriteByte(stream, static_cast<uint8_t>(scaletype));
    WriteSingle(stream, Width);
    WriteInt32(stream, order);
    for (float v : {a, b, a1, b1, c}) WriteSingle(stream, v);
}

void TScale::LoadFromStream(TStream& stream) {
    const int32_t version = ReadInt32(stream);
    if (version <= 2 || version == 4) return;
    if (version == 3) {
        LoadVersion3(stream, *this);
        return;
    }
    Logicle.LoadFromStream(stream);
    const bool withNegDecades = version >= 6;
    RequireScaleBytes(stream, withNegDecades ? FieldBytes : FieldBytesWithoutNegDecades);
    LoadRange(stream, *this);
    if (withNegDecades) negdecades = ReadSingle(stream);
    LoadTypeAndCoefficients(stream, *this, version);
}

}  // namespace zentrel
