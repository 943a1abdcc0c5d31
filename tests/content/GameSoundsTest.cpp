#include "game/content/GameSounds.h"

#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

TEST(GameSounds, MakesDistinctAudibleSoundsTheSameEveryTime) {
    const game::GameSounds& sounds = game::sounds::MakeGameSounds();
    ASSERT_GE(sounds.hits.size(), 3u);
    for (const engine::AudioClip* c : {sounds.hits[0], sounds.hits[1], sounds.whooshes[0],
                                       sounds.click, sounds.revive, sounds.reward}) {
        SCOPED_TRACE(c->name);
        ASSERT_GT(c->length(), 0.02f);
        EXPECT_LT(c->length(), 2.0f);
        int peak = 0;
        for (int16_t s : c->samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000);  // audible, not clipped silence
    }
    EXPECT_NE(sounds.hits[0]->samples, sounds.hits[1]->samples);
    EXPECT_EQ(game::sounds::Hit(2).samples, game::sounds::Hit(2).samples);
}

}  // namespace
