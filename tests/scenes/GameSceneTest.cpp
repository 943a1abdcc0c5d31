#include "game/scenes/GameScene.h"

#include "common/SceneFixture.h"
#include "engine/core/Engine.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/arena/LevelProgress.h"
#include "game/foundation/SaveSystem.h"

namespace {

class GameSceneTest : public testing_support::SceneFixture {};

TEST_F(GameSceneTest, LevelOneHasItsArenaAndRingOfEnemies) {
    LoadScene(game::BuildGameScene);
    Frames(1);
    game::EnemyManager* director = game::EnemyManager::Instance;
    ASSERT_NE(director, nullptr);
    EXPECT_EQ(game::LevelProgress::Instance->CurrentLevel, 1);
    int shown = 0;
    for (engine::SceneObject* a : director->allArenas)
        shown += a->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(director->allArenas[1]->activeSelf());

    director->StartAI();
    ASSERT_EQ(director->allEnemies.size(), 3u);
    const char* names[] = {"EnemyPunch", "EnemyPunch", "EnemyClub"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(director->allEnemies[i].enemyScript->gameObject().name, names[i]);
}

}  // namespace
