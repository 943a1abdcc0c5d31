#include "engine/core/Engine.h"

#include "engine/core/Assert.h"
#include "engine/core/InputObserver.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

Engine& Engine::Get() {
    // Never destroyed: exit-time teardown would run game callbacks after their data is gone.
    static Engine* engine = new Engine();
    return *engine;
}

template <class Hook>
void Engine::EachSystem(Hook hook) {
    // By index, adjusted by Add and RemoveSystem (a removal of the first system while it
    // runs wraps the index below zero, and the loop's step brings it back).
    size_t i = 0;
    walks_.push_back(&i);
    for (; i < systems_.size(); ++i)
        hook(*systems_[i]);
    walks_.pop_back();
}

void Engine::Reset(uint64_t seed) {
    scenes_.UnloadAll();
    routines_.Clear();
    invokes_.clear();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    fixedAccumulator_ = 0.0;
    quitRequested_ = false;
    startsDue_ = true;
    Time::Reset();
    Random::Seed(seed);
    // A loading screen of the last run may have switched the log off for the process.
    log::SetEnabled(true);
    EachSystem([](System& s) { s.Reset(); });
}

void Engine::AddSystem(System* system) {
    if (std::find(systems_.begin(), systems_.end(), system) != systems_.end())
        return;
    const auto at =
        std::upper_bound(systems_.begin(), systems_.end(), system,
                         [](const System* a, const System* b) { return a->order() < b->order(); });
    const size_t index = static_cast<size_t>(at - systems_.begin());
    systems_.insert(at, system);
    // A walk past the new place would meet its current system again: step it along.
    for (size_t* walk : walks_)
        if (index <= *walk)
            ++*walk;
}

void Engine::RemoveSystem(System* system) {
    const auto at = std::find(systems_.begin(), systems_.end(), system);
    if (at == systems_.end())
        return;
    const size_t index = static_cast<size_t>(at - systems_.begin());
    systems_.erase(at);
    // The walk's next step is at the same index when its current system, or one before it, left.
    for (size_t* walk : walks_)
        if (index <= *walk)
            --*walk;
}

void Engine::Register(Component* c) {
    c->registryIndex_ = registry_.size();
    registry_.push_back(c);
    if (c->callbacks_ & 0x1)
        AddTo(kUpdateList, c);
    if (c->callbacks_ & 0x2)
        AddTo(kFixedList, c);
    if (c->callbacks_ & 0x4)
        AddTo(kLateList, c);
    if (!c->started_) {
        AddTo(kStartList, c);
        startsDue_ = true;
    }
}

namespace {
bool Due(const Component* c) {
    return c->started() && c->isActiveAndEnabled();
}
}  // namespace

void Engine::AddTo(ListKind kind, Component* c) {
    c->listIndex_[kind] = lists_[kind].items.size();
    lists_[kind].items.push_back(c);
    lists_[kind].due.push_back(Due(c));
}

void Engine::Refresh(const Component* c) {
    for (int k : {kUpdateList, kFixedList, kLateList}) {
        ComponentList& list = lists_[k];
        const size_t i = c->listIndex_[k];
        if (i < list.items.size() && list.items[i] == c)
            list.due[i] = Due(c);
    }
}

void Engine::RemoveFrom(ListKind kind, Component* c) {
    ComponentList& list = lists_[kind];
    const size_t i = c->listIndex_[kind];
    if (i < list.items.size() && list.items[i] == c) {
        list.items[i] = nullptr;
        list.due[i] = 0;
        ++list.free;
    }
    c->listIndex_[kind] = static_cast<size_t>(-1);
}

void Engine::CompactLists() {
    for (int k = 0; k < kListCount; ++k) {
        ComponentList& list = lists_[k];
        if (list.free <= 64 || list.free * 2 <= list.items.size())
            continue;
        size_t kept = 0;
        for (size_t i = 0; i < list.items.size(); ++i) {
            if (Component* c = list.items[i]) {
                list.items[kept] = c;
                list.due[kept] = list.due[i];
                c->listIndex_[k] = kept++;
            }
        }
        list.items.resize(kept);
        list.due.resize(kept);
        list.free = 0;
    }
}

