#pragma once
#include "engine/core/SceneObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A tree of scene objects. A scene is live once loaded and activated; objects of a scene
/// that is still being built or staged are not active in the hierarchy.
class Scene {
public:
    Scene(std::string sceneName, int index) : name(std::move(sceneName)), buildIndex(index) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string name;
    const int buildIndex;

    bool isLive() const { return live_; }
    SceneObject& CreateObject(std::string objectName);
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    /// Depth-first search by name over the whole scene.
    SceneObject* Find(const std::string& objectName) const;

private:
    friend class SceneObject;
    friend class SceneManager;
    friend class Engine;
    friend void KeepAlive(SceneObject& obj);
    void Activate();
    void DestroyAll();
    std::unique_ptr<SceneObject> TakeRoot(SceneObject* obj);

    bool live_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

/// A template that Instantiate copies: a function that fills a fresh root object.
struct Prefab {
    std::string name;
    std::function<void(SceneObject& root)> build;
};

/// Builds a copy of `prefab` at the world pose, under `parent` (or at the root of the active
/// scene). The copy's components wake only once the whole copy is built.
SceneObject& Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent = nullptr);
SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
/// Destroys at the end of the frame's update pass (or at the end of the frame).
void Destroy(SceneObject* obj);
void Destroy(Component* component);
/// Keeps a root object alive across scene loads.
void KeepAlive(SceneObject& obj);

}  // namespace engine
