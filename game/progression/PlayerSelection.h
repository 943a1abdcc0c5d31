#pragma once
// The character browser: shows the playable characters one at a time, buys locked ones
// with coins, makes the shown one the character to play, and opens the skin panel where
// the shown character is painted with one of its colour skins. The selected character's
// object is the one left active in the scene.
#include "engine/core/Component.h"

#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Image;
class LayoutGroup;
class Slider;
class UIContainer;
}  // namespace engine::ui

namespace game {

class PlayerData;

class PlayerSelection : public engine::Component {
public:
    static PlayerSelection* Instance;

    engine::ui::UIContainer* SelectPlayerView = nullptr;
    engine::ui::UIContainer* SelectedPlayerView = nullptr;
    engine::ui::UIContainer* PlayerColor = nullptr;
    engine::ui::UIContainer* ColorSliderView = nullptr;
    engine::ui::UIContainer* BuyColor = nullptr;
    engine::ui::UIContainer* BuyColorAD = nullptr;
    engine::ui::UIContainer* LockView = nullptr;
    std::vector<engine::SceneObject*> Players;
    std::vector<bool> PlayerUnlocks;
    std::vector<int32_t> PlayerPrices;
    int32_t CurrentSelected = 0;
    engine::SceneObject* CurrentPlayer = nullptr;
    PlayerData* playerData = nullptr;
    engine::ui::LayoutGroup* ColorsLayoutGroup = nullptr;
    std::vector<engine::ui::Image*> Colors;
    engine::ui::Slider* ColorSlider = nullptr;
    std::vector<float> LayoutOffset;
    int32_t tempCar = 0;
    bool ColorOpen = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Initialize();
    void CheckUnlock();
    void OnPlayerselectionOpen();
    void OnPlayerselectionClose();
    void Next();
    void Pre();
    /// Buys the shown character; the unlock and its price are saved together.
    void Purchase();
    /// Makes the shown character the one to play; refused for a locked one.
    void SelectCar();
    void OpenSkins();
    void Close();
    /// The colour slider moved: previews skin `no` (truncated, limited to the character's
    /// skins).
    void PaintChange(float no);
    void PurchaseSkin();
    void PurchaseSkinByAD();

private:
    void Show(int32_t index);
    PlayerData* DataOf(int32_t index) const;

    bool redrawing_ = false;  // slider changes made by the redraw itself paint nothing
};

}  // namespace game
