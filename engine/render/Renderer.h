#pragma once
// Base of the drawable components: material slots and a visible flag. Reading `material()`
// gives this renderer its own copy of the slot's shared material (made once, kept for the
// renderer's life); the shared material is never changed through it.
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace engine {

class Material;

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    bool visible = true;
    bool castShadows = true;

    /// Drawn only when enabled, visible and on an active object.
    bool isDrawn() const { return visible && isActiveAndEnabled(); }

    Material* sharedMaterial() const;
    /// Puts `m` in slot 0 (the renderer's instance of that slot, if any, is no longer used).
    void SetSharedMaterial(Material* m);
    const std::vector<Material*>& sharedMaterials() const { return slots_; }
    void SetSharedMaterials(std::vector<Material*> materials);
    int materialCount() const { return static_cast<int>(slots_.size()); }

    /// This renderer's own instance of slot 0 (made from the shared one on first use).
    Material* material();
    /// The instances of every slot.
    std::vector<Material*> materials();
    /// What slot `i` draws with: the instance if one was made, else the shared material.
    Material* drawMaterial(int i) const;

private:
    Material* InstanceOf(size_t slot);
    std::vector<Material*> slots_;                  // what each slot draws with
    std::vector<std::unique_ptr<Material>> owned_;  // instances made by this renderer
};

}  // namespace engine
