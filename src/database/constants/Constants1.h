#pragma once
// What every device part shares: the instrument models with their names, the
// builder of the calibration target's dot rings, the program-wide values with
// their initial settings, and the data folders and files of the run. The
// instrument description TDeviceInfo is in DeviceInfo.h.
//
// StartConstants1 runs on the main thread after StartDefaultIniFile, in this
// order: it reads the no-device switch ([Main] NoGizmoMode), names the plate
// hotel's settings file ("<AppDataPath>Cytomat.ini"), sets AnalysisDataFolder
// ("<UserHomePath>/Ferrux/") with HostsFileName and ServersFileName and
// creates that folder (one level) when it is missing, picks ModelsFolder (the
// shared "<SharedDocsPath><ExeBase>/models/", else "<AppDataPath>models/",
// not created), points ScriptsPath at "<SharedDocsPath><ExeBase>/scripts/"
// when that folder exists, and makes ProfilesFolder ("<AppDataPath>profiles/")
// when it is missing. A folder that cannot be made is not reported; the file
// operations in it fail in their own place. StopConstants1 clears the names;
// nothing is written.

#include <QString>
#include <atomic>
#include <cstdint>

#include "imaging/geometry/PointLists.h"
#include "imaging/spots/PlateParametersRecord.h"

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

// The dot rings of the model's calibration target out to Radius mm (0: the
// model's own target size; none for model 0 and unknown models). Ring radii
// grow by at least CalDotSpacing + 3 * CalDotRadius, and each ring holds the
// fewest dots (never fewer than the ring inside it) that keep neighbouring
// dots CalDotSpacing apart.
TDotCircleList CalibrationRings(uint8_t Model, double Radius);

// Program-wide values with their initial settings; other modules set and
// read them on the main thread unless said otherwise.
extern bool ProgrammaticChange;  // the program itself is changing controls

// Sets ProgrammaticChange for a scope and puts back what it was.
class TProgrammaticScope {
public:
    TProgrammaticScope() : FWas(ProgrammaticChange) { ProgrammaticChange = true; }
    ~TProgrammaticScope() { ProgrammaticChange = FWas; }
    TProgrammaticScope(const TProgrammaticScope&) = delete;
    TProgrammaticScope& operator=(const TProgrammaticScope&) = delete;

private:
    bool FWas;
};
// The instrument identifier ([Gizmo] DeviceID) and robot number ([Gizmo]
// RobotID); "DRUV" and 0 until the settings are read.
extern QString InstrumentID;
extern int InstrumentRobotID;
extern int MagicNumberMethod;         // brightness measure of the laser camera
extern float AutoExposureFraction;    // 0.9
extern double CalRadius1, CalRadius2, CalRadius3;  // 39, 71, 111
extern TPlateParametersRecord DefaultPlateParameters;
extern double CalDotSpacing;         // 3.14 mm between neighbouring dots of a ring
extern double CalPlateRadius;        // 42 mm, round calibration target
extern double CalPlateWidth;         // 74.4 mm, rectangular calibration target
extern double CalPlateHeight;        // 116.6 mm
extern int CalMaskRadius;            // 200 pixels
extern double CalDotRadius;          // 0.5 mm
extern int CalLaserSpotArea;         // 30000 pixels
extern int CalPlateSpotArea;         // 100 pixels
extern double CalExposureTolerance;  // 0.005
extern bool CalDarkTarget;           // False

// The no-device switch; read at start-up, set later by the shell. Any thread.
extern std::atomic<bool> NoGizmoMode;

void StartConstants1();
void StopConstants1();

QString CytomatIniFileName();
QString AnalysisDataFolder();
QString HostsFileName();
QString ServersFileName();
QString ModelsFolder();
QString ProfilesFolder();

}  // namespace zentrel
