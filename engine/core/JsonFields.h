#pragma once
// The one strict reader of JSON fields, for every file the game reads (editor data, links,
// the reminder list). A value of the wrong kind is never converted or thrown at the caller:
// it is reported as what was expected ("a string", "a number from 0 to 60"), so a damaged
// file costs one clear line, never the game.
#include <nlohmann/json.hpp>

#include <glm/vec3.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace engine::json {

/// The values a number may take (every component of a vector); unbounded by default.
struct Range {
    double minimum = -std::numeric_limits<double>::infinity();
    double maximum = std::numeric_limits<double>::infinity();
};

/// Stores `value` in `out` when it is of `out`'s kind (and within `range`); otherwise leaves
/// `out` alone and returns what was expected. Numbers must be finite; whole numbers must fit
/// 32 bits; a vector is an array of three numbers.
std::optional<std::string> Read(const nlohmann::json& value, std::string& out);
std::optional<std::string> Read(const nlohmann::json& value, bool& out);
std::optional<std::string> Read(const nlohmann::json& value, double& out, Range range = {});
std::optional<std::string> Read(const nlohmann::json& value, float& out, Range range = {});
std::optional<std::string> Read(const nlohmann::json& value, int32_t& out, Range range = {});
std::optional<std::string> Read(const nlohmann::json& value, glm::vec3& out, Range range = {});

enum class Presence { Optional, Required };

/// Reads `object[key]` into `out`: a missing field keeps `out` (an error when required), a
/// wrong one is an error. Returns the error as `field "key" must be ...` / `is missing`.
template <class T, class... RangeArg>
std::optional<std::string> ReadField(const nlohmann::json& object, std::string_view key, T& out,
                                     Presence presence, RangeArg... range) {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (presence == Presence::Required)
            return "field \"" + std::string(key) + "\" is missing";
        return std::nullopt;
    }
    if (auto expected = Read(*it, out, range...))
        return "field \"" + std::string(key) + "\" must be " + *expected;
    return std::nullopt;
}

}  // namespace engine::json
