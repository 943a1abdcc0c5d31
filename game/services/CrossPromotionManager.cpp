/*
 * Keeps the list of promoted games and picks the one the icon shows. Start launches GetGames,
 * which loads the saved list first, then fetches the document until it is accepted and hands over
 * to GetGamesIcones for the pictures. Each picture becomes a named sprite and is saved with its
 * texts for the next start. Listeners learn of changes through OnGamesChanged and then read
 * CurrentGame, StoreLink and Next. The routines share allGames, init and currenticon, and an
 * entry's index ties together its saved keys, its icon file and its sprite names.
 */
#include "game/services/CrossPromotionManager.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Picture.h"
#include "engine/render/Texture.h"
#include "game/foundation/SaveSystem.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/JsonHelper.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

namespace game {

CrossPromotionManager* CrossPromotionManager::Instance = nullptr;

namespace {

constexpr float kRemoteSettingPollSeconds = 1.0f;
constexpr float kReadDelaySeconds = 2.0f;
constexpr size_t kMaxPackageIdLength = 255;

// These are the members StoreEntry saves, and ForgetEntry deletes by this list. A member saved
// there but absent here would stay behind when the list shrinks.
const char* const kMemberKeys[] = {"NameAND", "AND", "NameIOS", "IOS"};

std::string Key(const char* member, int index) {
    // Member and index are simply joined: "AND" and 3 give "AND3".
    return member + std::to_string(index);
}

// Cached pictures and downloaded ones are separate sprites, so an icon on screen keeps its
// picture while the download refills the list under it.
std::string CacheSprite(int index) {
    return "promo/cache/" + std::to_string(index);
}
std::string NetSprite(int index) {
    return "promo/net/" + std::to_string(index);
}

// A pooled texture of that name is what a UI image naming it draws.
void ShowAsSprite(const std::string& name, const engine::Picture& picture) {
    engine::Texture* t = engine::Texture::Shared(name);
    t->Resize(picture.width, picture.height);
    t->SetPixels(picture.rgba);
}

bool ReadFile(const std::filesystem::path& path, size_t maxBytes, std::string& out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The size is checked before anything is read, so an oversized file is never pulled into
    // memory.
    if (ec || size > maxBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that did not open has only failbit set, so both tests are false and the caller sees a
    // failure.
    return in.good() || in.eof();
}

// Written beside the target and renamed over it: a crash mid-write leaves the old picture.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        // The inner block closes the file before it is renamed. The flush comes before the check
        // so that buffered bytes that could not be written count as a failure, and the target is
        // then left untouched.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec)
        std::filesystem::remove(tmp, ec);
    return !ec;
}

int32_t ParseInt(const std::string& text) {
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be one number in range: "12" gives 12, while "12a", " 5", an empty
    // text and an overflow all give 0.
    return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

}  // namespace

void from_json(const nlohmann::json& j, Game& game) {
    // Without this check find would return end() on an array or a number, and the entry would pass
    // as an empty game.
    if (!j.is_object())
        throw nlohmann::json::type_error::create(302, "a game is not an object", &j);
    const std::pair<const char*, std::string Game::*> members[] = {
        {"NameAND", &Game::NameAND}, {"AND", &Game::AND},         {"NameIOS", &Game::NameIOS},
        {"IOS", &Game::IOS},         {"IconUrl", &Game::IconUrl},
    };
    // A missing member keeps its default, but one that is present and not a string makes get
    // throw, which GetGames turns into a rejected document.
    for (const auto& [name, field] : members)
        if (auto it = j.find(name); it != j.end())
            game.*field = it->get<std::string>();
}

void CrossPromotionManager::Awake() {
    if (Instance && Instance != this) {
        // The flag stops Start from launching routines should it still run on the component being
        // destroyed. OnDestroy compares with Instance, so the first manager stays registered.
        duplicate_ = true;
        engine::Destroy(this);
        return;
    }
    Instance = this;
}

void CrossPromotionManager::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void CrossPromotionManager::Start() {
    if (duplicate_)
        return;
    StartRoutine(RemoteSetting());
    // Show is tested once, here: a value that RemoteSetting stores later neither starts nor stops
    // GetGames.
    if (Show != 0)
        StartRoutine(GetGames());
}

engine::Routine CrossPromotionManager::RemoteSetting() {
    // No analytics object counts as a configuration that is not ready yet.
    while (!AnalyticsManager::Instance || !AnalyticsManager::Instance->IsConfigReady())
        co_await engine::WaitForSeconds{kRemoteSettingPollSeconds};
    Show = ParseInt(AnalyticsManager::Instance->GetValue("ShowPromoIcon", "0"));
}

bool CrossPromotionManager::IsPackageId(const std::string& id) {
    // An identifier must begin with a letter: "com.game_1" passes and "1com.game" does not. The
    // cast is needed because isalpha is undefined for negative char values.
    if (id.empty() || id.size() > kMaxPackageIdLength ||
        !std::isalpha(static_cast<unsigned char>(id.front())))
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // isalnum depends on the locale and may accept bytes of 0x80 and up, so those are ruled
        // out first.
        return u < 0x80 && (std::isalnum(u) || c == '.' || c == '_');
    });
}

