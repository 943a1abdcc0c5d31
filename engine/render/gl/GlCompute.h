#pragma once
// The OpenGL 4.3 / GLES 3.1 compute backend: buffers are shader storage buffers (an append
// buffer's counter is a second, 4-byte one bound to the block "<name>Counter"), kernels are
// compute programs, procedural draws read the material's buffer as vertex data and take
// their count from an indirect-arguments record. Draws queued during the frame run in the
// renderer's 3D pass after the opaque parts (FlushDraws).
#include "engine/render/ComputeShader.h"
#include "engine/render/Mesh.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::gl {

class GlRenderer;
class Shader;

class GlComputeDevice : public ComputeDevice {
public:
    /// A device for the current context. Where it offers no compute (desktop GL below 4.3,
    /// GLES below 3.1), or `allowCompute` is false, the device has buffers and instanced draws
    /// only (one log line says so).
    static std::unique_ptr<GlComputeDevice> Create(bool gles, int glVersion,
                                                   bool allowCompute = true);
    ~GlComputeDevice() override;

    uint64_t CreateBuffer(const ComputeBuffer& buffer) override;
    void DeleteBuffer(uint64_t handle) override;
    void WriteBuffer(uint64_t handle, const void* data, size_t bytes) override;
    bool ReadBuffer(uint64_t handle, void* out, size_t bytes) override;
    void SetCounter(uint64_t handle, uint32_t value) override;
    uint32_t ReadCounter(uint64_t handle) override;
    bool Dispatch(const ComputeShader& shader, int kernel, glm::uvec3 groups) override;
    void ForgetShader(const ComputeShader& shader) override;
    void DrawProceduralIndirect(const Material& material, const Bounds& bounds,
                                const ComputeBuffer& args, int argsOffsetBytes, int layer) override;
    void DrawInstanced(const Material& material, const Bounds& bounds, int verticesPerInstance,
                       int instances, int layer) override;
    bool hasCompute() const override { return compute_; }

    /// Runs the queued draws with the renderer's camera and light; call inside its 3D pass.
    void FlushDraws(GlRenderer& renderer);
    size_t queuedDraws() const { return queue_.size(); }

private:
    GlComputeDevice(bool gles, bool compute);
    // Storage buffers where compute runs; array buffers elsewhere (GLES 3.0 has no others).
    uint32_t bufferTarget() const;
    void Queue(const Material& material, const DrawShader& ds, const Bounds& bounds,
               uint32_t vertexBuffer, uint32_t argsBuffer, int argsOffset, int vertices,
               int instances);

    struct Buffer {
        uint32_t id = 0;
        uint32_t counter = 0;  // append buffers only
        size_t bytes = 0;
    };
    struct Program {
        uint32_t id = 0;
        bool failed = false;
        std::map<std::string, int> uniforms;  // -1: not in the program
    };
    struct DrawProgram {
        std::unique_ptr<Shader> shader;
        uint32_t vao = 0;
        bool failed = false;
    };
    struct QueuedDraw {
        std::string shader;
        uint32_t vertexBuffer = 0;
        uint32_t argsBuffer = 0;  // 0: an instanced draw of the counts below
        int argsOffset = 0;
        int vertices = 0;
        int instances = 0;
        Bounds bounds;
        std::vector<std::pair<std::string, glm::vec4>> colors;
        std::vector<std::pair<std::string, float>> floats;
        int64_t frame = 0;
    };

    Program* ProgramFor(const ComputeShader& shader, int kernel);
    DrawProgram* DrawProgramFor(const DrawShader& shader);
    int UniformOf(Program& p, const std::string& name);

    bool gles_;
    bool compute_;
    uint64_t nextHandle_ = 1;
    std::map<uint64_t, Buffer> buffers_;
    std::map<std::pair<const ComputeShader*, int>, Program> programs_;
    std::map<std::string, DrawProgram> drawPrograms_;
    std::vector<QueuedDraw> queue_;
};

}  // namespace engine::gl
