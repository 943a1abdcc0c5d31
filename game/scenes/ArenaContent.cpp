#include "game/scenes/ArenaContent.h"

#include "engine/core/Scene.h"
#include "game/arena/CreateFloors.h"
#include "game/arena/EnemyHealthUI.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/arena/LevelProgress.h"
#include "game/scenes/GameSceneRefs.h"

#include <string>

namespace game {
namespace {

const char* const kEnemyNames[] = {"EnemyPunch",  "EnemyClub",  "EnemyBoss",  "EnemyAxe",
                                   "EnemyHammer", "EnemySpear", "EnemyStaff", "EnemySword"};
static_assert(std::size(kEnemyNames) == static_cast<size_t>(EnemyKind::Count));

void BuildEnemy(engine::SceneObject& root, EnemyKind /*kind*/, bool dummy) {
    root.tag = "Enemy";
    auto* enemy = root.AddComponent<EnemyScript>();
    enemy->isDummy = dummy;
}

void BuildArena(engine::SceneObject& arena, int /*variant*/) {
    arena.CreateChild("Ground");
}

}  // namespace

engine::Prefab EnemyTemplate(EnemyKind kind) {
    return {kEnemyNames[static_cast<int>(kind)],
            [kind](engine::SceneObject& root) { BuildEnemy(root, kind, false); }};
}

engine::Prefab DummyTemplate() {
    return {"Dummy", [](engine::SceneObject& root) { BuildEnemy(root, EnemyKind::Heavy, true); }};
}

void BuildArenaContent(engine::Scene& scene, GameSceneRefs& refs) {
    refs.levelProgress = scene.CreateObject("LevelProgress").AddComponent<LevelProgress>();

    engine::SceneObject& arenas = scene.CreateObject("Arenas");
    std::vector<engine::SceneObject*> variants;
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject& arena = arenas.CreateChild("Arena" + std::to_string(i));
        BuildArena(arena, i);
        variants.push_back(&arena);
    }

    engine::SceneObject& floors = scene.CreateObject("Floors");
    refs.floors = floors.AddComponent<CreateFloors>();
    refs.floors->Difference = refs.config.FloorDifference;
    refs.floors->NoOfFloors = refs.config.NoOfFloors;

    engine::SceneObject& director = scene.CreateObject("EnemyManager");
    auto* roster = director.AddComponent<LevelDataAsset>();
    roster->data.NPC_Spawn = refs.config.NPC_Spawn;
    roster->data.NPC_Type = refs.config.NPC_Type;
    refs.levelData = &roster->data;
    EnemyManager* m = director.AddComponent<EnemyManager>();
    m->EnemyPunch = EnemyTemplate(EnemyKind::Punch);
    m->EnemyClub = EnemyTemplate(EnemyKind::Club);
    m->EnemyBoss = EnemyTemplate(EnemyKind::Heavy);
    m->EnemyAxe = EnemyTemplate(EnemyKind::Axe);
    m->EnemyHammer = EnemyTemplate(EnemyKind::Hammer);
    m->EnemySpear = EnemyTemplate(EnemyKind::Spear);
    m->EnemyStaff = EnemyTemplate(EnemyKind::Staff);
    m->EnemySword = EnemyTemplate(EnemyKind::Sword);
    m->levelData = refs.levelData;
    m->allArenas = variants;
    m->ArenaChangeRate = refs.config.ArenaChangeRate;
    m->EnemyWaitTime = refs.config.EnemyWaitTime;
    m->Floors = &floors.transform();
    refs.enemyManager = m;

    engine::SceneObject& bar = scene.CreateObject("EnemyHealthBar");
    refs.enemyHealthUI = bar.AddComponent<EnemyHealthUI>();
    refs.enemyHealthUI->PosOffset = refs.config.HealthBarOffset;
}

void BuildArenaHud(engine::Scene&, GameSceneRefs&) {}

void BuildCameraContent(engine::Scene&, GameSceneRefs&) {}

}  // namespace game
