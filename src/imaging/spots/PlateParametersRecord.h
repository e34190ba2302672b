#pragma once
// The colony-detection settings of a plate, kept with the plate and set up by
// the instrument; the find-colonies dialog changes the threshold before each
// detection.

#include <cstdint>

namespace zentrel {

struct TPlateParametersRecord {
    int32_t Threshold = 0;     // grey level of the colony detection
    double MinDiameter = 0.0;  // smallest colony diameter, mm
    double MaxDiameter = 0.0;  // largest colony diameter, mm
    double Roundness = 0.0;    // smallest roundness; 0 switches the test off
    bool RankAveraging = false;  // rank filter applied before detection
    int32_t HalfFilterWidth = 0;
    int32_t Rank = 0;

    friend bool operator==(const TPlateParametersRecord&,
                           const TPlateParametersRecord&) = default;
};

}  // namespace zentrel
