#pragma once
// Position, rotation and scale of a scene object relative to its parent. The world is
// left-handed like the phone engine's: +x right, +y up, +z forward; angles in degrees.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    /// Re-parents; the object keeps its world pose unless `worldPositionStays` is false.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    bool IsChildOf(const Transform* ancestor) const;
    Transform* Find(const std::string& childName) const;

    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& local);
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& local);
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& local);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    /// Kept from the last read and made again only when this transform's local pose or an
    /// ancestor's, or its parent, has changed since (a write of the same bits is no change).
    const glm::mat4& localToWorldMatrix() const { return stale_ ? MakeWorld() : world_; }
    const glm::mat4& worldToLocalMatrix() const;
    /// Moves whenever localToWorldMatrix() would give another matrix: a key for caches of
    /// what depends on the world pose.
    uint64_t worldVersion() const {
        localToWorldMatrix();
        return worldVersion_;
    }
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

    /// Turns so that forward points at `target`.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
    void Rotate(const glm::vec3& eulerDegrees);
    void Translate(const glm::vec3& world) { SetPosition(position() + world); }

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    /// Marks this subtree's world matrices as to be made again.
    void Changed();
    const glm::mat4& MakeWorld() const;

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    // A change marks the whole subtree at once, so a read checks one flag, never the chain.
    // A fresh matrix leaves its parent fresh, so under a stale transform every descendant is
    // stale too and marking stops at the first one already marked. Versions come from one
    // process-wide count, so a new parent never repeats an old one's.
    mutable bool stale_ = true;
    mutable uint64_t worldVersion_ = 0;  // 0: not made yet
    mutable uint64_t inverseVersion_ = 0;
    mutable glm::mat4 world_{1.0f};
    mutable glm::mat4 inverse_{1.0f};
};

/// Euler angles in degrees, applied z, then x, then y (the phone engine's order).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);
/// Rotation whose forward (+z) looks along `direction`.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

}  // namespace engine
