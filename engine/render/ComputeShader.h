#pragma once
// GPU compute for content that grows its own geometry (the grass): compute programs with
// named kernels, GPU buffers with a fixed stride, values set by name, dispatch, and an
// indirect draw of a material whose vertices come from a buffer. No GL types here: the
// backend is a ComputeDevice installed by the renderer when its context offers compute.
// Without one (headless, tests) `ComputeDevice::current()` is null and nothing here touches a
// GPU. A device on a context without compute (GL below 4.3, GLES 3.0 / WebGL 2) has
// `hasCompute()` false: its buffers feed instanced draws, kernels never run.
#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Material;
struct Bounds;

enum class ComputeBufferType : uint8_t {
    Structured,         // plain storage
    Append,             // storage with a counter of appended records
    IndirectArguments,  // records read by indirect draws
};

enum class ShadowCastingMode : uint8_t { Off, On, TwoSided, ShadowsOnly };

/// A value set by name on a compute shader or as a global.
using ShaderValue = std::variant<int32_t, float, glm::vec4, glm::mat4>;
using ShaderValues = std::map<std::string, ShaderValue>;

/// `count` records of `stride` bytes on the current device. Storage is made at
/// construction; without a device the buffer is not valid and every call is a no-op.
class ComputeBuffer {
public:
    ComputeBuffer(int count, int stride, ComputeBufferType type = ComputeBufferType::Structured);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    int count() const { return count_; }
    int stride() const { return stride_; }
    ComputeBufferType type() const { return type_; }
    size_t sizeBytes() const { return size_t(count_) * size_t(stride_); }
    /// Storage exists on the installed device.
    bool IsValid() const;

    /// Writes from the start; at most sizeBytes() are taken.
    void SetData(const void* data, size_t bytes);
    template <class T>
    void SetData(const std::vector<T>& values) {
        SetData(values.data(), values.size() * sizeof(T));
    }
    /// The counter of an append buffer.
    void SetCounterValue(uint32_t value);
    /// Reads the counter back (a GPU round trip; tests and tools only).
    uint32_t counterValue() const;
    /// Reads from the start (a GPU round trip); false when the buffer is not valid.
    bool GetData(void* out, size_t bytes) const;
    /// Frees the storage; the buffer stays not valid.
    void Release();

    /// The backend's name for the storage (0: none).
    uint64_t handle() const { return handle_; }

private:
    class ComputeDevice* device() const;
    int count_;
    int stride_;
    ComputeBufferType type_;
    uint64_t handle_ = 0;
    uint64_t deviceSerial_ = 0;
};

struct ComputeKernel {
    std::string name;
    glm::uvec3 threadGroupSize{64, 1, 1};
};

/// A compute program: source text for the backend (GLSL without a #version line; each
/// kernel is the function of its name) and its kernels. Values and buffers set on it are
/// kept and applied at every Dispatch; the installed globals apply under them.
class ComputeShader {
public:
    ComputeShader(std::string shaderName, std::string source, std::vector<ComputeKernel> kernels);
    ~ComputeShader();
    ComputeShader(const ComputeShader&) = delete;
    ComputeShader& operator=(const ComputeShader&) = delete;

    /// A copy with the same source and values, its own program and bindings from here on.
    std::unique_ptr<ComputeShader> Instantiate() const;

    std::string name;
    const std::string& source() const { return source_; }
    const std::vector<ComputeKernel>& kernels() const { return kernels_; }

    /// Index of the kernel, -1 when there is none of that name.
    int FindKernel(const std::string& kernelName) const;
    glm::uvec3 GetKernelThreadGroupSizes(int kernel) const;

    void SetBuffer(int kernel, const std::string& property, ComputeBuffer* buffer);
    ComputeBuffer* GetBuffer(int kernel, const std::string& property) const;
    const std::map<std::string, ComputeBuffer*>& buffers(int kernel) const;

    void SetInt(const std::string& property, int32_t value) { values_[property] = value; }
    void SetFloat(const std::string& property, float value) { values_[property] = value; }
    void SetVector(const std::string& property, const glm::vec4& value) {
        values_[property] = value;
    }
    void SetMatrix(const std::string& property, const glm::mat4& value) {
        values_[property] = value;
    }
    const ShaderValues& values() const { return values_; }
    /// The value set under `property`, if it has that type.
    template <class T>
    const T* Get(const std::string& property) const {
        auto it = values_.find(property);
        return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
    }

    /// Runs `kernel` over groupsX x groupsY x groupsZ thread groups; false when there is no
    /// device or the program does not build (logged by the backend).
    bool Dispatch(int kernel, int groupsX, int groupsY, int groupsZ);

private:
    std::string source_;
    std::vector<ComputeKernel> kernels_;
    std::vector<std::map<std::string, ComputeBuffer*>> buffers_;  // per kernel
    ShaderValues values_;
};

