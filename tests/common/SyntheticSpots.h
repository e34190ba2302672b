#pragma once
// The synthetic plate (tools/synthetic_plate) as a plate after its colony
// finding: its image, and each colony a spot of the pixels of its disc,
// about a third of them left unselected; the instrument's tour over the
// selected ones. Header only, for the window tests and the benchmarks that
// draw many colonies.

#include <cstdint>
#include <random>

#include "SyntheticPlate.h"
#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "devices/instrument/Device.h"

namespace zentrel::test {

// Fills Plate from the synthetic plate (spot origin in the image's middle),
// picks the unselected spots with PickSeed, and starts the tour at Start
// (stage mm).
inline void LoadSyntheticSpots(TPlate& Plate, TDevice& Instrument, const bench::TSyntheticPlate& Synthetic,
                               uint32_t PickSeed, const TPointDouble& Start) {
    Plate.Image = Synthetic.Image;
    Plate.DPM = Synthetic.DPM;
    TSpotList& spots = *Plate.SpotList;
    spots.Origin = TPointDouble(Synthetic.Image.width() / 2, Synthetic.Image.height() / 2);
    std::mt19937 pick(PickSeed);
    TPointDoubleList stops;
    for (const bench::TPlacedColony& c : Synthetic.Colonies) {
        TPointList& spot = *spots.Add();
        const int r = int(c.Radius);
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) spot.Add(int(c.X) + x, int(c.Y) + y);
        spot.AreaOk = true;
        spot.Ok = pick() % 3 != 0;
        if (!spot.Ok) continue;
        TPointDouble stage = Instrument.ImageToStage(spot.MassCenter(), spots.Origin);
        stage.Index = spots.Count();
        stops.Add(stage);
    }
    Instrument.GetColonies->Salesman.Start(Start.X, Start.Y, stops);
}

}  // namespace zentrel::test
