/*
 * Runs compute kernels and draws geometry straight from GPU buffers. Callers hold 64-bit handles
 * that map to GL buffers. A dispatch builds the kernel's program on first use, sets its uniforms,
 * binds buffers to the blocks the shader declares, runs it and ends with a barrier. Draw calls
 * only record buffer ids and material values in a queue, which FlushDraws empties with the
 * renderer's camera and light. The GL context must be current for this work, destruction included,
 * and ForgetShader has to run before a shader's address is reused, because programs are cached by
 * that address.
 */
#include "engine/render/gl/GlCompute.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Shader.h"

#include <glm/gtc/type_ptr.hpp>
#include "engine/render/gl/GlApi.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__EMSCRIPTEN__)
// WebGL 2 offers no compute (Create returns no device on GLES 3.0), so these are never called;
// they only let the same backend link in the browser.
extern "C" {
void glDispatchCompute(GLuint, GLuint, GLuint) {}
void glMemoryBarrier(GLbitfield) {}
void glDrawArraysIndirect(GLenum, const void*) {}
// This result makes BlockBinding return -1, so no buffer would be bound.
GLuint glGetProgramResourceIndex(GLuint, GLenum, const GLchar*) {
    return GL_INVALID_INDEX;
}
void glGetProgramResourceiv(GLuint, GLenum, GLuint, GLsizei, const GLenum*, GLsizei, GLsizei*,
                            GLint*) {}
// WebGL 2 reads buffers back with getBufferSubData instead of mapping them.
void* glMapBufferRange(GLenum, GLintptr, GLsizeiptr, GLbitfield) {
    // Null makes ReadBuffer return false and ReadCounter return 0.
    return nullptr;
}
GLboolean glUnmapBuffer(GLenum) {
    return GL_FALSE;
}
}
#endif

namespace engine::gl {
namespace {

// GLSL wants #version ahead of the rest of the source, so ProgramFor starts with this text and the
// shader's own source must not carry a #version line.
std::string ComputePreamble(bool gles) {
    if (gles)
        return "#version 310 es\nprecision highp float;\nprecision highp int;\n";
    return "#version 430 core\n";
}

// Returns the program id; ProgramFor takes 0 as a failed build.
GLuint BuildComputeProgram(const std::string& name, const std::string& source) {
    const ShaderStage stage{GL_COMPUTE_SHADER, source};
    return BuildProgram(name, &stage, 1);
}

// Writes to the program in use, so call it after glUseProgram. The type held by the value picks
// the GL call. glm stores matrices by column as GL expects, hence no transpose.
void SetUniform(int location, const ShaderValue& value) {
    if (location < 0)
        return;
    if (const auto* i = std::get_if<int32_t>(&value))
        glUniform1i(location, *i);
    else if (const auto* f = std::get_if<float>(&value))
        glUniform1f(location, *f);
    else if (const auto* v = std::get_if<glm::vec4>(&value))
        glUniform4fv(location, 1, glm::value_ptr(*v));
    else if (const auto* m = std::get_if<glm::mat4>(&value))
        glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(*m));
}

/// The storage block's binding point as the shader declared it, -1 when absent. Queried
/// rather than assigned: GLES cannot rebind blocks from the API.
int BlockBinding(GLuint program, const std::string& block) {
    const GLuint index = glGetProgramResourceIndex(program, GL_SHADER_STORAGE_BLOCK, block.c_str());
    if (index == GL_INVALID_INDEX)
        return -1;
    // Asks for one property and leaves room for one result. A block declared with binding = 2
    // yields 2; if GL writes nothing, the -1 set below stands.
    const GLenum prop = GL_BUFFER_BINDING;
    GLint binding = -1;
    glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, index, 1, &prop, 1, nullptr, &binding);
    return binding;
}

/// True when the box lies wholly outside one plane of the view volume.
bool OutOfView(const Bounds& b, const glm::mat4& viewProj) {
    std::array<glm::vec4, 8> c;
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i choose the side on x, y and z: i = 5 (binary 101) gives (+1, -1,
        // +1), so the loop visits the 8 corners.
        const glm::vec3 s{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        c[size_t(i)] = viewProj * glm::vec4(b.center + b.extents * s, 1.0f);
    }
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // A clip-space point is inside an axis when -w <= p <= w. With sign -1 the test reads
            // p < -w: p = -5, w = 3 gives 5 > 3, outside. Comparing before dividing by w keeps
            // corners behind the eye usable.
            bool allOut = true;
            for (const glm::vec4& p : c)
                allOut = allOut && sign * p[axis] > p.w;
            if (allOut)
                return true;
        }
    // A box beyond a corner of the view may be outside no single plane and is kept. That costs a
    // draw but never hides a visible box.
    return false;
}

}  // namespace

