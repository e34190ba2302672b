#pragma once
// What every device part shares: the instrument models with their names, the
// instrument identifiers of the settings, and the data folder under the
// user's application-data folder with the files of the server list.
//
// StartConstants1 runs on the main thread after StartDefaultIniFile: it sets
// AnalysisDataFolder ("<UserHomePath>/Ferrux/"), HostsFileName and
// ServersFileName, and creates that folder (one level) when it is missing; a
// folder that cannot be made is not reported, the file operations in it fail
// in their own place. StopConstants1 clears the names; nothing is written.

#include <QString>
#include <cstdint>

namespace zentrel {

// Instrument model numbers; 3 and 4 are the rotary stages.
inline constexpr uint8_t GizmoNone = 0;
inline constexpr uint8_t GizmoUnknown = 255;

// The model number of an instrument model name (letter case ignored); 255
// for any other text, the empty one included.
uint8_t StrToGizmoModel(const QString& Name);
// The name of a model number; "UNKNOWN" for a number without a model.
QString GizmoModelToStr(uint8_t Model);
bool IsRotaryModel(uint8_t Model);

// The instrument identifier ([Gizmo] DeviceID) and robot number ([Gizmo]
// RobotID); "DRUV" and 0 until the settings are read. Main thread only.
extern QString InstrumentID;
extern int InstrumentRobotID;

void StartConstants1();
void StopConstants1();

QString AnalysisDataFolder();
QString HostsFileName();
QString ServersFileName();

}  // namespace zentrel
