/*
 * Puts buffers, compute programs, global shader values and draw calls in front of one installed
 * device. A buffer keeps the serial of the device that made it, and its later calls go through
 * device(), which gives null once a different device is current. A shader holds source, values and
 * bindings only; Dispatch checks its arguments and hands the whole object to the device. Globals
 * and draw shaders live in process-wide maps, apart from the device.
 */
#include "engine/render/ComputeShader.h"

#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>

namespace engine {
namespace {

ComputeDevice* gDevice = nullptr;
// Serials start at 1, so the 0 of a buffer without storage matches no device. They are compared
// instead of addresses because a new device can be allocated where a deleted one was.
std::atomic<uint64_t> gNextSerial{1};

// A function-local static is built on first use, so a call from another file's static initialiser
// finds it ready.
ShaderValues& Globals() {
    static ShaderValues values;
    return values;
}

std::map<std::string, DrawShader>& DrawShaders() {
    static std::map<std::string, DrawShader> shaders;
    return shaders;
}

}  // namespace

// Devices

ComputeDevice::ComputeDevice() : serial_(gNextSerial++) {}

// Destroying a device that is not the installed one leaves the current one in place.
ComputeDevice::~ComputeDevice() {
    if (gDevice == this)
        gDevice = nullptr;
}

ComputeDevice* ComputeDevice::current() {
    return gDevice;
}

void ComputeDevice::Install(ComputeDevice* device) {
    gDevice = device;
}

// Buffers

ComputeBuffer::ComputeBuffer(int count, int stride, ComputeBufferType type)
    : count_(std::max(count, 0)), stride_(std::max(stride, 0)), type_(type) {
    // Negative sizes were clamped to 0, so a count of -5 with stride 16 gives 0 bytes and no
    // storage is requested.
    if (ComputeDevice* d = ComputeDevice::current(); d && sizeBytes() > 0) {
        handle_ = d->CreateBuffer(*this);
        if (handle_)
            deviceSerial_ = d->serial();
    }
}

ComputeBuffer::~ComputeBuffer() {
    Release();
}

ComputeDevice* ComputeBuffer::device() const {
    ComputeDevice* d = ComputeDevice::current();
    // A buffer made on a device that is gone has no storage left to touch.
    return handle_ && d && d->serial() == deviceSerial_ ? d : nullptr;
}

bool ComputeBuffer::IsValid() const {
    return device() != nullptr;
}

void ComputeBuffer::SetData(const void* data, size_t bytes) {
    if (ComputeDevice* d = device(); d && data)
        d->WriteBuffer(handle_, data, std::min(bytes, sizeBytes()));
}

void ComputeBuffer::SetCounterValue(uint32_t value) {
    if (ComputeDevice* d = device(); d && type_ == ComputeBufferType::Append)
        d->SetCounter(handle_, value);
}

uint32_t ComputeBuffer::counterValue() const {
    ComputeDevice* d = device();
    return d && type_ == ComputeBufferType::Append ? d->ReadCounter(handle_) : 0;
}

bool ComputeBuffer::GetData(void* out, size_t bytes) const {
    ComputeDevice* d = device();
    return d && out && d->ReadBuffer(handle_, out, std::min(bytes, sizeBytes()));
}

// Storage is deleted only through the device that made it; otherwise the handle is just forgotten.
// Zeroing both fields makes a second Release, such as the destructor's, do nothing.
void ComputeBuffer::Release() {
    if (ComputeDevice* d = device())
        d->DeleteBuffer(handle_);
    handle_ = 0;
    deviceSerial_ = 0;
}

// Compute shaders

ComputeShader::ComputeShader(std::string shaderName, std::string source,
                             std::vector<ComputeKernel> kernels)
    : name(std::move(shaderName)),
      source_(std::move(source)),
      kernels_(std::move(kernels)),
      buffers_(kernels_.size()) {}

ComputeShader::~ComputeShader() {
    if (ComputeDevice* d = ComputeDevice::current())
        d->ForgetShader(*this);
}

std::unique_ptr<ComputeShader> ComputeShader::Instantiate() const {
    auto copy = std::make_unique<ComputeShader>(name + " (Instance)", source_, kernels_);
    // Only the pointers are copied: both shaders use the same ComputeBuffer objects until one of
    // them is bound anew.
    copy->buffers_ = buffers_;
    copy->values_ = values_;
    return copy;
}

int ComputeShader::FindKernel(const std::string& kernelName) const {
    for (size_t i = 0; i < kernels_.size(); ++i)
        if (kernels_[i].name == kernelName)
            return static_cast<int>(i);
    return -1;
}

glm::uvec3 ComputeShader::GetKernelThreadGroupSizes(int kernel) const {
    if (kernel < 0 || size_t(kernel) >= kernels_.size())
        return glm::uvec3(0);
    return kernels_[size_t(kernel)].threadGroupSize;
}

void ComputeShader::SetBuffer(int kernel, const std::string& property, ComputeBuffer* buffer) {
    if (kernel < 0 || size_t(kernel) >= buffers_.size())
        return;
    // The shader does not own the buffer, so the caller must keep it alive or rebind the property
    // before the pointer is used again. Null is stored like any other value.
    buffers_[size_t(kernel)][property] = buffer;
}

ComputeBuffer* ComputeShader::GetBuffer(int kernel, const std::string& property) const {
    if (kernel < 0 || size_t(kernel) >= buffers_.size())
        return nullptr;
    auto it = buffers_[size_t(kernel)].find(property);
    return it == buffers_[size_t(kernel)].end() ? nullptr : it->second;
}

const std::map<std::string, ComputeBuffer*>& ComputeShader::buffers(int kernel) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::map<std::string, ComputeBuffer*> kNone;
    if (kernel < 0 || size_t(kernel) >= buffers_.size())
        return kNone;
    return buffers_[size_t(kernel)];
}

