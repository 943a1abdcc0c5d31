#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <vector>

namespace engine {
class CameraTargetGroup;
class VirtualCamera;
class Transform;
}  // namespace engine
namespace engine::ui {
class TweenAnimation;
}

namespace game {

class EnemyScript;
class LevelData;

/// One slot of the director's enemy table.
struct EnemyStruct {
    EnemyScript* enemyScript = nullptr;
    bool enemyAvailability = false;
};

/// The director: spawns the level's ring of enemies and hands out attack turns.
class EnemyManager : public engine::Component {
public:
    static EnemyManager* Instance;
    engine::Prefab EnemyPunch;
    engine::Prefab EnemyClub;
    engine::Prefab EnemyBoss;
    engine::Prefab EnemyAxe;
    engine::Prefab EnemyHammer;
    engine::Prefab EnemySpear;
    engine::Prefab EnemyStaff;
    engine::Prefab EnemySword;
    bool stopAI = true;
    LevelData* levelData = nullptr;
    std::vector<EnemyStruct> allEnemies;
    std::vector<engine::SceneObject*> allArenas;
    int32_t ArenaChangeRate = 1;
    std::vector<int> enemyIndexes;
    int32_t TotalEnemyOnstart = 8;
    engine::CameraTargetGroup* targetGroup = nullptr;
    engine::VirtualCamera* cam = nullptr;
    engine::VirtualCamera* camAfterLast = nullptr;
    engine::Transform* Floors = nullptr;
    float EnemyWaitTime = 5.0f;
    engine::WaitForSeconds EnemyWait;
    engine::ui::TweenAnimation* WarningImage = nullptr;
    int32_t index = 0;
    int32_t Enemycounter = 0;

    /// Scene wiring: raised once, when the level's last enemy dies (or at once when the
    /// level has no enemy to spawn). The results screen binds to it.
    engine::Event<> OnLevelWon;
    /// Scene wiring: raised when the last enemy's body is launched up the floor column,
    /// the end of the final blow that the results screen waits for.
    engine::Event<> OnLastEnemyLaunched;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    void StartAI();
    void InstantiateEnemies(int total, float theta, const engine::Prefab& enemy);
    engine::Routine AI_Loop(EnemyScript* enemy);
    void StopAI() { stopAI = true; }
    EnemyScript* RandomEnemy();
    EnemyScript* RandomEnemyExcludingOne(EnemyScript* exclude);
    /// Next available enemy in slot order after the one returned last; `player` is unused.
    EnemyScript* RandomEnemyDistance(engine::Transform* player);
    int AvailableEnemyCount() const;
    bool AnEnemyIsPreparingAttack() const;
    /// The enemy charging at the player this frame, if any (the others step off its path).
    const EnemyScript* charging() const { return charging_; }
    int AliveEnemyCount() const;
    void SetEnemyAvailiability(EnemyScript* enemy, bool state);

private:
    bool levelWonRaised_ = false;
    const EnemyScript* charging_ = nullptr;
    void RaiseLevelWon();
    void RestartWarning();
    void ClearDetectionTarget(EnemyScript* enemy);
    void LeaveTargetGroup(EnemyScript* enemy);
};

}  // namespace game
