#pragma once
#include "game/arena/EnemyKindData.h"
#include "game/arena/LevelData.h"

#include "engine/core/Component.h"
#include "engine/render/MeshRenderer.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {
class Camera;
class MeshRenderer;
class Scene;
struct Prefab;
}  // namespace engine
namespace engine::ui {
class Canvas;
class Image;
class RectTransform;
class TextLabel;
class UIContainer;
}  // namespace engine::ui

namespace game {

struct GameSceneRefs;
class EnemyHealthUI;

/// Keeps the roster data asset alive for the scene's life (the director points at it).
class LevelDataAsset : public engine::Component {
public:
    LevelData data;
};

/// Kinds of enemy template, in the director's order.
enum class EnemyKind { Punch, Club, Heavy, Axe, Hammer, Spear, Staff, Sword, Count };

/// The template of one enemy kind, fighting as `data` says.
engine::Prefab EnemyTemplate(EnemyKind kind, const EnemyKindData& data);
/// A practice dummy: never moves, never attacks.
engine::Prefab DummyTemplate();

/// A child of `parent` drawing one primitive at a local position, size and turn.
engine::MeshRenderer& Shape(engine::SceneObject& parent, const std::string& name,
                            engine::MeshPrimitive primitive, glm::vec3 position, glm::vec3 size,
                            engine::Material* material, glm::vec3 eulerDegrees = glm::vec3{0.0f});

/// Arenas, the floor column, the level counter, the director with its templates and roster,
/// the floating enemy health bar.
void BuildArenaContent(engine::Scene& scene, GameSceneRefs& refs);
/// The level bar with its labels and the warning image, under `refs.canvas`.
void BuildArenaHud(engine::Scene& scene, GameSceneRefs& refs);
/// Fight, after-fight and final-blow cameras, target groups, impulse source.
void BuildCameraContent(engine::Scene& scene, GameSceneRefs& refs);
/// Connects the arena to the player once both are built: the director's cameras and the
/// fight camera's group (player and enemies).
void WireArena(GameSceneRefs& refs);

/// Draws the floating health bar in the world: scales its fill slab by the bar image's fill.
class WorldFillBar : public engine::Component {
public:
    /// Shown only while `ui` has an enemy to stand over.
    void Init(const EnemyHealthUI* ui, engine::MeshRenderer* frame, engine::MeshRenderer* fill);
    void Start() override;
    void LateUpdate() override;

private:
    const engine::Camera* camera_ = nullptr;
    const EnemyHealthUI* ui_ = nullptr;
    engine::MeshRenderer* frame_ = nullptr;
    engine::MeshRenderer* fill_ = nullptr;
    float width_ = 1.0f;
};

/// Shows text labels placed in the world (the floor column's multipliers) through the HUD
/// canvas, at the spot and size the main camera sees them: the UI draws text only inside a
/// canvas. A label whose object is inactive, empty or out of view is not shown.
class WorldLabelPins : public engine::Component {
public:
    struct Pin {
        const engine::ui::TextLabel* world = nullptr;
        engine::ui::TextLabel* screen = nullptr;
        engine::ui::RectTransform* rect = nullptr;
    };
    /// Gives `world` a twin on `canvas`, drawn under what the canvas holds after it.
    void Add(const engine::ui::TextLabel& world, engine::SceneObject& canvas);
    const std::vector<Pin>& pins() const { return pins_; }
    void Start() override;
    void LateUpdate() override;

private:
    const engine::Camera* camera_ = nullptr;
    const engine::ui::Canvas* canvas_ = nullptr;
    std::vector<Pin> pins_;
    // What the camera's projection was made from, and each pin's viewport points under it:
    // a label that stayed under a still camera projects where it did.
    struct CameraKey {
        uint64_t version = 0;
        float fieldOfView = 0.0f, aspect = 0.0f, nearClip = 0.0f, farClip = 0.0f;
        bool operator==(const CameraKey&) const = default;
    };
    struct Projected {
        uint64_t version = 0;  // the label's world version (0: none)
        float fontSize = 0.0f;
        glm::vec3 at{0.0f}, top{0.0f};
    };
    CameraKey cameraKey_;
    std::vector<Projected> projected_;
};

/// The canvas's bottom layer that pinned world labels are drawn on: beneath the HUD's
/// controls and every view. The views that cover the fight are see-through, so the labels
/// would read through them: the layer shows its labels only while none of `covers` is shown
/// or fading.
class WorldLabelLayer : public engine::Component {
public:
    /// Makes the layer first on `canvas`, before anything is built on it.
    static WorldLabelLayer& Build(engine::SceneObject& canvas);
    /// Where WorldLabelPins put their screen twins.
    engine::SceneObject& labels() const { return *labels_; }
    void CoveredBy(const engine::ui::UIContainer& view) { covers_.push_back(&view); }
    bool covered() const;
    void LateUpdate() override;

private:
    engine::SceneObject* labels_ = nullptr;
    std::vector<const engine::ui::UIContainer*> covers_;
};

/// On an enemy template: joins the fight camera's group when the enemy enters the fight.
class FightCameraMember : public engine::Component {
public:
    void Start() override;
};

}  // namespace game
