// Laser auto-exposure of the colony thread: the search for the exposure at
// which the laser camera's magic number (its brightness measure) lands in
// the band MagicNumber +- b, b the nearest integer to MagicNumber x tol. The
// search assumes that the magic number grows with the exposure:
//   1. the limits low = MinExposure (1 + tol / 2) and high = U (1 - tol / 2),
//      the start exposure brought inside them (each limit read back from the
//      camera when it was set);
//   2. one image at MinExposure, whose centring radius becomes the camera's
//      TempRadius, and one at the start exposure;
//   3. upwards, by at most 1.65 per image, while below the band and the last
//      image's exposure is more than 1e-4 s below high; a step that
//      overshoots the band bisects between the last two exposures;
//   4. downwards, by at most 1 / 1.65 per image, while above the band and the
//      last image's exposure is more than 1e-4 s above low; a step that falls
//      below the band bisects between the last two exposures and ends.
// Every step takes one image; the last one stays in the caller's buffer and
// its exposure in the camera. A take that gives no frame ends the search (the
// buffer then says so): its record would still carry the exposure of the
// image before, and the loops would wait for it in vain.

#include <algorithm>
#include <cmath>

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr double GrowUp = 1.65;
constexpr double GrowDown = 1.0 / 1.65;
constexpr double ExposureSlack = 1e-4;  // seconds: an exposure this close to a limit is at it

class TExposureSearch {
public:
    TExposureSearch(TLaserCamera& Cam, TImageData& Image, int Target, double U, double tol)
        : FCam(Cam), FImage(Image), T(Target), b(RoundToInt32(Target * tol)),
          Low(double(Cam.MinExposure()) * (1 + tol / 2)), High(U * (1 - tol / 2)) {}

    void Run() {
        ClampStart();
        if (!FirstImages()) return;
        if (!Climb()) return;
        Descend();
    }

private:
    void ClampStart() {
        if (FCam.Exposure() > High) {
            FCam.SetExposure(float(High));
            High = FCam.Exposure();
        }
        if (Low > FCam.Exposure()) {
            FCam.SetExposure(float(Low));
            Low = FCam.Exposure();
        }
    }

    bool FirstImages() {
        const float e0 = FCam.Exposure();
        if (!Shoot(FCam.MinExposure())) return false;
        FCam.TempRadius = FImage.Info.CenteringRadius;
        return Shoot(e0);
    }

    // False when the search has ended.
    bool Climb() {
        while (m < T - b && High - FImage.Info.Exposure > ExposureSlack) {
            const double e = FCam.Exposure();
            const double e1 = e * (m > 0 ? std::min(double(T) / m, GrowUp) : GrowUp);
            if (!Shoot(Limited(e1))) return false;
            if (m > T + b) return BisectExposure(float(e), float(e1));
        }
        return true;
    }

    void Descend() {
        while (m > T + b && FImage.Info.Exposure - Low > ExposureSlack) {
            const double e = FCam.Exposure();
            const double e1 = e * (m > 0 ? std::max(double(T) / m, GrowDown) : GrowDown);
            if (!Shoot(Limited(e1))) return;
            if (m < T - b) {
                BisectExposure(float(e1), float(e));
                return;
            }
        }
    }

    // Halves [lower, upper] towards the band until an image lands in it, the
    // interval is no wider than 2 MinExposure or its middle leaves the
    // limits. False when a take failed.
    bool BisectExposure(float lower, float upper) {
        for (;;) {
            const float mid = (lower + upper) / 2;
            if (std::fabs(lower - upper) <= 2 * FCam.MinExposure() || mid < Low || mid > High) return true;
            if (!Shoot(mid)) return false;
            if (m > T + b)
                upper = mid;
            else if (m < T - b)
                lower = mid;
            else
                return true;
        }
    }

    float Limited(double e) const { return float(std::min(std::max(Low, e), High)); }

    // One image at exposure e and its magic number; false when the camera
    // gave no frame.
    bool Shoot(float e) {
        FCam.SetExposure(e);
        if (!FCam.Take(&FImage)) return false;
        m = FCam.GetMagicNumber(FImage);
        return true;
    }

    TLaserCamera& FCam;
    TImageData& FImage;
    const int T, b;
    double Low, High;
    int m = 0;  // magic number of the last image
};

}  // namespace

void TGetColoniesThread::AutoExposure(TLaserCamera* cam, TImageData& Imdata) { SeekExposure(cam, Imdata, 0.5, 0.1); }

void TGetColoniesThread::SeekExposure(TLaserCamera* cam, TImageData& Imdata, double U, double tol) {
    if (!cam) return;
    TExposureSearch(*cam, Imdata, MagicNumber, U, tol).Run();
}

}  // namespace zentrel
