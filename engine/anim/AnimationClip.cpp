/*
 * Turns a time into a pose from a list of keyed poses. Sample finds the two keys around the time
 * and blends them with an eased weight, while SampleBaked reads the same motion from a table that
 * Bake fills through Sample on first use. Key and Event insert in time order, which the binary
 * search and the lookups at both ends depend on. Adding a key empties the table, so the next
 * SampleBaked builds it again.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The spherical lerp's sine and arc cosine per bone were the animation's main cost; the
// keys and the baked poses a frame apart are mostly close, where a normalised lerp is as good.
glm::quat BlendRotation(const glm::quat& a, glm::quat b, float t) {
    float d = glm::dot(a, b);
    // A quaternion and its negative are the same rotation. Flipping one when the dot product is
    // negative makes the blend take the shorter way round.
    if (d < 0.0f) {
        b = -b;
        d = -d;
    }
    if (d > 0.98f)
        return glm::normalize(a * (1.0f - t) + b * t);
    return glm::slerp(a, b, t);
}

}  // namespace

Pose BlendPoses(const Pose& a, const Pose& b, float t) {
    Pose out;
    for (size_t i = 0; i < kHumanBoneCount; ++i) {
        out.bones[i].rotation = BlendRotation(a.bones[i].rotation, b.bones[i].rotation, t);
        out.bones[i].offset = glm::mix(a.bones[i].offset, b.bones[i].offset, t);
    }
    return out;
}

AnimationClip::AnimationClip(std::string clipName, float lengthSeconds, bool looping)
    : name(std::move(clipName)), length(lengthSeconds), loop(looping) {}

AnimationClip& AnimationClip::Key(float time, std::initializer_list<BoneKey> bones) {
    return Key(time, std::vector<BoneKey>(bones));
}

AnimationClip& AnimationClip::Key(float time, const std::vector<BoneKey>& bones) {
    PoseKey key;
    key.time = time;
    // The pose starts at rest, and a bone listed twice keeps its last entry.
    for (const BoneKey& b : bones) {
        key.pose[b.bone].rotation = EulerToQuat(b.eulerDegrees);
        key.pose[b.bone].offset = b.offset;
    }
    // upper_bound places a key after those with the same time, so equal times keep the order in
    // which they were added.
    auto at = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const PoseKey& k) { return t < k.time; });
    keys.insert(at, std::move(key));
    baked_.clear();
    return *this;
}

AnimationClip& AnimationClip::Event(float time, std::string functionName) {
    AnimationEvent e;
    e.time = time;
    e.functionName = std::move(functionName);
    return Event(std::move(e));
}

AnimationClip& AnimationClip::Event(AnimationEvent e) {
    auto at = std::upper_bound(events.begin(), events.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events.insert(at, std::move(e));
    return *this;
}

Pose AnimationClip::Sample(float time) const {
    if (keys.empty())
        return Pose{};
    if (keys.size() == 1)
        return keys.front().pose;
    if (loop && length > 0.0f) {
        // fmod keeps the sign of the time, so with a length of 2, -0.5 stays -0.5 and the next
        // step makes it 1.5.
        time = std::fmod(time, length);
        if (time < 0.0f)
            time += length;
    }
    if (time <= keys.front().time) {
        if (!loop)
            return keys.front().pose;
        // Between the last key and the first key of the next cycle.
        const float span = keys.front().time + length - keys.back().time;
        // With a length of 2 and keys at 0.2 and 1.8 the gap across the wrap is 0.4. Time 0.1
        // gives (0.1 + 2 - 1.8) / 0.4 = 0.75, and time 1.9 in the branch below gives 0.25, so the
        // two halves join.
        const float t = span > 0.0f ? (time + length - keys.back().time) / span : 1.0f;
        const float s = t * t * (3.0f - 2.0f * t);
        return BlendPoses(keys.back().pose, keys.front().pose, s);
    }
    if (time >= keys.back().time) {
        if (!loop)
            return keys.back().pose;
        const float span = keys.front().time + length - keys.back().time;
        const float t = span > 0.0f ? (time - keys.back().time) / span : 1.0f;
        const float s = t * t * (3.0f - 2.0f * t);
        return BlendPoses(keys.back().pose, keys.front().pose, s);
    }
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const PoseKey& k) { return t < k.time; });
    // The time lies strictly between the first and last keys here, so next is neither the first
    // key nor the end and has a key before it.
    auto prev = next - 1;
    const float span = next->time - prev->time;
    const float t = span > 0.0f ? (time - prev->time) / span : 1.0f;
    const float s = t * t * (3.0f - 2.0f * t);
    return BlendPoses(prev->pose, next->pose, s);
}

void AnimationClip::Bake() const {
    // A clip held past its length holds its last key, so a clip with keys beyond its length
    // is baked out to them.
    bakedSpan_ = std::max(length, keys.empty() ? 0.0f : keys.back().time);
    if (loop)
        bakedSpan_ = length;
    // One second gives 121 poses, both ends included. There are at least two, because SampleBaked
    // blends a pair.
    const int frames = std::max(2, static_cast<int>(std::ceil(bakedSpan_ * kBakeRate)) + 1);
    baked_.resize(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        baked_[static_cast<size_t>(i)] =
            Sample(bakedSpan_ * static_cast<float>(i) / static_cast<float>(frames - 1));
}

Pose AnimationClip::SampleBaked(float time) const {
    // With fewer than two keys there is nothing to blend, and the negated test also catches a
    // length that is not a number.
    if (keys.size() < 2 || !(length > 0.0f) || !std::isfinite(time))
        return Sample(time);
    if (baked_.empty())
        Bake();
    if (loop) {
        time = std::fmod(time, length);
        if (time < 0.0f)
            time += length;
    }
    const float at =
        std::clamp(time / bakedSpan_, 0.0f, 1.0f) * static_cast<float>(baked_.size() - 1);
    // Capped so that i + 1 stays inside the table: at the end of 121 poses, at is 120, i is 119
    // and the weight is 1, which gives the last pose.
    const size_t i = std::min(static_cast<size_t>(at), baked_.size() - 2);
    // The weight is plain, as the easing is already in the baked poses.
    return BlendPoses(baked_[i], baked_[i + 1], at - static_cast<float>(i));
}

}  // namespace engine
