#pragma once
// The fixture of the centring tests: the colony instrument of model 2 with
// the world's beam placed where a case wants it (mm off the instrument's
// laser position, on the laser sensor's centre unless told), the laser camera
// at zoom 1 (binning 2, a 1024 square) and an exposure that shows a colony's
// scatter ring well inside the grey range.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ColonyInstrument.h"
#include "cameras/application/ImageData.h"
#include "devices/stages/Gizmo.h"

namespace zentrel::test {

class TCentringTest : public TColonyInstrumentTest {
protected:
    // Beam diameter of the world and the instrument, mm.
    static constexpr double BeamDiameter = 0.8;

    sim::TSimOptions WorldOptions() override { return LongMoveWorld(); }

    void SetUp() override {
        TColonyInstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        Laser().NewZoom = 1;
        Laser().SetExposure(0.01f);
        Laser().SetLaserDiameter(BeamDiameter);
        ASSERT_TRUE(Laser().Take(&Frame));  // the zoom is in effect from here
    }

    // The world's beam (ox, oy) mm off the instrument's laser position, at
    // (px, py) sensor pixels from the sensor's centre, sensor pixels of
    // pixelMM at the plate.
    void PlaceBeam(double ox, double oy, double px = 0, double py = 0, double pixelMM = 0.0025) {
        sim::TSimGeometry g = Sim->World().Optics().Geometry();
        sim::TSimLaserOptics& l = g.Sides[0].Laser;
        const TPointDouble p = Instrument->LaserPosition();
        l.BeamX = p.X + ox;
        l.BeamY = p.Y + oy;
        l.BeamPixelX = px;
        l.BeamPixelY = py;
        l.PixelMM = pixelMM;
        l.Diameter = BeamDiameter;
        Sim->World().Optics().SetGeometry(g);
    }

    TGizmo& Gear() { return *Instrument->Gear(); }

    // Moves to the stage position of plate point (x, y) by the instrument's
    // geometry and centres there in the mode; the position reached.
    TPointDouble CentreFrom(double x, double y, int mode, double reasonabledoubt = 2 * BeamDiameter) {
        const TPointDouble start = Gear().LaserToStage(TPointDouble(x, y));
        EXPECT_TRUE(Gear().MoveWait(float(start.X), float(start.Y)));
        const TPointDouble reached(Gear().Xpos(), Gear().Ypos());
        Thread().CenterMode = mode;
        Thread().reasonabledoubt = reasonabledoubt;
        Found = Thread().FindCenterNew(Frame, Thread().Killed, false);
        return reached;
    }

    // The stage position that puts plate point (x, y) under the world's beam
    // placed (ox, oy) off.
    TPointDouble TrueStage(double x, double y, double ox, double oy) {
        return Gear().LaserToStage(TPointDouble(x, y)) + TPointDouble(ox, oy);
    }

    const THistory& History() { return Thread().History; }

    TImageData Frame;
    bool Found = false;
};

}  // namespace zentrel::test
