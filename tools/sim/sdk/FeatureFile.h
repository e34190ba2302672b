#pragma once
// The camera feature files of the pylon stand-in, a text format of ours:
//   # Zentrel camera features 1
//   # <any comment: the camera's model and serial>
//   Name=Value
// one feature a line in the order they are to be written (the node map's
// order), blank lines and lines beginning with "#" after the first skipped;
// a value runs to the line's end (several values comma-separated). Plain C++.

#include <string>
#include <utility>
#include <vector>

namespace zentrel::sim {

inline constexpr char FeatureFileHeader[] = "# Zentrel camera features 1";

struct TFeatureFileEntry {
    std::string Name, Value;
    int Line = 0;
};

// The entries of a file's text; false with "line N: what" in error.
bool ReadFeatureFile(const std::string& text, std::vector<TFeatureFileEntry>& entries, std::string& error);
std::string WriteFeatureFile(const std::string& comment, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace zentrel::sim