std::unique_ptr<GlComputeDevice> GlComputeDevice::Create(bool gles, int glVersion,
                                                         bool allowCompute) {
    // Versions are major * 10 + minor: 43 is 4.3. GLES 30 therefore gets no compute while GLES 31
    // does.
    const bool compute = allowCompute && (gles ? glVersion >= 31 : glVersion >= 43);
    if (!compute)
        RB_LOG_INFO("render: {} {}.{}{} without compute shaders; instanced draws stand in",
                    gles ? "GLES" : "OpenGL", glVersion / 10, glVersion % 10,
                    allowCompute ? "" : " (compute turned off)");
    // The constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<GlComputeDevice>(new GlComputeDevice(gles, compute));
}

GlComputeDevice::GlComputeDevice(bool gles, bool compute) : gles_(gles), compute_(compute) {}

uint32_t GlComputeDevice::bufferTarget() const {
    return compute_ ? GL_SHADER_STORAGE_BUFFER : GL_ARRAY_BUFFER;
}

GlComputeDevice::~GlComputeDevice() {
    // Uninstalls the device first, so that the global pointer does not outlive it.
    if (current() == this)
        Install(nullptr);
    for (auto& [h, b] : buffers_) {
        glDeleteBuffers(1, &b.id);
        if (b.counter)
            glDeleteBuffers(1, &b.counter);
    }
    for (auto& [k, p] : programs_)
        if (p.id)
            glDeleteProgram(p.id);
    // The Shader objects go with the map's unique_ptrs; the vertex arrays are bare ids and have to
    // be freed here.
    for (auto& [k, d] : drawPrograms_) {
        if (d.vao)
            glDeleteVertexArrays(1, &d.vao);
    }
}

// Returns 0 on failure. Handles start at 1, so 0 never names a buffer.
uint64_t GlComputeDevice::CreateBuffer(const ComputeBuffer& buffer) {
    Buffer b;
    b.bytes = buffer.sizeBytes();
    glGenBuffers(1, &b.id);
    glBindBuffer(bufferTarget(), b.id);
    glBufferData(bufferTarget(), GLsizeiptr(b.bytes), nullptr, GL_DYNAMIC_DRAW);
    // glBufferData returns nothing; running out of memory shows up only in the error flag.
    if (glGetError() != GL_NO_ERROR) {
        RB_LOG_ERROR("render: cannot make a GPU buffer of {} bytes", b.bytes);
        glDeleteBuffers(1, &b.id);
        glBindBuffer(bufferTarget(), 0);
        return 0;
    }
    if (buffer.type() == ComputeBufferType::Append) {
        const uint32_t zero = 0;
        glGenBuffers(1, &b.counter);
        glBindBuffer(bufferTarget(), b.counter);
        glBufferData(bufferTarget(), sizeof(zero), &zero, GL_DYNAMIC_DRAW);
    }
    glBindBuffer(bufferTarget(), 0);
    // Handles are not reused, unlike GL ids, so a stale handle finds nothing instead of somebody
    // else's buffer.
    const uint64_t h = nextHandle_++;
    buffers_[h] = b;
    return h;
}

void GlComputeDevice::DeleteBuffer(uint64_t handle) {
    auto it = buffers_.find(handle);
    if (it == buffers_.end())
        return;
    // The queue stores GL ids, not handles, so the match is by id. GL may give a freed id to the
    // next buffer, which a leftover draw would then read.
    const uint32_t id = it->second.id;
    // A draw queued this frame must not reach a deleted buffer.
    std::erase_if(queue_,
                  [id](const QueuedDraw& d) { return d.vertexBuffer == id || d.argsBuffer == id; });
    glDeleteBuffers(1, &it->second.id);
    if (it->second.counter)
        glDeleteBuffers(1, &it->second.counter);
    buffers_.erase(it);
}

// Writes from the start of the buffer and cuts off what does not fit: 100 bytes into a 64-byte
// buffer write 64. An append buffer's counter stays as it is.
void GlComputeDevice::WriteBuffer(uint64_t handle, const void* data, size_t bytes) {
    auto it = buffers_.find(handle);
    if (it == buffers_.end() || bytes == 0)
        return;
    glBindBuffer(bufferTarget(), it->second.id);
    glBufferSubData(bufferTarget(), 0, GLsizeiptr(std::min(bytes, it->second.bytes)), data);
    glBindBuffer(bufferTarget(), 0);
}

