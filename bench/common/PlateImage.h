#pragma once
// A synthetic plate photograph for the imaging benchmarks: a lit disk with a
// slow vignetting, round colonies (400 unless told) and camera noise, the
// same on every run.

#include "platform/numerics/MatrixTypes.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace zentrel::bench {

inline TDoubleMatrix MakePlateImage(int Side, int Colonies = 400) {
    std::mt19937 gen(2024);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::uniform_real_distribution<double> pos(300, Side - 300), radius(4, 18);
    TDoubleMatrix m(Side, TDoubleVector(Side));
    const double c = (Side - 1) / 2.0;
    for (int i = 0; i < Side; ++i)
        for (int j = 0; j < Side; ++j) {
            const double d = std::hypot(i - c, j - c) / c;
            m[i][j] = 60.0 + 80.0 * (1.0 - d * d) + noise(gen);
        }
    for (int k = 0; k < Colonies; ++k) {
        const double x = pos(gen), y = pos(gen), r = radius(gen);
        for (int i = int(y - r); i <= int(y + r); ++i)
            for (int j = int(x - r); j <= int(x + r); ++j)
                if (std::hypot(i - y, j - x) <= r) m[i][j] = std::min(255.0, m[i][j] + 70.0);
    }
    return m;
}

}  // namespace zentrel::bench
