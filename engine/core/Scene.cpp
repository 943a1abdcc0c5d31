#include "engine/core/Scene.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

Scene::~Scene() {
    DestroyAll();
}

SceneObject& Scene::CreateObject(std::string objectName) {
    roots_.push_back(std::make_unique<SceneObject>(*this, std::move(objectName)));
    SceneObject& obj = *roots_.back();
    obj.RefreshActive(live_);
    return obj;
}

SceneObject* Scene::Find(const std::string& objectName) const {
    for (const auto& r : roots_)
        if (SceneObject* f = r->FindInChildren(objectName))
            return f;
    return nullptr;
}

void Scene::Activate() {
    Engine::DeferScope defer;
    live_ = true;
    for (size_t i = 0; i < roots_.size(); ++i)
        roots_[i]->RefreshActive(true);
    // Objects marked kept-alive while the scene was being built move over now that they woke.
    for (size_t i = 0; i < roots_.size();) {
        if (roots_[i]->keepAlivePending_ && !roots_[i]->isDestroyed()) {
            roots_[i]->keepAlivePending_ = false;
            KeepAlive(*roots_[i]);
            continue;
        }
        ++i;
    }
}

void Scene::DestroyAll() {
    // Destroys still queued may point into this scene: do them before anything is freed.
    Engine::Get().FlushDestroyed();
    if (roots_.empty())
        return;
    Engine::DeferScope defer;
    for (auto& r : roots_)
        r->MarkDestroyed();
    Engine::Get().routines().StopInactiveOwners();
    for (size_t i = 0; i < roots_.size(); ++i)
        roots_[i]->RunDestroyCallbacks();
    live_ = false;
    // Freed last, in reverse creation order, after every callback has run.
    while (!roots_.empty())
        roots_.pop_back();
}

std::unique_ptr<SceneObject> Scene::TakeRoot(SceneObject* obj) {
    auto it =
        std::find_if(roots_.begin(), roots_.end(), [obj](const auto& p) { return p.get() == obj; });
    RB_ASSERT(it != roots_.end(), "object is not a root of its scene");
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

SceneObject& CreateObject(std::string name, Transform* parent) {
    if (parent)
        return parent->gameObject().CreateChild(std::move(name));
    Scene* scene = Engine::Get().scenes().ActiveScene();
    RB_ASSERT(scene, "no active scene to create an object in");
    return scene->CreateObject(std::move(name));
}

SceneObject& Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent) {
    SceneObject& root = CreateObject(prefab.name, parent);
    // Built inactive so that every component of the copy exists before any of them wakes.
    root.SetActive(false);
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    if (prefab.build)
        prefab.build(root);
    root.SetActive(true);
    return root;
}

void Destroy(SceneObject* obj) {
    if (obj)
        Engine::Get().QueueDestroy(obj);
}

void Destroy(Component* component) {
    if (component)
        Engine::Get().QueueDestroy(component);
}

void KeepAlive(SceneObject& obj) {
    RB_ASSERT(obj.parentObject() == nullptr, "only root objects can be kept alive");
    if (obj.isDestroyed())
        return;
    Scene& keep = Engine::Get().scenes().KeepAliveScene();
    if (&obj.scene() == &keep)
        return;
    if (!obj.scene().isLive()) {
        // Asked during the scene's build: it wakes with its scene, then moves.
        obj.keepAlivePending_ = true;
        return;
    }
    auto owned = obj.scene().TakeRoot(&obj);
    // Every object of the subtree now belongs to the kept scene.
    std::vector<SceneObject*> stack{owned.get()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->scene_ = &keep;
        for (auto& c : o->children_)
            stack.push_back(c.get());
    }
    keep.roots_.push_back(std::move(owned));
}

}  // namespace engine
