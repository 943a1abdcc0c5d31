#pragma once
// Spends spare coins through the menu's buttons, as a player would: in the character browser
// the first locked character it can afford (bought, then selected), else a locked skin of the
// character it plays; then the upgrades on the start menu, the cheaper of damage and health
// each time, while it can afford them. One visit per menu. Tick it before each frame while the
// menu is up, until done().
#include <cstdint>

namespace engine {
class SceneObject;
}

namespace game {

/// The one rule for every purchase of the bots: a price is paid only from what lies above the
/// reserve. The looks (rare buys, 1500 coins and up) are weighed first on each visit, so the
/// upgrades, which always have a next level, do not starve them.
struct SpendingPolicy {
    static constexpr float kDefaultReserve = 300.0f;
    float reserve = kDefaultReserve;
    bool Affords(float price, float balance) const { return price <= balance - reserve; }
};

class Shopper {
public:
    explicit Shopper(SpendingPolicy policy = {}) : policy_(policy) {}

    /// Queues this frame's tap, if any; true while the visit is still going on.
    bool Tick();
    bool done() const { return step_ == Step::Done; }
    /// Characters and skins bought on this visit.
    int bought() const { return bought_; }
    /// Upgrade levels bought on this visit.
    int upgrades() const { return upgrades_; }
    /// The visit could not go on (a control it needed never became pressable).
    bool failed() const { return failed_; }

private:
    enum class Step {
        Decide,
        Open,
        Browse,
        BuyCharacter,
        Select,
        OpenSkins,
        PickSkin,
        BuySkin,
        Back,
        Upgrade,
        Done
    };
    bool TapNamed(const char* name);
    bool TapAt(engine::SceneObject& target, float xFraction);
    void Next(Step step, int waitFrames);
    void Next(Step step);
    bool Upgrade(float balance);

    SpendingPolicy policy_;
    Step step_ = Step::Decide;
    int32_t character_ = -1;  // the character to buy
    int32_t skin_ = -1;       // or the skin to buy
    int waitFrames_ = 0;
    int stuckFrames_ = 0;
    int bought_ = 0;
    int upgrades_ = 0;
    int levelsAtStart_ = -1;  // damage + health levels when the upgrades began
    bool failed_ = false;
};

}  // namespace game
