#pragma once
// Downloads the list of promoted sibling games and their icons, and caches both (keys in the
// saved state, pictures in the data folder) so the next start can show an icon before any
// network access. The one part of the game that reads data from the network: everything in
// the document and the pictures is treated as hostile.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace game {

/// One promoted game. Only `AND` is used on every platform (the store link and recognising
/// this game); the iOS members are cached only.
struct Game {
    std::string NameAND;
    std::string AND;
    std::string NameIOS;
    std::string IOS;
    std::string IconUrl;
    /// Name of the decoded icon's run-time sprite; empty until downloaded or read from the cache.
    std::string Icon;
};

/// Reads the five members that are present; each must be a string.
void from_json(const nlohmann::json& j, Game& game);

class CrossPromotionManager : public engine::Component {
public:
    static CrossPromotionManager* Instance;

    std::vector<Game> allGames;
    int32_t Show = 1;
    int32_t currenticon = 0;
    bool init = false;

    // Settings (assets/config/links.json through the scene).
    std::string documentUrl;      // https, or a file under the game's assets
    std::string storePagePrefix;  // the store's app-details page, followed by `AND`
    std::string packageId;        // this game, never promoted
    float requestTimeoutSeconds = 10.0f;
    size_t maxDocumentBytes = 256 * 1024;
    size_t maxIconBytes = 512 * 1024;
    /// First wait before a failed document is fetched again; it doubles up to the cap.
    float firstRetrySeconds = 2.0f;
    float maxRetrySeconds = 300.0f;

    /// Raised when the list changes or one of its icons arrives.
    engine::Event<> OnGamesChanged;

    static constexpr size_t kMaxGames = 64;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void CheckOffline();
    void InitilizePromoIcon();
    void Next();
    engine::Routine GetGames();
    engine::Routine GetGamesIcones();

    /// The game at `currenticon` when it can be shown now, else null.
    const Game* CurrentGame() const;
    /// Has an icon, a well-formed package identifier, and is not this game.
    bool IsShowable(const Game& game) const;
    std::string StoreLink(const Game& game) const;
    /// A package identifier: letters, digits, dots and underscores, starting with a letter.
    static bool IsPackageId(const std::string& id);
    /// The cache file of entry `index` inside the data folder; empty when state is memory-only.
    static std::filesystem::path IconCachePath(int index);
    /// How many icon passes have ended since the scene started.
    int iconPassesCompleted() const { return iconPasses_; }
    /// Why `games` cannot be used as the list; empty when it can.
    static std::string Problem(const std::vector<Game>& games);

private:
    engine::Routine RemoteSetting();
    void StoreEntry(int index, const Game& game);
    void ForgetEntry(int index);

    bool duplicate_ = false;
    int iconPasses_ = 0;
};

}  // namespace game
