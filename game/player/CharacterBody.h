#pragma once
// One of the bodies a fighter can wear, a child of the fighter's object. The fighter's
// combat, locomotion and animator are shared by every body; when a body becomes active it
// points them at its own skeleton, renderer and limbs, so they work the same for all.
#include "engine/core/Component.h"

namespace engine {
class Renderer;
class Transform;
}  // namespace engine

namespace game {

class CharacterBody : public engine::Component {
public:
    engine::Renderer* body = nullptr;  // flashed when the fighter is hit
    engine::Transform* rightHand = nullptr;
    engine::Transform* leftHand = nullptr;
    engine::Transform* rightFoot = nullptr;
    engine::Transform* leftFoot = nullptr;

    void OnEnable() override;
};

}  // namespace game
