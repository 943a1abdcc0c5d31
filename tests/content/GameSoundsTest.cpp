#include "game/content/GameSounds.h"

#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

uint64_t Fnv1a(const std::vector<int16_t>& samples) {
    uint64_t h = 1469598103934665603ull;
    for (int16_t s : samples)
        h = (h ^ static_cast<uint16_t>(s)) * 1099511628211ull;
    return h;
}

TEST(GameSounds, MakesDistinctAudibleSoundsTheSameEveryTime) {
    const game::GameSounds& sounds = game::sounds::MakeGameSounds();
    ASSERT_GE(sounds.hits.size(), 3u);
    for (const engine::AudioClip* c : {sounds.hits[0], sounds.hits[1], sounds.whooshes[0],
                                       sounds.click, sounds.revive, sounds.reward}) {
        SCOPED_TRACE(c->name);
        ASSERT_GT(c->length(), 0.02f);
        EXPECT_LT(c->length(), 2.0f);
        int peak = 0;
        for (int16_t s : c->samples())
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000);  // audible, not clipped silence
    }
    EXPECT_NE(sounds.hits[0]->samples(), sounds.hits[1]->samples());
    EXPECT_EQ(game::sounds::Hit(2).samples(), game::sounds::Hit(2).samples());
}

// The browser build's compiler fuses the multiply-add of a length (one of them comes out a
// sample longer there), so the pinned figures are the desktop build's.
#ifdef __EMSCRIPTEN__
constexpr bool kDesktopFigures = false;
#else
constexpr bool kDesktopFigures = true;
#endif

TEST(GameSounds, SharedClipsHaveTheirLengthAtOnceAndTheirSamplesAsTheyWereMadeBefore) {
    // The fingerprints were taken of the samples when every sound was made at start.
    struct Case {
        const char* name;
        int count;
        uint64_t fingerprint;
    };
    const Case cases[] = {
        {"Hit0", 4851, 0x15d8b9262d51b3c6ull},    {"Hit1", 5512, 0x40a2b33593b1669cull},
        {"Hit2", 6174, 0xcb8f307fa24b5123ull},    {"Hit3", 6835, 0x79f6645bfe740cddull},
        {"Whoosh0", 6174, 0xd14da79b796966e8ull}, {"Whoosh1", 7497, 0x41fca22e6bced67aull},
        {"Click", 1102, 0x566d558e81ce4a1eull},   {"Revive", 15214, 0x1000b2d78ced5595ull},
        {"Reward", 9040, 0x7b41db037bad8f1cull},  {"EnemyHit", 8819, 0x8af3c3afda3841c2ull},
    };
    game::sounds::MakeGameSounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::AudioClip* clip = engine::AudioClip::Shared(c.name);
        const int count = clip->sampleCount();
        const uint64_t version = clip->version;
        EXPECT_EQ(clip->samples().size(), static_cast<size_t>(count));
        EXPECT_EQ(clip->version, version);  // reading them is no change to load again
        if (kDesktopFigures) {
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(Fnv1a(clip->samples()), c.fingerprint);
        }
    }
}

}  // namespace
