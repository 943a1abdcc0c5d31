#include "game/shell/SingleDigitTween.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/TextLabel.h"

#include "common/SceneFixture.h"

#include <gtest/gtest.h>

using engine::ui::TextLabel;
using game::SingleDigitTween;

namespace {

class SingleDigitTweenTest : public testing_support::SceneFixture {
protected:
    engine::SceneObject* obj = nullptr;
    TextLabel* label = nullptr;
    SingleDigitTween* pop = nullptr;

    void SetUp() override {
        SceneFixture::SetUp();
        LoadScene([this](engine::Scene& s) {
            obj = &s.CreateObject("Coins");
            label = obj->AddComponent<TextLabel>();
            label->text = "120";
            pop = obj->AddComponent<SingleDigitTween>();
            pop->CharScale = glm::vec3(2.0f);
        });
        Frames(1);  // start: takes the label, reads "120", first look
    }

    std::string Popping() const {
        std::string out;
        for (int i = 0; i < label->characterCount(); ++i)
            if (label->charScale(i) != glm::vec3(1.0f))
                out += char('0' + i);
        return out;
    }
    /// Sets the text, waits for the next look and returns the indices that pop; then lets
    /// the pops run out and checks every character is back at scale 1.
    std::string PopsAfter(const std::string& text) {
        label->text = text;
        std::string popped;
        for (int i = 0; i < 40 && popped.empty(); ++i) {
            Frames(1);
            popped = Popping();
        }
        Seconds(1.2f);
        EXPECT_EQ(Popping(), "") << "still popping after " << text;
        return popped;
    }
};

TEST_F(SingleDigitTweenTest, PopsExactlyTheCharactersThatChanged) {
    struct Step {
        const char* text;
        const char* pops;
    };
    const Step steps[] = {
        {"125", "2"},       // only the last digit
        {"99", "01"},       // both differ
        {"100", "012"},     // grown by a digit: every moved position pops
        {"9", "0"},         // shrunk: the first pops, the removed ones do nothing
        {"", ""},           // empty texts are skipped...
        {"9", ""},          // ...so the last non-empty text is still the reference
        {"<b>9</b>", "0"},  // markup: string positions, not rendered ones, are compared
        {"<b>8</b>", ""},   // the changed byte lies beyond the one rendered character
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(PopsAfter(s.text), s.pops);
    }
}

TEST_F(SingleDigitTweenTest, PopGrowsThenSpringsBackInRealTime) {
    engine::Time::timeScale = 0.0f;  // paused game: counters still pop
    label->text = "121";
    float peak = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        peak = std::max(peak, label->charScale(2).x);
    }
    EXPECT_NEAR(peak, 2.0f, 0.05f);
    Seconds(0.6f);
    EXPECT_EQ(label->charScale(2), glm::vec3(1.0f));  // the elastic ends exactly at 1
    EXPECT_EQ(label->charScale(0), glm::vec3(1.0f));
}

TEST_F(SingleDigitTweenTest, OneLookLoopAtATimeAndItEndsWithTheObject) {
    EXPECT_TRUE(pop->isPolling);
    const size_t routines = engine::Engine::Get().routines().Count();
    pop->Visible();
    pop->Visible();
    EXPECT_EQ(engine::Engine::Get().routines().Count(), routines);
    EXPECT_TRUE(pop->IsActive);

    obj->SetActive(false);
    Frames(1);
    EXPECT_FALSE(pop->isPolling);
    obj->SetActive(true);
    EXPECT_EQ(PopsAfter("130"), "");  // no loop runs until Visible
    label->text = "131";
    pop->Visible();  // the new loop's first look runs at once
    EXPECT_TRUE(pop->isPolling);
    Frames(1);
    EXPECT_EQ(Popping(), "12");  // compared with the last look's "120"
}

TEST_F(SingleDigitTweenTest, ManualLooksAndPopsRespectTheirGuards) {
    pop->Auto = false;
    obj->SetActive(false);
    obj->SetActive(true);  // the loop is gone and Visible will not restart it
    pop->GetChangedIndex(nullptr);
    label->text = "129";
    pop->GetChangedIndex(nullptr);  // not marked visible: no look
    EXPECT_EQ(Popping(), "");
    pop->Visible();
    EXPECT_FALSE(pop->isPolling);
    pop->GetChangedIndex(nullptr);
    Frames(1);
    EXPECT_EQ(Popping(), "2");
    Seconds(1.2f);
    pop->ScaleSingleDigits(3);  // beyond the rendered characters
    pop->ScaleSingleDigits(-1);
    pop->PlayAnimation();
    Frames(1);
    EXPECT_EQ(Popping(), "0");

    // Another label takes over; the reference text is kept.
    Seconds(1.2f);
    auto* other = obj->CreateChild("other").AddComponent<TextLabel>();
    other->text = "12x";
    pop->SetTweenText(other);
    pop->GetChangedIndex(nullptr);
    Frames(1);
    EXPECT_NE(other->charScale(2), glm::vec3(1.0f));
    EXPECT_EQ(other->charScale(0), glm::vec3(1.0f));
}

}  // namespace
