// The plate camera's flat-field reader with any bytes, for a camera of the
// size the first byte chooses: it either raises the stream read error or
// gives gains of exactly the camera's size (or none for another size), and
// a file it read writes back as version 3 that reads back the same.
#include <cstdint>

#include "FuzzCheck.h"
#include "cameras/application/PlateCameraFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    if (size < 1) return 0;
    const int W = data[0] % 5 + 1, H = data[0] / 5 % 5 + 1;
    TMemoryStream in(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    TSingleVector gains;
    try {
        gains = ReadFlatField(in, W, H);
    } catch (const EReadError&) {
        return 0;
    }
    test::Check(gains.empty() || gains.size() == size_t(W * H), "gains of the camera's size or none");
    if (gains.empty()) return 0;
    TMemoryStream out;
    WriteFlatField(out, false, W, H, gains);
    out.SetPosition(0);
    const TSingleVector back = ReadFlatField(out, W, H);
    test::Check(back.size() == gains.size() &&
                    std::equal(back.begin(), back.end(), gains.begin(),
                               [](float a, float b) { return a == b || (a != a && b != b); }),
                "version 3 reads back what was written");
    return 0;
}
