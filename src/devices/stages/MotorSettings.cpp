/*
 * Turns the text of the Motors section into a TMotorSettings. ReadMotorSettings copies the section
 * into a map, reads the axis values, then lets ReadSide convert each side's positions with the Spm
 * values just read, and last has BuildRectangles derive the rectangles from those positions and
 * the axis limits. The order matters, because each step works on what the earlier ones stored in
 * the same struct.
 */
#include "devices/stages/MotorSettings.h"

#include <QHash>

namespace zentrel {

namespace {

const QString kSection = QStringLiteral("Motors");

// The section's values by lower-case key.
class TMotorsKeys {
public:
    // Keys that differ only in letter case share one entry, and the one inserted last wins.
    explicit TMotorsKeys(const TIniFile& ini) {
        for (const QString& key : ini.ReadSection(kSection))
            FValues.insert(key.toLower(), ini.ReadString(kSection, key, QString()));
    }
    QString String(const QString& key) const { return FValues.value(key.toLower()); }
    // A missing key gives an empty string, which toInt rejects just as it does letters or a number
    // too large for int, so each of these yields the fallback. A written 0 is a valid value and is
    // kept.
    int Integer(const QString& key, int fallback) const {
        bool ok = false;
        const int value = String(key).trimmed().toInt(&ok);
        return ok ? value : fallback;
    }

private:
    QHash<QString, QString> FValues;
};

// Counts to mm; the counts stay when there are no counts per mm.
float ToMM(int counts, int spm, bool negate = false) {
    if (spm == 0) return static_cast<float>(counts);
    // Dividing in double keeps the fraction: side A's default XRed of -126750 counts at 1500 per
    // mm becomes 84.5, where integer division would give 84.
    return static_cast<float>((negate ? -counts : counts) / static_cast<double>(spm));
}

TMotorsSide ReadSide(const TMotorsKeys& keys, const TMotorSettings& s, bool aSide) {
    const QString p = aSide ? QStringLiteral("A") : QStringLiteral("B");
    const int xSpm = s.Spm[aSide ? axAX : axBX], ySpm = s.Spm[aSide ? axAY : axBY];
    const bool negate = aSide;
    const int plateX = aSide ? -300000 : -304500, plateY = aSide ? 354000 : 348000;
    // The fallbacks are counts as well and pass through the same conversion as values from the
    // file.
    auto x = [&](const QString& key, int fallback) { return ToMM(keys.Integer(key, fallback), xSpm, negate); };
    auto y = [&](const QString& key, int fallback) { return ToMM(keys.Integer(key, fallback), ySpm); };
    TMotorsSide side;
    side.TransPointX = x(p + "TranspointX", -277500);
    side.TransPointY = y(p + "TranspointY", aSide ? 297000 : 285000);
    side.XRed = x(p + "XRed", aSide ? -126750 : -120750);
    side.PlatePositionX = x(p + "_PlatePositionX", plateX);
    side.PlatePositionY = y(p + "_PlatePositionY", plateY);
    side.LaserPositionX = x(p + "_LaserPositionX", aSide ? -66000 : -73500);
    side.LaserPositionY = y(p + "_LaserPositionY", aSide ? 180000 : 177000);
    side.LoadingPositionX = x(p + "_LoadingPositionX", plateX);
    side.LoadingPositionY = y(p + "_LoadingPositionY", plateY);
    side.OpenLidY = y(p + "_OpenLidY", 200000);
    return side;
}

// The laser and plate rectangles overlap and together form an L; side B mirrors side A in X. With
// the default values side A's laser rectangle spans X 0 to 203.3 and Y 0 to 99, its plate
// rectangle X 185 to 203.3 and Y 0 to 127.3.
void BuildRectangles(TMotorSettings& s) {
    TMotorsSide& a = s.A;
    a.LaserRect = {0, 0, ToMM(s.Min[axAX], s.Spm[axAX], true), a.TransPointY};
    a.PlateRect = {a.TransPointX, 0, a.LaserRect.Right, ToMM(s.Max[axAY], s.Spm[axAY])};
    // Starts 10 mm inside the red zone: 84.5 + 10 = 94.5 by default.
    a.LoadingRect = {a.XRed + 10, a.OpenLidY, a.LaserRect.Right, a.PlateRect.Bottom};
    TMotorsSide& b = s.B;
    b.LaserRect = {ToMM(s.Min[axBX], s.Spm[axBX]), 0, 0, b.TransPointY};
    b.PlateRect = {b.LaserRect.Left, 0, b.TransPointX, ToMM(s.Max[axBY], s.Spm[axBY])};
    b.LoadingRect = {b.LaserRect.Left, b.OpenLidY, b.XRed - 10, b.PlateRect.Bottom};
}

}  // namespace

// An axis outside 0 to 3 gives an empty name instead of a read past the table.
QString PelsoraAxisName(int axis) {
    static const char* const names[] = {"AX", "AY", "BX", "BY"};
    return axis >= 0 && axis < PelsoraAxisCount ? QString::fromLatin1(names[axis]) : QString();
}

QString PelsoraComKey(int axis) {
    static const char* const keys[] = {"A_comX", "A_comY", "B_comX", "B_comY"};
    return axis >= 0 && axis < PelsoraAxisCount ? QString::fromLatin1(keys[axis]) : QString();
}

TMotorSettings ReadMotorSettings(const TIniFile& ini) {
    const TMotorsKeys keys(ini);
    TMotorSettings s;
    // The initial value of each numeric field doubles as its fallback, so a file without the
    // section still yields a full set of numbers.
    s.NotConfigured = !ini.SectionExists(kSection);
    s.Version = keys.Integer("Version", s.Version);
    s.ConfigurationSpeed = keys.Integer("ConfigurationSpeed", s.ConfigurationSpeed);
    for (int axis = 0; axis < PelsoraAxisCount; ++axis) {
        const QString name = PelsoraAxisName(axis);
        s.Serial[axis] = keys.String(name + "_serial");
        s.Spm[axis] = keys.Integer(name + "_spm", s.Spm[axis]);
        s.Min[axis] = keys.Integer(name + "_min", s.Min[axis]);
        s.Max[axis] = keys.Integer(name + "_max", s.Max[axis]);
        s.Com[axis] = keys.String(PelsoraComKey(axis));
    }
    s.HomingSpeed = keys.Integer("HomingSpeed", s.HomingSpeed);
    s.StepsPerRevolution = keys.Integer("StepsPerRevolution", s.StepsPerRevolution);
    s.PeakCurrent = keys.Integer("PeakCurrent", s.PeakCurrent);
    s.ContCurrent = keys.Integer("ContCurrent", s.ContCurrent);
    s.A = ReadSide(keys, s, true);
    s.B = ReadSide(keys, s, false);
    BuildRectangles(s);
    return s;
}

}  // namespace zentrel
