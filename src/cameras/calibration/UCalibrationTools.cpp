/*
 * Gives the calibration steps their shared tools: plate shots, the flat field, dot finding, laser
 * centring, an exposure search, and display through hooks. They work on the instrument, cameras
 * and stage held in the global calibration state, so that state must be filled before they are
 * called. Camera settings go in as requests before a shot, and some of them stay set afterwards.
 * Hooks run on the main thread, and a missing hook turns the display call into a no-op.
 */
#include "cameras/calibration/UCalibrationTools.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/services/ErrorMessages.h"
#include "core/streams/Streams.h"
#include "core/streams/Streamtools.h"
#include "core/text/FileHelpers.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "imaging/spots/CommonClasses.h"
#include "analysis/plates/SpotDetection.h"
#include "platform/Messages.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr auto BackgroundLightWait = std::chrono::milliseconds(1000);

// Runs a hook on the main thread: through Synchronize for a calibration
// thread, directly for the main thread's own calibration; then the main
// thread's pending events.
template <class F>
void RunHook(TCalibrationThread* Thread, F&& Hook) {
    // The hooks hold references to the caller's locals, so the call must be complete before
    // RunHook returns.
    if (Thread)
        Synchronize(Hook);
    else
        Hook();
    if (IsMainThread()) QCoreApplication::processEvents();
}

// The plate camera's round-mask request for one shot, restored afterwards.
class TMaskRadiusScope {
public:
    // The old radius is read in the initialiser list, before the body overwrites it.
    TMaskRadiusScope(TPlateCamera& Camera, int Radius) : FCamera(Camera), FKept(Camera.NewRadius()) {
        Camera.SetNewRadius(Radius);
    }
    ~TMaskRadiusScope() { FCamera.SetNewRadius(FKept); }
    TMaskRadiusScope(const TMaskRadiusScope&) = delete;
    TMaskRadiusScope& operator=(const TMaskRadiusScope&) = delete;

private:
    TPlateCamera& FCamera;
    int FKept;
};

// The colony thread's centring settings for one call.
class TCentringScope {
public:
    // Only UseAutoExposure is put back at the end; reasonabledoubt and maxTrys keep the values set
    // here.
    explicit TCentringScope(TGetColoniesThread& Thread)
        : FThread(Thread), FAutoExposure(Thread.UseAutoExposure.load()) {
        Thread.reasonabledoubt = 2;
        Thread.maxTrys = 100;
        Thread.UseAutoExposure = false;
    }
    ~TCentringScope() { FThread.UseAutoExposure = FAutoExposure; }
    TCentringScope(const TCentringScope&) = delete;
    TCentringScope& operator=(const TCentringScope&) = delete;

private:
    TGetColoniesThread& FThread;
    bool FAutoExposure;
};

}  // namespace

void ShowImage(TCalibrationThread* Thread, TImageData& ImageData, bool WithColonies) {
    TCalibrationState& c = Calibration();
    if (!c.ShowImageHook) return;
    RunHook(Thread, [&] { c.ShowImageHook(ImageData, WithColonies); });
}

void ShowMatrix(TCalibrationThread* Thread, const TByteMatrix& Matrix) {
    TCalibrationState& c = Calibration();
    if (!c.ShowMatrixHook) return;
    RunHook(Thread, [&] { c.ShowMatrixHook(Matrix); });
}

// Stretches the buffer's own range to 0..255 for display: with a minimum of 100 and a maximum of
// 300, the value 180 becomes 80 * 255 / 200 = 102. The buffer must hold Width * Height floats, row
// by row.
void ShowSingleMatrix(TCalibrationThread* Thread, const float* Buffer, int Width, int Height) {
    if (!Calibration().ShowMatrixHook || !Buffer || Width <= 0 || Height <= 0) return;
    const size_t n = size_t(Width) * size_t(Height);
    const auto [lo, hi] = std::minmax_element(Buffer, Buffer + n);
    const double min = *lo, max = *hi;
    // A uniform buffer has no range to stretch and would divide by zero, so nothing is shown.
    if (min == max) return;
    TByteMatrix m(size_t(Height), TByteVector(size_t(Width), 0));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            m[size_t(y)][size_t(x)] = RoundToByte((Buffer[size_t(y) * size_t(Width) + size_t(x)] - min) * 255 / (max - min));
    ShowMatrix(Thread, m);
}

