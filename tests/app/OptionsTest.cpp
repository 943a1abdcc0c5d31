/*
 * Feeds lists of words to the command-line parser and checks what it fills in and what it refuses.
 * ParseOptions gets the words without a program name, writes into the Options it is handed, and on
 * a bad line returns false with an error text. The help text is checked against the entries of
 * OptionTable.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

namespace {

TEST(Options, ParsesEveryOptionInBothSpellings) {
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::ParseOptions({"--headless", "--frames", "30", "--data-dir=/tmp/x", "--seed",
                                   "18446744073709551615", "--log", "--list-notifications"},
                                  o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    // The largest 64-bit value: a seed parsed through a signed or floating type would not come
    // back exact.
    EXPECT_EQ(o.seed, UINT64_MAX);
    EXPECT_TRUE(o.log);
    EXPECT_TRUE(o.listNotifications);
    EXPECT_FALSE(o.help);

    app::Options last;
    // A repeated option keeps its last value, even across the two spellings: 1, then 0, gives 0.
    // Zero is a valid count, while -1 is refused below.
    ASSERT_TRUE(app::ParseOptions({"--frames=1", "--frames", "0"}, last, error));
    EXPECT_EQ(last.frames, 0);
}

TEST(Options, BadCommandLinesGiveOneLineErrors) {
    // An option word is not taken as another's value, so "--data-dir --headless" lacks its folder.
    // Numbers must be plain digits in range: "+3" and "3x" both fail.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},        {"headless"},           {"--frames"},
        {"--frames", "-1"}, {"--frames", "3x"},     {"--frames", "99999999999"},
        {"--frames", "+3"}, {"--seed", "-1"},       {"--seed", "1.5"},
        {"--data-dir"},     {"--data-dir="},        {"--data-dir", "--headless"},
        {"--headless=yes"}, {"--frames", ""},       {"--bot", "novice"},
        {"--bot"},          {"--shot-at", "lobby"},
    };
    for (const auto& args : cases) {
        app::Options o;
        std::string error;
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_FALSE(app::ParseOptions(args, o, error)) << joined;
        EXPECT_FALSE(error.empty()) << joined;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(Options, HelpListsEveryOption) {
    const std::string help = app::HelpText();
    for (const auto& entry : app::OptionTable())
        EXPECT_NE(help.find(std::string(entry.name)), std::string::npos) << entry.name;
}

}  // namespace

namespace {

TEST(Options, WindowOptionsTakeASizeAndAScene) {
    app::Options o;
    std::string error;
    ASSERT_TRUE(app::ParseOptions({"--screenshot", "/tmp/a.png", "--size=640x360", "--scene",
                                   "fight", "--frames", "5", "--shot-at", "final-blow", "--banner"},
                                  o, error))
        << error;
    EXPECT_EQ(o.shotAt, "final-blow");
    EXPECT_TRUE(o.banner);
    EXPECT_EQ(o.screenshot, "/tmp/a.png");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.scene, "fight");
    EXPECT_EQ(o.frames, 5);
    // No --bot was given above, so this is the default.
    EXPECT_EQ(o.bot, "expert");
    for (const char* profile : {"expert", "average", "passive"}) {
        app::Options b;
        ASSERT_TRUE(app::ParseOptions({"--bot", profile}, b, error)) << error;
        EXPECT_EQ(b.bot, profile);
    }
    // Both sides must be whole positive numbers around a small x; 9000x100 is well formed but too
    // wide.
    for (const char* bad :
         {"640", "640x", "x360", "0x360", "640x-1", "9000x100", "640X360", "64ax360"}) {
        app::Options b;
        EXPECT_FALSE(app::ParseOptions({"--size", bad}, b, error)) << bad;
        EXPECT_NE(error.find("--size"), std::string::npos);
    }
    app::Options s;
    EXPECT_FALSE(app::ParseOptions({"--scene", "credits"}, s, error));
}

}  // namespace