void Engine::Unregister(Component* c) {
    if (c->registryIndex_ < registry_.size() && registry_[c->registryIndex_] == c) {
        registry_[c->registryIndex_] = nullptr;
        ++freeSlots_;
    }
    c->registryIndex_ = static_cast<size_t>(-1);
    for (int k = 0; k < kListCount; ++k)
        RemoveFrom(static_cast<ListKind>(k), c);
    // Named calls of a freed component must never fire.
    CancelInvoke(c, {});
}

Engine::DeferScope::DeferScope() {
    ++Engine::Get().deferDepth_;
}

Engine::DeferScope::~DeferScope() {
    Engine& e = Engine::Get();
    if (--e.deferDepth_ == 0 && !e.inFrame_)
        e.FlushDestroyed();
}

void Engine::RunStarts() {
    // Only one that became active and enabled since the last pass can start: without one, the
    // pass over those still waiting (most on panels that are hidden) is skipped.
    if (!startsDue_)
        return;
    startsDue_ = false;
    // Index loop: a Start may create components, which then start in this same pass.
    ComponentList& pending = lists_[kStartList];
    for (size_t i = 0; i < pending.items.size(); ++i) {
        Component* c = pending.items[i];
        if (c && !c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            Refresh(c);
            RemoveFrom(kStartList, c);
            c->Start();
        }
    }
}

void Engine::Step(float unscaledDelta) {
    inFrame_ = true;
    ++Time::frameCount;
    Time::unscaledDeltaTime = unscaledDelta;
    Time::unscaledTime += unscaledDelta;
    Time::deltaTime = std::min(unscaledDelta, Time::maximumDeltaTime) * Time::timeScale;
    Time::time += Time::deltaTime;

    // 1. input
    EachSystem([](System& s) { s.Input(); });
    // 2. start
    RunStarts();
    // 3. physics in fixed steps of scaled time
    fixedAccumulator_ += Time::deltaTime;
    const double fixed = Time::fixedDeltaTime;
    int guard = 0;
    while (fixedAccumulator_ + 1e-9 >= fixed && guard++ < 16) {
        fixedAccumulator_ -= fixed;
        Time::inFixedStep = true;
        const ComponentList& fixedList = lists_[kFixedList];
        for (size_t i = 0; i < fixedList.items.size(); ++i)
            if (fixedList.due[i])
                fixedList.items[i]->FixedUpdate();
        EachSystem([](System& s) { s.FixedStep(Time::fixedDeltaTime); });
        Time::inFixedStep = false;
    }
    // 4. update, in creation order
    const ComponentList& updateList = lists_[kUpdateList];
    const size_t count = updateList.items.size();
    for (size_t i = 0; i < count; ++i)
        if (updateList.due[i])
            updateList.items[i]->Update();
    FlushDestroyed();
    // 5. routines and named delayed calls
    routines_.Step();
    StepInvokes();
    // 6. tweens
    EachSystem([](System& s) { s.AfterRoutines(); });
    // 7. late update
    const ComponentList& lateList = lists_[kLateList];
    for (size_t i = 0; i < lateList.items.size(); ++i)
        if (lateList.due[i])
            lateList.items[i]->LateUpdate();
    EachSystem([](System& s) { s.LateUpdate(); });
    FlushDestroyed();
    // 8. render
    EachSystem([](System& s) { s.Render(); });
    inFrame_ = false;
    scenes_.ProcessPending();
    FlushDestroyed();

    CompactLists();
    if (freeSlots_ > 64 && freeSlots_ * 2 > registry_.size()) {
        std::erase(registry_, nullptr);
        for (size_t i = 0; i < registry_.size(); ++i)
            registry_[i]->registryIndex_ = i;
        freeSlots_ = 0;
    }
}

void Engine::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        Step(dt);
}

