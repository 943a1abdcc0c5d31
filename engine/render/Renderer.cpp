/*
 * Keeps a renderer's material slots and makes private copies on demand. A slot holds either a
 * shared material or an instance from owned_, so drawing reads slots_ alone and needs no knowledge
 * of which it is.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Material.h"

namespace engine {

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

Material* Renderer::sharedMaterial() const {
    return slots_.empty() ? nullptr : slots_.front();
}

void Renderer::SetSharedMaterial(Material* m) {
    if (slots_.empty())
        slots_.push_back(m);
    else
        slots_.front() = m;
}

void Renderer::SetSharedMaterials(std::vector<Material*> materials) {
    slots_ = std::move(materials);
}

// `slot` must be below slots_.size(). Copying happens once per assigned material: the copy
// replaces the shared pointer in the slot, and later calls find it in owned_. A null slot gets a
// default material named "Default (Instance)".
Material* Renderer::InstanceOf(size_t slot) {
    Material* current = slots_[slot];
    for (const auto& own : owned_)
        if (own.get() == current)
            return current;  // already this renderer's
    // Instances stay owned until the renderer goes, so a tween holding one never dangles
    // when the slot is switched to another material.
    auto copy = current ? std::make_unique<Material>(*current) : std::make_unique<Material>();
    copy->instanceOf = current;
    copy->name = (current ? current->name : std::string("Default")) + " (Instance)";
    slots_[slot] = copy.get();
    owned_.push_back(std::move(copy));
    return slots_[slot];
}

Material* Renderer::material() {
    // An empty list gains a null slot first, so that index 0 exists for InstanceOf.
    if (slots_.empty())
        slots_.push_back(nullptr);
    return InstanceOf(0);
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    for (size_t i = 0; i < slots_.size(); ++i)
        out.push_back(InstanceOf(i));
    return out;
}

Material* Renderer::drawMaterial(int i) const {
    if (i < 0 || i >= static_cast<int>(slots_.size()))
        return nullptr;
    return slots_[static_cast<size_t>(i)];
}

}  // namespace engine
