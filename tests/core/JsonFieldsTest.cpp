/*
 * Checks that reading a JSON value into a typed variable either stores it and reports nothing, or
 * returns a phrase naming what was expected and leaves the variable as it was. Tables of JSON
 * texts go through one shared template, one target type at a time. The last test covers named
 * fields, where the key can also be absent.
 */
#include "engine/core/JsonFields.h"

#include <gtest/gtest.h>

namespace {

using engine::json::Presence;
using engine::json::Range;
using engine::json::Read;
using engine::json::ReadField;
using nlohmann::json;

struct Case {
    const char* text;
    const char* expected;  // nullptr: read
};

/// Each case read into a `T` holding `before`: read cases give `after`, the rest name what
/// was expected and leave `before`.
template <class T, size_t N, class... R>
void ExpectReads(const Case (&cases)[N], T before, T after, R... range) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh target for each case, so a value stored by one read can't hide that a later one
        // stored nothing.
        T out = before;
        const auto wrong = Read(json::parse(c.text), out, range...);
        EXPECT_EQ(wrong.value_or(""), c.expected ? c.expected : "");
        EXPECT_EQ(out, c.expected ? before : after);
    }
}

TEST(JsonFields, AValueOfTheWrongKindIsNamedAndLeavesTheTargetAlone) {
    const Case strings[] = {{R"("a")", nullptr}, {"5", "a string"}, {"null", "a string"}};
    ExpectReads(strings, std::string("kept"), std::string("a"));
    // The last text is 2^64 - 1, beyond a signed 64-bit integer: it must be reported as out of
    // range, not wrapped.
    const Case wholes[] = {{"7", nullptr},
                           {"7.5", "a whole number"},
                           {"\"7\"", "a whole number"},
                           {"11", "a whole number from 1 to 10"},
                           {"18446744073709551615", "a whole number from 1 to 10"}};
    ExpectReads(wholes, int32_t{-1}, int32_t{7}, Range{1, 10});
    // 4294967296 is 2^32, which cut to 32 bits would pass as 0; with no range given, the target
    // type's own limits apply.
    const Case unbounded[] = {{"4294967296", "a whole number from -2147483648 to 2147483647"}};
    ExpectReads(unbounded, int32_t{-1}, int32_t{0});
    const Case numbers[] = {{"0.5", nullptr}, {"true", "a number"}, {"2", "a number from 0 to 1"}};
    ExpectReads(numbers, -1.0f, 0.5f, Range{0, 1});
    const Case vectors[] = {{"[1, 2, 3]", nullptr},
                            {"[1, 2]", "an array of three numbers"},
                            {"[1, \"2\", 3]", "an array of three numbers"},
                            {"[1, 2, 30]", "an array of three numbers, each from 0 to 10"}};
    ExpectReads(vectors, glm::vec3(-1.0f), glm::vec3(1, 2, 3), Range{0, 10});
}

TEST(JsonFields, FieldsAreMissingOnlyWhenRequired) {
    const json object = json::parse(R"({"title": 5, "name": "Ringbrawl"})");
    std::string s = "kept";
    EXPECT_EQ(ReadField(object, "title", s, Presence::Optional).value_or(""),
              "field \"title\" must be a string");
    EXPECT_FALSE(ReadField(object, "text", s, Presence::Optional));
    EXPECT_EQ(ReadField(object, "text", s, Presence::Required).value_or(""),
              "field \"text\" is missing");
    // Still untouched after a wrong kind and two absent fields.
    EXPECT_EQ(s, "kept");
    EXPECT_FALSE(ReadField(object, "name", s, Presence::Required));
    EXPECT_EQ(s, "Ringbrawl");
}

}  // namespace
