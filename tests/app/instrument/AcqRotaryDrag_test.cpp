// Dragging the live laser view on the rotary stages (models 3 and 4), with
// the instrument's rotary geometry that of the model, the stage where a
// plate lies: the table turned and the radial carriage
// half way out, so one motor step is a small plate move (at the table's
// centre one plate step is thousands of angle steps). A drag shorter than a
// step moves the stage by about one step (the plate size of one step of
// each motor there), and the opposite drag brings the motors back to the
// same steps.

#include <QLabel>
#include <QTest>
#include <cmath>

#include "AcqFormSupport.h"
#include "cameras/application/LaserCamera.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "optics/SimGeometry.h"

namespace zentrel::test {
namespace {

struct TRotaryDrag {
    uint8_t Model;
    int Dx, Dy;
};

class AcqRotaryDragTest : public TAcqFormTest, public ::testing::WithParamInterface<TRotaryDrag> {
protected:
    AcqRotaryDragTest() { WithCameras = true; }

    // The instrument's rotary transforms as its calibration leaves them on
    // the model's true geometry.
    static void SetTrueGeometry(TDevice& d, uint8_t model) {
        const sim::TSimGeometry g = sim::TrueGeometry(model);
        d.RotationCenterX = float(g.Rotary.CentreX);
        d.RotationCenterY = float(g.Rotary.CentreY);
        d.BB_PlatePositionY = float(g.Rotary.PlateRadial);
        d.Deviation = float(g.Rotary.Deviation);
        d.BB_LaserPositionX = float(g.Sides[0].Laser.BeamX);
        d.BB_LaserPositionY = float(g.Sides[0].Laser.BeamY);
    }

    void Drag(TAcqForm& w, int dx, int dy) {
        QTest::mousePress(w.LiveLaserImage, Qt::RightButton, {}, QPoint(20, 20));
        QTest::mouseRelease(w.LiveLaserImage, Qt::RightButton, {}, QPoint(20 + dx, 20 + dy));
    }
};

TEST_P(AcqRotaryDragTest, AMoveBelowOneStepMovesOneStepAndTheOppositeMoveBack) {
    const TRotaryDrag c = GetParam();
    TAcqForm& w = Open(c.Model);
    TGizmo& stage = *w.Instrument->Gear();
    ASSERT_TRUE(IsRotaryModel(w.Instrument->GetGizmoType()));
    // Of the two table positions that put a plate point under the laser the
    // program takes the model's own: for model 3 the carriage short of
    // where the laser meets the table's centre, for model 4 beyond it. The
    // table at 30 degrees, the carriage half way to that end of its travel.
    TDevice& d = *w.Instrument;
    SetTrueGeometry(d, c.Model);
    const TPointDouble centre(d.RotationCenterX, d.RotationCenterY);
    const double middle = d.BB_PlatePositionY - (d.BB_LaserPosition() - centre).Turn(d.Deviation).Y;
    stage.SetRawMode(true);
    const double radial = c.Model == 3 ? middle / 2 : (middle + stage.YMax()) / 2;
    ASSERT_GT(radial, 0);
    ASSERT_LT(radial, stage.YMax());
    ASSERT_TRUE(stage.MoveWait(30, float(radial)));
    stage.SetRawMode(false);
    ASSERT_TRUE(stage.MoveWait(stage.Xpos(), stage.Ypos()));
    const TPoint start = stage.Position();
    ASSERT_GT(start.Y, 0) << "the carriage is out";
    const double x = stage.Xpos(), y = stage.Ypos();
    const double step = std::hypot(stage.XStep(), stage.YStep());
    ASSERT_GT(step, 0);
    w.LiveLaserImageScale = 1e6;  // one view pixel is far below a step
    Drag(w, c.Dx, c.Dy);
    const TPoint moved = stage.Position();
    EXPECT_FALSE(moved.X == start.X && moved.Y == start.Y) << "the drag moved nothing";
    const double travel = std::hypot(stage.Xpos() - x, stage.Ypos() - y);
    EXPECT_LE(travel, 2 * step) << "motor steps " << moved.X - start.X << ", " << moved.Y - start.Y;
    Drag(w, -c.Dx, -c.Dy);
    EXPECT_EQ(stage.Position().X, start.X);
    EXPECT_EQ(stage.Position().Y, start.Y);
}

INSTANTIATE_TEST_SUITE_P(Rotary, AcqRotaryDragTest,
                         ::testing::Values(TRotaryDrag{3, 1, 0}, TRotaryDrag{3, 0, 1}, TRotaryDrag{3, -1, 0},
                                           TRotaryDrag{3, 0, -1}, TRotaryDrag{4, 1, 0}, TRotaryDrag{4, 0, -1}),
                         [](const ::testing::TestParamInfo<TRotaryDrag>& info) {
                             const TRotaryDrag& c = info.param;
                             const auto sign = [](int v) { return v < 0 ? "Minus" : v > 0 ? "Plus" : "Zero"; };
                             return "Model" + std::to_string(c.Model) + "X" + sign(c.Dx) + "Y" + sign(c.Dy);
                         });

}  // namespace
}  // namespace zentrel::test
