#pragma once
// The player's coins: loads and saves the balance, counts its label to every new value,
// spends and adds coins, refreshes the upgrade panels on every change, and grants 500 free
// coins for a rewarded ad. The balance never goes below 0.
#include "engine/core/Component.h"

#include <cstdint>
#include <string>

namespace engine::ui {
class TextLabel;
}

namespace game {

class MoneyManager : public engine::Component {
public:
    static MoneyManager* Instance;

    float Money = 0.0f;
    engine::ui::TextLabel* MoneyText = nullptr;
    std::string Format = "0#";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Spends `value` coins. Refused (logged, nothing changes) when it would take the
    /// balance below 0 or `value` is negative.
    void UseMoney(int32_t value);
    /// Adds `value` coins; a negative or non-finite amount is refused.
    void AddMoney(float value);
    void OnMoneyChange();
    void ShowAd();
    void Reward();
};

}  // namespace game