// Copies at most the buffer's size and still returns true when that is less than asked; the rest
// of out is left untouched.
bool GlComputeDevice::ReadBuffer(uint64_t handle, void* out, size_t bytes) {
    auto it = buffers_.find(handle);
    if (it == buffers_.end())
        return false;
    bytes = std::min(bytes, it->second.bytes);
    // GL rejects mapping a range of length 0, so an empty read ends here as a success.
    if (bytes == 0)
        return true;
    // Shader writes to storage buffers are not ordered with later mapping by themselves; the
    // barrier makes them visible to it.
    if (compute_)
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glBindBuffer(bufferTarget(), it->second.id);
    const void* p = glMapBufferRange(bufferTarget(), 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
    if (p)
        std::memcpy(out, p, bytes);
    glUnmapBuffer(bufferTarget());
    glBindBuffer(bufferTarget(), 0);
    return p != nullptr;
}

// Setting 0 empties an append buffer logically, leaving its elements in place. Buffers without a
// counter are ignored.
void GlComputeDevice::SetCounter(uint64_t handle, uint32_t value) {
    auto it = buffers_.find(handle);
    if (it == buffers_.end() || !it->second.counter)
        return;
    glBindBuffer(bufferTarget(), it->second.counter);
    glBufferSubData(bufferTarget(), 0, sizeof(value), &value);
    glBindBuffer(bufferTarget(), 0);
}

// Returns 0 for an unknown handle, a buffer without a counter and a failed mapping too, so 0 does
// not prove an empty buffer. Mapping may wait for the GPU.
uint32_t GlComputeDevice::ReadCounter(uint64_t handle) {
    auto it = buffers_.find(handle);
    if (it == buffers_.end() || !it->second.counter)
        return 0;
    uint32_t value = 0;
    if (compute_)
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glBindBuffer(bufferTarget(), it->second.counter);
    if (const void* p = glMapBufferRange(bufferTarget(), 0, sizeof(value), GL_MAP_READ_BIT))
        std::memcpy(&value, p, sizeof(value));
    glUnmapBuffer(bufferTarget());
    glBindBuffer(bufferTarget(), 0);
    return value;
}

GlComputeDevice::Program* GlComputeDevice::ProgramFor(const ComputeShader& shader, int kernel) {
    // Creates the cache entry on first use. A failed build is remembered, so a broken kernel is
    // not compiled again at each dispatch. Map entries do not move, so the returned pointer lasts
    // until the entry is erased.
    Program& p = programs_[{&shader, kernel}];
    if (p.id || p.failed)
        return p.id ? &p : nullptr;
    const ComputeKernel& k = shader.kernels()[size_t(kernel)];
    // The kernel's function becomes the entry point; its group size is the declared one.
    std::string src = ComputePreamble(gles_);
    // A group size of 0 is invalid in GLSL, so an unset dimension counts as 1.
    src += "layout(local_size_x = " + std::to_string(std::max(1u, k.threadGroupSize.x)) +
           ", local_size_y = " + std::to_string(std::max(1u, k.threadGroupSize.y)) +
           ", local_size_z = " + std::to_string(std::max(1u, k.threadGroupSize.z)) + ") in;\n";
    // With a kernel called Blur, void Blur() compiles as void main(). The #line directive makes
    // compile errors count from the shader's own first line, not from this prefix.
    src += "#define " + k.name + " main\n#line 1\n";
    src += shader.source();
    p.id = BuildComputeProgram(shader.name + "/" + k.name, src);
    p.failed = p.id == 0;
    return p.id ? &p : nullptr;
}

int GlComputeDevice::UniformOf(Program& p, const std::string& name) {
    auto it = p.uniforms.find(name);
    if (it != p.uniforms.end())
        return it->second;
    const int loc = glGetUniformLocation(p.id, name.c_str());
    // Caches -1 as well, so a name the program lacks is looked up once.
    p.uniforms[name] = loc;
    return loc;
}

bool GlComputeDevice::Dispatch(const ComputeShader& shader, int kernel, glm::uvec3 groups) {
    Program* p = ProgramFor(shader, kernel);
    if (!p)
        return false;
    glUseProgram(p->id);
    // A global yields to a value of the same name set on the shader itself.
    for (const auto& [name, value] : ShaderGlobals::values())
        if (!shader.values().count(name))
            SetUniform(UniformOf(*p, name), value);
    for (const auto& [name, value] : shader.values())
        SetUniform(UniformOf(*p, name), value);
    // Buffers that are unset, invalid or unknown to this device are skipped, and the dispatch
    // still runs.
    for (const auto& [name, buffer] : shader.buffers(kernel)) {
        if (!buffer || !buffer->IsValid())
            continue;
        auto it = buffers_.find(buffer->handle());
        if (it == buffers_.end())
            continue;
        if (const int b = BlockBinding(p->id, name); b >= 0)
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, GLuint(b), it->second.id);
        if (it->second.counter)
            if (const int b = BlockBinding(p->id, name + "Counter"); b >= 0)
                glBindBufferBase(GL_SHADER_STORAGE_BUFFER, GLuint(b), it->second.counter);
    }
    // Counts are in groups, not invocations: groups of 8x8x1 dispatched 4x4x1 run 1024
    // invocations.
    glDispatchCompute(groups.x, groups.y, groups.z);
    // What the kernel wrote is read next as vertices, as draw arguments, or mapped.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT |
                    GL_COMMAND_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
    glUseProgram(0);
    return true;
}

