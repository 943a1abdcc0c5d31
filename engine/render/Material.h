#pragma once
// Named colour, texture, texture-offset and float properties. Shared materials come from the
// process-wide pool (Material::Shared); a renderer's own instance is a copy it owns (see
// Renderer::material), so changing it leaves the shared one alone.
//
// Property names the renderer reads:
//   "_Color"          base colour (white by default)
//   "_MainTex"        base texture, with its offset and scale (the eye atlas picks a cell)
//   "_EmissionColor"  added light (glowing eyes; black by default)
//   "_emission"       multiplies the lit colour (white by default; the hit flash animates it)
#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace engine {

class Texture;
class ComputeBuffer;

class Material {
public:
    static constexpr const char* kColor = "_Color";
    static constexpr const char* kMainTex = "_MainTex";
    static constexpr const char* kEmissionColor = "_EmissionColor";
    static constexpr const char* kTint = "_emission";

    explicit Material(std::string name = "Material");

    /// The named material of the pool, made with defaults on first use. Pooled materials live
    /// as long as the process, so scenes keep raw pointers to them.
    static Material* Shared(const std::string& name);

    std::string name;
    /// The shared material this one was copied from (null for an original).
    const Material* instanceOf = nullptr;

    void SetColor(const std::string& property, const glm::vec4& value);
    /// Unknown properties read as transparent black.
    glm::vec4 GetColor(const std::string& property) const;
    bool HasColor(const std::string& property) const;
    void SetTexture(const std::string& property, Texture* texture);
    Texture* GetTexture(const std::string& property) const;
    void SetTextureOffset(const std::string& property, const glm::vec2& offset);
    glm::vec2 GetTextureOffset(const std::string& property) const;
    void SetTextureScale(const std::string& property, const glm::vec2& scale);
    glm::vec2 GetTextureScale(const std::string& property) const;
    void SetFloat(const std::string& property, float value);
    float GetFloat(const std::string& property) const;

    glm::vec4 color() const { return GetColor(kColor); }
    void SetColor(const glm::vec4& value) { SetColor(kColor, value); }
    Texture* mainTexture() const { return GetTexture(kMainTex); }
    void SetMainTexture(Texture* t) { SetTexture(kMainTex, t); }
    glm::vec2 mainTextureOffset() const { return GetTextureOffset(kMainTex); }
    void SetMainTextureOffset(const glm::vec2& o) { SetTextureOffset(kMainTex, o); }

    /// Program of a procedural draw (see ComputeShader.h); empty for the renderer's own.
    std::string shader;
    /// GPU buffers a procedural draw reads (not owned).
    void SetBuffer(const std::string& property, ComputeBuffer* buffer) {
        buffers_[property] = buffer;
    }
    ComputeBuffer* GetBuffer(const std::string& property) const {
        auto it = buffers_.find(property);
        return it == buffers_.end() ? nullptr : it->second;
    }

    /// Grows with every change (the backend's cache key).
    uint64_t version() const { return version_; }

private:
    struct TextureSlot {
        Texture* texture = nullptr;
        glm::vec2 offset{0.0f};
        glm::vec2 scale{1.0f};
    };
    std::map<std::string, glm::vec4> colors_;
    std::map<std::string, TextureSlot> textures_;
    std::map<std::string, float> floats_;
    std::map<std::string, ComputeBuffer*> buffers_;
    uint64_t version_ = 1;
};

}  // namespace engine
