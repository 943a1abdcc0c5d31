/*
 * Runs a level's enemies from spawn to victory. StartAI fills the slot table from the level data
 * and starts AI_Loop, which gives one enemy at a time an attack turn and then starts itself again
 * with that enemy excluded. Deaths come back through SetEnemyAvailiability, which updates the
 * progress bar and raises the win once nobody is left. Start has to run before the first turn,
 * because it sets the wait that the loop uses.
 */
#include "game/arena/EnemyManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/TweenAnimation.h"
#include "game/arena/EnemyScript.h"
#include "game/arena/LevelData.h"
#include "game/arena/LevelProgress.h"
#include "game/player/EnemyDetection.h"

#include <algorithm>
#include <cmath>

namespace game {

EnemyManager* EnemyManager::Instance = nullptr;

namespace {
// Availability is cleared at death; the liveness test keeps a body out of every pick even
// if something left its slot marked.
bool Pickable(const EnemyStruct& s) {
    return s.enemyAvailability && s.enemyScript && s.enemyScript->IsAlive();
}
}  // namespace

void EnemyManager::Awake() {
    Instance = this;
}

void EnemyManager::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void EnemyManager::Start() {
    const int level = LevelProgress::Instance ? LevelProgress::Instance->CurrentLevel : 1;
    // Higher levels shorten the pause between turns: from a base of 5 seconds, level 10 waits 3,
    // and from level 25 on the 0.01 minimum holds.
    EnemyWaitTime = std::max(EnemyWaitTime - static_cast<float>(level) / 5.0f, 0.01f);
    EnemyWait = engine::WaitForSeconds{EnemyWaitTime};
    for (engine::SceneObject* arena : allArenas)
        arena->SetActive(false);
    if (!allArenas.empty()) {
        // Whole division, so a rate of 3 gives arena 0 for levels 1 and 2 and arena 1 for levels 3
        // to 5. Levels past the last arena stay in it. The rate must not be zero.
        int a = level / ArenaChangeRate;
        if (a >= static_cast<int>(allArenas.size()))
            a = static_cast<int>(allArenas.size()) - 1;
        allArenas[static_cast<size_t>(a)]->SetActive(true);
    }
}

void EnemyManager::Update() {
    // Once a frame, before the enemies' own updates (they were made after the director).
    charging_ = nullptr;
    // Preparing also covers the wind-up, hence the extra test for moving. If several enemies
    // match, the last slot wins.
    for (const EnemyStruct& s : allEnemies)
        if (s.enemyScript && s.enemyScript->isPreparingAttack && s.enemyScript->isMoving &&
            s.enemyScript->IsAlive())
            charging_ = s.enemyScript;
}

void EnemyManager::StartAI() {
    stopAI = false;
    const int level = LevelProgress::Instance ? LevelProgress::Instance->CurrentLevel : 1;
    const EnemyData data = levelData ? levelData->getLevelData(level) : EnemyData{};
    // The table, the ring step and the level bar follow the enemies really spawned: a roster
    // entry whose counts miss its written total would otherwise leave empty slots (or none
    // for the last enemies) and the level could never end.
    TotalEnemyOnstart = data.SpawnCount();
    allEnemies.assign(static_cast<size_t>(TotalEnemyOnstart), EnemyStruct{});
    // Whole degrees: 8 enemies stand 45 apart, while 7 stand 51 apart with a last gap of 54.
    const int step = TotalEnemyOnstart > 0 ? 360 / TotalEnemyOnstart : 0;
    const float theta = static_cast<float>(step);
    const std::pair<int32_t, const engine::Prefab*> kinds[] = {
        {data.PunchEnemies, &EnemyPunch}, {data.ClubEnemies, &EnemyClub},
        {data.HeaveyEnemies, &EnemyBoss}, {data.Axe, &EnemyAxe},
        {data.Hammer, &EnemyHammer},      {data.Spear, &EnemySpear},
        {data.Staff, &EnemyStaff},        {data.Sword, &EnemySword},
    };
    for (const auto& [count, prefab] : kinds)
        if (count > 0)
            InstantiateEnemies(count, theta, *prefab);
    if (LevelProgress::Instance)
        LevelProgress::Instance->StartProgress(TotalEnemyOnstart);
    // With nobody spawned no death can ever report the win, so it is raised here and no turn loop
    // starts.
    if (TotalEnemyOnstart == 0) {
        RaiseLevelWon();
        return;
    }
    StartRoutine(AI_Loop(nullptr));
}

void EnemyManager::InstantiateEnemies(int total, float theta, const engine::Prefab& enemy) {
    for (int n = 0; n < total; ++n) {
        // The index runs on across kinds, so each kind continues the ring where the last one
        // stopped: after 3 enemies at a step of 72 degrees, the next kind begins at 216.
        const int k = index;
        const float angle = glm::radians(static_cast<float>(k) * theta);
        const glm::vec3 pos{5.0f * std::cos(angle), 0.0f, 5.0f * std::sin(angle)};
        engine::SceneObject& copy =
            engine::Instantiate(enemy, pos, glm::quat{1.0f, 0.0f, 0.0f, 0.0f}, &transform());
        if (k < static_cast<int>(allEnemies.size()))
            allEnemies[static_cast<size_t>(k)] =
                EnemyStruct{copy.GetComponent<EnemyScript>(), true};
        ++index;
    }
}

// One attack turn; `enemy` is the previous attacker, or null on the first turn.
engine::Routine EnemyManager::AI_Loop(EnemyScript* enemy) {
    if (AliveEnemyCount() == 0)
        co_return;
    EnemyScript* attackingEnemy = nullptr;
    for (;;) {
        // The wait is inside the loop, so a rejected pick costs another full pause before the next
        // try.
        co_await EnemyWait;
        attackingEnemy = RandomEnemyExcludingOne(enemy);
        // The previous attacker may go again when it is the only one left to pick.
        if (!attackingEnemy)
            attackingEnemy = RandomEnemy();
        if (!attackingEnemy)
            co_return;
        if (!(attackingEnemy->IsRetreating() || attackingEnemy->isLockedTarget ||
              attackingEnemy->isStunned))
            break;
    }
    attackingEnemy->SetAttack();
    RestartWarning();
    // The flag drops when the strike ends, the charge is given up, or the player hits or counters
    // the enemy, so the turn passes on in each case.
    co_await engine::WaitUntil{[attackingEnemy] { return !attackingEnemy->isPreparingAttack; }};
    attackingEnemy->SetRetreat();
    co_await engine::WaitForSeconds{engine::Random::Range(0.0f, 0.5f)};
    // The stop flag is read only here, so a turn already under way plays out and just the next one
    // is withheld.
    if (AliveEnemyCount() > 0 && !stopAI)
        StartRoutine(AI_Loop(attackingEnemy));
}

EnemyScript* EnemyManager::RandomEnemy() {
    return RandomEnemyExcludingOne(nullptr);
}

// A null `exclude` leaves nobody out. The candidate slots are gathered in enemyIndexes, which is
// refilled on each call.
EnemyScript* EnemyManager::RandomEnemyExcludingOne(EnemyScript* exclude) {
    enemyIndexes.clear();
    for (size_t i = 0; i < allEnemies.size(); ++i)
        if (Pickable(allEnemies[i]) && (!exclude || allEnemies[i].enemyScript != exclude))
            enemyIndexes.push_back(static_cast<int>(i));
    if (enemyIndexes.empty())
        return nullptr;
    const int pick = engine::Random::Range(0, static_cast<int>(enemyIndexes.size()));
    return allEnemies[static_cast<size_t>(enemyIndexes[static_cast<size_t>(pick)])].enemyScript;
}

EnemyScript* EnemyManager::RandomEnemyDistance(engine::Transform* /*player*/) {
    // This check also guarantees that the search below finds a slot and ends.
    if (AvailableEnemyCount() == 0)
        return nullptr;
    const int slots = static_cast<int>(allEnemies.size());
    int i = Enemycounter;
    if (i >= slots)
        i = 0;
    while (!Pickable(allEnemies[static_cast<size_t>(i)]))
        i = (i + 1) % slots;
    // May equal the slot count; the next call wraps it to 0. If the counter is 3 and slot 3 is
    // dead, slot 4 is returned and the counter becomes 5.
    Enemycounter = i + 1;
    return allEnemies[static_cast<size_t>(i)].enemyScript;
}

int EnemyManager::AvailableEnemyCount() const {
    return static_cast<int>(std::count_if(allEnemies.begin(), allEnemies.end(), Pickable));
}

bool EnemyManager::AnEnemyIsPreparingAttack() const {
    return std::any_of(allEnemies.begin(), allEnemies.end(), [](const EnemyStruct& s) {
        return s.enemyScript && s.enemyScript->isPreparingAttack;
    });
}

// Ignores availability and goes by the enabled component on an active object. Death disables the
// component before reporting here, so the dying enemy is no longer counted.
int EnemyManager::AliveEnemyCount() const {
    return static_cast<int>(
        std::count_if(allEnemies.begin(), allEnemies.end(), [](const EnemyStruct& s) {
            return s.enemyScript && s.enemyScript->enabled() &&
                   s.enemyScript->gameObject().activeInHierarchy();
        }));
}

void EnemyManager::SetEnemyAvailiability(EnemyScript* enemy, bool state) {
    for (EnemyStruct& s : allEnemies)
        if (s.enemyScript == enemy)
            s.enemyAvailability = state;
    ClearDetectionTarget(enemy);
    LeaveTargetGroup(enemy);
    // Progress is the number of dead: with a full value of 8 and 5 still alive, the bar is set to
    // 3.
    if (LevelProgress::Instance)
        LevelProgress::Instance->SetProgress(LevelProgress::Instance->progressor->toValue -
                                             static_cast<float>(AliveEnemyCount()));
    if (!state && AliveEnemyCount() == 0)
        RaiseLevelWon();
}

void EnemyManager::RestartWarning() {
    WarningImage->Restart();
}

void EnemyManager::ClearDetectionTarget(EnemyScript* enemy) {
    // Only a target that is this very enemy is cleared; a newer choice stays.
    if (auto* detection = engine::Engine::Get().FindObjectOfType<EnemyDetection>())
        if (detection->currentTarget == enemy)
            detection->currentTarget = nullptr;
}

void EnemyManager::LeaveTargetGroup(EnemyScript* enemy) {
    targetGroup->RemoveMember(&enemy->transform());
}

void EnemyManager::RaiseLevelWon() {
    // Both an empty level and the last death lead here, and the flag keeps listeners from hearing
    // the win twice.
    if (levelWonRaised_)
        return;
    levelWonRaised_ = true;
    OnLevelWon.Invoke();
}

}  // namespace game
