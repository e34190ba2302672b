/*
 * Stores image records as blocks of fixed size, and a history as a 32-bit count followed by that
 * many blocks. EachField is the one map from fields to offsets, and writing and reading both run
 * through it, so the two directions agree. The two booleans are handled beside it.
 */
#include "analysis/plates/ImageInfo.h"

#include "core/streams/Streamtools.h"
#include "imaging/spots/RecordBlocks.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

using TInfoBlock = TRecordBlock<TImageInfo::StreamSize>;

// Visits every field with its byte offset in the stored block. Booleans
// are one byte; the gaps after NewImage, Color and BitResolution are padding.
template <typename Info, typename Visit>
void EachField(Info& i, Visit visit) {
    // Offsets are the stored format: moving one makes existing streams read wrongly. A new field
    // needs its place here and room within StreamSize.
    visit(0, i.CameraID);
    visit(8, i.Exposure);
    visit(16, i.Binning);
    visit(20, i.Width);
    visit(24, i.Height);
    visit(28, i.PixelCount);
    visit(32, i.InLimitsCount);
    visit(36, i.Radius);
    visit(40, i.PlateWidth);
    visit(44, i.PlateHeight);
    visit(48, i.CenteringThresholdLow);
    visit(52, i.CenteringThresholdHigh);
    visit(56, i.CenteringRadius);
    visit(64, i.StageX);
    visit(72, i.StageY);
    visit(80, i.CenterX);
    visit(88, i.CenterY);
    visit(96, i.BlackCenterX);
    visit(104, i.BlackCenterY);
    visit(112, i.asymmetry);
    visit(120, i.sigma);
    visit(128, i.mu2);
    visit(136, i.mu3);
    visit(144, i.Symmetry.X);
    visit(148, i.Symmetry.Y);
    visit(152, i.Intensity);
    visit(160, i.Intensity2);
    visit(168, i.NoLaserIntensity);
    visit(176, i.midrad);
    visit(184, i.Entropy);
    visit(196, i.OverflowCount);
    visit(200, i.BitResolution);
}

// The booleans stay out of EachField because they are converted to and from a single byte; their
// offsets lie in the places it leaves open.
constexpr size_t NewImageOffset = 4;
constexpr size_t ColorOffset = 192;

[[noreturn]] void RaiseReadError() { throw EReadError(QStringLiteral("Stream Read Error")); }

}  // namespace

void WriteImageInfo(TStream& st, const TImageInfo& info) {
    TInfoBlock block;
    EachField(info, [&](size_t offset, const auto& value) { block.Put(offset, value); });
    block.Put<uint8_t>(NewImageOffset, info.NewImage ? 1 : 0);
    block.Put<uint8_t>(ColorOffset, info.Color ? 1 : 0);
    block.WriteTo(st);
}

void ReadImageInfo(TStream& st, TImageInfo& info) {
    // Checked before anything is read, so a short stream leaves info as it was.
    if (st.BytesLeft() < TImageInfo::StreamSize) RaiseReadError();
    TInfoBlock block;
    block.ReadOver(st);
    EachField(info, [&](size_t offset, auto& value) { block.Get(offset, value); });
    uint8_t flag = 0;
    block.Get(NewImageOffset, flag);
    // Any nonzero byte counts as true, though the writer stores only 1.
    info.NewImage = flag != 0;
    block.Get(ColorOffset, flag);
    info.Color = flag != 0;
}

void WriteHistory(TStream& st, const THistory& history) {
    WriteInt32(st, static_cast<int32_t>(history.size()));
    for (const TImageInfo& info : history) WriteImageInfo(st, info);
}

void ReadHistory(TStream& st, THistory& history) {
    if (st.BytesLeft() < 4) RaiseReadError();
    const int32_t count = ReadInt32(st);
    // Bounds the count by the whole blocks left before memory is reserved for it. Dividing avoids
    // the overflow that multiplying a large count could bring.
    if (count < 0 || count > st.BytesLeft() / TImageInfo::StreamSize) RaiseReadError();
    // Read into a separate list, so an error midway leaves the caller's history unchanged.
    THistory records(static_cast<size_t>(count));
    for (TImageInfo& info : records) ReadImageInfo(st, info);
    history = std::move(records);
}

}  // namespace zentrel
