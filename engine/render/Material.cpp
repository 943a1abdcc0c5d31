/*
 * Stores properties in maps keyed by name, which setters fill on demand and getters read without
 * adding entries. Each property setter here raises the version, even when the value is unchanged,
 * so code that caches by version sees the write. Shared hands out materials from a pool that is
 * searched by name.
 */
#include "engine/render/Material.h"

#include <deque>
#include <memory>

namespace engine {

Material::Material(std::string materialName) : name(std::move(materialName)) {
    // These three exist from the start, so HasColor is true for them before any SetColor call.
    colors_[kColor] = glm::vec4(1.0f);
    colors_[kTint] = glm::vec4(1.0f);
    colors_[kEmissionColor] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

Material* Material::Shared(const std::string& materialName) {
    static std::deque<std::unique_ptr<Material>> pool;
    // A linear search on the current public name: renaming a pooled material makes later lookups
    // of its old name create a new one.
    for (auto& m : pool)
        if (m->name == materialName)
            return m.get();
    pool.push_back(std::make_unique<Material>(materialName));
    return pool.back().get();
}

void Material::SetColor(const std::string& property, const glm::vec4& value) {
    colors_[property] = value;
    ++version_;
}

glm::vec4 Material::GetColor(const std::string& property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? glm::vec4(0.0f) : it->second;
}

bool Material::HasColor(const std::string& property) const {
    return colors_.count(property) != 0;
}

void Material::SetTexture(const std::string& property, Texture* texture) {
    // The first write to any part of a slot creates it with the other defaults, so texture, offset
    // and scale can be set in any order.
    textures_[property].texture = texture;
    ++version_;
}

Texture* Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void Material::SetTextureOffset(const std::string& property, const glm::vec2& offset) {
    textures_[property].offset = offset;
    ++version_;
}

glm::vec2 Material::GetTextureOffset(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? glm::vec2(0.0f) : it->second.offset;
}

void Material::SetTextureScale(const std::string& property, const glm::vec2& scale) {
    textures_[property].scale = scale;
    ++version_;
}

glm::vec2 Material::GetTextureScale(const std::string& property) const {
    auto it = textures_.find(property);
    // A missing slot reads as scale 1, matching a new slot's default; zero would collapse the
    // texture coordinates.
    return it == textures_.end() ? glm::vec2(1.0f) : it->second.scale;
}

void Material::SetFloat(const std::string& property, float value) {
    floats_[property] = value;
    ++version_;
}

float Material::GetFloat(const std::string& property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

}  // namespace engine
