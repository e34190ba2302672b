#include "platform/MessageNumbers.h"

#include <gtest/gtest.h>

#include <set>

using namespace zentrel;

// Other programs and stored peers know these numbers: each keeps its value
// and no two messages between modules share one.
TEST(MessageNumbers, KeepTheirValuesAndAreDistinct) {
    const std::pair<unsigned, unsigned> table[] = {
        {WM_SAMPLECAPTURED, 1025}, {WM_SCANFINISHED, 1026},   {WM_REDRAWPLATE, 1028},
        {WM_CALIBRATIONDONE, 1030}, {WM_CAMERAFRAME, 1031},   {WM_STAGEMOVED, 1033},
        {WM_CLEARREDZONE, 1034},   {WM_CLOSEREQUEST, 1035},   {WM_CYTOMATGO, 1040},
        {WM_PLATELOADED, 1042},    {WM_PLATEUNLOADED, 1043},  {WM_NEXTPLATE, 1044},
        {WM_RETURNPLATE, 1045},    {WM_EJECTDONE, 1046},      {WM_PLATEPICKED, 1047},
        {WM_GOODNESS, 1049},       {WM_BARCODE, 2258},        {UM_APPIDCHECK, 32869},
        {UM_RESTOREAPPLICATION, 32870}, {UM_GETAPPHANDLE, 32872}};
    std::set<unsigned> seen;
    for (auto [number, value] : table) {
        EXPECT_EQ(number, value);
        EXPECT_TRUE(seen.insert(number).second) << number;
    }
}
