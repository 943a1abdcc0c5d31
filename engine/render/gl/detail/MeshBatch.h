#pragma once
// The scene's parts: every DrawMesh of a frame sorted (opaque by shape and texture, the
// see-through ones last) and grouped so each run of one shape, texture and outline choice
// is one instanced draw; the frame's instance data goes up in one buffer. Draws the lit
// toon pass, the outline shells and the see-through parts.
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderBackend.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::gl {

class Shader;

/// What the mesh passes need of the frame's camera and light.
struct SceneView {
    glm::mat4 viewProj{1.0f}, projection{1.0f};
    glm::vec3 eye{0.0f}, towardLight{0.0f, 1.0f, 0.0f}, lightColor{1.0f}, ambient{0.0f};
    glm::vec3 fogColor{1.0f};
    glm::vec2 fog{30.0f, 90.0f};  // where the fog into the sky starts and is full
    int sceneHeight = 1;          // pixels of the scene target (the outline width follows it)
};

class MeshBatch {
public:
    MeshBatch();
    ~MeshBatch();
    MeshBatch(const MeshBatch&) = delete;
    MeshBatch& operator=(const MeshBatch&) = delete;

    /// Needs a current context: uploads every primitive shape. The shaders build on first
    /// use or on BuildDeferred.
    bool Init(bool gles);
    /// Builds one program still waiting; false when none was.
    bool BuildDeferred();
    void Add(PrimitiveShape shape, const glm::mat4& model, const Surface& surface);
    /// Sorts and groups the frame's parts and uploads their instances; parts without a
    /// texture get `white`.
    void Prepare(uint32_t white);
    /// The opaque parts, lit (depth test on, back faces culled).
    void DrawOpaque(const SceneView& view, FrameStats& stats);
    /// Back faces of a grown copy of the outlined parts, behind the lit surface.
    void DrawOutlines(const SceneView& view, FrameStats& stats);
    /// The see-through parts over everything opaque, blended, without writing depth.
    void DrawTransparent(const SceneView& view, FrameStats& stats);
    void Clear();

private:
    struct Buffers {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        int32_t indexCount = 0;
    };
    struct Draw {
        PrimitiveShape shape;
        glm::mat4 model;
        Surface surface;
    };
    struct Instance {
        glm::mat4 model;
        glm::vec3 normal0, normal1, normal2;
        glm::vec4 color, tint, emissionLit;
        glm::vec4 uvST;
    };
    struct Group {
        PrimitiveShape shape;
        uint32_t texture;
        bool outline, transparent;
        int32_t first, count;
    };

    void Upload(PrimitiveShape shape);
    void BindInstances(size_t byteOffset);
    void DrawGroup(const Group& g, FrameStats& stats);
    void UseCommon(const Shader& shader, const SceneView& view, float outline);

    std::unique_ptr<Shader> toon_, outline_;
    std::array<Buffers, static_cast<size_t>(PrimitiveShape::Count)> meshes_{};
    uint32_t instanceVbo_ = 0;
    std::vector<Draw> draws_;
    std::vector<Instance> instances_;
    std::vector<Group> groups_;
};

}  // namespace engine::gl
