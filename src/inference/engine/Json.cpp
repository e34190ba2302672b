/*
 * Reads the JSON of a model and turns malformed input into exceptions. The typed getters rest on
 * two lookups: Member throws when a key is missing, while OptionalMember returns null so that the
 * caller can use a fallback. PositiveSize, SizePair and SizeList add range and form checks on top
 * of IntValue. DecodeFloats is separate: it takes weights either as plain numbers or as base64
 * text, which goes through DecodeBase64 and then FloatsFromBytes.
 */
#include "inference/engine/Json.h"

#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>

namespace zentrel::dravik {

const Json& Member(const Json& object, const std::string& key) {
    if (!object.is_object())
        throw std::runtime_error("expected an object holding '" + key + "'");
    const auto found = object.find(key);
    if (found == object.end())
        throw std::runtime_error("missing key '" + key + "'");
    return *found;
}

const Json* OptionalMember(const Json& object, const std::string& key) {
    // Unlike Member, a value that is not an object counts as having no such key, so callers get
    // their fallback instead of an exception.
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::string StringMember(const Json& object, const std::string& key) {
    return Member(object, key).get<std::string>();
}

bool BoolMember(const Json& object, const std::string& key, bool fallback) {
    const Json* value = OptionalMember(object, key);
    // The fallback covers only an absent or null key; a present value of the wrong type still
    // throws in get.
    return value ? value->get<bool>() : fallback;
}

double NumberMember(const Json& object, const std::string& key, double fallback) {
    const Json* value = OptionalMember(object, key);
    return value ? value->get<double>() : fallback;
}

double NumberMember(const Json& object, const std::string& key) {
    return Member(object, key).get<double>();
}

long long IntValue(const Json& value, const std::string& what) {
    // A number written as 3.0 is stored as floating point and is refused here, even though its
    // value is whole.
    if (!value.is_number_integer())
        throw std::runtime_error(what + " must be an integer");
    return value.get<long long>();
}

std::size_t PositiveSize(const Json& value, const std::string& what) {
    const long long n = IntValue(value, what);
    // The upper bound of 2^30 lets two such sizes be multiplied in 64 bits without overflow.
    if (n < 1 || n > (1LL << 30))
        throw std::runtime_error("invalid " + what + ": " + std::to_string(n));
    return static_cast<std::size_t>(n);
}

std::pair<std::size_t, std::size_t> SizePair(const Json& object, const std::string& key) {
    const Json& value = Member(object, key);
    if (!value.is_array())
        return {PositiveSize(value, key), PositiveSize(value, key)};
    // A list of one is a 1-D window along width, so [5] gives {1, 5}, while the plain integer 5
    // gives {5, 5} above.
    if (value.size() == 1)
        return {1, PositiveSize(value[0], key)};
    if (value.size() != 2)
        throw std::runtime_error(key + " must have two entries");
    return {PositiveSize(value[0], key), PositiveSize(value[1], key)};
}

std::vector<long long> SizeList(const Json& value) {
    if (!value.is_array())
        throw std::runtime_error("a shape must be a list");
    std::vector<long long> sizes;
    for (const Json& entry : value)
        sizes.push_back(entry.is_null() ? -1 : IntValue(entry, "shape entry"));
    return sizes;
}

namespace {

constexpr std::array<std::int8_t, 256> Base64Table() {
    std::array<std::int8_t, 256> table{};
    // -1 marks characters outside the alphabet; zero cannot, as it is the value of 'A'.
    for (auto& entry : table)
        entry = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    // The URL-safe variants of '+' and '/' are accepted too.
    table['-'] = 62;
    table['_'] = 63;
    return table;
}

std::vector<unsigned char> DecodeBase64(const std::string& text) {
    static constexpr auto table = Base64Table();
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        // Padding ends the decoding; the leftover bits, fewer than 8, are dropped.
        if (c == '=')
            break;
        const int v = table[static_cast<unsigned char>(c)];
        if (v < 0)
            throw std::runtime_error("invalid base64 character in float vector data");
        // Each character adds 6 bits, and a byte leaves once 8 are waiting. For "AQI=" the values
        // are 0, 16 and 8: after two, 12 bits yield byte 1 and leave 4; the third makes 10 and
        // yields byte 2. Bits already used stay in the buffer, so the mask below is needed.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>((buffer >> bits) & 0xFF));
        }
    }
    return bytes;
}

std::vector<float> FloatsFromBytes(const std::vector<unsigned char>& bytes) {
    if (bytes.size() % 4 != 0)
        throw std::runtime_error("invalid float vector data");
    std::vector<float> values(bytes.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Assembling the word by shifts makes the result independent of the host's byte order:
        // bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
        std::uint32_t word = std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8 |
                             std::uint32_t(bytes[4 * i + 2]) << 16 |
                             std::uint32_t(bytes[4 * i + 3]) << 24;
        values[i] = std::bit_cast<float>(word);
    }
    return values;
}

}  // namespace

std::vector<float> DecodeFloats(const Json& value) {
    if (!value.is_array() || value.empty())
        throw std::runtime_error("float vector data must be a non-empty list");
    // The first entry decides the form of the whole list; a later entry of the other kind throws
    // in get.
    if (value[0].is_number()) {
        std::vector<float> values;
        values.reserve(value.size());
        for (const Json& number : value)
            values.push_back(number.get<float>());
        return values;
    }
    // Chunks are joined before decoding, so a chunk may end inside a group of four characters.
    // Only the last one may carry padding.
    std::string joined;
    for (const Json& chunk : value)
        joined += chunk.get<std::string>();
    return FloatsFromBytes(DecodeBase64(joined));
}

}  // namespace zentrel::dravik
