#pragma once
// A scene with the promo manager and its icon button, saved state in a real folder, the log
// captured, links recorded instead of opened, and loopback servers on demand.
#include "common/LoopbackHttp.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Picture.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIButton.h"
#include "game/foundation/SaveSystem.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/CrossPromotionIcon.h"
#include "game/services/CrossPromotionManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr const char* kStorePage = "https://store.example/details?id=";
inline constexpr const char* kSelfPackage = "com.ringbrawl.game";

/// A small opaque PNG of one colour.
inline std::string SolidPng(uint8_t r, uint8_t g, uint8_t b, int size = 16) {
    engine::Picture p;
    p.width = p.height = size;
    for (int i = 0; i < size * size; ++i)
        p.rgba.insert(p.rgba.end(), {r, g, b, 255});
    std::string png, error;
    engine::EncodePng(p, png, error);
    return png;
}

struct PromoEntry {
    std::string AND;
    std::string IconUrl;
};

/// The document text for `entries` (names made from the package identifiers).
inline std::string PromoDocument(const std::vector<PromoEntry>& entries) {
    nlohmann::json doc = nlohmann::json::array();
    for (const PromoEntry& e : entries)
        doc.push_back({{"NameAND", "Name of " + e.AND},
                       {"AND", e.AND},
                       {"NameIOS", "iOS " + e.AND},
                       {"IOS", "id-" + e.AND},
                       {"IconUrl", e.IconUrl}});
    return doc.dump();
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CrossPromotionFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        FreshState();
        engine::log::SetCapture(&lines);
        engine::SetUrlHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        engine::SetUrlHandler({});
        engine::log::SetCapture(nullptr);
        engine::HttpClient::Get().SetTrustedCertificates("");
        SceneFixture::TearDown();
        server.reset();
    }

    /// Empty saved state in a new folder, and a clean engine.
    void FreshState() {
        engine::Engine::Get().Reset(1);
        engine::Preferences::Get().OpenInMemory();
        dir = std::make_unique<TempDir>();
        ASSERT_TRUE(engine::Preferences::Get().Open(dir->path()));
        lines.clear();
        opened.clear();
    }

    /// Starts servers with the routes `routes` adds; their certificate is trusted.
    void Serve(const std::function<void(LoopbackHttp&)>& routes) {
        server = std::make_unique<LoopbackHttp>();
        routes(*server);
        server->Start();
        engine::HttpClient::Get().SetTrustedCertificates(server->certificatePath());
    }

    /// Loads a scene with the manager (reading `documentUrl`) and the icon button.
    void Build(const std::string& documentUrl, bool withAnalytics = false, int32_t show = 1) {
        LoadScene([=, this](engine::Scene& s) {
            if (withAnalytics)
                s.CreateObject("Analytics").AddComponent<game::AnalyticsManager>();
            manager = s.CreateObject("CrossPromotion").AddComponent<game::CrossPromotionManager>();
            manager->documentUrl = documentUrl;
            manager->storePagePrefix = kStorePage;
            manager->packageId = kSelfPackage;
            manager->requestTimeoutSeconds = 0.5f;
            manager->Show = show;
            engine::SceneObject& obj = s.CreateObject("PromoIcon");
            button = obj.AddComponent<engine::ui::UIButton>();
            image = obj.CreateChild("Picture").AddComponent<engine::ui::Image>();
            icon = obj.AddComponent<game::CrossPromotionIcon>();
            icon->button = button;
            icon->Icon = image;
            button->onClick.AddListener([this] { icon->OnClick(); });
        });
        Frames(1);
    }

    /// Writes a cache as an earlier icon pass would have: keys and, where asked, the picture.
    void SeedCache(const std::vector<std::string>& packages, const std::vector<bool>& withFile) {
        game::SaveSystem::Save("PromoIconCount", static_cast<int32_t>(packages.size()));
        for (size_t i = 0; i < packages.size(); ++i) {
            const std::string n = std::to_string(i);
            game::SaveSystem::Save("NameAND" + n, "Name of " + packages[i]);
            game::SaveSystem::Save("AND" + n, packages[i]);
            game::SaveSystem::Save("NameIOS" + n, "iOS " + packages[i]);
            game::SaveSystem::Save("IOS" + n, "id-" + packages[i]);
            if (withFile[i])
                std::ofstream(CacheFile(static_cast<int>(i)), std::ios::binary)
                    << SolidPng(uint8_t(40 * i), 90, 200);
        }
    }

    std::filesystem::path CacheFile(int i) const {
        return dir->path() / (std::to_string(i) + "icon.png");
    }
    bool Showing() const { return button->interactable && image->gameObject().activeSelf(); }
    /// Lines other than the success mark.
    std::vector<std::string> FailureLines() const {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l != "Try")
                out.push_back(l);
        return out;
    }
    /// Steps until the manager has finished `passes` icon passes in all.
    bool StepUntilIconPass(int passes = 1) {
        return StepFramesUntil([&] { return manager->iconPassesCompleted() >= passes; });
    }

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<LoopbackHttp> server;
    std::vector<std::string> lines;
    std::vector<std::string> opened;
    game::CrossPromotionManager* manager = nullptr;
    game::CrossPromotionIcon* icon = nullptr;
    engine::ui::UIButton* button = nullptr;
    engine::ui::Image* image = nullptr;
};

}  // namespace testing_support
