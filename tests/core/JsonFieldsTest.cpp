#include "engine/core/JsonFields.h"

#include <gtest/gtest.h>

namespace {

using engine::json::Presence;
using engine::json::Range;
using engine::json::Read;
using engine::json::ReadField;
using nlohmann::json;

TEST(JsonFields, AValueOfTheWrongKindIsNamedAndLeavesTheTargetAlone) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: read
    };
    const Case strings[] = {{R"("a")", nullptr}, {"5", "a string"}, {"null", "a string"}};
    for (const Case& c : strings) {
        SCOPED_TRACE(c.text);
        std::string out = "kept";
        const auto wrong = Read(json::parse(c.text), out);
        EXPECT_EQ(wrong.value_or(""), c.expected ? c.expected : "");
        EXPECT_EQ(out, c.expected ? "kept" : "a");
    }
    const Case wholes[] = {{"7", nullptr},
                           {"7.5", "a whole number"},
                           {"\"7\"", "a whole number"},
                           {"11", "a whole number from 1 to 10"},
                           {"18446744073709551615", "a whole number from 1 to 10"}};
    for (const Case& c : wholes) {
        SCOPED_TRACE(c.text);
        int32_t out = -1;
        const auto wrong = Read(json::parse(c.text), out, Range{1, 10});
        EXPECT_EQ(wrong.value_or(""), c.expected ? c.expected : "");
        EXPECT_EQ(out, c.expected ? -1 : 7);
    }
    int32_t big = 0;
    EXPECT_EQ(Read(json::parse("4294967296"), big).value_or(""),
              "a whole number from -2147483648 to 2147483647");
    const Case numbers[] = {{"0.5", nullptr}, {"true", "a number"}, {"2", "a number from 0 to 1"}};
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.text);
        float out = -1.0f;
        const auto wrong = Read(json::parse(c.text), out, Range{0, 1});
        EXPECT_EQ(wrong.value_or(""), c.expected ? c.expected : "");
        EXPECT_EQ(out, c.expected ? -1.0f : 0.5f);
    }
    const Case vectors[] = {{"[1, 2, 3]", nullptr},
                            {"[1, 2]", "an array of three numbers"},
                            {"[1, \"2\", 3]", "an array of three numbers"},
                            {"[1, 2, 30]", "an array of three numbers, each from 0 to 10"}};
    for (const Case& c : vectors) {
        SCOPED_TRACE(c.text);
        glm::vec3 out{-1.0f};
        const auto wrong = Read(json::parse(c.text), out, Range{0, 10});
        EXPECT_EQ(wrong.value_or(""), c.expected ? c.expected : "");
        EXPECT_EQ(out, c.expected ? glm::vec3(-1.0f) : glm::vec3(1, 2, 3));
    }
}

TEST(JsonFields, FieldsAreMissingOnlyWhenRequired) {
    const json object = json::parse(R"({"title": 5, "name": "Ringbrawl"})");
    std::string s = "kept";
    EXPECT_EQ(ReadField(object, "title", s, Presence::Optional).value_or(""),
              "field \"title\" must be a string");
    EXPECT_FALSE(ReadField(object, "text", s, Presence::Optional));
    EXPECT_EQ(ReadField(object, "text", s, Presence::Required).value_or(""),
              "field \"text\" is missing");
    EXPECT_EQ(s, "kept");
    EXPECT_FALSE(ReadField(object, "name", s, Presence::Required));
    EXPECT_EQ(s, "Ringbrawl");
}

}  // namespace
