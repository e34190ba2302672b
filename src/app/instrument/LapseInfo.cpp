/*
 * Stores the time-lapse settings as a flat run of fields and reads them back. Saving builds the
 * whole file in memory before handing it over for writing, so an exception while the record is
 * built leaves the old file alone. Loading takes the fields in exactly the order saving wrote
 * them, with no tags to resynchronise on, so both sides must change together. Lock and
 * TimerEnabled are not in the record and keep their values.
 */
#include "app/instrument/LapseInfo.h"

#include <type_traits>

#include "analysis/plates/Plate.h"
#include "core/streams/Streams.h"
#include "core/streams/Streamtools.h"
#include "core/text/FileHelpers.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// The next Size bytes of the stream into Value; raises EReadError, leaving
// Value as it was, when fewer are left.
template <class T>
void ReadField(TStream& st, T& Value) {
    // The bytes are copied straight over the object, which only trivially copyable types allow.
    static_assert(std::is_trivially_copyable_v<T>);
    if (st.BytesLeft() < int64_t(sizeof(T))) throw EReadError("State file: ends before its field");
    T read{};
    if (st.Read(&read, sizeof(T)) != int64_t(sizeof(T))) throw EReadError("State file: a field did not read");
    Value = read;
}

// Goes through a byte because a bool holding anything but 0 or 1 is undefined; 2 reads as true.
void ReadFlag(TStream& st, bool& Value) {
    uint8_t byte = 0;
    ReadField(st, byte);
    Value = byte != 0;
}

}  // namespace

// Without a plate the record takes 36 bytes, and the file 40 with its version in front.
void TLapseInfo::SaveToStream(TStream& st) const {
    WriteInt32(st, LapseRecordVersion);
    WriteByte(st, TestMode ? 1 : 0);
    WriteDouble(st, StartTime);
    WriteDouble(st, StopTime);
    WriteInt32(st, Interval);
    WriteInt32(st, Count);
    WriteInt32(st, LastRun);
    WriteByte(st, Save ? 1 : 0);
    WriteByte(st, SaveColonies ? 1 : 0);
    WriteByte(st, PlateInfo ? 1 : 0);
    if (PlateInfo) PlateInfo->SaveToStream(st, false);
}

void TLapseInfo::LoadFromStream(TStream& st) {
    int32_t version = 0;
    ReadField(st, version);  // every version so far has this layout
    ReadFlag(st, TestMode);
    ReadField(st, StartTime);
    ReadField(st, StopTime);
    ReadField(st, Interval);
    ReadField(st, Count);
    ReadField(st, LastRun);
    ReadFlag(st, Save);
    ReadFlag(st, SaveColonies);
    PlateInfo.reset();
    bool present = false;
    ReadFlag(st, present);
    if (!present) return;
    // Filled before PlateInfo takes it, so a plate that raises halfway never shows there.
    auto plate = std::make_shared<TPlate>();
    plate->LoadFromStream(st);
    PlateInfo = std::move(plate);
}

void SaveLapseFile(const TLapseInfo& Info, const QString& FileName) {
    TMemoryStream st;
    WriteInt32(st, LapseFileVersion);
    Info.SaveToStream(st);
    SaveFileAtomically(FileName, st.Bytes(), false);
}

bool LoadLapseFile(TLapseInfo& Info, const QString& FileName, QString& Error) {
    try {
        TMemoryStream st;
        st.LoadFromFile(FileName);
        int32_t version = 0;
        ReadField(st, version);  // read, not checked
        Info.LoadFromStream(st);
        return true;
    } catch (const std::exception& e) {
        Error = FileName + ": " + QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace zentrel
