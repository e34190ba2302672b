#pragma once
// Checked access to the JSON of a model file. Every lookup names the key it
// missed, so a broken file gives a message instead of undefined behaviour.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zentrel::dravik {

using Json = nlohmann::json;

const Json& Member(const Json& object, const std::string& key);
const Json* OptionalMember(const Json& object, const std::string& key);  // null JSON counts as absent
std::string StringMember(const Json& object, const std::string& key);
bool BoolMember(const Json& object, const std::string& key, bool fallback);
double NumberMember(const Json& object, const std::string& key, double fallback);
double NumberMember(const Json& object, const std::string& key);
long long IntValue(const Json& value, const std::string& what);

// A size that must be at least 1 (kernel sizes, strides, units, ...).
std::size_t PositiveSize(const Json& value, const std::string& what);
// An int or a list of ints (Keras writes both) as a pair, e.g. kernel_size.
std::pair<std::size_t, std::size_t> SizePair(const Json& object, const std::string& key);
// A list of sizes with null or negative entries as -1 (open).
std::vector<long long> SizeList(const Json& value);

// Float arrays as the converter writes them: base64 chunks of little-endian
// float32 bytes, or a plain list of numbers.
std::vector<float> DecodeFloats(const Json& value);

}  // namespace zentrel::dravik
