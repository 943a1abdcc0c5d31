/*
 * Keeps the object tree and the component callbacks in step. Attaching a component, switching an
 * object on or off and changing its parent follow one rule: a component wakes once, and is enabled
 * only while its object is active in the hierarchy. RefreshActive carries that state from parent
 * to child and runs the callbacks on the way down. Ownership runs through children_, while the
 * transforms hold a parallel set of raw links, so both must change together. Destruction marks a
 * subtree, runs its callbacks and frees it as separate steps.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string n)
    : name(std::move(n)), scene_(&scene), transform_(*this) {}

SceneObject::~SceneObject() {
    // Children first, then own components; callbacks have already run (RunDestroyCallbacks).
    children_.clear();
    components_.clear();
}

void SceneObject::SetCallbackMask(Component& c, uint8_t mask) {
    c.callbacks_ = mask;
}

SceneObject* SceneObject::parentObject() const {
    return transform_.parent_ ? &transform_.parent_->gameObject() : nullptr;
}

bool SceneObject::ParentChainActive() const {
    const SceneObject* p = parentObject();
    // The parent's flag already sums up its own ancestors and scene, so one step up is enough. A
    // root depends on its scene alone.
    if (p)
        return p->activeInHierarchy_;
    return scene_->isLive();
}

SceneObject& SceneObject::CreateChild(std::string childName) {
    auto child = std::make_unique<SceneObject>(*scene_, std::move(childName));
    SceneObject& ref = *child;
    ref.transform_.parent_ = &transform_;
    transform_.children_.push_back(&ref.transform_);
    children_.push_back(std::move(child));
    // The child is fully linked by now, because under an active parent this makes it active at
    // once.
    ref.RefreshActive(activeInHierarchy_);
    return ref;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    // Tells holders of cached parent-chain lookups that their results may be out of date.
    ++hierarchyVersion_;
    Engine::Get().Register(raw);
    // The caller gets `raw` back: a Destroy asked for in Awake/OnEnable must not free it first.
    Engine::DeferScope defer;
    // On an inactive object, Awake waits until RefreshActive first finds the object active.
    if (activeInHierarchy_) {
        raw->awoken_ = true;
        raw->Awake();
        // Awake may have disabled or destroyed the component or switched the object off, so all of
        // it is tested again. If Awake switched the object off and on, RefreshActive has already
        // called OnEnable, and enableCalled_ prevents a second call.
        if (raw->enabled_ && !raw->enableCalled_ && activeInHierarchy_ && !raw->destroyed_) {
            raw->enableCalled_ = true;
            raw->OnEnable();
        }
    }
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    Engine::DeferScope defer;
    const bool wasActive = activeInHierarchy_;
    // Under an inactive parent only activeSelf_ changes: SetActive(true) gives false && true,
    // which equals the current state, so no callback runs.
    RefreshActive(ParentChainActive());
    if (wasActive && !activeInHierarchy_)
        Engine::Get().routines().StopInactiveOwners();
}

void SceneObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !destroyed_;
    if (now != activeInHierarchy_) {
        // Set before the callbacks, so that they and any nested RefreshActive see the new state.
        activeInHierarchy_ = now;
        for (const auto& c : components_)
            Engine::Get().Refresh(c.get());
        if (now)
            Engine::Get().StartsMayBeDue();
        // Index loops: a callback may add components or children.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->destroyed_)
                continue;
            if (now) {
                if (!activeInHierarchy_)
                    break;  // a callback deactivated us again
                if (!c->awoken_) {
                    c->awoken_ = true;
                    c->Awake();
                }
                if (c->enabled_ && !c->enableCalled_ && activeInHierarchy_) {
                    c->enableCalled_ = true;
                    c->OnEnable();
                }
            } else if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
    }
    // Passes on the member, not `now`, since a callback may have changed it meanwhile. Children
    // whose state stays the same run no callbacks.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->RefreshActive(activeInHierarchy_);
}

void SceneObject::SetParentObject(SceneObject* parent, bool worldPositionStays) {
    RB_ASSERT(parent != this, "an object cannot be its own parent");
    RB_ASSERT(!parent || !parent->transform_.IsChildOf(&transform_),
              "re-parenting under a descendant");
    if (parentObject() == parent)
        return;
    ++hierarchyVersion_;
    // The world pose has to be read while the old parent links still stand.
    const glm::vec3 worldPos = transform_.position();
    const glm::quat worldRot = transform_.rotation();
    const glm::vec3 worldScale = transform_.lossyScale();

    std::unique_ptr<SceneObject> self;
    if (SceneObject* old = parentObject()) {
        auto it = std::find_if(old->children_.begin(), old->children_.end(),
                               [this](const auto& p) { return p.get() == this; });
        // Ownership moves out before the slot is erased; otherwise the erase would free this
        // object.
        self = std::move(*it);
        old->children_.erase(it);
        std::erase(old->transform_.children_, &transform_);
    } else {
        self = scene_->TakeRoot(this);
    }
    if (parent) {
        transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&transform_);
        parent->children_.push_back(std::move(self));
        scene_ = parent->scene_;
    } else {
        transform_.parent_ = nullptr;
        // An object without a parent becomes a root of the scene it was already in.
        scene_->roots_.push_back(std::move(self));
    }
    transform_.Changed();
    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
        // Per axis, world scale 2 under a parent of scale 4 gives local scale 0.5. Without
        // worldPositionStays the local values are kept and the object moves with its new parent.
        const glm::vec3 ps = parent ? parent->transform_.lossyScale() : glm::vec3(1.0f);
        transform_.SetLocalScale(worldScale / ps);
    }
    // The whole subtree now belongs to the new parent's scene.
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->scene_ = scene_;
        for (auto& c : o->children_)
            stack.push_back(c.get());
    }
    Engine::DeferScope defer;
    const bool wasActive = activeInHierarchy_;
    RefreshActive(ParentChainActive());
    if (wasActive && !activeInHierarchy_)
        Engine::Get().routines().StopInactiveOwners();
}

void SceneObject::MarkDestroyed() {
    if (destroyed_)
        return;
    // Only flags change here. enableCalled_ stays set, so TearDown still knows which components
    // are owed an OnDisable.
    destroyed_ = true;
    for (auto& c : children_)
        c->MarkDestroyed();
}

void SceneObject::RunDestroyCallbacks() {
    // Pre-order: this object's components (disable, then destroy), then each child.
    for (size_t i = 0; i < components_.size(); ++i)
        TearDown(components_[i].get());
    // Cleared after the components are torn down, so their callbacks still see the object as
    // active. Nothing is freed here.
    activeInHierarchy_ = false;
    for (const auto& c : components_)
        Engine::Get().Refresh(c.get());
    Engine::Get().NotifyDestroyed(*this);
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->RunDestroyCallbacks();
}

void SceneObject::TearDown(Component* c) {
    // Callbacks come in pairs: OnDisable only after OnEnable, OnDestroy only after Awake. A
    // repeated call finds the flags already changed and runs neither.
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
    }
    if (c->awoken_ && !c->destroyed_) {
        c->destroyed_ = true;
        Engine::Get().Refresh(c);
        c->OnDestroy();
    }
    // A component that never woke skips OnDestroy but is still marked and cut off from its
    // connections, named calls and routines.
    c->destroyed_ = true;
    Engine::Get().Refresh(c);
    c->connections_.clear();
    Engine::Get().CancelInvoke(c, {});
    // Routines die with their owner; a destroyed object still reads as active until here.
    Engine::Get().routines().StopAllOf(c);
}

void SceneObject::DestroyComponentNow(Component* c) {
    TearDown(c);
    // Looked up after TearDown, because its callbacks may have changed components_.
    auto it = std::find_if(components_.begin(), components_.end(),
                           [c](const auto& p) { return p.get() == c; });
    if (it != components_.end()) {
        components_.erase(it);
        ++hierarchyVersion_;
    }
}

SceneObject* SceneObject::FindInChildren(const std::string& objectName) {
    // The first match wins, parents before their children; inactive objects are searched too.
    if (name == objectName)
        return this;
    for (auto& c : children_)
        if (SceneObject* found = c->FindInChildren(objectName))
            return found;
    return nullptr;
}

}  // namespace engine