/// Values every compute program and procedural draw sees unless it sets its own.
struct ShaderGlobals {
    static void SetVector(const std::string& property, const glm::vec4& value);
    /// Transparent black when unset.
    static glm::vec4 GetVector(const std::string& property);
    static void SetFloat(const std::string& property, float value);
    /// 0 when unset.
    static float GetFloat(const std::string& property);
    static const ShaderValues& values();
    static void Clear();
};

/// One vertex attribute of a procedural draw, read from the draw's vertex buffer.
struct DrawAttribute {
    enum class Kind : uint8_t { Float, UNorm8 };
    int location = 0;
    int components = 3;
    Kind kind = Kind::Float;
    int offsetBytes = 0;
};

/// The program of a material drawn from a buffer: vertex and fragment source (GLSL that
/// builds for GL 3.3 core and GLES 3.0, no #version line), the material buffer that feeds
/// the vertices, their layout, and the material properties it reads as uniforms of the same
/// name. The renderer's own uniforms are also offered: uViewProj, uEye, uLightDir,
/// uLightColor, uAmbient, uFogColor, uFog (start and end distance).
struct DrawShader {
    std::string name;
    std::string vertexSource;
    std::string fragmentSource;
    std::string vertexBuffer;
    int vertexStrideBytes = 0;
    std::vector<DrawAttribute> attributes;
    std::vector<std::string> colorProperties;
    std::vector<std::string> floatProperties;
    bool cullBackFaces = false;
    /// The buffer's records step per instance (DrawInstanced), not per vertex; the vertex
    /// shader builds its vertices from gl_VertexID.
    bool perInstance = false;
};

/// Registers (or replaces) a draw shader under its name; materials name it in `shader`.
void RegisterDrawShader(DrawShader shader);
const DrawShader* FindDrawShader(const std::string& name);

/// The backend. One is installed at a time; buffers and programs made on one are never
/// used on another (each device has its own serial).
class ComputeDevice {
public:
    ComputeDevice();
    virtual ~ComputeDevice();
    ComputeDevice(const ComputeDevice&) = delete;
    ComputeDevice& operator=(const ComputeDevice&) = delete;

    /// The installed device, null when compute is not available.
    static ComputeDevice* current();
    /// Installs `device` (null uninstalls); the caller keeps it alive while installed.
    static void Install(ComputeDevice* device);
    uint64_t serial() const { return serial_; }
    /// Kernels run here; false on a device that only offers buffers and instanced draws.
    virtual bool hasCompute() const { return true; }

    /// Storage for `buffer` (its size, type and a zero counter); 0 on failure.
    virtual uint64_t CreateBuffer(const ComputeBuffer& buffer) = 0;
    virtual void DeleteBuffer(uint64_t handle) = 0;
    virtual void WriteBuffer(uint64_t handle, const void* data, size_t bytes) = 0;
    virtual bool ReadBuffer(uint64_t handle, void* out, size_t bytes) = 0;
    virtual void SetCounter(uint64_t handle, uint32_t value) = 0;
    virtual uint32_t ReadCounter(uint64_t handle) = 0;
    virtual bool Dispatch(const ComputeShader& shader, int kernel, glm::uvec3 groups) = 0;
    /// Forgets what was built for `shader` (it is being destroyed).
    virtual void ForgetShader(const ComputeShader& shader) = 0;
    /// Queues a draw of the material for this frame's 3D pass.
    virtual void DrawProceduralIndirect(const Material& material, const Bounds& bounds,
                                        const ComputeBuffer& args, int argsOffsetBytes,
                                        int layer) = 0;
    /// Queues `instances` x `verticesPerInstance` vertices of a per-instance draw shader.
    virtual void DrawInstanced(const Material& material, const Bounds& bounds,
                               int verticesPerInstance, int instances, int layer) = 0;

private:
    uint64_t serial_;
};

namespace Graphics {
/// Draws `material`'s triangles in this frame's 3D pass, the vertex count taken from the
/// indirect-arguments record at `argsOffsetBytes` of `args` (vertex count, instance count,
/// first vertex, first instance), skipped when `bounds` is out of view. No-op without a
/// device. Only shadowless, shadow-receiving draws exist here: `castShadows` is kept for
/// callers and ignored.
void DrawProceduralIndirect(const Material& material, const Bounds& bounds, ComputeBuffer& args,
                            int argsOffsetBytes, ShadowCastingMode castShadows, bool receiveShadows,
                            int layer);
/// Draws `instances` copies of `verticesPerInstance` vertices of `material`, whose draw
/// shader reads its buffer per instance; works with or without compute. No-op without a
/// device.
void DrawInstanced(const Material& material, const Bounds& bounds, int verticesPerInstance,
                   int instances, int layer);
}  // namespace Graphics

}  // namespace engine