void Engine::SetApplicationPaused(bool paused) {
    InputEvent e{paused ? InputEvent::Kind::Pause : InputEvent::Kind::Resume};
    InputObserver::Report(e);
    DeferScope defer;
    for (size_t i = 0; i < registry_.size(); ++i)
        if (Component* c = registry_[i]; c && c->isActiveAndEnabled())
            c->OnApplicationPause(paused);
}

void Engine::ScheduleInvoke(Component* c, const std::string& name, float delay) {
    invokes_.push_back({c, name, Time::time + std::max(0.0f, delay), false});
    ++c->invokeCount_;
}

void Engine::CancelInvoke(const Component* c, const std::string& name) {
    if (c->invokeCount_ == 0)
        return;
    for (auto& e : invokes_)
        if (!e.cancelled && e.component == c && (name.empty() || e.name == name)) {
            e.cancelled = true;
            --e.component->invokeCount_;
        }
}

bool Engine::IsInvoking(const Component* c, const std::string& name) const {
    if (c->invokeCount_ == 0)
        return false;
    for (const auto& e : invokes_)
        if (!e.cancelled && e.component == c && e.name == name)
            return true;
    return false;
}

void Engine::StepInvokes() {
    const size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || invokes_[i].dueTime > Time::time)
            continue;
        invokes_[i].cancelled = true;
        Component* c = invokes_[i].component;
        --c->invokeCount_;
        const std::string name = invokes_[i].name;
        if (c->destroyed_)
            continue;
        c->CallOperation(name);
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

void Engine::QueueDestroy(SceneObject* obj) {
    if (obj->isDestroyed())
        return;
    DeferScope defer;
    obj->MarkDestroyed();
    // Marked objects leave the hierarchy at once so that no routine of theirs runs again.
    obj->RefreshActive(false);
    routines_.StopInactiveOwners();
    destroyQueue_.push_back(obj);
}

void Engine::QueueDestroy(Component* c) {
    // A component of an object on its way out goes with the object.
    if (c->destroyed_ || c->gameObject().isDestroyed())
        return;
    if (std::find(componentDestroyQueue_.begin(), componentDestroyQueue_.end(), c) !=
        componentDestroyQueue_.end())
        return;
    DeferScope defer;
    componentDestroyQueue_.push_back(c);
}

void Engine::NotifyDestroyed(SceneObject& obj) {
    EachSystem([&obj](System& s) { s.ObjectDestroyed(obj); });
}

void Engine::FlushDestroyed() {
    // Destroys asked for by the callbacks below join this flush's loop instead of recursing.
    if (flushing_)
        return;
    flushing_ = true;
    ++deferDepth_;
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        // In the order asked for. A component whose object is queued too goes with the object.
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : components)
            if (!c->destroyed_ && !c->gameObject().isDestroyed())
                c->gameObject().DestroyComponentNow(c);
        if (destroyQueue_.empty())
            continue;
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        // Drop objects whose ancestor is also queued: freeing the ancestor frees them.
        // (A queued object's whole subtree is marked, so a marked parent means a queued ancestor.)
        std::vector<SceneObject*> roots;
        for (SceneObject* o : queue)
            if (SceneObject* parent = o->parentObject(); !parent || !parent->isDestroyed())
                roots.push_back(o);
        for (SceneObject* o : roots)
            o->RunDestroyCallbacks();
        for (SceneObject* o : roots) {
            if (SceneObject* parent = o->parentObject()) {
                std::erase(parent->transform().children_, &o->transform());
                auto& kids = parent->children_;
                auto it = std::find_if(kids.begin(), kids.end(),
                                       [o](const auto& p) { return p.get() == o; });
                if (it != kids.end()) {
                    std::unique_ptr<SceneObject> owned = std::move(*it);
                    kids.erase(it);
                }
            } else {
                std::unique_ptr<SceneObject> owned = o->scene().TakeRoot(o);
            }
        }
    }
    --deferDepth_;
    flushing_ = false;
}

}  // namespace engine
