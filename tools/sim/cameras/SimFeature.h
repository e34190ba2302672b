#pragma once
// A feature of a simulated camera: a typed value with its access, range,
// increment and unit, an enumeration's entries, and a flag word that the
// camera keeps as written. Features are named; a camera whose library numbers
// its features names them by the number in decimal ("7").
//
// On the SDK socket a feature is one line of ten tab-separated fields:
//   name type access flags values min max inc unit entries
// type: int, float, bool, string, enum, floats (several values);
// access: RW, RO, WO or NA (not available); values, min and max: comma-
// separated numbers (string and enum: the text as it stands in values);
// entries: comma-separated names, an unavailable one after a "!".

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentrel::sim {

enum class TSimFeatureType { Integer, Float, Boolean, String, Enumeration, Floats };

struct TSimEnumEntry {
    std::string Name;  // without prefix: "Mono8"
    bool Available = true;
};

struct TSimFeature {
    std::string Name;
    TSimFeatureType Type = TSimFeatureType::Integer;
    bool Readable = true, Writable = true, Available = true;
    uint32_t Flags = 0;
    std::vector<double> Values, Min, Max;  // numeric types: one per value
    double Inc = 0;                        // integers: 0 or 1 means any step
    std::string Text;                      // string and enumeration value
    std::string Unit;
    std::vector<TSimEnumEntry> Entries;

    double Value(size_t i = 0) const { return i < Values.size() ? Values[i] : 0.0; }
};

// The feature's line (without LF).
QByteArray FeatureLine(const TSimFeature& feature);
// The feature of a line; nothing when it is not one.
std::optional<TSimFeature> ParseFeatureLine(const QByteArray& line);
// A number as the shortest text that reads back to it.
QByteArray NumberText(double value);

// The feature as it would be after writing words (values, or one text word
// for string and enumeration); the reason when the write is refused: not
// writable, not available, a wrong count, not a number, out of range, off the
// increment, no such entry.
std::optional<TSimFeature> WrittenFeature(const TSimFeature& feature, const QList<QByteArray>& words,
                                          QByteArray& reason);

// Builders of the default cameras' features.
TSimFeature IntegerFeature(const std::string& name, double value, double min, double max, double inc = 1);
TSimFeature FloatFeature(const std::string& name, double value, double min, double max, const std::string& unit);
TSimFeature BooleanFeature(const std::string& name, bool value);
TSimFeature StringFeature(const std::string& name, const std::string& text, bool writable = false);
TSimFeature EnumFeature(const std::string& name, const std::string& value, std::vector<TSimEnumEntry> entries);
TSimFeature FloatsFeature(const std::string& name, std::vector<double> values, std::vector<double> min,
                          std::vector<double> max);

}  // namespace zentrel::sim
