/*
 * Follows the settings panel from its first frame through restoring, changing and saving sound and
 * render scale, then covers the links it opens. Saved values must be written before Build, which
 * creates the panel and runs the frame that starts it. Render scale is restored a moment later, so
 * tests that need it let 0.15 s pass. Results are read from a real mixer, a recorded pipeline
 * scale, the save store and a list of opened addresses, so no browser or render pipeline is
 * involved.
 */
#include "common/SceneFixture.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/foundation/SaveSystem.h"
#include "game/shell/Settings.h"

#include <gmock/gmock.h>

#include <fstream>
#include <map>

using game::SaveSystem;
using game::Settings;

namespace {

// The real mixer, so the test reads back what reaches the output.
struct FakeMixer : engine::AudioMixer {
    struct Values {
        FakeMixer& m;
        float operator[](const std::string& name) const {
            // Comes back unchanged if GetFloat writes nothing, and matches neither the 0 nor the
            // -80 that the tests expect.
            float db = 99.0f;
            m.GetFloat(name, db);
            return db;
        }
    } values{*this};
};

class SettingsTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // Stands in for the browser: the address is recorded and reported as opened.
        engine::SetUrlHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        SceneFixture::TearDown();
        // The handler captures this fixture and is held outside it, so it must be gone before the
        // fixture is destroyed.
        engine::SetUrlHandler({});
        engine::log::SetCapture(nullptr);
    }
    // Kept apart from SetUp so that a test can first store the values the panel is to find.
    void Build() {
        LoadScene([this](engine::Scene& s) {
            auto& panel = s.CreateObject("Settings");
            settings = panel.AddComponent<Settings>();
            settings->audioMixer = &mixer;
            settings->SoundImage = panel.CreateChild("Sound").AddComponent<engine::ui::Image>();
            settings->SoundOn = "sound_on";
            settings->Soundoff = "sound_off";
            slider = panel.CreateChild("Slider").AddComponent<engine::ui::Slider>();
            slider->SetMaxValue(10.0f);
            // Connected after the range is set, so SetMaxValue cannot reach GraphicsQuality. From
            // here on, a slider change takes the same path as a direct call.
            slider->onValueChanged.AddListener([this](float v) { settings->GraphicsQuality(v); });
            settings->RenderScaleSlider = slider;
            settings->pipelineAsset = &pipeline;
            pipeline.apply = [this](float scale) { applied = scale; };
            settings->RateUs = "https://example.com/rate";
            settings->MoreGames = "https://example.com/more";
            settings->Privacy = "http://example.com/privacy";
        });
        Frames(1);
    }
    FakeMixer mixer;
    game::RenderPipelineAsset pipeline;
    // Stays at -1, which no slider position maps to, until the pipeline is given a scale.
    float applied = -1.0f;
    Settings* settings = nullptr;
    engine::ui::Slider* slider = nullptr;
    std::vector<std::string> opened;
};

TEST_F(SettingsTest, FirstStartStoresTheDefaults) {
    Build();
    EXPECT_EQ(Settings::Instance, settings);
    EXPECT_EQ(mixer.values["Volume"], 0.0f);
    EXPECT_EQ(settings->SoundImage->sprite, "sound_on");
    // The flag turns true once the delayed restore has run; until then the render scale is not yet
    // in effect.
    EXPECT_FALSE(settings->setQuality);
    Seconds(0.15f);
    EXPECT_TRUE(settings->setQuality);
    EXPECT_EQ(SaveSystem::Load("Sounds", false), true);
    EXPECT_EQ(SaveSystem::Load("RenderScale", 0.0f), 10.0f);
    EXPECT_EQ(slider->value(), 10.0f);
    EXPECT_EQ(applied, 1.0f);
}

TEST_F(SettingsTest, SavedSoundOffIsRestoredAndToggles) {
    SaveSystem::Save("Sounds", false);
    Build();
    // -80 dB is the muted level and 0 dB is full volume. The gain check below makes sure that -80
    // counts as true silence, not just as very quiet.
    EXPECT_EQ(mixer.values["Volume"], -80.0f);
    EXPECT_EQ(mixer.linearGain(), 0.0f);  // silent output
    EXPECT_EQ(settings->SoundImage->sprite, "sound_off");
    settings->ToggleSounds();
    EXPECT_EQ(mixer.values["Volume"], 0.0f);
    EXPECT_EQ(settings->SoundImage->sprite, "sound_on");
    EXPECT_EQ(SaveSystem::Load("Sounds", true), false);  // saved only on closing
}

