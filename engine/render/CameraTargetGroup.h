#pragma once
// A weighted set of transforms that a virtual camera follows and frames.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Transform;

struct BoundingSphere {
    glm::vec3 center{0.0f};
    float radius = 0.0f;
};

class CameraTargetGroup : public Component {
public:
    struct Target {
        Transform* target = nullptr;
        float weight = 1.0f;
        float radius = 0.0f;
    };
    std::vector<Target> targets;

    ~CameraTargetGroup() override;
    void Awake() override;
    void OnDestroy() override;

    /// Adds `t`; a transform already in the group keeps its place and takes the new weight
    /// and radius (a member is never listed twice).
    void AddMember(Transform* t, float weight, float radius);
    /// Removing a transform that is not a member does nothing.
    void RemoveMember(Transform* t);
    /// Index in targets, or -1.
    int FindMember(const Transform* t) const;
    /// True when no member has a positive weight.
    bool IsEmpty() const;
    /// Centre = weighted mean of the members with positive weight; radius reaches the far
    /// side of every such member's own sphere. An empty group sits at its own position.
    BoundingSphere Sphere() const;
    glm::vec3 Position() const { return Sphere().center; }

    /// Drops members whose object is being destroyed (the camera system calls it).
    void ForgetObject(const SceneObject& obj);
};

}  // namespace engine