std::filesystem::path CrossPromotionManager::IconCachePath(int index) {
    const engine::Preferences& store = engine::Preferences::Get();
    // An empty path means there is nowhere to cache, and each caller tests for it before touching
    // a file.
    if (!store.isPersistent())
        return {};
    return store.path().parent_path() / (std::to_string(index) + "icon.png");
}

std::string CrossPromotionManager::Problem(const std::vector<Game>& games) {
    // An empty result means the list is acceptable. Anything else refuses the whole document, not
    // just the game at fault.
    if (games.size() > kMaxGames)
        return std::to_string(games.size()) + " games, more than " + std::to_string(kMaxGames);
    // A game without one is kept but never shown; a malformed one makes the document suspect.
    for (size_t i = 0; i < games.size(); ++i)
        if (!games[i].AND.empty() && !IsPackageId(games[i].AND))
            return "game " + std::to_string(i) + ": \"" + engine::log::Printable(games[i].AND, 80) +
                   "\" is not a package identifier";
    return {};
}

bool CrossPromotionManager::IsShowable(const Game& game) const {
    // Having a sprite name is not enough; the texture must exist under it. The last test keeps the
    // game from promoting itself.
    return !game.Icon.empty() && engine::Texture::Find(game.Icon) && IsPackageId(game.AND) &&
           game.AND != packageId;
}

const Game* CrossPromotionManager::CurrentGame() const {
    if (!init || currenticon < 0 || static_cast<size_t>(currenticon) >= allGames.size())
        return nullptr;
    const Game& g = allGames[static_cast<size_t>(currenticon)];
    // The pointer leads into allGames, so it must not be kept across a wait or a change of the
    // list.
    return IsShowable(g) ? &g : nullptr;
}

std::string CrossPromotionManager::StoreLink(const Game& game) const {
    return storePagePrefix + game.AND;
}

void CrossPromotionManager::CheckOffline() {
    const int32_t saved = SaveSystem::Load("PromoIconCount", 0);
    if (saved <= 0)
        return;
    // The saved count is capped before it sizes the list, so a damaged value cannot ask for a huge
    // one.
    const int n = std::min<int>(saved, static_cast<int>(kMaxGames));
    // All n entries are created up front. One whose picture fails keeps an empty Icon and is
    // passed over by IsShowable, while the others keep their index.
    allGames.assign(static_cast<size_t>(n), Game{});
    const engine::PictureLimits limits{512, 512, maxIconBytes};
    for (int i = 0; i < n; ++i) {
        Game& g = allGames[static_cast<size_t>(i)];
        g.NameAND = SaveSystem::Load(Key("NameAND", i), "");
        g.AND = SaveSystem::Load(Key("AND", i), "");
        g.NameIOS = SaveSystem::Load(Key("NameIOS", i), "");
        g.IOS = SaveSystem::Load(Key("IOS", i), "");
        // A missing file is an entry whose download failed last time: no picture, no line.
        const std::filesystem::path file = IconCachePath(i);
        std::string bytes, error;
        engine::Picture picture;
        if (file.empty() || !std::filesystem::exists(file))
            continue;
        // DecodePng is skipped when the read fails, which leaves error empty; the warning below
        // uses that to tell the two cases apart.
        if (!ReadFile(file, maxIconBytes, bytes) ||
            !engine::DecodePng(bytes, limits, picture, error)) {
            RB_LOG_WARN("promo: cached icon {} is unusable: {}", file.string(),
                        error.empty() ? "cannot read it" : error);
            continue;
        }
        ShowAsSprite(CacheSprite(i), picture);
        g.Icon = CacheSprite(i);
    }
    // This comes after the pictures are loaded, because the search for a showable game depends on
    // their textures.
    if (!init)
        InitilizePromoIcon();
    OnGamesChanged.Invoke();
}