// Only the radius request is undone on return. NoCorrection and the round plate kind stay set for
// later shots, and Finish puts the plate kind back at the end of a run.
bool TakeRoundPlate(TImageData& ImageData, int Radius) {
    TCalibrationState& c = Calibration();
    TPlateCamera& camera = *c.CalPlateCamera;
    camera.NoCorrection = true;
    camera.SetNewPlateIsRect(false);
    // Lives until the shot in the return statement is done, so the radius holds for the whole
    // exposure.
    TMaskRadiusScope mask(camera, Radius);
    if (Calibration().TwoSided()) c.CalInstrument->PlateLight(1);
    return camera.Take(&ImageData);
}

bool TakeRectPlate(TImageData& ImageData, int Width, int Height) {
    TCalibrationState& c = Calibration();
    TPlateCamera& camera = *c.CalPlateCamera;
    camera.NoCorrection = true;
    camera.SetNewPlateIsRect(true);
    camera.SetNewPlateWidth(Width);
    camera.SetNewPlateHeight(Height);
    // Unlike the round shot, which is taken where the stage stands, this one names the plate
    // position as its place.
    return camera.TakeAt(c.CalInstrument->PlatePositionX, c.CalInstrument->PlatePositionY, &ImageData);
}

namespace {

// The plate light on and the stage at (0, PlatePositionY); False when the
// move failed.
bool LightAndReachBackgroundRow() {
    TCalibrationState& c = Calibration();
    TDevice& instrument = *c.CalInstrument;
    instrument.PlateLight(1);
    const float y = instrument.PlatePositionY;
    // With the stage already in place the move takes no time in which the light could settle, so a
    // fixed second is waited instead; the same wait applies while the light is not reported as on.
    if (!instrument.PlateLightIsOn || (c.CalGear->Xpos() == 0 && c.CalGear->Ypos() == y))
        std::this_thread::sleep_for(BackgroundLightWait);
    return c.CalGear->MoveWait(0, y);
}

bool TakeBackgroundShot(TCalibrationThread* Thread, double DPM) {
    TCalibrationState& c = Calibration();
    TPlateCamera& camera = *c.CalPlateCamera;
    // A failed move leaves before Raw is set, so there is nothing to undo here.
    if (!Calibration().TwoSided() && !LightAndReachBackgroundRow()) return false;
    camera.Raw = true;
    if (Calibration().TwoSided()) c.CalInstrument->PlateLight(1);
    const bool taken = camera.Take(nullptr);
    if (taken) {
        // The flat field is built while Raw is still set, and before the display call, which reads
        // the camera's new Background.
        camera.CreateBackground(float(DPM));
        ShowSingleMatrix(Thread, camera.Background.data(), camera.Width(), camera.Height());
    }
    camera.Raw = false;
    return taken;
}

}  // namespace

// Requests a rectangle of the full frame, so the flat field covers every pixel. The light goes off
// on all three ways out: success, a failed shot and an exception. The size request is left in
// place.
bool TakeBackground(TCalibrationThread* Thread, double DPM) {
    TCalibrationState& c = Calibration();
    TPlateCamera& camera = *c.CalPlateCamera;
    camera.SetNewPlateIsRect(true);
    camera.SetNewPlateWidth(camera.Width());
    camera.SetNewPlateHeight(camera.Height());
    bool result = false;
    try {
        result = TakeBackgroundShot(Thread, DPM);
    } catch (...) {
        // An exception skips the reset at the end of TakeBackgroundShot, so Raw is cleared here
        // before the exception goes on.
        camera.Raw = false;
        c.CalInstrument->PlateLight(0);
        throw;
    }
    c.CalInstrument->PlateLight(0);
    return result;
}

