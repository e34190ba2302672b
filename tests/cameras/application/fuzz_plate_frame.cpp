// The plate camera's frame processing with any raw frame (size, bit depth,
// colour, samples), flat field, distortion map, switches and mask request:
// the plate image is its box, the reported size, its levels 0..254 inside
// the plate and 255 outside, the histogram counts the plate, and the colour
// image is 65535 exactly outside the plate. The buffers are sized exactly,
// so a read or write past them is caught by the sanitizer.
#include <cstdint>
#include <numeric>

#include "../drivers/DriverTestSupport.h"
#include "FuzzCheck.h"
#include "FuzzReader.h"
#include "cameras/application/PlateCamera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    static test::TProgramSettings settings;
    test::TFuzzReader in{data, size};
    test::TSensor sensor;
    sensor.Width = in.Byte() % 24 + 1;
    sensor.Height = in.Byte() % 24 + 1;
    sensor.Bits = in.Byte() % 9 + 8;
    const uint8_t flags = in.Byte();
    sensor.Colour = flags & 1;
    sensor.Serial = flags & 2 ? 0 : 1234;
    test::TSensorDriver driver(sensor);
    TPlateCamera plate(nullptr, &driver, 2);
    plate.StopLiveView();
    const int W = plate.Width(), H = plate.Height();
    const size_t n = size_t(W) * size_t(H);
    plate.Raw = flags & 4;
    plate.NoCorrection = flags & 8;
    plate.NoBackground = flags & 16;
    plate.PositiveImage = flags & 32;
    if (flags & 64) {
        plate.Background.resize(n);
        for (float& g : plate.Background) g = float(in.Byte()) / 16.0f;
    }
    if (flags & 128) {
        plate.CorrectedMap.assign(size_t(H), TIntVector(size_t(W)));
        for (TIntVector& row : plate.CorrectedMap)
            for (int32_t& k : row) k = in.Int16();
    }
    driver.WhiteShading = {float(in.Byte()) / 64.0f, float(in.Byte()) / 64.0f, float(in.Byte()) / 64.0f};
    plate.SetNewPlateIsRect(in.Byte() & 1);
    plate.SetNewMaskCenter({in.Int16(), in.Int16()});
    plate.SetNewRadius(in.Int16());
    plate.SetNewPlateWidth(in.Int16());
    plate.SetNewPlateHeight(in.Int16());
    for (size_t i = 0; i < n; ++i) driver.Buf[i] = uint16_t(in.Int16());
    auto* colour = reinterpret_cast<TRGB48*>(driver.rgbbuf);
    for (size_t i = 0; sensor.Colour && i < n; ++i)
        colour[i] = {uint16_t(in.Int16()), uint16_t(in.Int16()), uint16_t(in.Int16())};

    TImageData frame;
    plate.ProcessFrame(frame);
    const size_t box = size_t(frame.Width()) * size_t(frame.Height());
    test::Check(box <= n && box <= frame.bwimage.size(), "the image fits its buffers");
    const int64_t counted = std::accumulate(frame.Histogram.begin(), frame.Histogram.end(), int64_t(0));
    if (plate.Raw) {
        test::Check(frame.Width() == W && frame.Height() == H, "raw mode gives the whole frame");
        test::Check(counted == int64_t(n), "raw mode counts every pixel");
        return 0;
    }
    test::Check(frame.Width() == plate.PlateWidth() && frame.Height() == plate.PlateHeight(),
                "the box has the reported size");
    test::Check(frame.Histogram[255] == 0, "255 is outside the plate only");
    int64_t plateCells = 0;
    const TRGB48 outside{65535, 65535, 65535};
    for (size_t i = 0; i < box; ++i) {
        const bool onPlate = frame.bwimage[i] != 255;
        plateCells += onPlate;
        if (sensor.Colour) test::Check((frame.cimage[i] == outside) == !onPlate, "the colour image is cut alike");
    }
    test::Check(plateCells == counted && counted > 0, "the histogram counts the plate");
    return 0;
}
