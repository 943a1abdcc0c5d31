#pragma once

namespace engine {
class Scene;
}
namespace engine::ui {
class UIView;
}

namespace game {

struct GameSceneRefs;
class MainMenu;

/// The character browser: a Characters entry on `mainView`, its own view with Previous and
/// Next, the locked panel with the price and its buy button, select and the selected mark,
/// and the skin panel (colours button, slider, swatches, buy for coins or for an ad), with
/// a close shot of the shown body while it is open.
void BuildCharacterMenu(engine::Scene& scene, GameSceneRefs& refs, MainMenu& menu,
                        engine::ui::UIView& mainView);

}  // namespace game
