#pragma once
// A clip of the rigid-part humanoid: pose keys over time plus events at given times.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The bones of the rigid-part skeleton; the names are the scene objects' names.
enum class HumanBone : int {
    Hips,
    Spine,
    Head,
    UpperArmL,
    LowerArmL,
    UpperArmR,
    LowerArmR,
    UpperLegL,
    LowerLegL,
    UpperLegR,
    LowerLegR,
    Count
};
constexpr size_t kHumanBoneCount = static_cast<size_t>(HumanBone::Count);
inline constexpr std::array<std::string_view, kHumanBoneCount> kHumanBoneNames = {
    "Hips",       "Spine",      "Head",       "UpperArm.L", "LowerArm.L", "UpperArm.R",
    "LowerArm.R", "UpperLeg.L", "LowerLeg.L", "UpperLeg.R", "LowerLeg.R"};
static_assert(kHumanBoneNames.size() == kHumanBoneCount);

/// A bone's pose relative to its rest pose: a local rotation after the rest rotation and an
/// offset added to the rest position.
struct BonePose {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 offset{0.0f};
};

struct Pose {
    std::array<BonePose, kHumanBoneCount> bones{};
    BonePose& operator[](HumanBone b) { return bones[static_cast<size_t>(b)]; }
    const BonePose& operator[](HumanBone b) const { return bones[static_cast<size_t>(b)]; }
};

/// `a` towards `b` by `t` (0..1), bone by bone: a normalised lerp where two rotations are
/// close (under about 23 degrees apart, where it is within a tenth of a degree of the
/// spherical one), a spherical lerp beyond.
Pose BlendPoses(const Pose& a, const Pose& b, float t);

/// One bone in an authored key: Euler angles in degrees (z, x, then y) and an offset.
struct BoneKey {
    HumanBone bone;
    glm::vec3 eulerDegrees{0.0f};
    glm::vec3 offset{0.0f};
};

struct PoseKey {
    float time = 0.0f;
    Pose pose;
};

/// A call made at `time` on the animator's object: the named operation of every component
/// that registered it. The parameters serve operations that take one.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string stringParameter;
};

class AnimationClip {
public:
    AnimationClip() = default;
    AnimationClip(std::string name, float lengthSeconds, bool loop);

    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
    std::vector<PoseKey> keys;           // sorted by time
    std::vector<AnimationEvent> events;  // sorted by time

    /// Adds a pose key; bones not named stay at rest.
    AnimationClip& Key(float time, std::initializer_list<BoneKey> bones);
    AnimationClip& Key(float time, const std::vector<BoneKey>& bones);
    AnimationClip& Event(float time, std::string functionName);
    AnimationClip& Event(AnimationEvent e);

    /// Pose at `time` seconds (wrapped for a looping clip, held at the ends otherwise). Keys
    /// are joined with a smooth step so poses ease in and out.
    Pose Sample(float time) const;
    /// Sample, read from the clip baked at kBakeRate poses a second (baked on first use,
    /// again after a key is added): what the animator plays every frame.
    Pose SampleBaked(float time) const;
    static constexpr float kBakeRate = 120.0f;

private:
    void Bake() const;
    mutable std::vector<Pose> baked_;  // poses at equal steps over [0, bakedSpan_]
    mutable float bakedSpan_ = 0.0f;
};

}  // namespace engine
