#pragma once
// A curve of keys joined by cubic Hermite segments, as the editor's curves are.
#include <vector>

namespace engine::tween {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key
};

class AnimationCurve {
public:
    /// The default curve: keys (0, 0) and (1, 1) with flat tangents, i.e. 3t² − 2t³.
    AnimationCurve() : AnimationCurve(EaseInOut(0.0f, 0.0f, 1.0f, 1.0f)) {}
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    /// Value at `time`; before the first key the first value, after the last the last.
    /// An empty curve is 0 everywhere.
    float Evaluate(float time) const;
    void AddKey(const Keyframe& key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    /// Time of the last key (0 for an empty curve): a tween eased by the curve spans it.
    float lastKeyTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace engine::tween
