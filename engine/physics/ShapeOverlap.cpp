#include "engine/physics/ShapeOverlap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Each shape is a core grown by a radius: a point (sphere), a segment (capsule) or a box
// whose edges the margin rounds.
struct Core {
    enum class Kind { Point, Segment, Box } kind = Kind::Point;
    glm::vec3 a{0.0f}, b{0.0f};  // point: a; segment: a-b; box: centre a
    glm::mat3 basis{1.0f};
    glm::vec3 half{0.0f};
    float radius = 0.0f;
};

Core CoreOf(const CastShape& s) {
    Core c;
    switch (s.kind) {
        case CastShape::Kind::Sphere:
            c.a = c.b = s.center;
            c.radius = s.radius;
            break;
        case CastShape::Kind::Capsule:
            c.kind = Core::Kind::Segment;
            c.a = s.center - s.axis * s.halfHeight;
            c.b = s.center + s.axis * s.halfHeight;
            c.radius = s.radius;
            break;
        case CastShape::Kind::Box:
            c.kind = Core::Kind::Box;
            c.a = s.center;
            c.basis = s.basis;
            c.half = glm::max(s.halfExtents - s.margin, 0.0f);
            c.radius = s.margin;
            break;
    }
    return c;
}

float SegmentSegmentDistance(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                             const glm::vec3& q2) {
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    constexpr float kTiny = 1e-12f;
    float s = 0.0f, t = 0.0f;
    if (a <= kTiny && e <= kTiny)
        return glm::length(r);
    if (a <= kTiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

float PointBoxDistance(const glm::vec3& local, const glm::vec3& h) {
    const glm::vec3 q = glm::clamp(local, -h, h);
    return glm::length(local - q);
}

glm::vec3 ToBox(const Core& box, const glm::vec3& p) {
    return glm::transpose(box.basis) * (p - box.a);
}

// The cores' distance, or a negative number where two boxes' cores overlap.
float CoreDistance(const Core& x, const Core& y);

float BoxBoxDistance(const Core& x, const Core& y) {
    // Separating axes first: overlapping cores have none.
    const glm::vec3 t = y.a - x.a;
    const auto separation = [&](const glm::vec3& axis) {
        const float len = glm::length(axis);
        if (len < 1e-6f)
            return -1e30f;  // parallel edges: the face axes cover them
        const glm::vec3 n = axis / len;
        float rx = 0.0f, ry = 0.0f;
        for (int i = 0; i < 3; ++i) {
            rx += x.half[i] * std::abs(glm::dot(x.basis[i], n));
            ry += y.half[i] * std::abs(glm::dot(y.basis[i], n));
        }
        return std::abs(glm::dot(t, n)) - rx - ry;
    };
    float most = -1e30f;
    for (int i = 0; i < 3; ++i) {
        most = std::max({most, separation(x.basis[i]), separation(y.basis[i])});
        for (int j = 0; j < 3; ++j)
            most = std::max(most, separation(glm::cross(x.basis[i], y.basis[j])));
    }
    if (most < 0.0f)
        return -1.0f;
    // Apart: the nearest points lie on an edge of one box or the other.
    float best = 1e30f;
    for (int pass = 0; pass < 2; ++pass) {
        const Core& from = pass == 0 ? x : y;
        const Core& to = pass == 0 ? y : x;
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (float su : {-1.0f, 1.0f})
                for (float sv : {-1.0f, 1.0f}) {
                    const glm::vec3 mid = from.a + from.basis[u] * (su * from.half[u]) +
                                          from.basis[v] * (sv * from.half[v]);
                    const glm::vec3 along = from.basis[axis] * from.half[axis];
                    best = std::min(best, SegmentBoxDistance(ToBox(to, mid - along),
                                                             ToBox(to, mid + along), to.half));
                }
        }
    }
    return best;
}

float CoreDistance(const Core& x, const Core& y) {
    using K = Core::Kind;
    if (x.kind == K::Box && y.kind == K::Box)
        return BoxBoxDistance(x, y);
    if (y.kind == K::Box)
        return x.kind == K::Point ? PointBoxDistance(ToBox(y, x.a), y.half)
                                  : SegmentBoxDistance(ToBox(y, x.a), ToBox(y, x.b), y.half);
    if (x.kind == K::Box)
        return CoreDistance(y, x);
    return SegmentSegmentDistance(x.a, x.b, y.a, y.b);  // points are segments of no length
}

}  // namespace

float SegmentBoxDistance(const glm::vec3& a, const glm::vec3& b, const glm::vec3& h) {
    // The squared distance along the segment is convex and quadratic between the points
    // where a coordinate crosses a face's plane (kept in order as they are found): the
    // least of each piece's minimum.
    const glm::vec3 d = b - a;
    std::array<float, 8> cuts{};
    int n = 0;
    cuts[static_cast<size_t>(n++)] = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f)
            continue;
        for (float side : {-h[i], h[i]}) {
            const float t = (side - a[i]) / d[i];
            if (t > 0.0f && t < 1.0f) {
                int k = n++;
                for (; k > 1 && cuts[static_cast<size_t>(k - 1)] > t; --k)
                    cuts[static_cast<size_t>(k)] = cuts[static_cast<size_t>(k - 1)];
                cuts[static_cast<size_t>(k)] = t;
            }
        }
    }
    cuts[static_cast<size_t>(n++)] = 1.0f;
    const auto distance = [&](float t) { return PointBoxDistance(a + d * t, h); };
    float best = std::min(distance(0.0f), distance(1.0f));
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[static_cast<size_t>(k)], t1 = cuts[static_cast<size_t>(k + 1)];
        if (t1 - t0 < 1e-9f)
            continue;
        const glm::vec3 mid = a + d * (0.5f * (t0 + t1));
        float qa = 0.0f, qb = 0.0f;  // the piece's square: qa t^2 + 2 qb t + const
        for (int i = 0; i < 3; ++i) {
            if (std::abs(mid[i]) <= h[i])
                continue;
            const float face = mid[i] > 0.0f ? h[i] : -h[i];
            qa += d[i] * d[i];
            qb += d[i] * (a[i] - face);
        }
        // No slope: the piece keeps one distance (zero where it runs inside the box).
        const float t = qa > 1e-12f ? std::clamp(-qb / qa, t0, t1) : t0;
        best = std::min(best, distance(t));
    }
    return best;
}

Overlap ShapesOverlap(const CastShape& a, const CastShape& b) {
    const Core x = CoreOf(a), y = CoreOf(b);
    const float reach = x.radius + y.radius;
    const float d = CoreDistance(x, y);
    // Within a hair of touching, the general test's own rounding decides.
    const float hair = 1e-4f + 1e-5f * reach;
    if (d < reach - hair)
        return Overlap::Overlapping;
    if (d > reach + hair)
        return Overlap::Apart;
    return Overlap::Unsure;
}

}  // namespace engine
