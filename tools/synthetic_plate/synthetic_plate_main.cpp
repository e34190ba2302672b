// synthetic_plate SIDE COLONIES SEED FILE.png: writes a synthetic plate
// photograph, and FILE.png.txt with its DPM and the placed colonies.

#include "SyntheticPlate.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: synthetic_plate SIDE COLONIES SEED FILE.png\n");
        return 2;
    }
    const int side = std::atoi(argv[1]), colonies = std::atoi(argv[2]);
    if (side < 64 || side > 16384 || colonies < 0 || colonies > side * side / 4000) {
        std::fprintf(stderr, "synthetic_plate: SIDE 64..16384 and at most SIDE²/4000 colonies\n");
        return 2;
    }
    const auto plate = zentrel::bench::MakeSyntheticPlate(side, colonies, std::strtoul(argv[3], nullptr, 10));
    if (!zentrel::bench::SaveSyntheticPlate(plate, QString::fromLocal8Bit(argv[4]))) {
        std::fprintf(stderr, "synthetic_plate: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
