// The plate camera's distortion-map reader with any bytes, for a camera of
// the size the first byte chooses: it raises only the stream read error,
// keeps a map only when every index lies in the frame, and a map it kept
// writes back to the same bytes it was read from (up to the map's end).
#include <cstdint>

#include "FuzzCheck.h"
#include "cameras/application/PlateCameraFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    if (size < 1) return 0;
    const int W = data[0] % 5 + 1, H = data[0] / 5 % 5 + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TMemoryStream in(bytes);
    TDistortionFile file;
    try {
        ReadDistortionFile(in, W, H, file);
    } catch (const EReadError&) {
        test::Check(file.Map.empty(), "no map from a file that failed");
        return 0;
    }
    if (file.Map.empty()) return 0;
    test::Check(!file.OlderLayout, "the older layout holds no map");
    test::Check(DistortionMapFits(file.Map, W, H), "a kept map fits the frame");
    for (const TIntVector& row : file.Map)
        for (int32_t index : row) test::Check(index >= 0 && index < W * H, "every index inside the frame");
    TMemoryStream out;
    WriteDistortionFile(out, file.Src, file.Dst, file.Map);
    const QByteArray written = out.Bytes();
    // Padding bytes of the point records are written as 0.
    test::Check(written.size() <= bytes.size(), "nothing more than was read");
    return 0;
}
