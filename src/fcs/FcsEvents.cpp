// Reading the events of a data set into its matrix: the whole-event fast
// path for plain integers, floats and doubles, and the per-value readers for
// everything else (mixed types, odd widths, byte orders, bit-packed, ASCII).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/services/ErrorMessages.h"
#include "core/text/TextHelpers.h"
#include "fcs/FcsStream.h"
#include "fcs/KeywordValues.h"

namespace zentrel {

namespace {

// Thrown wherever the data end early; LoadEvents catches it and shows the message.
EFCSBadFile FileTooSmall() {
    return EFCSBadFile(QStringLiteral("File size is smaller then it is supposed to be"));
}

// Works on a byte copy made with memcpy, which suits floats and integers alike without breaking
// the aliasing rules.
template <typename T>
T ByteReversed(T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Any other type is treated as text by the callers.
bool IsBinaryType(char type) { return type == 'D' || type == 'F' || type == 'I'; }

}  // namespace

// The result is in bits, not bytes, because packed events need not fill whole bytes. Text counts
// par.bits characters of 8 bits each, packed integers count their bare bits, and the rest count
// whole bytes. Three packed 10-bit integers give 30.
int64_t TDataSet::EventBytes() const {
    int64_t bits = 0;
    const TText& layout = Layout();
    for (const TPar& par : layout.pars) {
        const char type = layout.MixedDataType ? par.DataType : layout.DataType;
        if (!IsBinaryType(type))
            bits += int64_t(par.bits) * 8;
        else if (compressed && type == 'I')
            bits += par.bits;
        else
            bits += int64_t(par.bytes) * 8;
    }
    return bits;
}

// Counts the complete events between the start of the data and their claimed end or the end of the
// file, whichever comes first. DataStop is the last byte itself, hence the + 1. For 100 bytes and
// 30 bits per event that is 800 / 30 = 26, the remainder being left out.
int64_t TDataSet::EventsInFile() const {
    const int64_t bits = EventBytes();
    const int64_t start = DataStart();
    const int64_t end = std::min(DataStop() + 1, ParentSize - Offset);
    if (bits <= 0 || end <= start) return 0;
    return (end - start) * 8 / bits;
}

// Positive decimation keeps one event and skips d, rounded up because the first is kept: 10 events
// with d = 2 leave 4, namely 0, 3, 6 and 9. With zero or negative decimation the file's own count
// is the limit.
int64_t TDataSet::KeptEventsAtMost(int64_t inFile) const {
    const int64_t d = Text->Decimate;
    return d > 0 ? (inFile + d) / (d + 1) : inFile;
}

// Sizes the matrix, reads the events and reports failures as messages instead of passing them on,
// so rows stored before an error remain. The row count is the smaller of what is claimed and what
// the file can supply, within the range of an int.
void TDataSet::LoadEvents(int FirstCell, const QStringList& ParList) {
    const int64_t inFile = notimplemented ? 0 : EventsInFile();
    const int64_t n = std::clamp<int64_t>(std::min(EventCount(), KeptEventsAtMost(inFile)), 0, INT32_MAX);
    data.SetSize(static_cast<int>(n), ParCountAfter(), true);
    // An absolute position in Parent, unlike DataStop, which is relative to Offset; the read loops
    // compare it with Position().
    FDataEndInFile = Offset + std::min(DataStop() + 1, ParentSize - Offset);
    const size_t width = static_cast<size_t>(ParCountBefore());
    tmpDWordbuffer.assign(width, 0);
    tmpWordbuffer.assign(width, 0);
    tmpBytebuffer.assign(width, 0);
    tmpDoublebuffer.assign(width, 0);
    // Must be set before ReadEvents, because WholeEventBytes consults it when choosing the path
    // for integers.
    DataIsOk = Layout().DataDoNotNeedConversion();
    try {
        BeginData();
        ReadEvents(n, FirstCell, Text->NamesToIndsBefore(ParList));
        // Tested after reading, so a shortened file still yields the events it holds before the
        // error is shown. The second condition compares the file's own claim with its content,
        // which the decimated count alone might not reveal.
        const bool fewerThanClaimed = n < EventCount() || Text->OriginalTotal > inFile;
        if (fewerThanClaimed && !notimplemented) throw FileTooSmall();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        ShowError(QStringLiteral("Bad FCS File"));
    }
    // The count the events answer to is what the file held; "$TOT" keeps
    // what the file claims.
    Text->tot = std::min<int64_t>(Text->tot, data.SampleCount());
    tmpDWordbuffer = {};
    tmpWordbuffer = {};
    tmpBytebuffer = {};
    tmpDoublebuffer = {};
}

// A negative decimation spreads |d| events over the events the file holds
// ("$TOT" may claim far more): after each kept event the accumulator grows
// by |d| and as many events are skipped, in one step, as it takes to reach
// the total.
void TDataSet::ReadEvents(int64_t n, int FirstCell, const std::vector<int>& selected) {
    const int64_t d = Text->Decimate;
    // Blocks hold consecutive events, so this path is open only without decimation.
    if (d == 0 && WholeEventBytes() > 0) return ReadEventBlocks(n, FirstCell, selected);
    TSingleVector values(static_cast<size_t>(ParCountBefore()));
    const int64_t total = std::min(Text->OriginalTotal, EventsInFile());
    // A packed event may end inside a byte, so for those the check below only makes sure that the
    // position has not passed the end.
    const int64_t bytes = compressed ? 0 : EventBytes() / 8;
    int64_t cell = FirstCell;
    int64_t accumulator = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (Parent->Position() + bytes > FDataEndInFile) throw FileTooSmall();
        ReadEvent(values);
        StoreEvent(i, values, selected);
        data.IDs[i] = static_cast<int>(cell++);
        // Asking for as many events as there are, or more, skips nothing.
        int64_t skipped = 0;
        if (d > 0) {
            skipped = d;
        } else if (d < 0 && -d < total) {
            accumulator -= d;
            // This is the distance to the total divided by |d|, rounded up. With total 10 and d =
            // -3 the accumulator is 3 after event 0, so 3 events are skipped and 2 is carried
            // over; then 2 are skipped twice, and events 0, 4 and 7 are kept.
            if (accumulator < total) skipped = (total - accumulator - d - 1) / -d;
            accumulator += skipped * -d - total;
        }
        if (skipped > 0) SkipEvents(skipped);  // a bit-packed read goes on inside its byte
        // The numbering counts skipped events too, so an ID gives the event's place in the file,
        // starting from FirstCell.
        cell += skipped;
    }
}

// Reads many events with one call and decodes them from memory. It needs WholeEventBytes() above
// 0, as it divides by it.
void TDataSet::ReadEventBlocks(int64_t n, int FirstCell, const std::vector<int>& selected) {
    const int64_t bytes = WholeEventBytes();
    // About 64 KB at a time: 32-byte events give 2048 per block. An event larger than that still
    // gets a block of one.
    const int64_t perBlock = std::max<int64_t>(1, 65536 / bytes);
    std::vector<uint8_t> block(static_cast<size_t>(perBlock * bytes));
    TSingleVector values(static_cast<size_t>(ParCountBefore()));
    // The inner loop advances i, so there is no step here; the last block is cut to the events
    // still wanted.
    for (int64_t i = 0; i < n;) {
        const int64_t count = std::min(perBlock, n - i);
        const int64_t p = Parent->Position();
        // A block that cannot be read in full is rejected before any of its events is stored.
        if (p + count * bytes > FDataEndInFile || Parent->Read(block.data(), count * bytes) < count * bytes)
            throw FileTooSmall();
        for (int64_t k = 0; k < count; ++k, ++i) {
            DecodeWholeEvent(block.data() + k * bytes, values);
            ScaleTime(values);
            StoreEvent(i, values, selected);
            data.IDs[i] = static_cast<int>(FirstCell + i);
        }
        EventSize = static_cast<int>(bytes);
        ReportProgress(p);
    }
}

// Relies on the EventSize left by the event just read, so at least one event must have been read
// before.
void TDataSet::SkipEvents(int64_t count) { Parent->SetPosition(Parent->Position() + count * EventSize); }

void TDataSet::StoreEvent(int64_t sample, const TSingleVector& values, const std::vector<int>& selected) {
    const int features = data.FeatureCount();
    for (int k = 0; k < features; ++k) {
        // An empty selection takes the columns in file order; otherwise selected[k] is the file
        // position of column k and must exist for each feature. A position outside the event,
        // including a negative one turned into a huge size_t, stores 0.
        const size_t from = selected.empty() ? size_t(k) : size_t(selected[k]);
        const float v = from < values.size() ? values[from] : 0.0f;
        // NaN and infinity become 0, so they do not reach later sums and range searches through
        // this matrix.
        data.SetRaw(k, static_cast<int>(sample), std::isfinite(v) ? v : 0.0f);
    }
}

// Reads one event from the current position. The whole-event form is tried first, then mixed types
// before the common data type, because each parameter's own type takes precedence there.
void TDataSet::ReadEvent(TSingleVector& values) {
    const int64_t p = Parent->Position();
    const TText& layout = Layout();
    const int count = static_cast<int>(values.size());
    const int whole = WholeEventBytes();
    if (whole > 0) {
        tmpBytebuffer.resize(static_cast<size_t>(whole));
        if (Parent->Read(tmpBytebuffer.data(), whole) < whole) throw FileTooSmall();
        DecodeWholeEvent(tmpBytebuffer.data(), values);
    } else if (layout.MixedDataType) {
        for (int i = 0; i < count; ++i) values[i] = ReadMixedValue(i);
    } else if (layout.DataType == 'I') {
        for (int i = 0; i < count; ++i) values[i] = ReadIntValue(i);
    } else if (layout.DataType == 'A') {
        for (int i = 0; i < count; ++i) values[i] = ReadValue(i);
    } else {
        // A data type without a reader gives zeros and leaves the file position where it was.
        std::fill(values.begin(), values.end(), 0.0f);
    }
    ScaleTime(values);
    // Measured from the actual movement of the file position; SkipEvents depends on it.
    EventSize = static_cast<int>(Parent->Position() - p);
    ReportProgress(p);
}

void TDataSet::ReportProgress(int64_t position) {
    if (!OnProgress) return;
    // An exception from the callback is swallowed so that it cannot end the reading.
    try {
        OnProgress(static_cast<float>(double(position) / double(std::max<int64_t>(ParentSize, 1))));
    } catch (...) {
    }
}

// Size of an event that can be decoded in one piece, or 0 if it must be read value by value.
// Integers qualify only with 1, 2 or 4 bytes and no conversion needed; floats and doubles qualify
// in either byte order, because DecodeWholeEvent can reverse them.
int TDataSet::WholeEventBytes() const {
    const TText& layout = Layout();
    const int count = ParCountBefore();
    if (compressed || notimplemented || layout.MixedDataType) return 0;
    if (layout.DataType == 'I')
        return DataIsOk && (layout.BytesPerPar == 1 || layout.BytesPerPar == 2 || layout.BytesPerPar == 4)
                   ? count * layout.BytesPerPar
                   : 0;
    if (layout.DataType == 'F') return count * 4;
    if (layout.DataType == 'D') return count * 8;
    return 0;
}

namespace {

template <typename T>
T Load(const uint8_t* bytes, bool reversed) {
    // An event may start at any byte of the block, so the value is copied instead of read through
    // a cast pointer, which could be misaligned.
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return reversed ? ByteReversed(value) : value;
}

}  // namespace

// Doubles get the time step in double precision before they become Singles.
void TDataSet::DecodeWholeEvent(const uint8_t* bytes, TSingleVector& values) const {
    const TText& layout = Layout();
    const int count = static_cast<int>(values.size());
    // Used for floats and doubles only; integers reach this method only when DataIsOk says that
    // they need no conversion.
    const bool reversed = !layout.LittleEndian;
    if (layout.DataType == 'I') {
        // Each parameter keeps its own range, as value by value.
        const int width = layout.BytesPerPar;
        for (int i = 0; i < count; ++i, bytes += width) {
            const uint32_t raw = width == 1   ? bytes[0]
                                 : width == 2 ? Load<uint16_t>(bytes, false)
                                              : Load<uint32_t>(bytes, false);
            // The mask cuts off bits above the parameter's range: with a mask of 1023, a raw 5000
            // becomes 904.
            values[i] = static_cast<float>(static_cast<uint32_t>(raw & static_cast<uint64_t>(layout.pars[i].mask)));
        }
        // Keeps the low six bits, so 200 becomes 8. The detour through an integer is needed
        // because & does not work on floats.
        if (layout.prizmpar >= 0 && layout.prizmpar < count)
            values[layout.prizmpar] = static_cast<float>(static_cast<int64_t>(values[layout.prizmpar]) & 63);
    } else if (layout.DataType == 'F') {
        for (int i = 0; i < count; ++i) values[i] = Load<float>(bytes + 4 * i, reversed);
    } else {
        // TimePar counts from 1, so a value of 0 gives -1 here and matches no parameter.
        const int t = layout.TimePar - 1;
        for (int i = 0; i < count; ++i) {
            double v = Load<double>(bytes + 8 * i, reversed);
            if (i == t && layout.timestep != 0) v *= layout.timestep;
            values[i] = static_cast<float>(v);
        }
    }
}

// Runs once per event after decoding on both paths. Doubles in a file of mixed types are scaled
// here, since DecodeWholeEvent does not see them.
void TDataSet::ScaleTime(TSingleVector& values) const {
    const TText& layout = Layout();
    const int t = layout.TimePar - 1;
    if (layout.timestep == 0 || t < 0 || t >= static_cast<int>(values.size())) return;
    if (layout.DataType == 'D' && !layout.MixedDataType) return;  // done in double precision
    values[t] = static_cast<float>(values[t] * layout.timestep);
}

// This reader and the next two differ only in where the type comes from: the data set, the
// parameter itself, or fixed as integer.
float TDataSet::ReadValue(int i) { return ReadTypedValue(i, Layout().DataType); }

float TDataSet::ReadMixedValue(int i) { return ReadTypedValue(i, Layout().pars[i].DataType); }

float TDataSet::ReadIntValue(int i) { return ReadTypedValue(i, 'I'); }

// Four-byte values follow "$BYTEORD" byte by byte; other widths are read in
// the file's order, least or most significant byte first.
float TDataSet::ReadTypedValue(int i, char type) {
    if (notimplemented) return 0;
    const TText& layout = Layout();
    const TPar& par = layout.pars[i];
    if (!IsBinaryType(type)) {
        int64_t value = 0;
        // For text, par.bits is the number of characters to read; a text that is no whole number
        // gives 0.
        return TryStrToInt64(TrimText(Parent->ReadStr(par.bits)), value) ? static_cast<float>(value) : 0.0f;
    }
    uint64_t raw = 0;
    if (type == 'I' && compressed) {
        raw = Parent->ReadUB(std::min(par.bits, 64));
    } else {
        // At most 8 bytes fit into raw. Narrower values fill the low bytes of out and the others
        // stay 0.
        const int w = std::min(par.bytes, 8);
        uint8_t in[8] = {}, out[8] = {};
        if (Parent->Read(in, w) < w) throw FileTooSmall();
        if (w == 4 && layout.ByteCount >= 4) {
            // ByteOrd[k] is the rank, from 1, of the byte at place k. With 4,3,2,1 the first byte
            // goes to out[3], the most significant one. The clamp keeps odd entries inside the
            // four bytes.
            for (int k = 0; k < 4; ++k) out[std::clamp(layout.ByteOrd[k] - 1, 0, 3)] = in[k];
        } else if (layout.ByteCount == 0 || layout.LittleEndian) {
            std::memcpy(out, in, w);
        } else {
            // Most significant byte first: the three bytes 1, 2, 3 become 3, 2, 1 and give 66051.
            for (int k = 0; k < w; ++k) out[k] = in[w - 1 - k];
        }
        std::memcpy(&raw, out, 8);
    }
    float result = 0;
    if (type == 'D') {
        double value = 0;
        // Copies the bit pattern; a cast from raw would convert the integer's value instead.
        std::memcpy(&value, &raw, 8);
        result = static_cast<float>(value);
    } else if (type == 'F') {
        float value = 0;
        std::memcpy(&value, &raw, 4);
        result = value;
    } else {
        if (layout.Mode == 'L') raw &= static_cast<uint64_t>(par.mask);
        result = static_cast<float>(raw);
    }
    // The same six-bit rule as in DecodeWholeEvent; the two must agree, or a parameter would
    // depend on the path that read it.
    if (i == layout.prizmpar) result = static_cast<float>(static_cast<int64_t>(result) & 63);
    return result;
}

}  // namespace zentrel
