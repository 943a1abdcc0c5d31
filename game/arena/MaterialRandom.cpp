/*
 * Picks a material from the list by level number and puts it on both sets of renderers. Start
 * derives the index, ChangeMat steps it and wraps at the end, and Apply writes it out. The index
 * is static, so all instances share it.
 */
#include "game/arena/MaterialRandom.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/arena/LevelProgress.h"

namespace game {

void MaterialRandom::Start() {
    // With no material the level-modulo loop below would never end.
    if (Materials.empty()) {
        RB_LOG_WARN("MaterialRandom: {} has no materials to choose from", gameObject().name);
        return;
    }
    const auto count = static_cast<int32_t>(Materials.size());
    mat = LevelProgress::Instance->CurrentLevel;
    // Wraps the level into the list: level 7 with 3 materials goes 7, 4, 1 and takes Materials[1].
    while (mat >= count)
        mat -= count;
    Apply();
}

void MaterialRandom::ChangeMat() {
    if (Materials.empty())
        return;
    mat = mat + 1;
    if (mat == static_cast<int32_t>(Materials.size()))
        mat = 0;
    Apply();
}

void MaterialRandom::Apply() {
    CurrentMat = Materials[static_cast<size_t>(mat)];
    for (engine::MeshRenderer* r : Meshes)
        r->SetSharedMaterial(CurrentMat);
    for (engine::SkinnedMeshRenderer* r : SkinnedMeshRenderers)
        r->SetSharedMaterial(CurrentMat);
}

}  // namespace game