TEST_F(SettingsTest, ClosingSavesWhatIsSet) {
    SaveSystem::Save("RenderScale", 3.0f);
    Build();
    Seconds(0.15f);
    settings->OnSettingsClose();
    EXPECT_EQ(SaveSystem::Load("RenderScale", 0.0f), 3.0f);
    EXPECT_TRUE(SaveSystem::Load("Sounds", false));
    slider->SetValue(5.0f);
    // The scale is 0.1 + 0.09 × slider, so 5 gives 0.55.
    EXPECT_NEAR(applied, 0.55f, 1e-6f);
    settings->ToggleSounds();
    settings->OnSettingsClose();
    EXPECT_EQ(SaveSystem::Load("RenderScale", 0.0f), 5.0f);
    EXPECT_FALSE(SaveSystem::Load("Sounds", true));
}

TEST_F(SettingsTest, SliderAndCloseAreIgnoredWhileRestoring) {
    SaveSystem::Save("RenderScale", 8.0f);
    Build();
    // Still inside the restore delay: the call neither changes the value from its default of 10
    // nor reaches the pipeline.
    settings->GraphicsQuality(2.0f);
    settings->OnSettingsClose();
    EXPECT_EQ(settings->RenderScaleValue, 10.0f);
    EXPECT_EQ(applied, -1.0f);
    // Had closing saved during the delay, the default 10 would have replaced the player's 8.
    EXPECT_EQ(SaveSystem::Load("RenderScale", 0.0f), 8.0f);
    Seconds(0.15f);
    EXPECT_EQ(settings->RenderScaleValue, 8.0f);
}

TEST_F(SettingsTest, RenderScaleFormulaClampsTheSlider) {
    struct Case {
        float slider, scale;
    };
    // Slider values are limited to 0..10 before scaling: 14 counts as 10 and gives 1.0, -3 counts
    // as 0 and gives 0.1.
    for (const Case& c :
         {Case{0, 0.1f}, Case{5, 0.55f}, Case{10, 1.0f}, Case{14, 1.0f}, Case{-3, 0.1f}}) {
        SCOPED_TRACE(c.slider);
        EXPECT_NEAR(Settings::RenderScaleFor(c.slider), c.scale, 1e-6f);
    }
}

TEST_F(SettingsTest, LinksOpenByIndex) {
    Build();
    // Indexes 0 to 2 are the three links in order; 3 and -1 lie outside and must open nothing.
    for (int i : {0, 1, 2, 3, -1})
        settings->OpenLink(i);
    EXPECT_THAT(opened, testing::ElementsAre("https://example.com/rate", "https://example.com/more",
                                             "http://example.com/privacy"));
}

TEST_F(SettingsTest, BrowserOpensOnlyWebLinks) {
    std::vector<std::string> lines;
    engine::log::SetCapture(&lines);
    // Covers other schemes, text that a launcher could take for an option, addresses without a
    // host, and a space or line break inside an otherwise good address.
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "--help", "", "https://", "https:///path",
          "https://example.com/a b", "https://example.com/\nx", "ftp://example.com", "xdg-open"}) {
        SCOPED_TRACE(bad);
        lines.clear();
        EXPECT_FALSE(engine::OpenInBrowser(bad));
        // Stops the test here if nothing was logged, since the next line reads the first entry.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], testing::HasSubstr("refusing"));
    }
}

TEST_F(SettingsTest, ShippedLinksAreWebLinks) {
    game::LinksConfig links;
    std::string error;
    ASSERT_TRUE(game::LinksConfig::Read(game::LinksConfig::ShippedPath(), links, error)) << error;
    for (const std::string* url : {&links.RateUs, &links.MoreGames, &links.Privacy,
                                   &links.UserAgreementDocument, &links.PrivacyPolicyDocument})
        EXPECT_THAT(*url, testing::StartsWith("https://"));
    // Ties the rating link to this application's own package, so changing one without the other
    // fails.
    EXPECT_THAT(links.RateUs, testing::HasSubstr(links.PackageId));

    testing_support::TempDir dir;
    const std::string bad = (dir.path() / "links.json").string();
    // Valid JSON with a number where a string belongs, so the type check has to fail, not the
    // parser.
    std::ofstream(bad) << R"({"RateUs": 3})";
    // Starts out filled, to show that a failed read leaves the earlier links in place.
    game::LinksConfig kept = links;
    EXPECT_FALSE(game::LinksConfig::Read(bad, kept, error));
    EXPECT_THAT(error, testing::HasSubstr("RateUs"));
    EXPECT_EQ(kept.RateUs, links.RateUs);
}

}  // namespace
