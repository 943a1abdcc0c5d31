#pragma once
// Spends spare coins in the character browser through its buttons, as a player would: the
// first locked character it can afford while keeping a reserve (bought, then selected),
// else a locked skin of the character it plays (for coins). One visit to the browser per
// menu. Tick it before each frame while the menu is up, until done().
#include <cstdint>

namespace engine {
class SceneObject;
}

namespace game {

class Shopper {
public:
    /// Coins kept back for upgrades: a price is paid only from what lies above it.
    static constexpr float kDefaultReserve = 300.0f;

    explicit Shopper(float reserve = kDefaultReserve) : reserve_(reserve) {}

    /// Queues this frame's tap, if any; true while the visit is still going on.
    bool Tick();
    bool done() const { return step_ == Step::Done; }
    /// Characters and skins bought on this visit.
    int bought() const { return bought_; }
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
        Done
    };
    bool TapNamed(const char* name);
    bool TapAt(engine::SceneObject& target, float xFraction);
    void Next(Step step);

    float reserve_;
    Step step_ = Step::Decide;
    int32_t character_ = -1;  // the character to buy
    int32_t skin_ = -1;       // or the skin to buy
    int waitFrames_ = 0;
    int stuckFrames_ = 0;
    int bought_ = 0;
    bool failed_ = false;
};

}  // namespace game
