// The laser camera's processing of any raw frame: any driver width and
// height (also beyond the sensor the buffers were made for), zoom, bit
// depth, mapping, spot size and thresholds. The square is read only from the
// driver's frame: samples past the frame inside the buffer carry a level the
// frame never has, so reading one shows in the histogram; reading past the
// buffer shows to the sanitizers. The measures stay finite and inside the
// square, the histogram counts the circle's cells.
#include <array>
#include <cmath>
#include <memory>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../drivers/DriverTestSupport.h"
#include "FuzzCheck.h"
#include "cameras/application/LaserCamera.h"

namespace {

using namespace zentrel;

constexpr int SensorSide = 128;
constexpr size_t Header = 10;

struct TSensorCamera {
    explicit TSensorCamera(int bits)
        : Bits(bits),
          Driver(std::make_unique<test::TSensorDriver>(test::TSensor{.Width = SensorSide, .Height = SensorSide, .Bits = bits})),
          Laser(std::make_unique<TLaserCamera>(nullptr, Driver.get(), 2, false)) {}
    int Bits;
    std::unique_ptr<test::TSensorDriver> Driver;
    std::unique_ptr<TLaserCamera> Laser;
};

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool Finite(const TImageInfo& i) {
    for (double v : {i.CenterX, i.CenterY, i.BlackCenterX, i.BlackCenterY, i.mu2, i.mu3, i.sigma, i.asymmetry,
                     i.Intensity, i.Intensity2, i.NoLaserIntensity, i.midrad, i.Entropy, i.CenteringRadius})
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zentrel::test::Check;
    if (size < Header) return 0;
    // One camera per bit depth, kept between inputs as in the program, so a
    // frame also meets the square and tables the one before left.
    static test::TProgramSettings settings;
    static std::array<TSensorCamera, 3> cameras{TSensorCamera(8), TSensorCamera(12), TSensorCamera(16)};
    TSensorCamera& camera = cameras[data[0] % 3];
    const int bits = camera.Bits;
    test::TSensorDriver& driver = *camera.Driver;
    TLaserCamera& laser = *camera.Laser;
    driver.MapTo255Type = TMapTo255Type(data[1] % 3);
    laser.SetLaserDiameter(data[6] * driver.PixelPitch());
    laser.LaserThresholdLow = data[7];
    laser.LaserThresholdHigh = data[8];
    laser.NewZoom = data[9] % 6;
    driver.Acquired = true;
    laser.BeforeFrame();
    driver.Acquired = false;
    if (data[9] & 0x80) driver.SetRoi({0, 0, Word(data + 2) % 400, Word(data + 4) % 400});

    // The frame's samples from the input, never level 255 in one byte per
    // sample; the rest of the buffer 255.
    const size_t samples = size_t(driver.BufSize) / 2;
    const size_t frame = std::min(size_t(std::max(driver.Width(), 0)) * size_t(std::max(driver.Height(), 0)), samples);
    for (size_t i = 0; i < samples; ++i) driver.Buf[i] = 255;
    const uint8_t* body = data + Header;
    const size_t bodySize = size - Header;
    const uint16_t top = uint16_t((1u << bits) - 1);
    for (size_t i = 0; i < frame; ++i) {
        const uint16_t v = bodySize ? uint16_t(body[i % bodySize] | body[(i + 1) % bodySize] << 8) : 0;
        driver.Buf[i] = bits == 8 ? uint16_t(v % 255) : uint16_t(v & top);
    }

    TImageData image;
    laser.ProcessFrame(image);
    const int side = laser.Swidth;
    Check(image.Width() == side && image.Height() == side, "frame size is the square's");
    Check(image.bwimage.size() == size_t(side) * side, "buffer holds the square");
    if (bits == 8) Check(image.Histogram[255] == 0, "no sample read from beyond the frame");
    int64_t counted = 0;
    for (int32_t n : image.Histogram) counted += n;
    Check(counted == image.Info.PixelCount, "histogram counts the circle");
    Check(Finite(image.Info), "finite measures");
    if (image.Info.InLimitsCount > 0 && side > 0) {
        Check(image.Info.CenterX >= 0 && image.Info.CenterX <= side - 1, "centre inside the square");
        Check(image.Info.CenterY >= 0 && image.Info.CenterY <= side - 1, "centre inside the square");
    }
    for (double level : image.RadialProfile) Check(level >= 0 && level <= 255, "profile level");
    Check(driver.BuffersIntact(), "buffers intact");
    return 0;
}
