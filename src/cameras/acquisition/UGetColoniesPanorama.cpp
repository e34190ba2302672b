// The microscope panorama of the colony thread: its grid record, kept in the
// instrument's settings file, and the start of a panorama run.

#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "devices/constants/DeviceInfo.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"

namespace zentrel {

void TPanoramaData::SaveToIni(const QString& Section, TIniFile& ini) const {
    ini.WriteString(Section, "PanoramaDir", PanoramaDir);
    ini.WriteFloat(Section, "XStart", XStart);
    ini.WriteFloat(Section, "XStep", XStep);
    ini.WriteFloat(Section, "XEnd", XEnd);
    ini.WriteFloat(Section, "YStart", YStart);
    ini.WriteFloat(Section, "YStep", YStep);
    ini.WriteFloat(Section, "YEnd", YEnd);
}

void TPanoramaData::LoadFromIni(const QString& Section, TIniFile& ini) {
    PanoramaDir = ini.ReadString(Section, "PanoramaDir", PanoramaDir);
    XStart = ini.ReadFloat(Section, "XStart", XStart);
    XStep = ini.ReadFloat(Section, "XStep", XStep);
    XEnd = ini.ReadFloat(Section, "XEnd", XEnd);
    YStart = ini.ReadFloat(Section, "YStart", YStart);
    YStep = ini.ReadFloat(Section, "YStep", YStep);
    YEnd = ini.ReadFloat(Section, "YEnd", YEnd);
}

void TGetColoniesThread::Panorama(double XStart, double XStep, double XEnd, double YStart, double YStep,
                                  double YEnd, const QString& Directory) {
    if (Running) return;
    Running = true;
    PanoramaMode = true;
    PanoramaData = {Directory, XStart, XStep, XEnd, YStart, YStep, YEnd};
    if (Owner && Owner->ConfigFile) PanoramaData.SaveToIni("Microscop", *Owner->ConfigFile);
    StartEvent.SetEvent();
}

// The grid walk below the microscope is still to come: the run ends at once.
void TGetColoniesThread::ScanPanorama() { PostToOwner(WM_SCANFINISHED, 0); }

}  // namespace zentrel
