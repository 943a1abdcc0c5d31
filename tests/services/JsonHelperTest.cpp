/*
 * Checks the JSON list reader and the manager's package identifier rule, first each alone and then
 * chained. The chained test damages a valid promotion document thousands of times and passes each
 * text to the parser, then to the manager's own check. A text that gets through both may carry
 * only empty or well-formed identifiers.
 */
#include "common/Mutate.h"
#include "game/services/CrossPromotionManager.h"
#include "game/services/JsonHelper.h"
#include "services/CrossPromotionFixture.h"

#include <gtest/gtest.h>

namespace {

using game::CrossPromotionManager;
using game::Game;
using game::JsonHelper;

TEST(JsonHelper, ReadsTheNamedMembersOfEachGame) {
    const auto games = JsonHelper::GetArray<Game>(
        R"([{"NameAND": "A", "AND": "com.a", "NameIOS": "Ai", "IOS": "1", "IconUrl": "a.png",
             "Rating": 5},
            {"AND": "com.b"}])");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].NameAND, "A");
    EXPECT_EQ(games[0].IOS, "1");
    EXPECT_EQ(games[0].IconUrl, "a.png");
    EXPECT_TRUE(games[0].Icon.empty());
    EXPECT_EQ(games[1].AND, "com.b");
    EXPECT_TRUE(games[1].NameIOS.empty());
    EXPECT_TRUE(JsonHelper::GetArray<Game>("[]").empty());
    // Alone this text is not JSON, but pasted behind a key inside an object it would read as a
    // number and a further member, so the throw shows the text is judged by itself.
    EXPECT_THROW(JsonHelper::GetArray<Game>("5, \"data\": []"), nlohmann::json::exception);
}

TEST(JsonHelper, PackageIdentifiersAreLettersDigitsDotsAndUnderscores) {
    for (const char* good : {"com.example.game", "a", "com.a_b.c9", "Com.Example"})
        EXPECT_TRUE(CrossPromotionManager::IsPackageId(good)) << good;
    for (const char* bad : {"", "9com.a", ".com", "com/a", "com.a;rm", "com a", "com.a\n",
                            "com.\xc3\xa9", "com.a&b", "$(x)", "com.a?x=1"})
        EXPECT_FALSE(CrossPromotionManager::IsPackageId(bad)) << bad;
    // All 256 characters are allowed ones, so only a length limit can refuse this name.
    EXPECT_FALSE(CrossPromotionManager::IsPackageId(std::string(256, 'a')));
}

// Mutations of a good document: each is either a list the manager accepts, holding only
// well-formed identifiers, or refused with the serializer's error or a named problem.
TEST(JsonHelper, MutatedDocumentsAreReadOrRefusedWholesale) {
    const std::string good = testing_support::PromoDocument(
        {{"com.example.a", "icons/a.png"}, {"com.example.b", "https://x.example/b.png"}});
    std::mt19937 rng(11);
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::string text = testing_support::Mutate(good, rng);
        std::vector<Game> games;
        try {
            games = JsonHelper::GetArray<Game>(text);
        } catch (const nlohmann::json::exception&) {
            continue;
        }
        if (!CrossPromotionManager::Problem(games).empty())
            continue;
        ++accepted;
        for (const Game& g : games)
            ASSERT_TRUE(g.AND.empty() || CrossPromotionManager::IsPackageId(g.AND)) << i;
    }
    // Without an accepted text the identifier assertion would never have run, and without a
    // refused one the mutations would have tested nothing.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 5000);
}

}  // namespace
