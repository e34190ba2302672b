#pragma once
// The [Motors] section of the main settings file: the four servo axes of the
// two-sided stage (AX, AY, BX, BY), the hardware version and both sides'
// geometry. Keys are matched without regard to letter case (the set-up
// wizard writes "AXred" and "BXred").
//
// Positions are stored in counts and converted to mm as they are read, each
// group only when its counts per mm are not 0: side A's X values negated and
// divided by AX_spm, its Y values divided by AY_spm; side B's X values by
// BX_spm without negation, its Y values by BY_spm. Then each side's three
// rectangles (left, top, right, bottom in mm; top is the smaller Y) follow.

#include <QString>
#include <array>

#include "platform/IniFile.h"
#include "platform/PointTypes.h"

namespace zentrel {

enum TPelsoraAxis { axAX, axAY, axBX, axBY };
inline constexpr int PelsoraAxisCount = 4;
QString PelsoraAxisName(int axis);  // "AX", "AY", "BX", "BY"

struct TMotorsSide {
    float TransPointX = 0, TransPointY = 0;  // mm
    float XRed = 0;
    float PlatePositionX = 0, PlatePositionY = 0;
    float LaserPositionX = 0, LaserPositionY = 0;
    float LoadingPositionX = 0, LoadingPositionY = 0;
    float OpenLidY = 0;
    TRectF LaserRect, PlateRect, LoadingRect;
};

struct TMotorSettings {
    bool NotConfigured = true;  // the file has no [Motors] section
    int Version = 1;
    int ConfigurationSpeed = 200;
    std::array<QString, PelsoraAxisCount> Serial;
    std::array<int, PelsoraAxisCount> Spm{1500, 3000, 1500, 3000};
    std::array<int, PelsoraAxisCount> Min{-305000, 0, -305000, 0};
    std::array<int, PelsoraAxisCount> Max{0, 382000, 0, 382000};
    std::array<QString, PelsoraAxisCount> Com;  // A_comX, A_comY, B_comX, B_comY
    int HomingSpeed = 500;
    int StepsPerRevolution = 3000;
    int PeakCurrent = 500;
    int ContCurrent = 400;
    TMotorsSide A, B;

    const TMotorsSide& Side(bool ASide) const { return ASide ? A : B; }
};

TMotorSettings ReadMotorSettings(const TIniFile& ini);
// The key of an axis' port: "A_comX", "A_comY", "B_comX", "B_comY".
QString PelsoraComKey(int axis);

}  // namespace zentrel