// Drops the programs of the shader's kernels. Without this, a new shader allocated at the same
// address would find the old programs.
void GlComputeDevice::ForgetShader(const ComputeShader& shader) {
    for (auto it = programs_.begin(); it != programs_.end();) {
        if (it->first.first == &shader) {
            if (it->second.id)
                glDeleteProgram(it->second.id);
            it = programs_.erase(it);
        } else {
            ++it;
        }
    }
}

// Quietly draws nothing if the draw shader, its vertex buffer or the argument buffer cannot be
// found.
void GlComputeDevice::DrawProceduralIndirect(const Material& material, const Bounds& bounds,
                                             const ComputeBuffer& args, int argsOffsetBytes,
                                             int /*layer*/) {
    const DrawShader* ds = FindDrawShader(material.shader);
    if (!ds)
        return;
    const ComputeBuffer* vb = material.GetBuffer(ds->vertexBuffer);
    if (!vb || !vb->IsValid())
        return;
    auto v = buffers_.find(vb->handle());
    auto a = buffers_.find(args.handle());
    if (v == buffers_.end() || a == buffers_.end())
        return;
    // The zero counts are placeholders: the GPU reads the real ones from the argument buffer at
    // the given offset.
    Queue(material, *ds, bounds, v->second.id, a->second.id, argsOffsetBytes, 0, 0);
}

void GlComputeDevice::DrawInstanced(const Material& material, const Bounds& bounds,
                                    int verticesPerInstance, int instances, int /*layer*/) {
    const DrawShader* ds = FindDrawShader(material.shader);
    // Needs a draw shader whose buffer holds one record per instance; other draw shaders are
    // refused.
    if (!ds || !ds->perInstance)
        return;
    const ComputeBuffer* ib = material.GetBuffer(ds->vertexBuffer);
    if (!ib || !ib->IsValid())
        return;
    auto v = buffers_.find(ib->handle());
    if (v == buffers_.end())
        return;
    Queue(material, *ds, bounds, v->second.id, 0, 0, verticesPerInstance, instances);
}

void GlComputeDevice::Queue(const Material& material, const DrawShader& ds, const Bounds& bounds,
                            uint32_t vertexBuffer, uint32_t argsBuffer, int argsOffset,
                            int vertices, int instances) {
    // Draws of a frame that was never rendered (no render pass ran) are dropped.
    std::erase_if(queue_, [](const QueuedDraw& d) { return d.frame != Time::frameCount; });
    // Material values are copied, but the buffers are kept by id only, so writes made before the
    // flush do show in the draw.
    QueuedDraw d;
    d.shader = ds.name;
    d.vertexBuffer = vertexBuffer;
    d.argsBuffer = argsBuffer;
    d.argsOffset = argsOffset;
    d.vertices = vertices;
    d.instances = instances;
    d.bounds = bounds;
    // A snapshot: the material may change before the pass runs.
    for (const std::string& c : ds.colorProperties)
        d.colors.emplace_back(c, material.GetColor(c));
    for (const std::string& f : ds.floatProperties)
        d.floats.emplace_back(f, material.GetFloat(f));
    d.frame = Time::frameCount;
    queue_.push_back(std::move(d));
}

