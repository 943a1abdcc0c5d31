/*
 * Start collects the renderers that the other methods work on, and the eye tag splits them:
 * expressions shift the texture of eye renderers only, while a skin change tints the eyes and
 * swaps the texture on the rest. Update ties number keys to expressions and animator triggers.
 */
#include "game/player/CharacterSkinController.h"

#include "engine/anim/Animator.h"
#include "engine/platform/Input.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace game {

namespace {
constexpr const char* kEyesTag = "PlayerEyes";

struct DebugKey {
    engine::Key key;
    EyePosition expression;
    const char* trigger;
};
constexpr DebugKey kDebugKeys[] = {
    {engine::Key::Digit1, EyePosition::normal, "normal"},
    {engine::Key::Digit2, EyePosition::angry, "angry"},
    {engine::Key::Digit3, EyePosition::happy, "happy"},
    {engine::Key::Digit4, EyePosition::dead, "dead"},
};
}  // namespace

void CharacterSkinController::Start() {
    animator = GetComponent<engine::Animator>();
    // Cleared so that a second Start would not list renderers twice.
    characterMaterials.clear();
    std::vector<engine::Renderer*> found;
    gameObject().GetComponentsInChildren<engine::Renderer>(found);
    // Enabled state is read once, here; a renderer enabled later is not picked up by later
    // changes.
    for (engine::Renderer* r : found)
        if (r->enabled())
            characterMaterials.push_back(r);
}

void CharacterSkinController::Update() {
    for (const DebugKey& k : kDebugKeys) {
        if (!engine::Input::GetKeyDown(k.key))
            continue;
        ChangeEyeOffset(k.expression);
        if (animator)
            animator->SetTrigger(k.trigger);
    }
}

glm::vec2 CharacterSkinController::EyeOffset(EyePosition pos) {
    // Offsets are written out per case because they do not follow the enumeration's order: happy
    // is 1 at 0.33, angry 2 at 0.66, and dead 3 goes back to 0.33 on another row.
    switch (pos) {
        case EyePosition::normal:
            return {0.0f, 0.0f};
        case EyePosition::happy:
            return {0.33f, 0.0f};
        case EyePosition::angry:
            return {0.66f, 0.0f};
        case EyePosition::dead:
            return {0.33f, 0.66f};
    }
    return {0.0f, 0.0f};
}

void CharacterSkinController::ChangeEyeOffset(EyePosition pos) {
    const glm::vec2 offset = EyeOffset(pos);
    for (engine::Renderer* r : characterMaterials)
        if (r->gameObject().CompareTag(kEyesTag))
            r->material()->SetTextureOffset(engine::Material::kMainTex, offset);
}

void CharacterSkinController::ChangeMaterialSettings(int index) {
    // A negative index becomes a huge size_t, so at() throws for it just as for one past the end.
    // The same index serves both lists, so eyeColors and albedoList must run in parallel.
    const auto i = static_cast<size_t>(index);
    for (engine::Renderer* r : characterMaterials) {
        if (r->gameObject().CompareTag(kEyesTag))
            r->material()->SetColor(engine::Material::kEmissionColor, eyeColors.at(i));
        else
            r->material()->SetTexture(engine::Material::kMainTex, albedoList.at(i));
    }
}

void CharacterSkinController::ChangeAnimatorIdle(const std::string& trigger) {
    animator->SetTrigger(trigger);
}

}  // namespace game
