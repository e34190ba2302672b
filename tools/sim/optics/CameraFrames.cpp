#include "CameraFrames.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "InstrumentPose.h"
#include "SimWorld.h"

namespace zentrel::sim {

namespace {

constexpr double ReferencePixelMM = 0.0025;  // the laser camera's brightness is per pixel of this size

// A camera's view of the world, with what every pixel's mapping needs.
struct TCameraView {
    TCameraView(const TSimCameraOptics& o, double axisX, double axisY)
        : Optics(&o), AxisX(axisX), AxisY(axisY), CX((o.Width - 1) / 2.0), CY((o.Height - 1) / 2.0),
          Cos(std::cos(o.Rotation) / o.DPM), Sin(std::sin(o.Rotation) / o.DPM),
          Corner2(CX * CX + CY * CY) {}
    const TSimCameraOptics* Optics;
    double AxisX, AxisY;  // world
    double CX, CY, Cos, Sin, Corner2;
};

// The world point that sensor pixel (x, y) of a camera sees, and its squared
// distance from the sensor centre relative to the corner's.
void PixelToWorld(const TCameraView& view, double x, double y, double& wx, double& wy, double& corner2) {
    const double ux = x - view.CX, uy = y - view.CY, rd2 = ux * ux + uy * uy;
    corner2 = rd2 / view.Corner2;
    // The undistorted radius r solves r (1 + k r^2) = rd; two steps suffice for the small k.
    const double k = view.Optics->Distortion;
    double f = 1.0 / (1.0 + k * rd2);
    f = 1.0 / (1.0 + k * rd2 * f * f);
    const double vx = f * (view.Cos * ux + view.Sin * uy), vy = f * (-view.Sin * ux + view.Cos * uy);
    wx = view.AxisX + vx;
    wy = view.AxisY - vy;
}

struct TSceneLight {
    TSimOpticsSnapshot Optics;
    TSimPose Pose;
    TSimPlacement Placement;
    double BeamX = 0, BeamY = 0;
};

TSceneLight Observe(TSimWorld& world, int side) {
    TSceneLight l;
    l.Optics = world.Optics().Snapshot(side);
    l.Pose = ReadPose(world, side);
    l.Placement = ScenePlacement(l.Optics, side, l.Pose);
    BeamInWorld(l.Optics, side, l.BeamX, l.BeamY);
    return l;
}

bool BadSide(TSimWorld& world, const TSimFrameRequest& r) {
    return r.Side < 0 || r.Side > (world.Optics().Model() == 5 ? 1 : 0);
}

TSimFrame Refused(const QString& why) {
    TSimFrame frame;
    frame.Error = why;
    return frame;
}

// A plate-like camera: the scene lit from below, vignetted, and the laser's spot.
TSimFrame RenderView(TSimWorld& world, const TSimFrameRequest& request, bool microscope) {
    if (BadSide(world, request)) return Refused(QStringLiteral("no such side"));
    const TSceneLight l = Observe(world, request.Side);
    const TSimSideGeometry& g = l.Optics.Geometry.Sides[request.Side];
    double axisX = 0.0, axisY = 0.0;
    if (microscope) MicroscopeInWorld(l.Optics, request.Side, axisX, axisY);
    const TCameraView view(microscope ? g.Microscope : g.Plate, axisX, axisY);
    const TSensorNoise noise{world.Random(), l.Optics.NoiseLevel};
    const double scale = request.Exposure * request.Gain;
    const double light = l.Pose.PlateLight ? g.Sensitivity * scale : 0.0;
    const double spot = l.Pose.Laser ? g.Laser.PlateSpot * scale : 0.0;
    const double w0 = g.Laser.Diameter / 2, blur = 1.0 / view.Optics->DPM;
    const TSimScene& scene = *l.Optics.Scene;
    const double vignetting = view.Optics->Vignetting;
    auto row = [&](int y, int x0, int x1, double* out) {
        for (int x = x0; x < x1; ++x) {
            double wx = 0, wy = 0, corner2 = 0, qx = 0, qy = 0;
            PixelToWorld(view, x, y, wx, wy, corner2);
            double v = 0.0;
            if (light > 0) {
                l.Placement.ToScene(wx, wy, qx, qy);
                v = light * scene.Transmission(qx, qy, blur) * (1.0 - vignetting * corner2);
            }
            const double d2 = (wx - l.BeamX) * (wx - l.BeamX) + (wy - l.BeamY) * (wy - l.BeamY);
            if (spot > 0 && d2 < 16 * w0 * w0) v += spot * std::exp(-2.0 * d2 / (w0 * w0));  // nothing beyond 4 w0
            *out++ = v;
        }
    };
    return RenderSensor(request, view.Optics->Width, view.Optics->Height, row, noise);
}

// The columns of x0 .. x1 - 1 whose centres may lie within the circle of
// squared radius reach2 (mm^2) about column centre (pixels), dy mm off its
// row: the chord and a pixel more on each side, so that the per-pixel tests
// alone decide, as they would over the whole row.
struct TColumns {
    int First, Last;
};

TColumns Chord(double centre, double dy, double reach2, double pixelMM, int x0, int x1) {
    const double h2 = reach2 - dy * dy;
    if (!(h2 > 0)) return {x0, x0};
    const double half = std::sqrt(h2) / pixelMM;
    const auto column = [&](double c) { return int(std::clamp(c, double(x0), double(x1))); };
    return {column(std::floor(centre - half) - 1), column(std::ceil(centre + half) + 1)};
}

TColumns Hull(TColumns a, TColumns b) {
    if (a.First >= a.Last) return b;
    if (b.First >= b.Last) return a;
    return {std::min(a.First, b.First), std::max(a.Last, b.Last)};
}

// The colony the beam falls on and how much of the beam it takes.
struct TBeamColony {
    const TSimColony* Colony = nullptr;
    double Cover = 0.0;
    double OffsetX = 0.0, OffsetY = 0.0;  // colony centre - beam, laser camera axes, mm
};

TBeamColony ColonyUnderBeam(const TSceneLight& l, double w0) {
    TBeamColony best;
    double nearest = 1e300;
    for (const TSimColony& c : l.Optics.Scene->Colonies) {
        double cx = 0, cy = 0;
        l.Placement.ToWorld(c.X, c.Y, cx, cy);
        const double d = std::hypot(cx - l.BeamX, cy - l.BeamY);
        if (d > c.Radius + 2 * w0 || d >= nearest) continue;
        nearest = d;
        const double outside = std::max(d - c.Radius, 0.0) / w0;
        best = {&c, std::exp(-2.0 * outside * outside), cx - l.BeamX, -(cy - l.BeamY)};
    }
    return best;
}

}  // namespace

TSimFrame RenderPlateFrame(TSimWorld& world, const TSimFrameRequest& request) {
    return RenderView(world, request, false);
}

TSimFrame RenderMicroscopeFrame(TSimWorld& world, const TSimFrameRequest& request) {
    return RenderView(world, request, true);
}

TSimFrame RenderLaserFrame(TSimWorld& world, const TSimFrameRequest& request) {
    if (BadSide(world, request)) return Refused(QStringLiteral("no such side"));
    const TSceneLight l = Observe(world, request.Side);
    const TSimLaserOptics& o = l.Optics.Geometry.Sides[request.Side].Laser;
    const TSensorNoise noise{world.Random(), l.Optics.NoiseLevel};
    const double area = (o.PixelMM / ReferencePixelMM) * (o.PixelMM / ReferencePixelMM);
    const double power = l.Pose.Laser ? o.Brightness * request.Exposure * request.Gain * area : 0.0;
    const double w0 = o.Diameter / 2, bx = o.Width / 2.0 + o.BeamPixelX, by = o.Height / 2.0 + o.BeamPixelY;
    const TSimScene& scene = *l.Optics.Scene;
    const TBeamColony colony = ColonyUnderBeam(l, w0);
    // The ring carries the colony's share of the beam's power, spread round its circle.
    double ringPeak = 0, ringX = 0, ringY = 0, r0 = 0, sigma = 1;
    if (colony.Colony) {
        r0 = colony.Colony->RingRadius;
        sigma = colony.Colony->RingWidth;
        ringPeak = colony.Colony->Scatter * (w0 * w0 / 4) / (r0 * sigma * std::sqrt(2 * std::numbers::pi));
        ringX = ScatterShift * colony.OffsetX;
        ringY = ScatterShift * colony.OffsetY;
    }
    const double reach2 = 9.0 * w0 * w0;  // the beam is dark beyond 3 w0
    const double ringReach = std::max(r0 + 6 * sigma, 0.0);
    // Only the columns that the beam or the ring may reach are computed; the others stay dark.
    auto row = [&](int y, int x0, int x1, double* out) {
        std::fill(out, out + (x1 - x0), 0.0);
        if (!(power > 0)) return;
        const double oy = (y + 0.5 - by) * o.PixelMM;
        TColumns lit = Chord(bx - 0.5, oy, reach2, o.PixelMM, x0, x1);
        if (colony.Colony)
            lit = Hull(lit, Chord(bx - 0.5 + ringX / o.PixelMM, oy - ringY, ringReach * ringReach, o.PixelMM, x0, x1));
        for (int x = lit.First; x < lit.Last; ++x) {
            const double ox = (x + 0.5 - bx) * o.PixelMM, d2 = ox * ox + oy * oy;
            double v = 0.0;
            if (d2 < reach2) {
                double qx = 0, qy = 0;
                l.Placement.ToScene(l.BeamX + ox, l.BeamY - oy, qx, qy);
                const double through = colony.Colony ? scene.Ground(qx, qy, o.PixelMM) * (1.0 - colony.Cover)
                                                     : scene.Transmission(qx, qy, o.PixelMM);
                v = std::exp(-2.0 * d2 / (w0 * w0)) * through;
            }
            if (colony.Colony) {
                const double rx = ox - ringX, ry = oy - ringY, off = std::sqrt(rx * rx + ry * ry) - r0;
                if (std::fabs(off) < 6 * sigma) v += colony.Cover * ringPeak * std::exp(-off * off / (2 * sigma * sigma));
            }
            out[x - x0] = power * v;
        }
    };
    return RenderSensor(request, o.Width, o.Height, row, noise);
}

}  // namespace zentrel::sim
