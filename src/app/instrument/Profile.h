#pragma once
// TProfile: a named imaging profile, the instrument window's imaging and
// colony-finding settings as one record. Each profile is an ini file of its
// own in the profiles folder (ProfileFileName), section [Profile], one key
// per field under the field's name, written in the order of ProfileKeys:
// integers as decimal text, Booleans as 1 or 0, texts as they are.

#include <QString>
#include <QStringList>

namespace zentrel {

struct TProfile {
    QString Profile;  // the name as the operator typed it
    QString AgarThickness;
    QString LensDistance;
    int PlateWidth = 0;
    int PlateHeight = 0;
    int Radius = 0;
    int MaxColonyNumber = 0;
    int DynamicRange = 0;
    int Goodness = 0;
    int ThicknessName = 0;
    int MagicNumber = 0;
    bool RoundPlate = false;
    bool AutoExposure = false;
    bool ThiknessCompensation = false;
    QString MaxDiameter;
    QString MinDiameter;
    QString HDRExposure;
    QString HDRDecades;
    QString Roundness;
    int Threshold = 0;
    bool Filter = false;
    int FilterHalfWidth = 0;
    int Rank = 0;
    bool RankAveraging = false;
    int FindingCenterTresholdLow = 0;
    int FindingCenterTresholdHigh = 0;
    int MaxSteps = 0;

    // Writes every key in the order of ProfileKeys in one rewrite of the
    // file; keys of an existing file are updated where they stand. Raises
    // Exception when the file cannot be read or written.
    void SaveToFile(const QString& FileName) const;
    // Reads every key with the field's present value as its default, so a
    // missing key keeps it. Raises Exception when the file exists but cannot
    // be read (the record is then unchanged).
    void LoadFromFile(const QString& FileName);

    friend bool operator==(const TProfile&, const TProfile&) = default;
};

// The keys of section [Profile], in file order.
const QStringList& ProfileKeys();
// The file of a profile name: ProfilesFolder() + StringToHex(trimmed name) + ".ini".
QString ProfileFileName(const QString& Name);
// The profile name of a file of the profiles folder: HexToString of its
// name without the extension.
QString ProfileNameOfFile(const QString& FileName);

}  // namespace zentrel