GlComputeDevice::DrawProgram* GlComputeDevice::DrawProgramFor(const DrawShader& ds) {
    // Cached by name, so a later draw shader with the same name keeps using the program built
    // first.
    DrawProgram& dp = drawPrograms_[ds.name];
    if (dp.shader || dp.failed)
        return dp.shader ? &dp : nullptr;
    auto shader = std::make_unique<Shader>();
    if (!shader->Build(ds.name.c_str(), ds.vertexSource.c_str(), ds.fragmentSource.c_str(),
                       gles_)) {
        dp.failed = true;
        return nullptr;
    }
    dp.shader = std::move(shader);
    glGenVertexArrays(1, &dp.vao);
    return &dp;
}

void GlComputeDevice::FlushDraws(GlRenderer& renderer) {
    std::vector<QueuedDraw> draws;
    // Taking the queue out first means a second flush in the same frame does not repeat the draws.
    draws.swap(queue_);
    for (const QueuedDraw& d : draws) {
        if (d.frame != Time::frameCount || OutOfView(d.bounds, renderer.viewProjection()))
            continue;
        const DrawShader* ds = FindDrawShader(d.shader);
        DrawProgram* dp = ds ? DrawProgramFor(*ds) : nullptr;
        if (!dp)
            continue;
        const Shader& sh = *dp->shader;
        sh.Use();
        // Only vector and float globals are passed on. The renderer's and then the material's
        // values are set after them, so on a shared name the later one wins.
        for (const auto& [name, value] : ShaderGlobals::values())
            if (std::holds_alternative<glm::vec4>(value) || std::holds_alternative<float>(value))
                SetUniform(sh.Uniform(name.c_str()), value);
        glUniformMatrix4fv(sh.Uniform("uViewProj"), 1, GL_FALSE,
                           glm::value_ptr(renderer.viewProjection()));
        glUniform3fv(sh.Uniform("uEye"), 1, glm::value_ptr(renderer.eye()));
        glUniform3fv(sh.Uniform("uLightDir"), 1, glm::value_ptr(renderer.towardLight()));
        glUniform3fv(sh.Uniform("uLightColor"), 1, glm::value_ptr(renderer.lightColor()));
        glUniform3fv(sh.Uniform("uAmbient"), 1, glm::value_ptr(renderer.ambient()));
        glUniform3fv(sh.Uniform("uFogColor"), 1, glm::value_ptr(renderer.fogColor()));
        glUniform2fv(sh.Uniform("uFog"), 1, glm::value_ptr(renderer.fogRange()));
        for (const auto& [name, c] : d.colors)
            glUniform4fv(sh.Uniform(name.c_str()), 1, glm::value_ptr(c));
        for (const auto& [name, f] : d.floats)
            glUniform1f(sh.Uniform(name.c_str()), f);

        glBindVertexArray(dp->vao);
        // Must precede the attribute setup, which captures this binding. The setup is repeated per
        // draw because draws sharing a vertex array may use different buffers.
        glBindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
        for (const DrawAttribute& at : ds->attributes) {
            glEnableVertexAttribArray(GLuint(at.location));
            // Byte attributes are normalized: 255 arrives in the shader as 1.0.
            const bool bytes = at.kind == DrawAttribute::Kind::UNorm8;
            glVertexAttribPointer(GLuint(at.location), at.components,
                                  bytes ? GL_UNSIGNED_BYTE : GL_FLOAT, bytes ? GL_TRUE : GL_FALSE,
                                  ds->vertexStrideBytes,
                                  reinterpret_cast<const void*>(intptr_t(at.offsetBytes)));
            glVertexAttribDivisor(GLuint(at.location), ds->perInstance ? 1 : 0);
        }
        if (ds->cullBackFaces)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        if (d.argsBuffer) {
            glBindBuffer(GL_DRAW_INDIRECT_BUFFER, d.argsBuffer);
            glDrawArraysIndirect(GL_TRIANGLES,
                                 reinterpret_cast<const void*>(intptr_t(d.argsOffset)));
            glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
            // The triangle count is known only to the GPU, so the draw is counted with 0
            // triangles.
            renderer.CountDraw(0);
        } else {
            glDrawArraysInstanced(GL_TRIANGLES, 0, d.vertices, d.instances);
            // 36 vertices and 10 instances count 12 * 10 = 120 triangles. The cast comes before
            // the multiplication so that large products do not overflow int.
            renderer.CountDraw(int64_t(d.vertices / 3) * d.instances);
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Culling ends up on whatever the last draw chose, even after an empty queue. The last program
    // used stays bound.
    glEnable(GL_CULL_FACE);
}

}  // namespace engine::gl
