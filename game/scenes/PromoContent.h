#pragma once

namespace engine {
class Scene;
}

namespace game {

struct GameSceneRefs;

namespace menu {
inline constexpr const char* kPromoIconButton = "PromoIconButton";
}

/// The cross-promotion manager (settings from assets/config/links.json) and its icon button
/// on the start menu. Needs the menu views built first.
void BuildPromoContent(engine::Scene& scene, GameSceneRefs& refs);

}  // namespace game