void CrossPromotionManager::InitilizePromoIcon() {
    // The saved index is read once. Later calls only move on from the current one, so they are
    // cheap to repeat after each change of the list.
    if (!init) {
        init = true;
        currenticon = SaveSystem::Load("currentPromoIcon", 0);
    }
    if (allGames.empty())
        return;
    const int n = static_cast<int>(allGames.size());
    // The saved index may lie past the end, either because the list got shorter or because Next
    // stored it before wrapping.
    if (currenticon < 0 || currenticon >= n)
        currenticon = 0;
    // The first game from here on (wrapping) that can be shown: not this game, not one
    // without a picture. With none, the index stays; the icon waits for OnGamesChanged.
    for (int k = 0; k < n; ++k) {
        // With 3 games and currenticon at 2, the order tried is 2, 0, 1.
        const int i = (currenticon + k) % n;
        if (IsShowable(allGames[static_cast<size_t>(i)])) {
            currenticon = i;
            return;
        }
    }
}

void CrossPromotionManager::Next() {
    // The raw index is saved and wrapped only afterwards: from 2 in a list of 3, 3 is stored and
    // InitilizePromoIcon then brings it back to 0. A restart goes through the same correction.
    currenticon += 1;
    {
        // Which game the icon shows next: no progress of the player's hangs on it.
        const SaveSystem::SyncLater later;
        SaveSystem::Save("currentPromoIcon", currenticon);
    }
    InitilizePromoIcon();
}

engine::Routine CrossPromotionManager::GetGames() {
    // The saved list is offered first, so an icon can show before the network answers or without
    // it.
    CheckOffline();
    const engine::HttpLimits limits{requestTimeoutSeconds, maxDocumentBytes, 3};
    float retrySeconds = firstRetrySeconds;
    for (;;) {
        engine::HttpRequest request = engine::HttpClient::Get().Send(documentUrl, limits);
        // The lambda may hold a reference because request lives in the coroutine's frame and
        // survives the suspension.
        co_await engine::WaitUntil{[&request] { return request.isDone(); }};
        co_await engine::WaitForSeconds{kReadDelaySeconds};
        // Transport, parsing and content failures all end up in problem, so a single test below
        // decides between accepting and retrying.
        std::string problem = request.error();
        std::vector<Game> games;
        if (problem.empty()) {
            try {
                games = JsonHelper::GetArray<Game>(request.body());
                problem = Problem(games);
            } catch (const nlohmann::json::exception& e) {
                problem = e.what();
            }
        }
        if (problem.empty()) {
            RB_LOG_INFO("Try");
            // Fetched entries have no Icon yet, so none is showable until GetGamesIcones has
            // loaded its picture.
            allGames = std::move(games);
            OnGamesChanged.Invoke();
            StartRoutine(GetGamesIcones());
            co_return;
        }
        // The cached list stays in use; the same text would fail again, so fetch anew later.
        RB_LOG_WARN("catch: promo: {} (next try in {} s)", problem, retrySeconds);
        co_await engine::WaitForSeconds{retrySeconds};
        // The wait doubles up to the cap: starting from 5 with a cap of 60 it would run 5, 10, 20,
        // 40, 60, 60.
        retrySeconds = std::min(retrySeconds * 2.0f, maxRetrySeconds);
    }
}

