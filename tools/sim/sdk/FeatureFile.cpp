/*
 * Reads and writes the text form of camera features. The reader demands the header line first and
 * then collects named values in file order with their line numbers, stopping with an error at the
 * first line it cannot take.
 */
#include "FeatureFile.h"

#include <cctype>

namespace zentrel::sim {

namespace {

bool IsName(const std::string& name) {
    // Names are letters, digits and underscores only, so a space before the "=" makes the line an
    // error.
    if (name.empty() || name.size() > 256) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

}  // namespace

bool ReadFeatureFile(const std::string& text, std::vector<TFeatureFileEntry>& entries, std::string& error) {
    entries.clear();
    size_t start = 0;
    for (int line = 1; start < text.size() || line == 1; ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        start = end + 1;
        // Carriage returns at a line's end are line endings, never part of a value.
        while (!row.empty() && row.back() == '\r') row.pop_back();
        if (line == 1) {
            if (row == FeatureFileHeader) continue;
            error = "line 1: not a camera feature file";
            return false;
        }
        if (row.empty() || row[0] == '#') continue;
        const size_t equals = row.find('=');
        const std::string name = row.substr(0, equals);
        if (equals == std::string::npos || !IsName(name)) {
            error = "line " + std::to_string(line) + ": not a feature line";
            return false;
        }
        // The value begins after the first "=" and may be empty or contain further ones.
        entries.push_back({name, row.substr(equals + 1), line});
    }
    return true;
}

std::string WriteFeatureFile(const std::string& comment, const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = std::string(FeatureFileHeader) + "\n# " + comment + '\n';
    for (const auto& [name, value] : values) text += name + '=' + value + '\n';
    return text;
}

}  // namespace zentrel::sim
