/*
 * Each Read overload tests the JSON value's kind first, then its range, and writes the output
 * last, so a refused value leaves the caller's old one in place. Success is an empty optional; a
 * refusal returns the phrase that ReadField puts after "must be". Range tests are done in double
 * for every numeric type.
 */
#include "engine/core/JsonFields.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine::json {
namespace {

// One finite limit is enough to count as bounded.
bool Bounded(const Range& r) {
    return std::isfinite(r.minimum) || std::isfinite(r.maximum);
}

// The finite test matters with the default range: infinity <= infinity holds, so the comparisons
// alone would let an infinite value through.
bool Within(double v, const Range& r) {
    return std::isfinite(v) && v >= r.minimum && v <= r.maximum;
}

/// `what`, with the range when there is one: "a number from 0 to 60".
std::string Expected(const char* what, const Range& r) {
    if (!Bounded(r))
        return what;
    return fmt::format("{} from {} to {}", what, r.minimum, r.maximum);
}

}  // namespace

std::optional<std::string> Read(const nlohmann::json& value, std::string& out) {
    if (!value.is_string())
        return "a string";
    out = value.get<std::string>();
    return std::nullopt;
}

std::optional<std::string> Read(const nlohmann::json& value, bool& out) {
    if (!value.is_boolean())
        return "true or false";
    out = value.get<bool>();
    return std::nullopt;
}

std::optional<std::string> Read(const nlohmann::json& value, double& out, Range range) {
    if (!value.is_number())
        return "a number";
    const double v = value.get<double>();
    if (!Within(v, range))
        return Expected("a number", range);
    out = v;
    return std::nullopt;
}

std::optional<std::string> Read(const nlohmann::json& value, float& out, Range range) {
    double v = 0.0;
    // The double overload does the kind and range tests, so both types refuse with the same words.
    if (auto expected = Read(value, v, range))
        return expected;
    out = static_cast<float>(v);
    return std::nullopt;
}

std::optional<std::string> Read(const nlohmann::json& value, int32_t& out, Range range) {
    // Goes by how the number is stored: 5 passes, 5.0 is a floating-point value and is refused.
    if (!value.is_number_integer())
        return "a whole number";
    // Unsigned JSON integers beyond int64 are out of range too.
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t{INT32_MAX})
        return Expected("a whole number", Bounded(range) ? range : Range{INT32_MIN, INT32_MAX});
    const int64_t v = value.get<int64_t>();
    // The caller's range narrowed to what int32_t holds, which makes the cast below lossless: a
    // minimum of 0 with no maximum becomes 0 to 2147483647.
    const Range fits{std::max(range.minimum, double{INT32_MIN}),
                     std::min(range.maximum, double{INT32_MAX})};
    if (!Within(static_cast<double>(v), fits))
        return Expected("a whole number", Bounded(range) ? range : fits);
    out = static_cast<int32_t>(v);
    return std::nullopt;
}

std::optional<std::string> Read(const nlohmann::json& value, glm::vec3& out, Range range) {
    const auto each = [&] {
        return Bounded(range) ? "an array of three numbers, each " +
                                    fmt::format("from {} to {}", range.minimum, range.maximum)
                              : std::string("an array of three numbers");
    };
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number())
        return "an array of three numbers";
    // Filled aside so a bad component cannot leave a half-written vector: with a range of 0 to 10,
    // [1, 2, 99] stores 1 and 2 here, fails on 99, and `out` keeps all its old components.
    glm::vec3 v{0.0f};
    for (int i = 0; i < 3; ++i) {
        if (!Within(value[size_t(i)].get<double>(), range))
            return each();
        v[i] = value[size_t(i)].get<float>();
    }
    out = v;
    return std::nullopt;
}

}  // namespace engine::json
