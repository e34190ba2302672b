// The stream records of Gaussian components and lists.

#include "core/numerics/Gaussdecomposition.h"

#include "core/streams/Streams.h"
#include "core/streams/Streamtools.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

constexpr int32_t RecordVersion = 2;
constexpr int32_t ListVersion = 1;
// A version-1 record with an empty name: version, eight doubles, the band,
// the name's count and Ban.
constexpr int64_t SmallestRecord = 4 + 8 * 8 + 8 + 4 + 1;

[[noreturn]] void RaiseReadError() {
    throw EReadError(QStringLiteral("Stream Read Error"));
}

bool ReadBool(TStream& st) { return ReadByte(st) != 0; }

}  // namespace

void TGaussPars::SaveToStream(TStream& st) const {
    WriteInt32(st, RecordVersion);
    for (const double v : {B0, A, B, C}) WriteDouble(st, v);
    WriteSingle(st, Band.X);
    WriteSingle(st, Band.Y);
    for (const double v : {Count, Average, Variance, PValue}) WriteDouble(st, v);
    WriteUnicodeString(st, Name);
    for (const bool b : {Ban, Allow, Below}) WriteByte(st, b ? 1 : 0);
}

void TGaussPars::LoadFromStream(TStream& st) {
    const int32_t version = ReadInt32(st);
    for (double* v : {&B0, &A, &B, &C}) *v = ReadDouble(st);
    if (st.BytesLeft() < static_cast<int64_t>(sizeof(Band))) RaiseReadError();
    st.ReadBuffer(&Band, sizeof(Band));
    for (double* v : {&Count, &Average, &Variance, &PValue}) *v = ReadDouble(st);
    Name = ReadUnicodeString(st);
    Ban = ReadBool(st);
    if (version > 1) {
        Allow = ReadBool(st);
        Below = ReadBool(st);
    }
}

void TGaussList::SaveToStream(TStream& st) const {
    WriteInt32(st, ListVersion);
    WriteInt32(st, Count());
    for (const TGaussPars& p : Items) p.SaveToStream(st);
}

void TGaussList::LoadFromStream(TStream& st) {
    ReadInt32(st);  // the version: every version so far has the same layout
    const int32_t count = ReadInt32(st);
    if (count < 0 || count * SmallestRecord > st.BytesLeft()) RaiseReadError();
    Items.resize(static_cast<size_t>(count));
    for (TGaussPars& p : Items) p.LoadFromStream(st);
}

}  // namespace zentrel
