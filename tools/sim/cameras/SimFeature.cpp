/*
 * Turns a simulated camera's feature into its one-line text and back, and decides whether a write
 * to it is accepted. FeatureLine and ParseFeatureLine mirror each other field by field, so a
 * change to the layout has to be made in both. WrittenFeature checks access, then hands a copy to
 * a number or a text routine according to the type, and the caller's feature stays as it was. The
 * builders at the end fill in features with the same fields that the checks later read. No state
 * is shared between calls.
 */
#include "SimFeature.h"

#include <charconv>
#include <cmath>

namespace zentrel::sim {

namespace {

// Indexed by the value of TSimFeatureType, and ParseFeatureLine casts the index back, so the order
// must follow the enumeration and its limit of 6 the length.
const char* const TypeNames[] = {"int", "float", "bool", "string", "enum", "floats"};

// Availability is tested first, so an unavailable feature's read and write flags don't survive the
// line: NA parses back with both false.
QByteArray AccessText(const TSimFeature& f) {
    if (!f.Available) return "NA";
    if (f.Readable && f.Writable) return "RW";
    return f.Readable ? "RO" : "WO";
}

QByteArray NumbersText(const std::vector<double>& values) {
    QByteArray text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + NumberText(values[i]);
    return text;
}

// On failure values holds the words read so far, so callers drop the whole result.
bool ParseNumbers(const QByteArray& text, std::vector<double>& values) {
    values.clear();
    // Splitting an empty array yields one empty word, which would fail as a number; an empty field
    // means no values.
    if (text.isEmpty()) return true;
    for (const QByteArray& word : text.split(',')) {
        bool ok = false;
        values.push_back(word.toDouble(&ok));
        if (!ok || !std::isfinite(values.back())) return false;
    }
    return true;
}

// Booleans count as numeric: they are kept in Values as 0 or 1.
bool IsNumeric(TSimFeatureType type) {
    return type != TSimFeatureType::String && type != TSimFeatureType::Enumeration;
}

// Stores each value as soon as it passes, so a refusal at the second word leaves the first already
// changed; WrittenFeature therefore passes a copy and discards it on failure.
bool WriteNumbers(TSimFeature& f, const QList<QByteArray>& words, QByteArray& reason) {
    if (size_t(words.size()) != f.Values.size()) {
        reason = "wrong value count for " + QByteArray::fromStdString(f.Name) + ": " +
                 QByteArray::number(words.size()) + " instead of " + QByteArray::number(qsizetype(f.Values.size()));
        return false;
    }
    for (size_t i = 0; i < f.Values.size(); ++i) {
        const QByteArray& word = words[qsizetype(i)];
        bool ok = false;
        double v = word.toDouble(&ok);
        // A Boolean may come as a number or as true or false; any other word leaves ok false and
        // is refused below as not a number.
        if (f.Type == TSimFeatureType::Boolean && !ok) {
            ok = word == "true" || word == "false";
            v = word == "true";
        }
        if (!ok || !std::isfinite(v)) {
            reason = "not a number: " + word;
            return false;
        }
        if (f.Type == TSimFeatureType::Integer && v != std::floor(v)) {
            reason = "not an integer: " + word;
            return false;
        }
        if (f.Type == TSimFeatureType::Boolean && v != 0 && v != 1) {
            reason = "not a Boolean: " + word;
            return false;
        }
        // Both limits are allowed values. A value without its own Min and Max entry is not
        // limited.
        if (i < f.Min.size() && i < f.Max.size() && (v < f.Min[i] || v > f.Max[i])) {
            reason = "value " + word + " of " + QByteArray::fromStdString(f.Name) + " out of range " +
                     NumberText(f.Min[i]) + " .. " + NumberText(f.Max[i]);
            return false;
        }
        // Steps count from the minimum, not from zero: with minimum 10 and increment 4, 14 passes
        // (remainder 0) and 16 is refused (remainder 2).
        if (f.Type == TSimFeatureType::Integer && f.Inc > 1 && !f.Min.empty() &&
            std::fmod(v - f.Min[0], f.Inc) != 0) {
            reason = "value " + word + " of " + QByteArray::fromStdString(f.Name) + " not a step of " +
                     NumberText(f.Inc);
            return false;
        }
        f.Values[i] = v;
    }
    return true;
}

bool WriteText(TSimFeature& f, const QList<QByteArray>& words, QByteArray& reason) {
    // Joining with single spaces restores a string that was split at them.
    const std::string text = words.join(' ').toStdString();
    if (f.Type == TSimFeatureType::Enumeration) {
        bool found = false;
        for (const TSimEnumEntry& e : f.Entries) found = found || (e.Name == text && e.Available);
        // An enumeration takes exactly one word, even if the joined text would match an entry.
        if (!found || words.size() != 1) {
            reason = "no available entry " + QByteArray::fromStdString(text) + " of " +
                     QByteArray::fromStdString(f.Name);
            return false;
        }
    }
    f.Text = text;
    return true;
}

}  // namespace

QByteArray NumberText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

QByteArray FeatureLine(const TSimFeature& f) {
    QByteArray entries;
    for (const TSimEnumEntry& e : f.Entries)
        entries += (entries.isEmpty() ? "" : ",") + QByteArray(e.Available ? "" : "!") + QByteArray::fromStdString(e.Name);
    const QByteArray values = IsNumeric(f.Type) ? NumbersText(f.Values) : QByteArray::fromStdString(f.Text);
    return QByteArray::fromStdString(f.Name) + '\t' + TypeNames[int(f.Type)] + '\t' + AccessText(f) + '\t' +
           QByteArray::number(f.Flags) + '\t' + values + '\t' + NumbersText(f.Min) + '\t' + NumbersText(f.Max) +
           '\t' + NumberText(f.Inc) + '\t' + QByteArray::fromStdString(f.Unit) + '\t' + entries;
}

std::optional<TSimFeature> ParseFeatureLine(const QByteArray& line) {
    const QList<QByteArray> fields = line.split('\t');
    // Empty trailing fields still count, so a feature without unit and entries has all ten.
    if (fields.size() != 10 || fields[0].isEmpty()) return std::nullopt;
    TSimFeature f;
    f.Name = fields[0].toStdString();
    int type = 0;
    while (type < 6 && fields[1] != TypeNames[type]) ++type;
    if (type == 6) return std::nullopt;
    f.Type = TSimFeatureType(type);
    const QByteArray& access = fields[2];
    if (access != "RW" && access != "RO" && access != "WO" && access != "NA") return std::nullopt;
    f.Available = access != "NA";
    f.Readable = access == "RW" || access == "RO";
    f.Writable = access == "RW" || access == "WO";
    bool ok = false;
    f.Flags = fields[3].toUInt(&ok);
    if (!ok) return std::nullopt;
    if (IsNumeric(f.Type)) {
        if (!ParseNumbers(fields[4], f.Values)) return std::nullopt;
    } else {
        f.Text = fields[4].toStdString();
    }
    // Read as a list to reuse the finite check; the size test then demands exactly one number.
    std::vector<double> inc;
    if (!ParseNumbers(fields[5], f.Min) || !ParseNumbers(fields[6], f.Max) || !ParseNumbers(fields[7], inc) ||
        inc.size() != 1)
        return std::nullopt;
    f.Inc = inc[0];
    f.Unit = fields[8].toStdString();
    // Without this test an empty field would split into one empty name and the line would be
    // refused.
    if (!fields[9].isEmpty())
        for (const QByteArray& name : fields[9].split(',')) {
            // For example, Mono8,!Mono12 gives Mono8 as available and Mono12 as listed but
            // unavailable.
            const bool available = !name.startsWith('!');
            const QByteArray bare = available ? name : name.mid(1);
            if (bare.isEmpty()) return std::nullopt;
            f.Entries.push_back({bare.toStdString(), available});
        }
    return f;
}

std::optional<TSimFeature> WrittenFeature(const TSimFeature& feature, const QList<QByteArray>& words,
                                          QByteArray& reason) {
    const QByteArray name = QByteArray::fromStdString(feature.Name);
    if (!feature.Available) reason = name + " is not available";
    else if (!feature.Writable) reason = name + " is not writable";
    else if (words.isEmpty()) reason = "no value for " + name;
    // An empty reason means no refusal so far, so the caller must pass reason in empty.
    if (!reason.isEmpty()) return std::nullopt;
    TSimFeature written = feature;
    const bool ok = IsNumeric(feature.Type) ? WriteNumbers(written, words, reason) : WriteText(written, words, reason);
    if (!ok) return std::nullopt;
    return written;
}

namespace {

// Access keeps the defaults of TSimFeature, readable, writable and available, unless a builder
// changes it.
TSimFeature MakeFeature(const std::string& name, TSimFeatureType type, std::vector<double> values,
                        std::vector<double> min, std::vector<double> max) {
    TSimFeature f;
    f.Name = name;
    f.Type = type;
    f.Values = std::move(values);
    f.Min = std::move(min);
    f.Max = std::move(max);
    return f;
}

}  // namespace

TSimFeature IntegerFeature(const std::string& name, double value, double min, double max, double inc) {
    TSimFeature f = MakeFeature(name, TSimFeatureType::Integer, {value}, {min}, {max});
    f.Inc = inc;
    return f;
}

TSimFeature FloatFeature(const std::string& name, double value, double min, double max, const std::string& unit) {
    TSimFeature f = MakeFeature(name, TSimFeatureType::Float, {value}, {min}, {max});
    f.Unit = unit;
    return f;
}

// The range 0 to 1 has no effect on which words are accepted, but it appears in the feature's
// line.
TSimFeature BooleanFeature(const std::string& name, bool value) {
    return MakeFeature(name, TSimFeatureType::Boolean, {double(value)}, {0}, {1});
}

TSimFeature StringFeature(const std::string& name, const std::string& text, bool writable) {
    TSimFeature f = MakeFeature(name, TSimFeatureType::String, {}, {}, {});
    f.Writable = writable;
    f.Text = text;
    return f;
}

// The value is not checked against the entries here; only later writes are.
TSimFeature EnumFeature(const std::string& name, const std::string& value, std::vector<TSimEnumEntry> entries) {
    TSimFeature f = MakeFeature(name, TSimFeatureType::Enumeration, {}, {}, {});
    f.Text = value;
    f.Entries = std::move(entries);
    return f;
}

TSimFeature FloatsFeature(const std::string& name, std::vector<double> values, std::vector<double> min,
                          std::vector<double> max) {
    return MakeFeature(name, TSimFeatureType::Floats, std::move(values), std::move(min), std::move(max));
}

}  // namespace zentrel::sim
