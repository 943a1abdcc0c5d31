/*
 * Turns registered builder functions into scenes and moves them in and out of the loaded set.
 * Building and activating are separate steps, so objects wake only in a finished scene. Requests
 * made during a frame are queued, and ProcessPending carries them out as unloads, then queued
 * loads, then asynchronous loads. It has to run with inFrame() false, or UnloadScene would only
 * queue the same scene again.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <utility>

namespace engine {

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
    // Registering an index again replaces its earlier entry.
    builders_[buildIndex] = Entry{std::move(name), std::move(builder)};
}

Scene& SceneManager::KeepAliveScene() {
    // Made on first use and live from the start. It is not in loaded_, so a Single load leaves it
    // alone.
    if (!keepAlive_) {
        keepAlive_ = std::make_unique<Scene>("KeepAlive", -1);
        keepAlive_->live_ = true;
    }
    return *keepAlive_;
}

std::unique_ptr<Scene> SceneManager::Build(int buildIndex) {
    auto it = builders_.find(buildIndex);
    RB_ASSERT(it != builders_.end(), "no scene registered at this build index");
    auto scene = std::make_unique<Scene>(it->second.name, buildIndex);
    // Built while not live: nothing wakes until the scene is activated.
    Scene* previous = active_;
    // The builder sees the new scene as the active one; the previous one is put back afterwards.
    active_ = scene.get();
    it->second.builder(*scene);
    active_ = previous;
    return scene;
}

void SceneManager::Activate(std::unique_ptr<Scene> scene, LoadSceneMode mode) {
    Engine::DeferScope defer;
    if (mode == LoadSceneMode::Single) {
        while (!loaded_.empty()) {
            // Taken out of loaded_ first, so callbacks run by DestroyAll no longer find it there.
            std::unique_ptr<Scene> old = std::move(loaded_.back());
            loaded_.pop_back();
            if (active_ == old.get())
                active_ = nullptr;
            old->DestroyAll();
        }
    }
    Scene* raw = scene.get();
    loaded_.push_back(std::move(scene));
    // An additive load takes over as active scene only when there is none.
    if (mode == LoadSceneMode::Single || !active_)
        active_ = raw;
    raw->Activate();
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    if (Engine::Get().inFrame()) {
        pending_.emplace_back(buildIndex, mode);
        return;
    }
    Activate(Build(buildIndex), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex = buildIndex;
    op->mode = mode;
    // Even outside a frame nothing is built here; the next ProcessPending does it.
    async_.push_back(op);
    return op;
}

void SceneManager::UnloadScene(Scene& scene) {
    // Inside a frame the caller may live in that scene: unload at the end of the frame.
    if (Engine::Get().inFrame()) {
        pendingUnloads_.push_back(&scene);
        return;
    }
    Engine::DeferScope defer;
    for (auto it = loaded_.begin(); it != loaded_.end(); ++it) {
        if (it->get() != &scene)
            continue;
        std::unique_ptr<Scene> owned = std::move(*it);
        loaded_.erase(it);
        // With A, B and C loaded and C active, unloading C makes B active.
        if (active_ == owned.get())
            active_ = loaded_.empty() ? nullptr : loaded_.back().get();
        owned->DestroyAll();
        return;
    }
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
    for (auto& owned : loaded_) {
        if (owned->buildIndex != buildIndex)
            continue;
        auto op = std::make_shared<AsyncOperation>();
        op->buildIndex = buildIndex;
        pendingUnloads_.push_back(owned.get());
        unloadOps_.push_back(op);
        // Outside a frame this works through the other queues too, and isDone is already true on
        // return.
        if (!Engine::Get().inFrame())
            ProcessPending();
        return op;
    }
    return nullptr;
}

void SceneManager::ProcessPending() {
    Engine::DeferScope defer;
    // Emptying the queue first lets callbacks add requests without disturbing the loop.
    auto unloads = std::move(pendingUnloads_);
    pendingUnloads_.clear();
    for (Scene* s : unloads)
        for (auto& owned : loaded_)
            if (owned.get() == s) {  // still loaded (a single load may have replaced it)
                UnloadScene(*s);
                // UnloadScene has erased from loaded_, so this loop's iterators are no longer
                // valid.
                break;
            }
    for (auto& op : std::exchange(unloadOps_, {})) {
        op->progress = 1.0f;
        op->isDone = true;
        op->completed.Invoke();
    }
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto [index, mode] : pending)
        Activate(Build(index), mode);

    // Asynchronous loads: build first (progress 0.9), activate once allowed.
    for (size_t i = 0; i < async_.size();) {
        // The copy keeps the operation alive after it is erased from async_ below.
        auto op = async_[i];
        if (!op->staged) {
            op->staged = Build(op->buildIndex);
            op->progress = 0.9f;
        }
        if (op->allowSceneActivation) {
            Activate(std::move(op->staged), op->mode);
            op->progress = 1.0f;
            op->isDone = true;
            async_.erase(async_.begin() + static_cast<long>(i));
            op->completed.Invoke();
            continue;
        }
        // Held back: the staged scene stays for a later pass, which skips the build.
        ++i;
    }
}

void SceneManager::UnloadAll() {
    Engine::DeferScope defer;
    // Operations dropped here do not complete: isDone stays false and completed is not raised.
    pending_.clear();
    pendingUnloads_.clear();
    unloadOps_.clear();
    // Staged scenes go now, not whenever their last operation handle is dropped.
    for (auto& op : async_)
        op->staged.reset();
    async_.clear();
    while (!loaded_.empty()) {
        std::unique_ptr<Scene> old = std::move(loaded_.back());
        loaded_.pop_back();
        old->DestroyAll();
    }
    active_ = nullptr;
    if (keepAlive_) {
        keepAlive_->DestroyAll();
        keepAlive_.reset();
    }
}

}  // namespace engine
