#pragma once
#include "engine/core/Event.h"
#include "engine/core/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class LoadSceneMode { Single, Additive };

/// Progress of an asynchronous load: rises to 0.9 when the scene is built, holds there
/// until `allowSceneActivation`, then the scene goes live and `isDone` turns true.
class AsyncOperation {
public:
    float progress = 0.0f;
    bool allowSceneActivation = true;
    bool isDone = false;
    Event<> completed;

private:
    friend class SceneManager;
    int buildIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::unique_ptr<Scene> staged;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    void Register(int buildIndex, std::string name, Builder builder);
    /// Loads at the end of the current frame (at once when no frame is running).
    void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    /// Unloads at the end of the current frame (at once when no frame is running).
    void UnloadScene(Scene& scene);
    /// Unloads the loaded scene of `buildIndex` at the end of the frame; the operation is
    /// done once it has gone. Null when no such scene is loaded.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);
    Scene* ActiveScene() const { return active_; }
    Scene& KeepAliveScene();
    const std::vector<std::unique_ptr<Scene>>& loaded() const { return loaded_; }
    int sceneCountInBuild() const { return static_cast<int>(builders_.size()); }

    /// Frame loop hook: performs the loads requested during the frame.
    void ProcessPending();
    void UnloadAll();

private:
    std::unique_ptr<Scene> Build(int buildIndex);
    void Activate(std::unique_ptr<Scene> scene, LoadSceneMode mode);

    struct Entry {
        std::string name;
        Builder builder;
    };
    std::map<int, Entry> builders_;
    std::vector<std::unique_ptr<Scene>> loaded_;
    std::unique_ptr<Scene> keepAlive_;
    Scene* active_ = nullptr;
    std::vector<std::pair<int, LoadSceneMode>> pending_;
    std::vector<Scene*> pendingUnloads_;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
    std::vector<std::shared_ptr<AsyncOperation>> unloadOps_;
};

}  // namespace engine
