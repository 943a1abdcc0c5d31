/*
 * Steps state machines that pick clips or blend trees, send their timed events and pose bones. One
 * shared system walks the registered animators and calls Advance, which binds bones and parameters
 * when needed, tries transitions, moves the normalised time on, fires the events passed, then
 * samples and applies a pose. Parameters set between steps sit in params_, and transition tests
 * and blend trees read them through pointers cached per controller. Event handlers may change the
 * state in the middle of a step, so generation_ tells the running step whether its play is still
 * the current one.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/View.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Must keep the order of AnimatorParameterType: declared types are cast to int and later compared
// with these.
enum : int { kFloat = 0, kInt = 1, kBool = 2, kTrigger = 3 };

// Steps every live animator after the routines, so the pose of a frame sees the
// parameters its updates and routines set, and late update sees the pose.
class AnimationSystem : public System {
public:
    AnimationSystem() : System(SystemOrder::Animation) {}
    static AnimationSystem& Get() {
        // Never deleted, so an animator destroyed during static teardown can still call Remove.
        static AnimationSystem* system = new AnimationSystem();
        return *system;
    }
    void Add(Animator* a) {
        Engine::Get().AddSystem(this);
        if (std::find(animators_.begin(), animators_.end(), a) == animators_.end())
            animators_.push_back(a);
    }
    // During a step the slot is only nulled, because erasing would shift the entries the index
    // loop has yet to reach; AfterRoutines erases the nulls at the end. Removing an animator twice
    // does nothing.
    void Remove(Animator* a) {
        for (auto& p : animators_)
            if (p == a)
                p = nullptr;
        if (depth_ == 0)
            std::erase(animators_, nullptr);
    }
    // Bones may lie outside the animator's own object, so each registered animator is asked to
    // drop the transform.
    void ObjectDestroyed(SceneObject& obj) override {
        for (Animator* a : animators_)
            if (a)
                a->ForgetBone(obj.transform());
    }
    void AfterRoutines() override {
        ++depth_;
        const bool seen = View::fresh();
        // Index loop: an event may add animators (they start next frame) or remove them.
        const size_t n = animators_.size();
        for (size_t i = 0; i < n; ++i) {
            Animator* a = animators_[i];
            if (!a || !a->isActiveAndEnabled())
                continue;
            const float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime
                                 ? Time::unscaledDeltaTime
                                 : Time::deltaTime;
            a->Advance(dt * a->speed, seen ? Posing(*a, i) : true);
        }
        --depth_;
        std::erase(animators_, nullptr);
    }

private:
    // A fighter under a tenth of the picture's height is posed every other frame, one out
    // of the picture every fourth; staggered so the work spreads over the frames.
    static bool Posing(const Animator& a, size_t index) {
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        const float share = View::current().ScreenHeight(a.transform().position() + up, 1.2f);
        const int64_t every = share <= 0.0f ? 4 : share < kSmallShare ? 2 : 1;
        // Adding the index shifts the turn: with every = 4, index 0 is posed on frames 0, 4, 8 and
        // index 1 on frames 3, 7, 11.
        return (Time::frameCount + static_cast<int64_t>(index)) % every == 0;
    }
    static constexpr float kSmallShare = 0.1f;

    std::vector<Animator*> animators_;
    int depth_ = 0;
};

// Eases a fade in and out with zero slope at both ends: 0.25 gives 0.156, 0.5 gives 0.5.
float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

Animator::Animator(const AnimatorController* controller) : controller_(controller) {
    ResetParameters();
}

Animator::~Animator() {
    AnimationSystem::Get().Remove(this);
}

void Animator::Awake() {
    AnimationSystem::Get().Add(this);
}

// The destructor removes it as well, which covers an animator that is deleted without this call.
void Animator::OnDestroy() {
    AnimationSystem::Get().Remove(this);
}

// With no current state, the next Advance enters the new default state and, as boundTo_ differs,
// looks the parameters up again. Bones and the last pose are kept.
void Animator::SetController(const AnimatorController* controller) {
    controller_ = controller;
    currentState_ = -1;
    nextState_ = -1;
    ResetParameters();
}

// Overwrites entries in place and never erases them, since the bound condition and blend pointers
// refer to them. Values set earlier for declared parameters are lost; undeclared ones stay. A
// trigger starts unset whatever its default.
void Animator::ResetParameters() {
    if (!controller_)
        return;
    for (const auto& p : controller_->parameters) {
        Param& q = params_[p.name];
        q.type = static_cast<int>(p.type);
        q.value = p.defaultFloat;
        q.velocity = 0.0f;
        q.flag = p.type == AnimatorParameterType::Bool && p.defaultBool;
    }
}

// Finds or creates the entry for a setter. The type of an existing or declared parameter wins over
// the one passed in, so SetFloat on a declared Int leaves it an Int.
Animator::Param& Animator::Touch(const std::string& name, int type) {
    auto it = params_.find(name);
    if (it != params_.end())
        return it->second;
    Param& p = params_[name];
    p.type = type;
    if (!controller_)
        return p;
    if (const AnimatorParameter* declared = controller_->FindParameter(name)) {
        p.type = static_cast<int>(declared->type);
        p.value = declared->defaultFloat;
        p.flag = declared->type == AnimatorParameterType::Bool && declared->defaultBool;
    } else {
        // Most likely a typo against the clips' contract: say so once, and keep the value
        // so the caller can still read it back.
        RB_LOG_WARN("animator: {} has no parameter \"{}\"", controller_->name, name);
    }
    return p;
}

const Animator::Param* Animator::Find(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetFloat(const std::string& name, float value) {
    Param& p = Touch(name, kFloat);
    p.value = value;
    p.velocity = 0.0f;
}

void Animator::SetFloat(const std::string& name, float target, float dampTime, float deltaTime) {
    Param& p = Touch(name, kFloat);
    if (dampTime <= 0.0f) {
        p.value = target;
        p.velocity = 0.0f;
        return;
    }
    if (deltaTime <= 0.0f)
        return;
    // Critically damped spring (the closed form games use for smooth following): never
    // overshoots, settles in about dampTime whatever the frame rate.
    const float omega = 2.0f / dampTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = p.value - target;
    const float temp = (p.velocity + omega * change) * deltaTime;
    p.velocity = (p.velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step has passed the target from either side, and also when value and target
    // were already equal; snapping then stops the spring from swinging back.
    if ((target - p.value > 0.0f) == (out > target)) {
        out = target;
        p.velocity = 0.0f;
    }
    p.value = out;
}

float Animator::GetFloat(const std::string& name) const {
    const Param* p = Find(name);
    return p ? p->value : 0.0f;
}

void Animator::SetInteger(const std::string& name, int value) {
    // Integers share the float field so that conditions compare one kind of value; they are exact
    // up to 2^24 in magnitude.
    Touch(name, kInt).value = static_cast<float>(value);
}

int Animator::GetInteger(const std::string& name) const {
    const Param* p = Find(name);
    return p ? static_cast<int>(std::lround(p->value)) : 0;
}

void Animator::SetBool(const std::string& name, bool value) {
    Touch(name, kBool).flag = value;
}

bool Animator::GetBool(const std::string& name) const {
    const Param* p = Find(name);
    return p && p->flag;
}

void Animator::SetTrigger(const std::string& name) {
    Touch(name, kTrigger).flag = true;
}

// Looks the name up directly instead of through Touch, so clearing an unknown trigger neither
// creates an entry nor warns.
void Animator::ResetTrigger(const std::string& name) {
    auto it = params_.find(name);
    if (it != params_.end())
        it->second.flag = false;
}

bool Animator::GetTrigger(const std::string& name) const {
    const Param* p = Find(name);
    return p && p->flag;
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
    const int s = controller_ ? controller_->FindState(stateName) : -1;
    RB_CHECK(s >= 0, , "animator: no state \"{}\"", stateName);
    // Drops a running cross-fade; otherwise Advance would go on stepping its destination instead
    // of the state entered here.
    nextState_ = -1;
    EnterState(s, normalizedTime);
}

// Names the destination during a cross-fade, and the default state before the first step has
// entered one. The reference points into the controller, so it lasts no longer than that state
// does.
const std::string& Animator::currentStateName() const {
    static const std::string none;
    if (!controller_)
        return none;
    const int s = nextState_ >= 0 ? nextState_ : currentState_;
    if (s < 0)
        return controller_->states.empty()
                   ? none
                   : controller_->states[static_cast<size_t>(controller_->defaultState)].name;
    return controller_->states[static_cast<size_t>(s)].name;
}

bool Animator::IsInState(const std::string& stateName) const {
    return currentStateName() == stateName;
}

// Not wrapped for loops: 2.5 is halfway through the third cycle.
float Animator::currentNormalizedTime() const {
    return nextState_ >= 0 ? nextTime_ : currentTime_;
}

// The old bones must be restored before the search, because the same bones may be found again and
// their animated position would then be recorded as rest. A bone that is not found stays null and
// is skipped when posing.
void Animator::Rebind() {
    // Bones left behind go back to their rest pose, so binding them again later (a body
    // shown again) takes the true rest and not the last animated frame.
    if (bound_)
        for (size_t i = 0; i < kHumanBoneCount; ++i)
            if (bones_[i]) {
                bones_[i]->SetLocalPosition(restPosition_[i]);
                bones_[i]->SetLocalRotation(restRotation_[i]);
            }
    SceneObject& root = skeletonRoot ? *skeletonRoot : gameObject();
    for (size_t i = 0; i < kHumanBoneCount; ++i) {
        SceneObject* o = root.FindInChildren(std::string(kHumanBoneNames[i]));
        bones_[i] = o ? &o->transform() : nullptr;
        if (o) {
            restPosition_[i] = o->transform().localPosition();
            restRotation_[i] = o->transform().localRotation();
        }
    }
    bound_ = true;
}

// Keeps Rebind and ApplyPose from touching a destroyed transform. The slot stays empty until the
// next Rebind.
void Animator::ForgetBone(const Transform& t) {
    for (Transform*& b : bones_)
        if (b == &t)
            b = nullptr;
}

void Animator::EnterState(int state, float normalizedTime) {
    currentState_ = state;
    currentTime_ = normalizedTime;
    // FireEvents leaves out its lower bound, so -1 lets an event at time 0 fire on a fresh start,
    // while a start at 0.5 skips the events at or before 0.5.
    currentFired_ = normalizedTime > 0.0f ? normalizedTime : -1.0f;
    ++generation_;
}

// Seconds that one unit of normalised time lasts at state speed 1. Advance divides by it, so it is
// kept above zero. A blend tree mixes its neighbours' lengths: 1.0 s at threshold 0 and 0.6 s at
// threshold 1 give 0.8 s for a value of 0.5.
float Animator::StateLength(int state) const {
    const AnimatorState& s = controller_->states[static_cast<size_t>(state)];
    if (s.clip)
        return s.clip->length > 0.0f ? s.clip->length : 1.0f;
    if (s.blendTree && !s.blendTree->children.empty()) {
        const auto& kids = s.blendTree->children;
        const float v = BlendValue(state);
        if (v <= kids.front().threshold)
            return std::max(kids.front().clip->length / kids.front().timeScale, 0.01f);
        if (v >= kids.back().threshold)
            return std::max(kids.back().clip->length / kids.back().timeScale, 0.01f);
        for (size_t i = 1; i < kids.size(); ++i) {
            if (v <= kids[i].threshold) {
                // Values at or outside the end thresholds have returned already, so a left
                // neighbour exists. The tiny floor avoids dividing by zero when two thresholds are
                // equal.
                const float w = (v - kids[i - 1].threshold) /
                                std::max(kids[i].threshold - kids[i - 1].threshold, 1e-6f);
                const float a = kids[i - 1].clip->length / kids[i - 1].timeScale;
                const float b = kids[i].clip->length / kids[i].timeScale;
                return std::max(a + (b - a) * w, 0.01f);
            }
        }
    }
    return 1.0f;
}

Pose Animator::SampleState(int state, float normalizedTime) const {
    const AnimatorState& s = controller_->states[static_cast<size_t>(state)];
    if (s.clip) {
        // A clip that plays once holds its end, however far the time runs on. A looping one is
        // sampled past its length: 2.25 cycles of a 2 s clip ask for 4.5 s.
        const float t = s.clip->loop ? normalizedTime : std::clamp(normalizedTime, 0.0f, 1.0f);
        return s.clip->SampleBaked(t * s.clip->length);
    }
    if (!s.blendTree || s.blendTree->children.empty())
        return Pose{};
    // Children run in step (same normalised time), so a walk and a run keep their feet.
    const auto& kids = s.blendTree->children;
    auto sample = [&](const BlendTree1D::Child& c) {
        return c.clip->SampleBaked(normalizedTime * c.clip->length);
    };
    const float v = BlendValue(state);
    if (v <= kids.front().threshold)
        return sample(kids.front());
    if (v >= kids.back().threshold)
        return sample(kids.back());
    for (size_t i = 1; i < kids.size(); ++i) {
        if (v <= kids[i].threshold) {
            const float w = (v - kids[i - 1].threshold) /
                            std::max(kids[i].threshold - kids[i - 1].threshold, 1e-6f);
            return BlendPoses(sample(kids[i - 1]), sample(kids[i]), w);
        }
    }
    return sample(kids.back());
}

// The state must have a blend tree, which both callers check first. A parameter that was never set
// nor declared counts as 0.
float Animator::BlendValue(int state) const {
    const AnimatorState& s = controller_->states[static_cast<size_t>(state)];
    const Param* p = Kept(blendParams_[static_cast<size_t>(state)], s.blendTree->parameter);
    return p ? p->value : 0.0f;
}

// Flattens the parameters of all conditions into one array in transition order. If the any-state
// transitions hold three conditions and state 0 holds one, stateConditions_ begins 3, 4. Names
// without an entry are stored as null, and Kept looks those up at each use.
void Animator::BindParameters() {
    boundTo_ = controller_;
    conditionParams_.clear();
    stateConditions_.clear();
    blendParams_.clear();
    auto bind = [&](const std::vector<AnimatorTransition>& transitions) {
        for (const AnimatorTransition& t : transitions)
            for (const AnimatorCondition& c : t.conditions)
                conditionParams_.push_back(Find(c.parameter));
    };
    bind(controller_->anyStateTransitions);
    for (const AnimatorState& s : controller_->states) {
        stateConditions_.push_back(conditionParams_.size());
        bind(s.transitions);
        blendParams_.push_back(s.blendTree ? Find(s.blendTree->parameter) : nullptr);
    }
}

// All conditions must hold, so an empty list passes; exit transitions rely on that. A parameter
// without an entry fails its condition, even for IfNot.
bool Animator::ConditionsHold(const AnimatorTransition& t, const Param* const* params) const {
    for (size_t i = 0; i < t.conditions.size(); ++i) {
        const AnimatorCondition& c = t.conditions[i];
        const Param* p = Kept(params[i], c.parameter);
        if (!p)
            return false;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = p->flag;
                break;
            case ConditionMode::IfNot:
                ok = !p->flag;
                break;
            case ConditionMode::Greater:
                ok = p->value > c.threshold;
                break;
            case ConditionMode::Less:
                ok = p->value < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = p->value == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = p->value != c.threshold;
                break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Clears only the triggers this transition names; bools stay, and so do triggers that other
// transitions wait for.
void Animator::TakeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        auto it = params_.find(c.parameter);
        if (it != params_.end() && it->second.type == kTrigger)
            it->second.flag = false;
    }
}

// Starts at most one transition per step: any-state ones come first, then the state's own, each in
// the order added. Advance skips this during a cross-fade, so a trigger set meanwhile waits until
// the fade is over.
bool Animator::TryTransitions() {
    const bool anyState = controller_->states[static_cast<size_t>(currentState_)].acceptsAnyState;
    const Param* const* params = conditionParams_.data();
    for (const AnimatorTransition& t : controller_->anyStateTransitions) {
        if (!anyState)
            break;
        const Param* const* own = params;
        // Moved on before any continue, or the later transitions would read the wrong parameters.
        // Breaking out early is fine, as the second loop sets its own start.
        params += t.conditions.size();
        if (t.destination == currentState_ && !t.canTransitionToSelf)
            continue;
        // The time keeps growing over loops, so once a looping state has passed exitTime this test
        // stays open in later cycles too.
        if (t.hasExitTime && currentTime_ < t.exitTime)
            continue;
        if (ConditionsHold(t, own)) {
            StartTransition(t);
            return true;
        }
    }
    params = conditionParams_.data() + stateConditions_[static_cast<size_t>(currentState_)];
    for (const AnimatorTransition& t :
         controller_->states[static_cast<size_t>(currentState_)].transitions) {
        const Param* const* own = params;
        params += t.conditions.size();
        if (t.hasExitTime && currentTime_ < t.exitTime)
            continue;
        if (ConditionsHold(t, own)) {
            StartTransition(t);
            return true;
        }
    }
    return false;
}

void Animator::StartTransition(const AnimatorTransition& t) {
    // Done before the kinds of transition part ways, so a cut uses up its triggers just as a fade
    // does.
    TakeTriggers(t);
    if (t.destination < 0 || t.destination >= static_cast<int>(controller_->states.size()))
        return;
    if (t.durationSeconds <= 0.0f) {
        EnterState(t.destination, 0.0f);
        return;
    }
    // The fade starts from this frozen pose: the old state's time stops and it sends no further
    // events. After steps without posing, the pose can be a few frames old.
    fadeFrom_ = pose_;
    nextState_ = t.destination;
    nextTime_ = 0.0f;
    nextFired_ = -1.0f;
    transitionElapsed_ = 0.0f;
    transitionDuration_ = t.durationSeconds;
    ++generation_;
}

void Animator::FireEvents(int state, float fromNormalized, float toNormalized) {
    const AnimatorState& s = controller_->states[static_cast<size_t>(state)];
    if (!s.clip || s.clip->events.empty() || toNormalized <= fromNormalized)
        return;
    const float len = s.clip->length > 0.0f ? s.clip->length : 1.0f;
    const unsigned gen = generation_;
    // Cycle by cycle, so a looping clip fires its events once per loop; a clip that plays
    // once fires each event once, at the first frame that reaches its time.
    const int firstCycle =
        s.clip->loop ? static_cast<int>(std::floor(std::max(fromNormalized, 0.0f))) : 0;
    const int lastCycle = s.clip->loop ? static_cast<int>(std::floor(toNormalized)) : 0;
    for (int cycle = firstCycle; cycle <= lastCycle; ++cycle) {
        for (const AnimationEvent& e : s.clip->events) {
            // For a looping 2 s clip with an event at 0.5 s, a step from 0.9 to 1.3 checks 0.25
            // and 1.25 and fires only the second. The open lower and closed upper bound keep an
            // event on the border of two steps from firing twice.
            const float at = static_cast<float>(cycle) + std::clamp(e.time / len, 0.0f, 1.0f);
            if (at > fromNormalized && at <= toNormalized) {
                SendEvent(e);
                if (gen != generation_)
                    return;  // a handler changed the state: the rest belongs to no play
            }
        }
    }
}

void Animator::SendEvent(const AnimationEvent& e) {
    SceneObject& owner = gameObject();
    // To every component on the object with an operation of that name. Index loop: an
    // operation may add components.
    const OperationArgs args{e.floatParameter, e.intParameter, e.stringParameter};
    for (size_t i = 0; i < owner.components().size(); ++i)
        owner.components()[i]->CallOperation(e.functionName, args);
    onAnimationEvent.Invoke(e);
}

// Each stage needs the one before it: binding precedes any parameter read, and a state must be
// entered before transitions index by it. A transition started here already receives this step's
// time.
void Animator::Advance(float deltaTime, bool posing) {
    if (!controller_ || controller_->states.empty())
        return;
    if (!bound_) {
        Rebind();
        posing = true;  // never shown in the rest pose
    }
    if (boundTo_ != controller_)
        BindParameters();
    if (currentState_ < 0)
        EnterState(controller_->defaultState, 0.0f);

    if (nextState_ < 0)
        TryTransitions();

    const float dt = std::max(deltaTime, 0.0f);
    if (nextState_ >= 0) {
        const AnimatorState& s = controller_->states[static_cast<size_t>(nextState_)];
        // Seconds become clip lengths: 0.1 s at speed 1 in a 2 s clip adds 0.05.
        nextTime_ += dt * s.speed / StateLength(nextState_);
        const unsigned gen = generation_;
        FireEvents(nextState_, nextFired_, nextTime_);
        // If a handler started another play, the times and markers now belong to it and must not
        // be overwritten.
        if (gen == generation_) {
            nextFired_ = nextTime_;
            transitionElapsed_ += dt;
            if (transitionElapsed_ >= transitionDuration_) {
                // Copied rather than passed to EnterState, which would restart the clip and fire
                // its early events again.
                currentState_ = nextState_;
                currentTime_ = nextTime_;
                currentFired_ = nextFired_;
                nextState_ = -1;
            }
        }
    } else {
        const AnimatorState& s = controller_->states[static_cast<size_t>(currentState_)];
        currentTime_ += dt * s.speed / StateLength(currentState_);
        const unsigned gen = generation_;
        FireEvents(currentState_, currentFired_, currentTime_);
        if (gen == generation_)
            currentFired_ = currentTime_;
    }

    if (!posing)
        return;
    if (nextState_ >= 0) {
        // A 0.2 s fade that is 0.05 s in gives 0.25, eased to a weight of 0.156 for the
        // destination.
        const float w = SmoothStep(transitionElapsed_ / std::max(transitionDuration_, 1e-6f));
        pose_ = BlendPoses(fadeFrom_, SampleState(nextState_, nextTime_), w);
    } else {
        pose_ = SampleState(currentState_, currentTime_);
    }
    ApplyPose();
}

// Built from the rest pose each time, so nothing accumulates between steps. The pose's rotation is
// applied within the bone's rest orientation, and its offset is added in the parent's space.
void Animator::ApplyPose() {
    for (size_t i = 0; i < kHumanBoneCount; ++i) {
        Transform* t = bones_[i];
        if (!t)
            continue;
        t->SetLocalRotation(restRotation_[i] * pose_.bones[i].rotation);
        t->SetLocalPosition(restPosition_[i] + pose_.bones[i].offset);
    }
}

}  // namespace engine
