/*
 * Builds the tables of clips, parameters, states and transitions that an Animator reads. States
 * are referred to by the index their Add call returns, so they have to be added before transitions
 * leave them. Lookups are linear and give the first match, or null or -1 when there is none.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/Assert.h"

#include <algorithm>

namespace engine {

AnimationClip& AnimatorController::AddClip(AnimationClip clip) {
    // Held by pointer so the clip's address survives growth of the vector; states and blend trees
    // keep raw pointers to it.
    clips.push_back(std::make_unique<AnimationClip>(std::move(clip)));
    return *clips.back();
}

const AnimationClip* AnimatorController::FindClip(const std::string& clipName) const {
    for (const auto& c : clips)
        if (c->name == clipName)
            return c.get();
    return nullptr;
}

// The first declaration of a name wins and later ones are ignored. A default of 1 gives both
// defaultFloat 1 and defaultBool true.
void AnimatorController::AddParameter(const std::string& parameterName, AnimatorParameterType type,
                                      float defaultValue) {
    for (auto& p : parameters)
        if (p.name == parameterName)
            return;
    AnimatorParameter p;
    p.name = parameterName;
    p.type = type;
    p.defaultFloat = defaultValue;
    p.defaultBool = defaultValue != 0.0f;
    parameters.push_back(std::move(p));
}

int AnimatorController::AddState(const std::string& stateName, const AnimationClip* clip,
                                 float speed) {
    AnimatorState s;
    s.name = stateName;
    s.clip = clip;
    s.speed = speed;
    states.push_back(std::move(s));
    return static_cast<int>(states.size()) - 1;
}

int AnimatorController::AddBlendState(const std::string& stateName, BlendTree1D tree, float speed) {
    // Animator takes the first and last child as the ends of the range and searches neighbours in
    // order, so the children must ascend by threshold.
    std::sort(tree.children.begin(), tree.children.end(),
              [](const auto& a, const auto& b) { return a.threshold < b.threshold; });
    AnimatorState s;
    s.name = stateName;
    s.blendTree = std::make_unique<BlendTree1D>(std::move(tree));
    s.speed = speed;
    states.push_back(std::move(s));
    return static_cast<int>(states.size()) - 1;
}

int AnimatorController::FindState(const std::string& stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName)
            return static_cast<int>(i);
    return -1;
}

const AnimatorParameter* AnimatorController::FindParameter(const std::string& parameterName) const {
    for (const auto& p : parameters)
        if (p.name == parameterName)
            return &p;
    return nullptr;
}

// The reference lets the caller adjust the transition, but adding another one to the same state
// may invalidate it. Only the source index is checked here; Animator ignores a destination out of
// range when the transition starts.
AnimatorTransition& AnimatorController::AddTransition(int from, int to,
                                                      std::vector<AnimatorCondition> conditions,
                                                      float durationSeconds) {
    RB_ASSERT(from >= 0 && from < static_cast<int>(states.size()), "transition from no state");
    AnimatorTransition t;
    t.destination = to;
    t.conditions = std::move(conditions);
    t.durationSeconds = durationSeconds;
    states[static_cast<size_t>(from)].transitions.push_back(std::move(t));
    return states[static_cast<size_t>(from)].transitions.back();
}

AnimatorTransition& AnimatorController::AddExitTransition(int from, int to, float exitTime,
                                                          float durationSeconds) {
    // With no conditions, the exit time alone decides when it is taken.
    AnimatorTransition& t = AddTransition(from, to, {}, durationSeconds);
    t.hasExitTime = true;
    t.exitTime = exitTime;
    return t;
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(
    int to, std::vector<AnimatorCondition> conditions, float durationSeconds) {
    AnimatorTransition t;
    t.destination = to;
    t.conditions = std::move(conditions);
    t.durationSeconds = durationSeconds;
    // Earlier entries take precedence, and all of them are tried before a state's own transitions.
    anyStateTransitions.push_back(std::move(t));
    return anyStateTransitions.back();
}

}  // namespace engine
