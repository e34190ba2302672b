#pragma once
// The simulated instrument set up for a colony scan: the rotary stage on a
// line of its own under an instrument object, the laser camera at the
// settings the scans use, and colonies on the world's plate with the same
// colonies as the spots of the program's plate, as a plate image's colony
// finding would leave them (the colony thread then scans the world's
// colonies without a plate image being taken). Header only, for the test
// suites and the benchmarks that drive the colony thread.

#include <QImage>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/plates/Plate.h"
#include "cameras/application/LaserCamera.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/baby/Baby.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "optics/SimOptics.h"
#include "optics/SimScene.h"

namespace zentrel::test {

// The side of the blank plate image the spots are placed in (pixels).
inline constexpr int ColonyImageSide = 1001;

// An empty plate image of Side x Side pixels at Dpm dots per mm and no
// spots; the spot origin in the image's middle.
inline void BlankPlateImage(TPlate& Plate, double Dpm, int Side = ColonyImageSide,
                            QImage::Format Format = QImage::Format_Indexed8) {
    Plate.Image = QImage(Side, Side, Format);
    Plate.Image.fill(0);
    Plate.DPM = Dpm;
    TSpotList& spots = *Plate.SpotList;
    spots.Clear();
    spots.Origin = TPointDouble((Side - 1) / 2.0, (Side - 1) / 2.0);
}

// One more accepted spot at the disc's place (plate mm, X right, Y up).
inline TPointList& AddDiscSpot(TPlate& Plate, const sim::TSimDisc& Disc) {
    TSpotList& spots = *Plate.SpotList;
    TPointList& spot = *spots.Add();
    spot.Ok = true;
    spot.AreaOk = true;
    spot.xydr.X = spots.Origin.X + Disc.X * Plate.DPM;
    spot.xydr.Y = spots.Origin.Y - Disc.Y * Plate.DPM;
    spot.xydr.D = 2 * Disc.Radius;
    spot.xydr.R = 1;
    return spot;
}

// The discs on the world's plate (colony heights and signatures from Seed)
// and one accepted spot per disc on the program's plate.
inline void PlaceColonies(sim::TSimOptics& World, TPlate& Plate, double Dpm, const std::vector<sim::TSimDisc>& Discs,
                          uint32_t Seed, QImage::Format Format = QImage::Format_Indexed8) {
    World.SetScene(0, sim::ColonyPlate(Discs, Seed));
    BlankPlateImage(Plate, Dpm, ColonyImageSide, Format);
    for (const sim::TSimDisc& d : Discs) AddDiscSpot(Plate, d);
}

// The laser camera as the colony scans use it: zoom 1 (in effect from its
// next frame), 10 ms exposure, a beam 0.8 mm wide.
inline void SetLaserForScan(TLaserCamera& Laser) {
    Laser.NewZoom = 1;
    Laser.SetExposure(0.01f);
    Laser.SetLaserDiameter(0.8);
}

// The rotary stage of Model (3 or 4) on the rotary controller's line Port,
// named in the settings, under an instrument whose messages go to Owner.
inline std::unique_ptr<TDevice> OpenRotaryInstrument(uint8_t Model, TIniFile& Ini, const QString& Port, HWND Owner) {
    Ini.WriteString("Main", "MotorPort", Port);
    const TPortLister lister = [Port] { return QStringList{Port}; };
    std::unique_ptr<TGizmo> stage;
    if (Model == 3) stage = std::make_unique<TBaby1>(&Ini, lister);
    else stage = std::make_unique<TBaby2>(&Ini, lister);
    auto instrument = std::make_unique<TDevice>(std::move(stage));
    instrument->ParentHandle = static_cast<uint64_t>(Owner);
    return instrument;
}

// The instrument identifier of the process set for a scope (the colony
// thread and calibration read it).
class TScopedInstrumentID {
public:
    explicit TScopedInstrumentID(const QString& ID) : FSaved(InstrumentID) { InstrumentID = ID; }
    ~TScopedInstrumentID() { InstrumentID = FSaved; }
    TScopedInstrumentID(const TScopedInstrumentID&) = delete;
    TScopedInstrumentID& operator=(const TScopedInstrumentID&) = delete;

private:
    QString FSaved;
};

}  // namespace zentrel::test
