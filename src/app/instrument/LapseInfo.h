#pragma once
// The time-lapse state of an instrument window and its state file (".str",
// beside the instrument settings file). TestMode is set while a time-lapse
// run is on; StartTime, StopTime and Interval (minutes) give the steps;
// LastRun is the last step taken, Count the plate images so far; Save and
// SaveColonies say whether each step's plate is saved and its colonies
// scanned; PlateInfo is the plate information the saved plates take.
//
// The state file, little-endian: Int32 file version 1, then the record:
// Int32 record version 1, TestMode (byte), StartTime and StopTime (double
// days), Interval, Count and LastRun (Int32), Save, SaveColonies and a
// presence byte (bytes), and when that is 1 the plate stream of PlateInfo
// (all samples). The file is outside input: every field is checked against
// the bytes left, and a file that ends early or is damaged keeps the fields
// read before the fault; the rest keep their values. A plate that does not
// read whole is dropped.

#include <QString>
#include <memory>

#include "platform/DateTime.h"

namespace zentrel {

class TPlate;
class TStream;

struct TLapseInfo {
    bool Lock = false;  // while set, the window does not write the state file
    bool TestMode = false;
    TDateTime StartTime = 0;
    TDateTime StopTime = 0;
    int Interval = 10;
    int Count = 0;
    int LastRun = 0;
    bool Save = false;
    bool SaveColonies = false;
    bool TimerEnabled = false;  // the time-lapse timer takes the next image
    std::shared_ptr<TPlate> PlateInfo;  // none: the plates are named "Test" + Count

    // The record, from the record version on.
    void SaveToStream(TStream& st) const;
    // Raises EReadError at the first field that does not fit in the bytes
    // left or does not read; the fields before it are kept.
    void LoadFromStream(TStream& st);
};

inline constexpr int32_t LapseFileVersion = 1;
inline constexpr int32_t LapseRecordVersion = 1;

// Writes the whole state file: to a temporary file beside it, renamed over
// the old one when complete. Raises on a file that cannot be written.
void SaveLapseFile(const TLapseInfo& Info, const QString& FileName);
// Reads the state file into Info. False (with the cause) when the file could
// not be opened, or ended early or was damaged: the fields read so far stay.
bool LoadLapseFile(TLapseInfo& Info, const QString& FileName, QString& Error);

}  // namespace zentrel
