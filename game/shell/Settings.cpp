#include "game/shell/Settings.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetFolder.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/WaitExtension.h"

#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

extern char** environ;

namespace game {

Settings* Settings::Instance = nullptr;

namespace {
constexpr float kRestoreDelaySeconds = 0.1f;
constexpr float kSoundOnDb = 0.0f;
constexpr float kSoundOffDb = -80.0f;

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

// Only web links reach the browser: a file:, javascript: or option-looking argument could make
// xdg-open run or open something else entirely.
bool IsWebUrl(const std::string& url) {
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    if (url.size() <= hostStart || url[hostStart] == '/')
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

std::vector<pid_t>& Children() {
    static auto* pids = new std::vector<pid_t>();
    return *pids;
}

// Browsers outlive xdg-open; it exits soon, and is reaped on a later call without waiting.
void ReapChildren() {
    auto& pids = Children();
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

}  // namespace

std::function<bool(const std::string&)> Settings::OpenUrl = &Settings::OpenInBrowser;

bool Settings::OpenInBrowser(const std::string& url) {
    if (!IsWebUrl(url)) {
        RB_LOG_WARN("settings: refusing to open \"{}\": only http and https links are opened", url);
        return false;
    }
    ReapChildren();
    // Run directly, never through a shell, so the URL stays one argument.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        RB_LOG_WARN("settings: cannot start xdg-open: error {}", rc);
        return false;
    }
    Children().push_back(pid);
    return true;
}

float Settings::RenderScaleFor(float sliderValue) {
    return 0.1f + 0.9f * std::clamp(sliderValue / 10.0f, 0.0f, 1.0f);
}

void Settings::Start() {
    Instance = this;
    sounds = SaveSystem::Load("Sounds", sounds);
    Sounds(sounds);
    WaitExtension::Wait(this, kRestoreDelaySeconds, [this] {
        RenderScaleValue = SaveSystem::Load("RenderScale", RenderScaleValue);
        if (RenderScaleSlider)
            RenderScaleSlider->SetValue(RenderScaleValue);
        if (pipelineAsset)
            pipelineAsset->SetRenderScale(RenderScaleFor(RenderScaleValue));
        setQuality = true;
    });
}

void Settings::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void Settings::ToggleSounds() {
    sounds = !sounds;
    Sounds(sounds);
}

void Settings::Sounds(bool value) {
    if (audioMixer)
        audioMixer->SetFloat("Volume", value ? kSoundOnDb : kSoundOffDb);
    if (SoundImage)
        SoundImage->sprite = value ? SoundOn : Soundoff;
}

void Settings::GraphicsQuality(float value) {
    if (!setQuality)
        return;
    RenderScaleValue = value;
    if (pipelineAsset)
        pipelineAsset->SetRenderScale(RenderScaleFor(RenderScaleValue));
}

void Settings::OnSettingsClose() {
    if (!setQuality)
        return;
    SaveSystem::Save("RenderScale", RenderScaleValue);
    SaveSystem::Save("Sounds", sounds);
}

void Settings::OpenLink(int value) {
    const std::string* url = nullptr;
    switch (value) {
        case 0:
            url = &RateUs;
            break;
        case 1:
            url = &MoreGames;
            break;
        case 2:
            url = &Privacy;
            break;
        default:
            return;
    }
    if (OpenUrl)
        OpenUrl(*url);
}

std::string LinksConfig::ShippedPath() {
    return engine::AssetPath("config/links.json");
}

bool LinksConfig::Read(const std::string& path, LinksConfig& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "links: cannot read " + path;
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "links: " + path + " is not a JSON object";
        return false;
    }
    LinksConfig read;
    const std::pair<const char*, std::string LinksConfig::*> fields[] = {
        {"RateUs", &LinksConfig::RateUs},
        {"MoreGames", &LinksConfig::MoreGames},
        {"Privacy", &LinksConfig::Privacy},
        {"UserAgreementDocument", &LinksConfig::UserAgreementDocument},
        {"PrivacyPolicyDocument", &LinksConfig::PrivacyPolicyDocument},
        {"PackageId", &LinksConfig::PackageId},
    };
    for (const auto& [name, member] : fields) {
        using engine::json::Presence;
        if (auto wrong = engine::json::ReadField(doc, name, read.*member, Presence::Required)) {
            error = "links: " + path + ": " + *wrong;
            return false;
        }
    }
    out = read;
    return true;
}

const LinksConfig& LinksConfig::Current() {
    static const LinksConfig config = [] {
        LinksConfig c;
        std::string error;
        if (!Read(ShippedPath(), c, error))
            RB_LOG_ERROR("{}", error);
        return c;
    }();
    return config;
}

}  // namespace game