// Point is the dot's offset from the spot list's Origin in pixels, with Y turned to point up: an
// origin of (320, 240) and a mass centre of (330, 230) give (10, 10). On failure Point is left
// untouched.
bool FindBiggestDotCenter(TCalibrationThread* Thread, TPointDouble& Point) {
    TCalibrationState& c = Calibration();
    TImageData image;
    const bool taken = c.CalPlateCamera->Take(&image);
    // Stays -1 both when the shot fails and when no dot is found, so one error message serves
    // both.
    int biggest = -1;
    if (taken) {
        TByteMatrix m = image.AsByteMatrixHistogramCutBackground();
        ThresholdSpots(*c.CalSpotList, m, DefaultPlateParameters);
        ShowImage(Thread, image, true);
        biggest = c.CalSpotList->TheBiggestDot();
    }
    if (biggest < 0) {
        ShowError("Cannot find the center!");
        return false;
    }
    TPointList& spot = (*c.CalSpotList)[biggest];
    spot.Ok = true;
    const TPointDouble m = spot.MassCenter();
    const TPointDouble& o = c.CalSpotList->Origin;
    Point.X = m.X - o.X;
    Point.Y = o.Y - m.Y;
    return true;
}

// False means that the target lies outside the stage limits or that the centring failed; in the
// first case the stage has not moved.
bool MoveAndCenterLaser(float X, float Y) {
    TCalibrationState& c = Calibration();
    // The limit check works on copies, so the move below goes to exactly the coordinates asked
    // for.
    float x = X, y = Y;
    if (c.CalGear->EnsureLimits(x, y) != 0) return false;
    c.CalGear->Move(X, Y, 0);
    // Centring works from images, so the stage must have stopped first.
    c.CalGear->WaitEndMove();
    TGetColoniesThread& colonies = *c.CalInstrument->GetColonies;
    TCentringScope scope(colonies);
    TImageData image;
    return colonies.FindCenterNew(image, c.CalibrationAbort, true);
}

// Halves [Low, High] until the shot's OverflowCount equals Target or the half-width falls below
// Tolerance. This needs a count that does not fall as the exposure rises. False means an abort or
// a failed shot.
bool BisectCalExposure(TCalibrationThread* Thread, double& X, TCustomCamera& Camera, TImageData& ImageData,
                       double Low, double High, int Target, double Tolerance, bool Show, bool PlateLightOn) {
    TCalibrationState& c = Calibration();
    const bool plateCamera = &Camera == c.CalPlateCamera;
    for (;;) {
        if (c.CalibrationAbort) return false;
        X = (Low + High) * 0.5;
        // Reaching the tolerance also counts as success, although no shot was taken at this last
        // X. From 0 to 100 with Tolerance 1 the half-widths run 50, 25, and so on down to 1.56
        // over six shots, and the seventh, 0.78, ends the search.
        if (Tolerance > std::abs(High - X)) return true;
        Camera.SetPercentLogExposure(X);
        if (PlateLightOn && plateCamera) c.CalInstrument->PlateLight(1);
        if (!Camera.Take(&ImageData)) return false;
        if (Show) ShowImage(Thread, ImageData, false);
        const int n = ImageData.Info.OverflowCount;
        if (n == Target) return true;
        (n < Target ? Low : High) = X;
    }
}

// Builds the bytes in memory without touching the disk, so that WriteCalibrationResults can stage
// them and SaveVectors can write the same format directly.
QByteArray VectorsFile() {
    TCalibrationState& c = Calibration();
    TMemoryStream st;
    WriteDoubleMatrix(st, TDoubleMatrix(c.CalVectors.begin(), c.CalVectors.end()));
    return st.Bytes();
}

void SaveVectors() { SaveFileAtomically(Calibration().CalInstrument->VectorsFileName(), VectorsFile(), false); }

}  // namespace zentrel
