#pragma once
// The asset an Animator plays: parameters, states with their clips or blend trees, and the
// transitions between them. Built in code (see BrawlerClips.h); shared by every animator
// that plays it, so it is never changed while in use.
#include "engine/anim/AnimationClip.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

/// `If` holds for a set trigger or a true bool; Greater/Less compare a float or int.
struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int destination = -1;  // state index
    std::vector<AnimatorCondition> conditions;
    /// When set, the transition waits for the state's normalised time to reach exitTime.
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float durationSeconds = 0.1f;  // the cross-fade
    /// Any-state transitions only: whether it may restart the state it comes from.
    bool canTransitionToSelf = false;
};

/// Children blended by one float: the two neighbours around the value share the weight.
struct BlendTree1D {
    std::string parameter;
    struct Child {
        const AnimationClip* clip = nullptr;
        float threshold = 0.0f;
        float timeScale = 1.0f;
    };
    std::vector<Child> children;  // sorted by threshold
};

struct AnimatorState {
    std::string name;
    const AnimationClip* clip = nullptr;  // or a blend tree
    std::unique_ptr<BlendTree1D> blendTree;
    float speed = 1.0f;
    std::vector<AnimatorTransition> transitions;
    /// False for end states (knocked out, dead): any-state transitions never leave them.
    bool acceptsAnyState = true;
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    int defaultState = 0;
    /// The controller owns the clips its states play.
    std::vector<std::unique_ptr<AnimationClip>> clips;

    AnimationClip& AddClip(AnimationClip clip);
    const AnimationClip* FindClip(const std::string& clipName) const;
    void AddParameter(const std::string& parameterName, AnimatorParameterType type,
                      float defaultValue = 0.0f);
    int AddState(const std::string& stateName, const AnimationClip* clip, float speed = 1.0f);
    int AddBlendState(const std::string& stateName, BlendTree1D tree, float speed = 1.0f);
    int FindState(const std::string& stateName) const;
    const AnimatorParameter* FindParameter(const std::string& parameterName) const;
    AnimatorTransition& AddTransition(int from, int to, std::vector<AnimatorCondition> conditions,
                                      float durationSeconds = 0.1f);
    AnimatorTransition& AddExitTransition(int from, int to, float exitTime,
                                          float durationSeconds = 0.1f);
    AnimatorTransition& AddAnyStateTransition(int to, std::vector<AnimatorCondition> conditions,
                                              float durationSeconds = 0.1f);
};

}  // namespace engine
