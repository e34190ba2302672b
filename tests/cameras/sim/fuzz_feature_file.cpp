// The pylon stand-in's reader of feature files. Invariants: a file read
// whole gives named entries on increasing lines, and the entries written out
// again read back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FeatureFile.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel::sim;
    using zentrel::test::Check;
    if (size > 100000) return 0;
    std::vector<TFeatureFileEntry> entries;
    std::string error;
    if (!ReadFeatureFile(std::string(reinterpret_cast<const char*>(data), size), entries, error)) {
        Check(error.rfind("line ", 0) == 0, "a refusal names its line");
        return 0;
    }
    std::vector<std::pair<std::string, std::string>> values;
    int line = 0;
    for (const TFeatureFileEntry& e : entries) {
        Check(!e.Name.empty() && e.Line > line, "named entries on increasing lines");
        line = e.Line;
        values.emplace_back(e.Name, e.Value);
    }
    std::vector<TFeatureFileEntry> again;
    Check(ReadFeatureFile(WriteFeatureFile("again", values), again, error), "a written file reads back");
    Check(again.size() == entries.size(), "as many entries read back");
    for (size_t i = 0; i < again.size(); ++i)
        Check(again[i].Name == entries[i].Name && again[i].Value == entries[i].Value, "the same entries read back");
    return 0;
}
