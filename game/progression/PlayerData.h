#pragma once
// One playable character's colour skins: which are unlocked, the one in use, the one being
// previewed, and buying a skin for coins or for a rewarded ad. Every character object of the
// browser carries one.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Material;
class Renderer;
}  // namespace engine

namespace game {

class PlayerData : public engine::Component {
public:
    static constexpr int32_t kSkinPrice = 500;

    std::string PlayerID;
    bool NoSkin = false;
    /// Renderers whose first material slot takes the skin.
    std::vector<engine::Renderer*> MeshesToPaint;
    std::vector<engine::Material*> Skins;
    std::vector<glm::vec4> Colors;
    std::vector<bool> SkinUnlocks;
    int32_t CurrentSkin = 0;
    int32_t TempSkin = 0;

    void Start() override;
    void OnDestroy() override;

    void Initialize();
    /// Wears skin `no`: in use when unlocked, else previewed with both buy controls shown.
    /// An index outside the skins is ignored.
    void Change(int32_t no);
    void Buy();
    void BuyAd();
    void Reward();
    void UnLock();
    void Close();

    /// Runs the character's start now if it has not run (a browser may show a character
    /// before its object has ever been active). A saved skin that is out of range or
    /// locked falls back to skin 0.
    void EnsureStarted();
    bool started() const { return started_; }
    /// The skin a rewarded ad started by BuyAd will unlock (-1: none pending).
    int32_t adSkin() const { return adSkin_; }

private:
    void Paint(int32_t no);
    void UnLock(int32_t skin);
    void DropPendingAd();

    bool started_ = false;
    int32_t adSkin_ = -1;
    // The skin ad's reward and end, on the kept-alive ad façade.
    engine::ScopedConnection adReward_;
    engine::ScopedConnection adEnded_;
};

}  // namespace game
