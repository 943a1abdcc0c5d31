#pragma once
// The bot's stall clock. Only real progress winds it back: a living enemy losing health,
// the player losing health, an enemy down. Blows on a body, counters that cancel a turn and
// enemies walking about do not, so a level that can never end is seen to be stuck.
namespace game {

class EnemyManager;
class PlayerHealth;

class ProgressWatch {
public:
    /// Looks at the fight once per frame; true when it moved on since the last look.
    bool Look(const EnemyManager& director, const PlayerHealth* health);
    int defeated() const { return defeated_; }

private:
    bool first_ = true;
    float livingHealth_ = 0.0f;
    int defeated_ = 0;
    float damageTaken_ = 0.0f;
};

}  // namespace game