bool ComputeShader::Dispatch(int kernel, int groupsX, int groupsY, int groupsZ) {
    ComputeDevice* d = ComputeDevice::current();
    if (!d || !d->hasCompute() || kernel < 0 || size_t(kernel) >= kernels_.size() || groupsX <= 0 ||
        groupsY <= 0 || groupsZ <= 0)
        return false;
    return d->Dispatch(*this, kernel, glm::uvec3(groupsX, groupsY, groupsZ));
}

// Globals and draw shaders

void ShaderGlobals::SetVector(const std::string& property, const glm::vec4& value) {
    Globals()[property] = value;
}

glm::vec4 ShaderGlobals::GetVector(const std::string& property) {
    auto it = Globals().find(property);
    // The stored type must match: a property set with SetFloat reads as a zero vector here, not as
    // a converted value.
    const glm::vec4* v = it == Globals().end() ? nullptr : std::get_if<glm::vec4>(&it->second);
    return v ? *v : glm::vec4(0.0f);
}

void ShaderGlobals::SetFloat(const std::string& property, float value) {
    Globals()[property] = value;
}

float ShaderGlobals::GetFloat(const std::string& property) {
    auto it = Globals().find(property);
    const float* v = it == Globals().end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}

const ShaderValues& ShaderGlobals::values() {
    return Globals();
}

void ShaderGlobals::Clear() {
    Globals().clear();
}

void RegisterDrawShader(DrawShader shader) {
    std::string key = shader.name;
    // Replacing assigns into the existing map node, so a pointer from an earlier FindDrawShader
    // stays valid and shows the new shader.
    DrawShaders()[key] = std::move(shader);
}

const DrawShader* FindDrawShader(const std::string& name) {
    auto it = DrawShaders().find(name);
    return it == DrawShaders().end() ? nullptr : &it->second;
}

void Graphics::DrawProceduralIndirect(const Material& material, const Bounds& bounds,
                                      ComputeBuffer& args, int argsOffsetBytes,
                                      ShadowCastingMode /*castShadows*/, bool /*receiveShadows*/,
                                      int layer) {
    ComputeDevice* d = ComputeDevice::current();
    // A record is four 32-bit values, 16 bytes, and must fit whole: in a 32-byte buffer offset 16
    // passes and 20 fails, as 36 > 32. The sign is tested before the cast because -1 would wrap
    // round to 15 and pass.
    if (!d || !d->hasCompute() || !args.IsValid() ||
        args.type() != ComputeBufferType::IndirectArguments || argsOffsetBytes < 0 ||
        size_t(argsOffsetBytes) + 16 > args.sizeBytes())
        return;
    d->DrawProceduralIndirect(material, bounds, args, argsOffsetBytes, layer);
}

void Graphics::DrawInstanced(const Material& material, const Bounds& bounds,
                             int verticesPerInstance, int instances, int layer) {
    ComputeDevice* d = ComputeDevice::current();
    if (!d || verticesPerInstance <= 0 || instances <= 0)
        return;
    d->DrawInstanced(material, bounds, verticesPerInstance, instances, layer);
}

}  // namespace engine
