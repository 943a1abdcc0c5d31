#pragma once
// Plays an AnimatorController on the rigid-part skeleton below its scene object. Parameters
// are set by game code (floats, optionally damped; bools; triggers that stay set until a
// transition takes them). Stepped by the animation system after routines and before late
// update, in scaled time (or real time with updateMode UnscaledTime). A disabled animator
// neither moves the bones nor sends events.
#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class AnimatorController;
class Transform;
struct AnimatorTransition;

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(const AnimatorController* controller);
    ~Animator() override;

    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    /// Where the bones are looked for (null: below this object). A character with several
    /// bodies points it at the one shown and calls Rebind.
    SceneObject* skeletonRoot = nullptr;

    void SetController(const AnimatorController* controller);
    const AnimatorController* controller() const { return controller_; }

    void SetFloat(const std::string& name, float value);
    /// Moves the float towards `value` like a critically damped spring that would take
    /// about `dampTime` seconds to settle, advancing by `deltaTime`.
    void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    /// Whether the trigger is set and not yet taken by a transition.
    bool GetTrigger(const std::string& name) const;

    /// Jumps to a state at once (no cross-fade). Unknown names are ignored with a warning.
    void Play(const std::string& stateName, float normalizedTime = 0.0f);

    const std::string& currentStateName() const;
    bool IsInState(const std::string& stateName) const;
    /// Of the current state (the destination during a cross-fade): 1 = one clip length.
    float currentNormalizedTime() const;
    bool IsInTransition() const { return nextState_ >= 0; }
    /// The pose of the last step, as applied to the bones.
    const Pose& pose() const { return pose_; }
    /// The bone objects found below this object (null where missing).
    Transform* bone(HumanBone b) const { return bones_[static_cast<size_t>(b)]; }
    /// Finds the bones again (after the skeleton was rebuilt or `skeletonRoot` changed) and
    /// takes their rest pose; the bones it leaves go back to theirs.
    void Rebind();
    /// Stops posing a bone whose object is going away (the animation system calls it).
    void ForgetBone(const Transform& t);

    /// Every event sent, after the components' operations (for tools and tests).
    engine::Event<const AnimationEvent&> onAnimationEvent;

    /// One step of `deltaTime` seconds: parameters, transitions, events, pose. The system
    /// calls it; tests may call it directly. Without `posing` everything but the bones moves
    /// on (the system poses small and off-screen fighters every few frames only).
    void Advance(float deltaTime, bool posing = true);

    void Awake() override;
    void OnDestroy() override;

private:
    struct Param {
        int type = 0;  // AnimatorParameterType
        float value = 0.0f;
        float velocity = 0.0f;  // of the damped set
        bool flag = false;
    };
    Param& Touch(const std::string& name, int type);
    const Param* Find(const std::string& name) const;
    /// `params`: where each of t's conditions' parameters lives (see BindParameters).
    bool ConditionsHold(const AnimatorTransition& t, const Param* const* params) const;
    /// Finds once per controller where each condition's and blend tree's parameter is
    /// kept: a shared controller never changes while in use, so a step hashes no names.
    void BindParameters();
    const Param* Kept(const Param* bound, const std::string& name) const {
        return bound ? bound : Find(name);  // one set only after binding
    }
    void TakeTriggers(const AnimatorTransition& t);
    bool TryTransitions();
    void StartTransition(const AnimatorTransition& t);
    void EnterState(int state, float normalizedTime);
    float StateLength(int state) const;
    float BlendValue(int state) const;
    Pose SampleState(int state, float normalizedTime) const;
    void FireEvents(int state, float fromNormalized, float toNormalized);
    void SendEvent(const AnimationEvent& e);
    void ApplyPose();
    void ResetParameters();

    const AnimatorController* controller_ = nullptr;
    std::unordered_map<std::string, Param> params_;  // entries stay where they are
    const AnimatorController* boundTo_ = nullptr;
    std::vector<const Param*> conditionParams_;  // any-state transitions', then each state's
    std::vector<size_t> stateConditions_;        // where each state's start among them
    std::vector<const Param*> blendParams_;      // each state's blend tree's
    int currentState_ = -1;
    float currentTime_ = 0.0f;    // normalised
    float currentFired_ = -1.0f;  // events fired up to this normalised time
    int nextState_ = -1;
    float nextTime_ = 0.0f;
    float nextFired_ = -1.0f;
    unsigned generation_ = 0;  // bumped on every state change
    float transitionElapsed_ = 0.0f;
    float transitionDuration_ = 0.0f;
    Pose fadeFrom_;  // the pose when the cross-fade started
    Pose pose_;
    bool bound_ = false;
    std::array<Transform*, kHumanBoneCount> bones_{};
    std::array<glm::vec3, kHumanBoneCount> restPosition_{};
    std::array<glm::quat, kHumanBoneCount> restRotation_{};
};

}  // namespace engine
