#pragma once
// A node of a scene: a transform, a name, a tag, a layer, an active flag, and the
// components it owns. Children are owned by their parent; roots by their scene.
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class Scene;

class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    /// This object and every ancestor are active, its scene is live, and it is not destroyed.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool isDestroyed() const { return destroyed_; }
    bool CompareTag(const std::string& t) const { return tag == t; }

    /// Creates a child object (active) under this one, at local origin.
    SceneObject& CreateChild(std::string childName);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        SetCallbackMask(*raw, CallbackMaskOf<T>());
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parentObject())
            if (T* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        for (const auto& child : children_)
            child->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    SceneObject* parentObject() const;
    /// Moves whenever any object changes parent or gains or loses a component: what was
    /// looked up along a chain of parents holds while it stays.
    static uint64_t hierarchyVersion() { return hierarchyVersion_; }
    const std::vector<std::unique_ptr<SceneObject>>& childObjects() const { return children_; }
    /// Depth-first search of the subtree (this object included) by name.
    SceneObject* FindInChildren(const std::string& objectName);

private:
    // The frame loop only visits a component for the moments its type overrides.
    template <class T>
    static constexpr uint8_t CallbackMaskOf() {
        using Plain = void (Component::*)();
        uint8_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), Plain>)
            mask |= 0x1;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Plain>)
            mask |= 0x2;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Plain>)
            mask |= 0x4;
        return mask;
    }
    static void SetCallbackMask(Component& c, uint8_t mask);

    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class Engine;
    friend class Component;
    friend void KeepAlive(SceneObject& obj);

    void Attach(std::unique_ptr<Component> c);
    void SetParentObject(SceneObject* parent, bool worldPositionStays);
    /// Recomputes activeInHierarchy for this subtree and runs the callbacks of the change.
    void RefreshActive(bool parentActive);
    void MarkDestroyed();
    /// Disable and destroy callbacks of one component, then its routines and named calls.
    static void TearDown(Component* c);
    void DestroyComponentNow(Component* c);
    void RunDestroyCallbacks();
    bool ParentChainActive() const;

    static inline uint64_t hierarchyVersion_ = 0;
    Scene* scene_;
    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool keepAlivePending_ = false;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
};

}  // namespace engine

#include "engine/core/Component.h"
