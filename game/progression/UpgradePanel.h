#pragma once
// What the three upgrade panels share: price rule, label texts, the coin and ad markers
// under each price label, and the wallet and ad look-ups.
#include <cstdint>
#include <string>

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine
namespace engine::ui {
class TextLabel;
}

namespace game::upgrade_panel {

inline constexpr const char* kFree = "Free";
inline constexpr const char* kMax = "Max";
inline constexpr float kRecheckSeconds = 0.1f;
inline constexpr float kMaxPrice = 1000.0f;

/// min(step × level, 1000).
float Price(float step, int32_t level);
/// The price in the general number format: whole prices without decimals.
std::string PriceText(float price);
/// "L" + separator + "L+1".
std::string LevelText(int32_t level, const char* separator);
/// Second child of the label's parent: the coin marker; third: the ad marker.
void ShowMarkers(engine::ui::TextLabel& priceLabel, bool coins);
/// The wallet's balance (0 without a wallet).
float Balance();
/// Spends through the wallet, which refuses to go below 0.
void Pay(int price);
/// An ad façade exists and a rewarded ad is ready.
bool AdReady();

}  // namespace game::upgrade_panel

namespace game {

/// The particle calls of the shop, the wallet and the results screen; a null effect does
/// nothing.
class Particles {
public:
    explicit Particles(engine::ParticleSystem* system) : system_(system) {}
    void Play();
    void Emit(int count);
    void Clear();
    /// The parent of the effect's object (null without an effect).
    engine::Transform* parent() const;

private:
    engine::ParticleSystem* system_;
};

}  // namespace game
