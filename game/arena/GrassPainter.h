#pragma once
// Holder of painted-grass data and brush settings (the painting tool's state). The grass
// renderer requires one to be assigned; the game gives it no behaviour of its own.
#include "engine/core/Component.h"
#include "engine/physics/LayerMask.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {
class Mesh;
class MeshFilter;
}  // namespace engine

namespace game {

class GrassPainter : public engine::Component {
public:
    engine::Mesh* mesh = nullptr;
    engine::MeshFilter* filter = nullptr;
    int32_t grassLimit = 50000;
    int32_t toolbarInt = 0;
    int32_t toolbarIntEdit = 0;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec4> colors;
    std::vector<int32_t> indicies;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> length;
    std::vector<int32_t> indi;
    int32_t i = 0;
    engine::LayerMask hitMask{1u};
    engine::LayerMask paintMask{1u};
    float brushSize = 0.0f;
    float brushFalloffSize = 0.0f;
    float Flow = 0.0f;
    float density = 1.0f;
    float normalLimit = 1.0f;
    float sizeWidth = 1.0f;
    float sizeLength = 1.0f;
    float reprojectOffset = 1.0f;
    float rangeR = 0.0f;
    float rangeG = 0.0f;
    float rangeB = 0.0f;
    glm::vec4 AdjustedColor{0.0f};
    glm::vec3 hitPosGizmo{0.0f};
    glm::vec3 mousePos{0.0f};
    glm::vec3 hitPos{0.0f};
    glm::vec3 hitNormal{0.0f};
    int32_t flowTimer = 0;
    glm::vec3 lastPosition{0.0f};
};

}  // namespace game