engine::Routine CrossPromotionManager::GetGamesIcones() {
    // The count can be taken once because GetGames returns right after starting this routine and
    // so does not replace the list during the downloads.
    const int n = static_cast<int>(allGames.size());
    const engine::HttpLimits limits{requestTimeoutSeconds, maxIconBytes, 3};
    const engine::PictureLimits pictureLimits{512, 512, maxIconBytes};
    for (int i = 0; i < n; ++i) {
        const std::string iconUrl = allGames[static_cast<size_t>(i)].IconUrl;
        // Relative icon addresses are read against the document's own.
        const auto url = engine::HttpClient::Resolve(documentUrl, iconUrl);
        std::string error =
            url ? "" : "\"" + engine::log::Printable(iconUrl, 80) + "\" is not a URL";
        engine::Picture picture;
        std::string png;
        if (url) {
            engine::HttpRequest request = engine::HttpClient::Get().Send(*url, limits);
            co_await engine::WaitUntil{[&request] { return request.isDone(); }};
            error = request.error();
            png = request.body();
            if (error.empty() && !engine::DecodePng(png, pictureLimits, picture, error))
                error = engine::log::Printable(*url) + ": " + error;
        }
        if (!error.empty()) {
            RB_LOG_WARN("promo: icon {}: {}", i, error);
            // One bad icon does not stop the pass. Its saved texts and file from an earlier run,
            // if there are any, stay as they were.
            continue;
        }
        Game& g = allGames[static_cast<size_t>(i)];
        ShowAsSprite(NetSprite(i), picture);
        g.Icon = NetSprite(i);
        // The file as it came: it has just passed the strict decoder, and encoding it anew
        // would cost a frame or more at the size cap.
        const std::filesystem::path file = IconCachePath(i);
        if (!file.empty()) {
            // The picture is written before the texts, and a failure reported here leaves the old
            // texts next to the old picture. With no cache folder the texts are saved alone.
            if (WriteFileAtomically(file, png))
                StoreEntry(i, g);
            else
                RB_LOG_WARN("promo: cannot cache icon {} in {}", i, file.string());
        } else {
            StoreEntry(i, g);
        }
        // Raised after each picture, so a waiting icon can appear without the whole pass being
        // over.
        OnGamesChanged.Invoke();
    }
    // Entries beyond a shorter list would otherwise come back at the next start.
    const int previous =
        std::min<int>(SaveSystem::Load("PromoIconCount", 0), static_cast<int>(kMaxGames));
    {
        const SaveSystem::SyncLater later;  // a copy of the fetched list
        // The old count was read just above, before this line overwrites it. Going from 5 games to
        // 3 forgets entries 3 and 4.
        SaveSystem::Save("PromoIconCount", n);
        for (int i = n; i < previous; ++i)
            ForgetEntry(i);
    }
    ++iconPasses_;
    if (!init)
        InitilizePromoIcon();
    OnGamesChanged.Invoke();
}

void CrossPromotionManager::StoreEntry(int index, const Game& game) {
    // A copy of the fetched list, fetched again when it is missing.
    const SaveSystem::SyncLater later;
    // CheckOffline reads these same keys. Icon is left out because its sprite name follows from
    // the index, and IconUrl because only a fresh document is downloaded from.
    SaveSystem::Save(Key("NameAND", index), game.NameAND);
    SaveSystem::Save(Key("AND", index), game.AND);
    SaveSystem::Save(Key("NameIOS", index), game.NameIOS);
    SaveSystem::Save(Key("IOS", index), game.IOS);
}

void CrossPromotionManager::ForgetEntry(int index) {
    for (const char* member : kMemberKeys)
        SaveSystem::DeleteKey(Key(member, index));
    if (const std::filesystem::path file = IconCachePath(index); !file.empty()) {
        // With an error code passed, remove does not throw, and a file that was never cached is no
        // error.
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
}

}  // namespace game
