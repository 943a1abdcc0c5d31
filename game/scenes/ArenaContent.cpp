#include "game/scenes/ArenaContent.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TweenAnimation.h"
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

    // The floating bar: a small canvas of its own that SetHealth carries from enemy to enemy.
    engine::SceneObject& bar = scene.CreateObject("EnemyHealthBar");
    bar.transform().localScale = glm::vec3{0.01f};
    bar.AddComponent<engine::ui::Canvas>()->referenceResolution = {120.0f, 16.0f};
    engine::SceneObject& frame = engine::ui::CreateElement(bar, "Frame", {120.0f, 16.0f});
    frame.AddComponent<engine::ui::Image>()->color = {0.1f, 0.1f, 0.1f, 0.8f};
    engine::SceneObject& fill = engine::ui::CreateElement(frame, "Fill", {116.0f, 12.0f});
    auto* fillImage = fill.AddComponent<engine::ui::Image>();
    fillImage->type = engine::ui::ImageType::Filled;
    fillImage->color = {0.9f, 0.15f, 0.1f, 1.0f};
    refs.enemyHealthUI = bar.AddComponent<EnemyHealthUI>();
    refs.enemyHealthUI->HealthImage = fillImage;
    refs.enemyHealthUI->PosOffset = refs.config.HealthBarOffset;
}

void BuildArenaHud(engine::Scene&, GameSceneRefs& refs) {
    using engine::ui::RectOf;
    engine::SceneObject& canvas = *refs.canvas;

    // Level bar across the top: current level, the bar of defeated enemies, next level.
    engine::SceneObject& bar = engine::ui::CreateElement(canvas, "LevelBar", {640.0f, 36.0f});
    RectOf(bar).anchorMin = RectOf(bar).anchorMax = {0.5f, 1.0f};
    RectOf(bar).anchoredPosition = {0.0f, -60.0f};
    bar.AddComponent<engine::ui::Image>()->color = {0.12f, 0.12f, 0.16f, 0.85f};
    engine::SceneObject& fill = engine::ui::CreateElement(bar, "Fill", {632.0f, 28.0f});
    auto* fillImage = fill.AddComponent<engine::ui::Image>();
    fillImage->type = engine::ui::ImageType::Filled;
    fillImage->color = {1.0f, 0.78f, 0.15f, 1.0f};
    fillImage->SetFillAmount(0.0f);
    auto* progressor = bar.AddComponent<engine::ui::Progressor>();
    progressor->animateInRealTime = false;
    progressor->onProgressChanged.AddListener([fillImage](float p) { fillImage->SetFillAmount(p); },
                                              fillImage);
    auto label = [&](const char* name, float x) {
        engine::SceneObject& o = engine::ui::CreateElement(bar, name, {90.0f, 64.0f});
        RectOf(o).anchoredPosition = {x, 0.0f};
        auto* text = o.AddComponent<engine::ui::TextLabel>();
        text->font = "BebasNeue";
        text->fontSize = 56.0f;
        return text;
    };
    refs.levelProgress->CurrentText = label("CurrentLevel", -370.0f);
    refs.levelProgress->NextText = label("NextLevel", 370.0f);
    refs.levelProgress->progressor = progressor;

    // Warning flash when an enemy starts its attack; the director restarts it.
    engine::SceneObject& warning =
        engine::ui::CreateElement(canvas, "WarningImage", {220.0f, 220.0f});
    RectOf(warning).anchoredPosition = {0.0f, 180.0f};
    auto* image = warning.AddComponent<engine::ui::Image>();
    image->sprite = "warning";
    image->color = {1.0f, 0.2f, 0.15f, 0.0f};
    image->raycastTarget = false;
    auto* flash = warning.AddComponent<engine::ui::TweenAnimation>();
    flash->animationType = engine::ui::TweenAnimationType::Fade;
    flash->useStartValue = true;
    flash->startValue = glm::vec3{1.0f};
    flash->endValue = glm::vec3{0.0f};
    flash->durationSeconds = 0.8f;
    flash->autoPlay = false;
    refs.warningImage = flash;
    refs.enemyManager->WarningImage = flash;
}

void BuildCameraContent(engine::Scene&, GameSceneRefs&) {}

}  // namespace game
