#pragma once
// What makes the fight read at a glance: a mark on the enemy winding up its strike, damage
// numbers where blows land, badges for the boosters taken, and a final-blow shot that no
// arena prop stands in. They watch the fight and never change it: no physics, no random
// draws, no game events raised.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Camera;
class CameraTargetGroup;
class MeshRenderer;
class Scene;
class SceneObject;
class Transform;
}  // namespace engine
namespace engine::ui {
class TextLabel;
}

namespace game {

struct GameSceneRefs;
class CombatScript;
class EnemyManager;
class EnemyScript;
class HitManager;
class PlayerHealth;
class WorldLabelPins;

/// Builds the cues below into the game scene; after the HUD and the menus.
void BuildFightCues(engine::Scene& scene, GameSceneRefs& refs);

/// A pulsing ring on the ground and a pointer above the head of every enemy in its wind-up
/// (from the start of its attack turn until the strike lands or is countered). Kept apart
/// from the enemies' bodies: the marks are scene objects of their own that follow them.
class AttackTelegraphs : public engine::Component {
public:
    struct Mark {
        engine::SceneObject* root = nullptr;
        engine::Transform* ring = nullptr;
        engine::Transform* pointer = nullptr;
        const EnemyScript* on = nullptr;
    };
    void Init(const EnemyManager* director) { director_ = director; }
    void LateUpdate() override;
    const std::vector<Mark>& marks() const { return marks_; }

private:
    Mark& MarkAt(size_t i);
    const EnemyManager* director_ = nullptr;
    std::vector<Mark> marks_;
};

/// The damage of every landed blow pops up over the enemy it hit, rises and fades; critical
/// blows show bigger and golden. The numbers are world labels pinned to the HUD canvas.
class DamageNumbers : public engine::Component {
public:
    struct Number {
        engine::SceneObject* object = nullptr;
        engine::ui::TextLabel* label = nullptr;
        glm::vec3 from{0.0f};
        float age = 0.0f;
        bool critical = false;
    };
    static constexpr float kLifeSeconds = 0.9f;
    static constexpr int kPoolSize = 8;
    /// Numbers are pinned on `layer` (WorldLabelLayer's, under the fight's controls).
    void Init(CombatScript* combat, const HitManager* hits, engine::SceneObject& layer);
    void Start() override;
    void LateUpdate() override;
    const std::vector<Number>& numbers() const { return numbers_; }
    /// "3", "1.5": whole numbers without a point, others to one place.
    static std::string Format(float damage);

private:
    struct Pending {
        const EnemyScript* target = nullptr;
        float healthBefore = 0.0f;
        bool critical = false;
    };
    void Spawn(const Pending& hit, float dealt);
    const engine::Camera* camera_ = nullptr;
    CombatScript* combat_ = nullptr;
    const HitManager* hits_ = nullptr;
    WorldLabelPins* pins_ = nullptr;
    std::vector<Number> numbers_;
    std::vector<Pending> pending_;
    int spawned_ = 0;
};

/// A badge on the fight's HUD for each booster taken this level (double damage, automatic
/// counters, double health), pulsing so it is seen while the player fights.
class BoosterBadges : public engine::Component {
public:
    engine::SceneObject* damage = nullptr;
    engine::SceneObject* defence = nullptr;
    engine::SceneObject* health = nullptr;
    void LateUpdate() override;
};

/// During the final blow and the launch that follows, fades every arena prop that stands
/// between the main camera and the fighters it frames to a ghost, and back once clear.
class ClearShot : public engine::Component {
public:
    /// The pieces of one arena that may stand in the shot.
    struct ArenaPieces {
        const engine::SceneObject* arena = nullptr;
        std::vector<engine::MeshRenderer*> props;
    };
    /// `arenas`: the props that may stand in the shot, by arena; `groups`: who the shot frames.
    void Init(std::vector<ArenaPieces> arenas, std::vector<const engine::CameraTargetGroup*> groups,
              std::vector<const engine::SceneObject*> finalBlowCameras);
    void Start() override;
    void LateUpdate() override;
    /// Whether the segment from `from` to `to` passes through the shape of `r`, grown by
    /// `margin` metres on every side.
    static bool Blocks(const engine::MeshRenderer& r, glm::vec3 from, glm::vec3 to,
                       float margin = 0.0f);
    /// The same for segments from `from` to each of `to`: true when any passes through.
    static bool BlocksAny(const engine::MeshRenderer& r, glm::vec3 from,
                          const std::vector<glm::vec3>& to, float margin = 0.0f);
    /// The camera settles after the components' late update: the shapes tested are grown by
    /// what it may still move in that frame.
    static constexpr float kMargin = 0.25f;
    /// How far a prop in the way fades, and how fast (alpha per real second).
    static constexpr float kFadedAlpha = 0.2f;
    static constexpr float kFadePerSecond = 6.0f;
    struct Faded {
        engine::MeshRenderer* renderer = nullptr;
        float base = 1.0f;   // its own alpha
        float alpha = 1.0f;  // the share of it shown now
    };
    /// The props not fully shown: fading out, faded, or coming back.
    const std::vector<Faded>& faded() const { return faded_; }

private:
    /// A prop's grown box, kept while its world matrix stays the same.
    struct Shape {
        uint64_t version = 0;  // the renderer's world version it was made from
        glm::mat4 world{1.0f};
        glm::vec3 half{0.5f};
        glm::vec3 centre{0.0f};
        float reach = 0.0f;  // a ball about the centre holding the grown box
        bool inverted = false;
        glm::mat4 inverse{1.0f};
        // Whether it stood in the shot of the aims of that count (0: not looked at since made).
        uint64_t testedFor = 0;
        bool blocks = false;
    };
    static void Prepare(const engine::MeshRenderer& r, float margin, Shape& shape);
    static bool BlocksAny(Shape& shape, glm::vec3 from, const std::vector<glm::vec3>& to);
    bool Active() const;
    const engine::Camera* camera_ = nullptr;
    std::vector<engine::MeshRenderer*> props_;
    std::vector<Shape> shapes_;  // one per prop
    // The arena each prop stands in while it stays there (null once moved out): one arena
    // is shown at a time, and the props of the others are passed over without a look.
    std::vector<const engine::SceneObject*> arenas_;
    uint64_t arenasCheckedAt_ = 0;  // the hierarchy's version
    // Each arena's props, in a row: a hidden arena's are passed over at once, but for those
    // moved out of it (looked at on their own, in order).
    struct Row {
        const engine::SceneObject* arena = nullptr;
        size_t begin = 0, end = 0;
        std::vector<size_t> movedOut;
    };
    std::vector<Row> rows_;
    std::vector<const engine::CameraTargetGroup*> groups_;
    std::vector<const engine::SceneObject*> cameras_;
    std::vector<Faded> faded_;
    // The eye and aims of the last look, counted each time they change: a prop whose shape
    // stayed gets the same answer for the same ones.
    glm::vec3 eye_{0.0f};
    std::vector<glm::vec3> aims_;
    uint64_t aimsCount_ = 0;
};

}  // namespace game
