/*
 * Reads the text replies of the simulated world into records by cutting them at line breaks and
 * then at spaces, tabs or commas. The small helpers accept a field only when the whole of it is a
 * number, so trailing junk fails the reply instead of being dropped. The list readers clear their
 * output first and stop at the first bad line, so after a false result the output may hold the
 * part read so far and must not be used.
 */
#include "CameraReplies.h"

#include <charconv>
#include <cmath>

namespace zentrel::sim {

namespace {

// Gives one part more than there are separators, empty ones included: "a,,b" makes "a", "" and
// "b", and empty text makes one empty part. That is why the callers that split a payload into
// lines skip empty ones.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The whole text as a number; value unchanged when it is not one.
template <typename T>
bool Whole(const std::string& text, T& value, int base = 10) {
    // Parsing goes into a local because from_chars succeeds on "12x" with 12; only the end pointer
    // shows the rest, and value must not have changed by then.
    T read{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), read, base);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    value = read;
    return true;
}

// Unlike Whole, this may change value and still return false, as "1.5x" leaves 1.5 in it.
// from_chars also accepts "inf" and "nan", which the isfinite test turns away.
bool Real(const std::string& text, double& value) {
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value);
}

// Empty text is a valid list of no values, but an empty item is not: "1,,2" fails at its second
// part.
bool Numbers(const std::string& text, std::vector<double>& values) {
    values.clear();
    if (text.empty()) return true;
    for (const std::string& word : Split(text, ',')) {
        double v = 0;
        if (!Real(word, v)) return false;
        values.push_back(v);
    }
    return true;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool ParseCameraList(const std::string& payload, std::vector<TSdkCameraEntry>& cameras) {
    cameras.clear();
    for (const std::string& line : Split(payload, '\n')) {
        if (line.empty()) continue;
        const std::vector<std::string> words = Split(line, ' ');
        TSdkCameraEntry entry;
        // Two spaces in a row make an empty fourth word, so such a line is refused too.
        if (words.size() != 3 || !Whole(words[0], entry.Serial) || words[1].empty() || words[2].empty()) return false;
        entry.Maker = words[1];
        entry.Model = words[2];
        cameras.push_back(entry);
    }
    return true;
}

std::map<std::string, std::string> ParseInfo(const std::string& payload) {
    std::map<std::string, std::string> info;
    for (const std::string& line : Split(payload, '\n')) {
        const size_t equals = line.find('=');
        // Only the first "=" divides, so a value may contain more of them; a repeated key keeps
        // its last value.
        if (equals != std::string::npos) info[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return info;
}

bool ParseFeature(const std::string& line, TSdkFeature& f) {
    const std::vector<std::string> fields = Split(line, '\t');
    // The ten fields are name, type, access, flags, value, minimum, maximum, increment, unit and
    // entries. Empty ones still need their tabs, or the count is wrong.
    if (fields.size() != 10 || fields[0].empty()) return false;
    f = {};
    f.Name = fields[0];
    f.Type = fields[1];
    const bool text = f.Type == "string" || f.Type == "enum";
    if (!text && f.Type != "int" && f.Type != "float" && f.Type != "bool" && f.Type != "floats") return false;
    const std::string& access = fields[2];
    if (access != "RW" && access != "RO" && access != "WO" && access != "NA") return false;
    f.Available = access != "NA";
    f.Readable = access == "RW" || access == "RO";
    f.Writable = access == "RW" || access == "WO";
    if (!Whole(fields[3], f.Flags)) return false;
    if (text)
        f.Text = fields[4];
    else if (!Numbers(fields[4], f.Values))
        return false;
    if (!Numbers(fields[5], f.Min) || !Numbers(fields[6], f.Max) || !Real(fields[7], f.Inc)) return false;
    f.Unit = fields[8];
    if (!fields[9].empty())
        for (std::string name : Split(fields[9], ',')) {
            // A leading "!" marks an entry that is currently unavailable: "A,!B" gives A with true
            // and B with false. A lone "!" leaves no name and fails the line.
            const bool available = !StartsWith(name, "!");
            if (!available) name.erase(0, 1);
            if (name.empty()) return false;
            f.Entries.emplace_back(name, available);
        }
    return true;
}

bool ParseFeatures(const std::string& payload, std::vector<TSdkFeature>& features) {
    features.clear();
    for (const std::string& line : Split(payload, '\n')) {
        if (line.empty()) continue;
        TSdkFeature f;
        if (!ParseFeature(line, f)) return false;
        features.push_back(std::move(f));
    }
    return true;
}

bool ParseFrame(const std::string& payload, TSdkFrame& frame) {
    frame = {};
    const size_t end = payload.find('\n');
    if (end == std::string::npos || end > 64) return false;
    const std::vector<std::string> words = Split(payload.substr(0, end), ' ');
    if (words.size() != 5 || !Whole(words[0], frame.Width) || !Whole(words[1], frame.Height) ||
        !Whole(words[2], frame.BytesPerSample) || !Whole(words[3], frame.Bits))
        return false;
    // Samples of up to 8 bits take one byte and deeper ones two, so 12 bits with 1 byte is
    // refused.
    if (frame.Width < 0 || frame.Width > 65535 || frame.Height < 0 || frame.Height > 65535 ||
        frame.BytesPerSample != (frame.Bits <= 8 ? 1 : 2) || frame.Bits < 1 || frame.Bits > 16)
        return false;
    if (words[4] != "grabbed" && words[4] != "failed") return false;
    frame.Grabbed = words[4] == "grabbed";
    frame.Offset = end + 1;
    // Each factor is widened before multiplying, as 65535 x 65535 x 2 = 8589672450 would overflow
    // an int. A payload with too few samples still returns true; the caller has to compare Arrived
    // with Expected.
    frame.Expected = size_t(frame.Width) * size_t(frame.Height) * size_t(frame.BytesPerSample);
    frame.Arrived = payload.size() - frame.Offset;
    return true;
}

TSdkRefusal ClassifyRefusal(const std::string& reason, uint32_t& code) {
    code = 0;
    if (StartsWith(reason, "GONE ")) return TSdkRefusal::Gone;
    if (StartsWith(reason, "NOSTREAM ")) return TSdkRefusal::NoStream;
    if (StartsWith(reason, "TIMEOUT ")) return TSdkRefusal::TimeOut;
    // The prefix is 7 characters and the code exactly 8 hexadecimal digits, hence the 15. Text
    // after them is ignored; a bad digit gives Other with code still 0.
    if (StartsWith(reason, "CODE 0x") && reason.size() >= 15 && Whole(reason.substr(7, 8), code, 16))
        return TSdkRefusal::Code;
    return TSdkRefusal::Other;
}

std::string SdkNumber(double value) {
    char buffer[32];
    // The longest shortest-form double has 24 characters, so 32 are enough. to_chars writes no
    // terminator, so the end pointer sets the length.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace zentrel::sim
