#include "engine/physics/CastGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

std::optional<float> RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float R,
                               float maxT) {
    const glm::vec3 m = o - c;
    const float b = glm::dot(m, d);
    const float cc = glm::dot(m, m) - R * R;
    if (cc < 0.0f || b > 0.0f)
        return std::nullopt;
    const float disc = b * b - cc;
    if (disc < 0.0f)
        return std::nullopt;
    const float t = std::max(-b - std::sqrt(disc), 0.0f);
    if (t > maxT)
        return std::nullopt;
    return t;
}

glm::vec3 ClosestOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 < 1e-12f)
        return a;
    return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

std::optional<float> RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a,
                                const glm::vec3& b, float R, float maxT) {
    std::optional<float> best;
    const auto keep = [&](std::optional<float> t) {
        if (t && (!best || *t < *best))
            best = t;
    };
    const glm::vec3 axis = b - a;
    const float len = glm::length(axis);
    if (len > 1e-6f) {
        const glm::vec3 u = axis / len;
        const glm::vec3 dp = d - u * glm::dot(d, u);
        const glm::vec3 mp = (o - a) - u * glm::dot(o - a, u);
        const float A = glm::dot(dp, dp);
        const float B = glm::dot(mp, dp);
        const float C = glm::dot(mp, mp) - R * R;
        if (A > 1e-12f && C >= 0.0f && B < 0.0f) {
            const float disc = B * B - A * C;
            if (disc >= 0.0f) {
                const float t = (-B - std::sqrt(disc)) / A;
                const float along = glm::dot(o + d * t - a, u);
                if (t <= maxT && along >= 0.0f && along <= len)
                    keep(std::max(t, 0.0f));
            }
        }
    }
    keep(RaySphere(o, d, a, R, maxT));
    keep(RaySphere(o, d, b, R, maxT));
    return best;
}

bool SphereOverlapsShape(const glm::vec3& o, float r, const CastShape& s) {
    switch (s.kind) {
        case CastShape::Kind::Sphere: {
            const float R = r + s.radius;
            return glm::dot(o - s.center, o - s.center) < R * R;
        }
        case CastShape::Kind::Capsule: {
            const glm::vec3 a = s.center - s.axis * s.halfHeight;
            const glm::vec3 b = s.center + s.axis * s.halfHeight;
            const float R = r + s.radius;
            const glm::vec3 q = ClosestOnSegment(o, a, b);
            return glm::dot(o - q, o - q) < R * R;
        }
        case CastShape::Kind::Box: {
            const glm::vec3& h = s.halfExtents;
            const glm::vec3 local = glm::transpose(s.basis) * (o - s.center);
            const glm::vec3 q = glm::clamp(local, -h, h);
            return glm::dot(local - q, local - q) < r * r || local == q;
        }
    }
    return false;
}

namespace {

std::optional<CastHit> SphereCastBox(const glm::vec3& o, const glm::vec3& d, float r, float maxT,
                                     const CastShape& s) {
    // In the box's frame: the slabs of the box grown by r give the entry; where that lands
    // beyond two faces, the rounded edge (a capsule) decides.
    const glm::vec3& h = s.halfExtents;
    const glm::mat3 toLocal = glm::transpose(s.basis);
    const glm::vec3 lo = toLocal * (o - s.center);
    const glm::vec3 ld = toLocal * d;
    const glm::vec3 e = h + r;
    float tEnter = 0.0f, tExit = maxT;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(ld[i]) < 1e-9f) {
            if (lo[i] < -e[i] || lo[i] > e[i])
                return std::nullopt;
            continue;
        }
        float t0 = (-e[i] - lo[i]) / ld[i];
        float t1 = (e[i] - lo[i]) / ld[i];
        if (t0 > t1)
            std::swap(t0, t1);
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
        if (tEnter > tExit)
            return std::nullopt;
    }
    glm::vec3 p = lo + ld * tEnter;
    int outside = 0;
    for (int i = 0; i < 3; ++i)
        outside += (p[i] < -h[i] || p[i] > h[i]) ? 1 : 0;
    float t = tEnter;
    if (outside >= 2) {
        // The corner the entry point lies beyond; test the edges meeting there.
        glm::vec3 corner;
        for (int i = 0; i < 3; ++i)
            corner[i] = p[i] < 0.0f ? -h[i] : h[i];
        std::optional<float> best;
        for (int axis = 0; axis < 3; ++axis) {
            if (outside == 2 && (p[axis] >= -h[axis] && p[axis] <= h[axis]) == false)
                continue;  // on an edge region, only the edge along the inside axis
            glm::vec3 a = corner, b = corner;
            a[axis] = -h[axis];
            b[axis] = h[axis];
            const auto te = RayCapsule(lo, ld, a, b, r, maxT);
            if (te && (!best || *te < *best))
                best = te;
        }
        if (!best)
            return std::nullopt;
        t = *best;
        p = lo + ld * t;
    }
    const glm::vec3 q = glm::clamp(p, -h, h);
    glm::vec3 n = p - q;
    n = glm::length(n) > 1e-6f ? glm::normalize(n) : -ld;
    return CastHit{t, s.center + s.basis * q, s.basis * n};
}

}  // namespace

std::optional<CastHit> SphereCastShape(const glm::vec3& o, const glm::vec3& d, float r, float maxT,
                                       const CastShape& s) {
    switch (s.kind) {
        case CastShape::Kind::Sphere: {
            const auto t = RaySphere(o, d, s.center, r + s.radius, maxT);
            if (!t)
                return std::nullopt;
            const glm::vec3 n = glm::normalize(o + d * *t - s.center);
            return CastHit{*t, s.center + n * s.radius, n};
        }
        case CastShape::Kind::Capsule: {
            const glm::vec3 a = s.center - s.axis * s.halfHeight;
            const glm::vec3 b = s.center + s.axis * s.halfHeight;
            const auto t = RayCapsule(o, d, a, b, r + s.radius, maxT);
            if (!t)
                return std::nullopt;
            const glm::vec3 p = o + d * *t;
            const glm::vec3 q = ClosestOnSegment(p, a, b);
            const glm::vec3 n = glm::normalize(p - q);
            return CastHit{*t, q + n * s.radius, n};
        }
        case CastShape::Kind::Box:
            return SphereCastBox(o, d, r, maxT, s);
    }
    return std::nullopt;
}

}  // namespace engine
