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
        // From outside the endless tube about the axis, which holds the end balls too: a
        // ray that never nears the axis, passes the tube by or meets it past maxT meets
        // nothing; one that meets its wall between the ends meets the capsule there first.
        // (In a crowd most candidates are such misses: the balls are then not tried.)
        if (A > 1e-12f && C >= 0.0f) {
            if (B >= 0.0f)
                return std::nullopt;
            const float disc = B * B - A * C;
            if (disc < 0.0f)
                return std::nullopt;
            const float t = (-B - std::sqrt(disc)) / A;
            if (t > maxT)
                return std::nullopt;
            const float along = glm::dot(o + d * t - a, u);
            if (along >= 0.0f && along <= len)
                return std::max(t, 0.0f);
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

namespace {

using Result = CapsuleSweep::Result;

CapsuleSweep Missed() {
    return {};
}

// Overlapping at the start, pushed out along n: stopped at once when moving further in.
CapsuleSweep Overlapping(const glm::vec3& o, const glm::vec3& d, const glm::vec3& n) {
    CapsuleSweep s;
    s.overlapping = true;
    if (glm::dot(d, n) < -1e-7f)
        s = {Result::Hit, {0.0f, o, n}, true};
    return s;
}

// The way out of an overlap: away from the nearest point of the core, or `inside` when o is
// on the core itself.
glm::vec3 OutOf(const glm::vec3& o, const glm::vec3& q, const glm::vec3& inside) {
    const glm::vec3 w = o - q;
    const float len = glm::length(w);
    return len > 1e-6f ? w / len : inside;
}

// The capsule's sweep against a rounded segment a-b is its centre's ray against the
// segment lengthened by the capsule's own (parallel) straight part.
CapsuleSweep AgainstSegment(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a,
                            const glm::vec3& b, float R, float maxT) {
    const glm::vec3 q0 = ClosestOnSegment(o, a, b);
    if (glm::dot(o - q0, o - q0) < R * R) {
        // On the segment itself: straight out sideways from it, against the move.
        glm::vec3 side =
            -d - (b - a) * glm::dot(-d, b - a) / std::max(glm::dot(b - a, b - a), 1e-12f);
        side = glm::length(side) > 1e-6f ? glm::normalize(side) : -d;
        return Overlapping(o, d, OutOf(o, q0, side));
    }
    const auto t = RayCapsule(o, d, a, b, R, maxT);
    if (!t)
        return Missed();
    const glm::vec3 p = o + d * *t;
    const glm::vec3 q = ClosestOnSegment(p, a, b);
    const glm::vec3 n = glm::normalize(p - q);
    return {Result::Hit, {*t, q, n}};
}

// Two segments that are not parallel: the places the capsule's centre may not enter are
// the parallelogram c +- g1 +- g2 grown by R. Its surface is the two faces pushed out by R
// and the four edges' capsules, so the first touch is the earliest of those.
CapsuleSweep AgainstParallelogram(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c,
                                  const glm::vec3& g1, const glm::vec3& g2, float R, float maxT) {
    const glm::vec3 n = glm::normalize(glm::cross(g1, g2));
    const float a11 = glm::dot(g1, g1), a12 = glm::dot(g1, g2), a22 = glm::dot(g2, g2);
    const float det = a11 * a22 - a12 * a12;
    // Coordinates of an in-plane offset in the parallelogram's own axes.
    const auto coords = [&](const glm::vec3& w) {
        const float b1 = glm::dot(w, g1), b2 = glm::dot(w, g2);
        return glm::vec2((b1 * a22 - b2 * a12) / det, (b2 * a11 - b1 * a12) / det);
    };
    const glm::vec3 edges[4][2] = {{c + g1 - g2, c + g1 + g2},
                                   {c - g1 - g2, c - g1 + g2},
                                   {c + g2 - g1, c + g2 + g1},
                                   {c - g2 - g1, c - g2 + g1}};
    {
        const glm::vec3 w = o - c;
        const float h = glm::dot(w, n);
        const glm::vec2 ab = coords(w - n * h);
        glm::vec3 nearest = o - n * h;
        if (std::abs(ab.x) > 1.0f || std::abs(ab.y) > 1.0f) {
            float dist2 = INFINITY;
            for (const auto& e : edges) {
                const glm::vec3 q = ClosestOnSegment(o, e[0], e[1]);
                if (glm::dot(o - q, o - q) < dist2) {
                    dist2 = glm::dot(o - q, o - q);
                    nearest = q;
                }
            }
        }
        if (glm::dot(o - nearest, o - nearest) < R * R)
            return Overlapping(o, d, OutOf(o, nearest, glm::dot(d, n) > 0.0f ? -n : n));
    }
    CapsuleSweep best;
    float bestT = maxT;
    const auto keep = [&](float t, const glm::vec3& q, const glm::vec3& normal) {
        if (t <= bestT && (best.result == Result::Miss || t < best.hit.t)) {
            best = {Result::Hit, {t, q, normal}};
            bestT = t;
        }
    };
    const float dn = glm::dot(d, n);
    const float on = glm::dot(o - c, n);
    for (const float side : {1.0f, -1.0f}) {
        if (side * dn >= 0.0f || side * on < R)
            continue;  // moving along or away from this face, or not in front of it
        const float t = (side * R - on) / dn;
        const glm::vec3 p = o + d * t;
        const glm::vec3 w = p - c;
        const glm::vec2 ab = coords(w - n * glm::dot(w, n));
        if (std::abs(ab.x) <= 1.0f && std::abs(ab.y) <= 1.0f)
            keep(std::max(t, 0.0f), p - n * (side * R), n * side);
    }
    for (const auto& e : edges) {
        if (const auto t = RayCapsule(o, d, e[0], e[1], R, bestT)) {
            const glm::vec3 p = o + d * *t;
            const glm::vec3 q = ClosestOnSegment(p, e[0], e[1]);
            keep(*t, q, glm::normalize(p - q));
        }
    }
    return best;
}

}  // namespace

CapsuleSweep SweepUprightCapsule(const glm::vec3& o, const glm::vec3& d, float radius,
                                 float halfHeight, float maxT, const CastShape& s) {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 own = up * halfHeight;
    switch (s.kind) {
        case CastShape::Kind::Sphere:
            return AgainstSegment(o, d, s.center - own, s.center + own, radius + s.radius, maxT);
        case CastShape::Kind::Capsule: {
            const glm::vec3 g = s.axis * s.halfHeight;
            const float R = radius + s.radius;
            const glm::vec3 across = glm::cross(s.axis, up);
            if (s.halfHeight < 1e-6f || halfHeight < 1e-6f || glm::dot(across, across) < 1e-10f) {
                // Parallel (or a point): one longer segment.
                const float along = s.halfHeight * std::abs(s.axis.y) + halfHeight;
                const glm::vec3 ext = s.halfHeight < 1e-6f ? own : up * along;
                const glm::vec3 tip = halfHeight < 1e-6f ? g : ext;
                return AgainstSegment(o, d, s.center - tip, s.center + tip, R, maxT);
            }
            return AgainstParallelogram(o, d, s.center, g, own, R, maxT);
        }
        case CastShape::Kind::Box: {
            // An upright box (any turn about the vertical) grows by the capsule's straight
            // part along its vertical axis and is then met as a sphere of radius + rounding
            // meets a box: the slabs give the faces, the edge capsules the rounding.
            int vertical = -1;
            for (int i = 0; i < 3; ++i)
                if (std::abs(s.basis[i].y) > 1.0f - 1e-6f)
                    vertical = i;
            if (vertical < 0)
                return {Result::Unsupported, {}};
            CastShape grown = s;
            grown.halfExtents = glm::max(s.halfExtents - s.margin, 0.0f);
            grown.halfExtents[vertical] += halfHeight;
            const float R = radius + s.margin;
            const glm::vec3& e = grown.halfExtents;
            const glm::vec3 local = glm::transpose(s.basis) * (o - s.center);
            const glm::vec3 q = glm::clamp(local, -e, e);
            if (glm::dot(local - q, local - q) < R * R) {
                // Within the core: out through the nearest face.
                int face = 0;
                for (int i = 1; i < 3; ++i)
                    if (e[i] - std::abs(local[i]) < e[face] - std::abs(local[face]))
                        face = i;
                glm::vec3 out(0.0f);
                out[face] = local[face] < 0.0f ? -1.0f : 1.0f;
                return Overlapping(o, d, s.basis * OutOf(local, q, out));
            }
            const auto hit = SphereCastShape(o, d, R, maxT, grown);
            if (!hit)
                return Missed();
            return {Result::Hit, *hit};
        }
    }
    return Missed();
}

}  // namespace engine
