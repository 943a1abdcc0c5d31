/*
 * Supplies the upgrade panels with their prices, label texts, markers and wallet and ad look-ups,
 * plus a wrapper that makes particle calls tolerate a missing effect. Nothing is stored here: each
 * query reads the live managers and falls back to 0 or false without them.
 */
#include "game/progression/UpgradePanel.h"

#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/TextLabel.h"
#include "game/progression/MoneyManager.h"
#include "game/services/AdManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::upgrade_panel {

float Price(float step, int32_t level) {
    // A step of 50 gives 350 at level 7; at level 25 the product 1250 is cut to 1000.
    return std::min(step * static_cast<float>(level), kMaxPrice);
}

std::string PriceText(float price) {
    return engine::ui::FormatGeneral(price);
}

std::string LevelText(int32_t level, const char* separator) {
    // Level 4 with the separator " > " reads "4 > 5".
    return fmt::format("{}{}{}", level, separator, level + 1);
}

void ShowMarkers(engine::ui::TextLabel& priceLabel, bool coins) {
    engine::Transform* parent = priceLabel.transform().parent();
    if (!parent)
        return;
    // Each marker is checked separately, so a panel with fewer children still works.
    if (parent->childCount() > 1)
        parent->GetChild(1)->gameObject().SetActive(coins);
    if (parent->childCount() > 2)
        parent->GetChild(2)->gameObject().SetActive(!coins);
}

float Balance() {
    return MoneyManager::Instance ? MoneyManager::Instance->Money : 0.0f;
}

void Pay(int price) {
    if (MoneyManager::Instance)
        MoneyManager::Instance->UseMoney(price);
}

bool AdReady() {
    return AdManager::Instance && AdManager::IsRewardedReady();
}

}  // namespace game::upgrade_panel

namespace game {

void Particles::Play() {
    if (system_)
        system_->Play();
}
void Particles::Emit(int count) {
    // Zero and negative counts are dropped before they reach the system.
    if (system_ && count > 0)
        system_->Emit(count);
}
void Particles::Clear() {
    if (system_)
        system_->Clear();
}
engine::Transform* Particles::parent() const {
    return system_ ? system_->transform().parent() : nullptr;
}

}  // namespace game
