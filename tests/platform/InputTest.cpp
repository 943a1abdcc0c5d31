/*
 * Feeds key changes in between frames and checks what a component sees in its Update: a press or
 * release for one frame, a hold for as long as the key is down. It also checks the direction built
 * from the movement keys. Key state is static, so it is reset around each test.
 */
#include "engine/platform/Input.h"

#include "common/SceneFixture.h"

using engine::Input;
using engine::Key;

namespace {

class InputTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Input::Reset();
    }
    void TearDown() override {
        Input::Reset();
        SceneFixture::TearDown();
    }
};

// The fixed order of the checks sets the order of the entries when one frame sees several.
struct Recorder : engine::Component {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void Update() override {
        if (Input::GetKeyDown(Key::J))
            log->push_back("down");
        if (Input::GetKey(Key::J))
            log->push_back("held");
        if (Input::GetKeyUp(Key::J))
            log->push_back("up");
    }
};

}  // namespace

TEST_F(InputTest, PressIsSeenForExactlyOneFrameAndHoldUntilRelease) {
    std::vector<std::string> log;
    LoadScene([&](engine::Scene& s) { s.CreateObject("r").AddComponent<Recorder>(&log); });
    Frames(1);
    Input::SetKey(Key::J, true);  // between frames: counts for the next
    Input::SetKey(Key::J, true);  // a repeat changes nothing
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "held"}));
    log.clear();
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"held", "held"}));
    log.clear();
    Input::SetKey(Key::J, false);
    // Two frames run but one entry is expected, so the release is not repeated.
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"up"}));
}

TEST_F(InputTest, TapBetweenFramesStillRegistersAsAPress) {
    std::vector<std::string> log;
    LoadScene([&](engine::Scene& s) { s.CreateObject("r").AddComponent<Recorder>(&log); });
    Input::SetKey(Key::J, true);
    Input::SetKey(Key::J, false);
    Frames(1);
    // There is no "held": the key is already up when the frame runs, yet both changes are kept for
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(InputTest, KeyboardStickCombinesWasdAndArrowsAndNormalisesDiagonals) {
    struct Case {
        std::vector<Key> keys;
        glm::vec2 expected;
    };
    // One over the square root of 2: right and up together make (1, 1), scaled to length 1.
    const float d = 0.70710678f;
    const Case cases[] = {
        {{}, {0, 0}},
        {{Key::W}, {0, 1}},
        {{Key::Down}, {0, -1}},
        {{Key::A, Key::Left}, {-1, 0}},  // both of one direction count once
        {{Key::D, Key::Up}, {d, d}},
        {{Key::A, Key::D}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Releases the previous case's keys, which would otherwise add to this one.
        Input::Reset();
        for (Key k : c.keys)
            Input::SetKey(k, true);
        // Read without running a frame, so the stick follows SetKey directly.
        const glm::vec2 v = Input::KeyboardStick();
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
    }
}
