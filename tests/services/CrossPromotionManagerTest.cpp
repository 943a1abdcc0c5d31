/*
 * Runs the promo manager against loopback servers and checks the whole path from list to icon:
 * fetch the document, check it, download the pictures, write files and keys, then show a game.
 * Tests seed or inspect the cache in a temporary folder, build the scene and step frames until an
 * icon pass ends or a log line appears. The captured log is part of the contract: a good pass
 * writes "Try", and a failure costs one line. The cache must outlive failed fetches and restarts,
 * yet give way to a new valid list.
 */
#include "common/PngBytes.h"
#include "services/CrossPromotionFixture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstring>

namespace {

using game::SaveSystem;
using testing_support::LoopbackHttp;
using testing_support::PromoDocument;
using testing_support::PromoEntry;
using testing_support::ReadBytes;
using testing_support::SolidPng;

class CrossPromotionManagerTest : public testing_support::CrossPromotionFixture {};

void ServeBytes(httplib::Server& s, const std::string& path, std::string bytes,
                const char* type = "application/octet-stream") {
    // The handler outlives this call, so the bytes are captured by value. `type` is captured as a
    // bare pointer and must point to text that lives as long as the server, such as a literal.
    s.Get(path, [bytes, type](const httplib::Request&, httplib::Response& res) {
        res.set_content(bytes, type);
    });
}

TEST_F(CrossPromotionManagerTest, GoodListIsCachedShownAndShownAgainOfflineInTurn) {
    // Icon addresses are resolved against the document's own: "icons/0.png" becomes
    // /promo/icons/0.png, while "/icons/2.png" starts at the root. The last entry is this game,
    // which is cached like the others though it is not shown.
    const std::vector<PromoEntry> games = {{"com.example.drift", "icons/0.png"},
                                           {"com.example.keep", "icons/1.png"},
                                           {"com.example.golf", "/icons/2.png"},
                                           {testing_support::kSelfPackage, "icons/self.png"}};
    Serve([&](LoopbackHttp& s) {
        ServeBytes(s.https(), "/promo/games.json", PromoDocument(games), "application/json");
        ServeBytes(s.https(), "/promo/icons/0.png", SolidPng(255, 0, 0));
        ServeBytes(s.https(), "/promo/icons/1.png", SolidPng(0, 255, 0));
        ServeBytes(s.https(), "/icons/2.png", SolidPng(0, 0, 255));
        ServeBytes(s.https(), "/promo/icons/self.png", SolidPng(9, 9, 9));
    });
    // No analytics object in this scene: the download runs all the same.
    Build(server->Url("/promo/games.json"));
    // Nothing is cached on this first start, so the icon has to wait for the download.
    EXPECT_FALSE(Showing());
    ASSERT_TRUE(StepUntilIconPass());
    Frames(1);
    EXPECT_THAT(lines, testing::ElementsAre("Try"));
    EXPECT_EQ(SaveSystem::Load("PromoIconCount", -1), 4);
    // Each file must decode as a picture and sit at the same index as its entry's keys.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        engine::Picture p;
        std::string error;
        EXPECT_TRUE(engine::DecodePng(ReadBytes(CacheFile(i)), {}, p, error)) << error;
        EXPECT_EQ(SaveSystem::Load("AND" + std::to_string(i), ""), games[size_t(i)].AND);
    }
    EXPECT_EQ(SaveSystem::Load("NameIOS1", ""), "iOS com.example.keep");
    ASSERT_TRUE(Showing());
    EXPECT_EQ(icon->shownLink(), std::string(testing_support::kStorePage) + "com.example.drift");
    // The sprite name tells where the picture came from: "net" for this download, "cache" for the
    // files read on the next start.
    EXPECT_EQ(image->sprite, "promo/net/0");
    EXPECT_EQ(SaveSystem::Load("currentPromoIcon", -1), 1);

    // The next start, with no server: the cached pictures, and the following game at once.
    server.reset();
    // The index saved above is 1, so this start goes on with the second game and saves 2.
    Build("https://127.0.0.1:1/promo/games.json");
    ASSERT_TRUE(Showing());
    EXPECT_EQ(image->sprite, "promo/cache/1");
    EXPECT_EQ(icon->shownLink(), std::string(testing_support::kStorePage) + "com.example.keep");
    EXPECT_EQ(SaveSystem::Load("currentPromoIcon", -1), 2);
    // The failed fetch costs one line and keeps the cache.
    lines.clear();
    ASSERT_TRUE(testing_support::StepFramesUntil([&] { return !lines.empty(); }));
    // One second is shorter than the first retry wait of 2 s, so a second failure line cannot come
    // from a retry.
    Seconds(1.0f);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::StartsWith("catch: promo: http: GET"));
    EXPECT_EQ(SaveSystem::Load("PromoIconCount", -1), 4);
    EXPECT_TRUE(std::filesystem::exists(CacheFile(3)));
}

TEST_F(CrossPromotionManagerTest, SecondIconFailingLeavesOnlyTheFirstCacheFile) {
    Serve([&](LoopbackHttp& s) {
        // No route exists for b.png, so the second icon gets a 404 while the document and the
        // first icon are good.
        ServeBytes(s.https(), "/games.json",
                   PromoDocument({{"com.example.a", "a.png"}, {"com.example.b", "b.png"}}));
        ServeBytes(s.https(), "/a.png", SolidPng(255, 0, 0));
    });
    Build(server->Url("/games.json"));
    // A pass that stops on a failed icon still counts as completed, so this wait ends.
    ASSERT_TRUE(StepUntilIconPass());
    // The count covers the whole list, but the keys and file of an entry appear only once its icon
    // has arrived. A reader of the cache must therefore cope with a count larger than the entries
    // stored.
    EXPECT_EQ(SaveSystem::Load("PromoIconCount", -1), 2);
    EXPECT_TRUE(std::filesystem::exists(CacheFile(0)));
    EXPECT_FALSE(std::filesystem::exists(CacheFile(1)));
    EXPECT_TRUE(SaveSystem::KeyExists("AND0"));
    EXPECT_FALSE(SaveSystem::KeyExists("AND1"));
    const auto failures = FailureLines();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], testing::HasSubstr("promo: icon 1: http: GET"));
    EXPECT_THAT(failures[0], testing::HasSubstr("404"));
}

TEST_F(CrossPromotionManagerTest, EmptyListForgetsTheOldCacheAndHidesTheIcon) {
    SeedCache({"com.example.a", "com.example.b"}, {true, true});
    // An empty array is a valid list, unlike a failed fetch, so it replaces the cache instead of
    // leaving it alone.
    Serve([&](LoopbackHttp& s) { ServeBytes(s.https(), "/games.json", "[]"); });
    Build(server->Url("/games.json"));
    // The cached icon shows until the new list has been read.
    ASSERT_TRUE(Showing());
    ASSERT_TRUE(StepUntilIconPass());
    EXPECT_EQ(SaveSystem::Load("PromoIconCount", -1), 0);
    // Both old entries must go completely; a leftover file or key could otherwise be taken for
    // part of a later list.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(std::filesystem::exists(CacheFile(i)));
        EXPECT_FALSE(SaveSystem::KeyExists("AND" + std::to_string(i)));
        EXPECT_FALSE(SaveSystem::KeyExists("NameIOS" + std::to_string(i)));
    }
    button->onClick.Invoke();
    // Three seconds outlasts the one-second wait after a tap, so the icon would be back by now if
    // any game were left.
    Seconds(3.0f);
    EXPECT_FALSE(Showing());
    EXPECT_FALSE(image->gameObject().activeSelf());

    // The next start has nothing cached and nothing to show.
    Build("https://127.0.0.1:1/games.json");
    Seconds(1.0f);
    EXPECT_TRUE(manager->allGames.empty());
    EXPECT_FALSE(Showing());
}

TEST_F(CrossPromotionManagerTest,
       MissingOrDamagedCacheFilesGiveEntriesWithoutIconsAndTheFetchRuns) {
    SeedCache({"com.example.a", "com.example.b", "com.example.c"}, {true, false, true});
    // Slot 0 now holds a damaged file, slot 1 has keys but no file, and slot 2 is good.
    std::ofstream(CacheFile(0), std::ios::binary | std::ios::trunc) << "not a picture";
    // Atomic because the handler runs on a server thread while the test reads the count.
    std::atomic<int> documentHits{0};
    Serve([&](LoopbackHttp& s) {
        s.https().Get("/games.json", [&](const httplib::Request&, httplib::Response& res) {
            ++documentHits;
            res.set_content(PromoDocument({{"com.example.a", "a.png"}, {"com.example.b", "b.png"}}),
                            "application/json");
        });
        ServeBytes(s.https(), "/a.png", SolidPng(255, 0, 0));
        ServeBytes(s.https(), "/b.png", SolidPng(0, 255, 0));
    });
    Build(server->Url("/games.json"));
    // Entries with unusable pictures stay in the list with an empty Icon, so indices still match
    // the cache keys.
    ASSERT_EQ(manager->allGames.size(), 3u);
    EXPECT_TRUE(manager->allGames[0].Icon.empty());
    EXPECT_TRUE(manager->allGames[1].Icon.empty());
    // Only the entry with a good picture can show.
    ASSERT_TRUE(Showing());
    EXPECT_EQ(icon->shownLink(), std::string(testing_support::kStorePage) + "com.example.c");
    ASSERT_TRUE(StepUntilIconPass());
    EXPECT_EQ(documentHits.load(), 1);
    EXPECT_EQ(FailureLines().size(), 1u);  // the damaged file; a missing one is expected
    // The new list has two entries where the old had three, so the file and keys at index 2 are
    // removed as well.
    EXPECT_EQ(SaveSystem::Load("PromoIconCount", -1), 2);
    EXPECT_FALSE(std::filesystem::exists(CacheFile(2)));
    EXPECT_FALSE(SaveSystem::KeyExists("AND2"));
    engine::Picture p;
    std::string error;
    // The download has replaced the damaged file with a real picture.
    EXPECT_TRUE(engine::DecodePng(ReadBytes(CacheFile(0)), {}, p, error)) << error;
}

TEST_F(CrossPromotionManagerTest, FailedFetchesComeBackLessAndLessOften) {
    std::atomic<int> hits{0};
    Serve([&](LoopbackHttp& s) {
        s.https().Get("/games.json", [&](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.status = 500;
        });
    });
    Build(server->Url("/games.json"));
    // Fetch, 2 s to read, then waits of 2, 4, 8, 16 s: 4, 6, 10, 18 s from fetch to fetch.
    std::vector<float> fetchTimes;
    // Frames are stepped one at a time so that each fetch is dated to the frame in which it was
    // seen. The cap of 3600 steps turns a fetch that never comes into a failed size check instead
    // of an endless loop.
    for (int frame = 0; frame < 60 * 60 && fetchTimes.size() < 5; ++frame) {
        const int before = hits.load();
        testing_support::StepFramesUntil([&] { return hits.load() > before; }, 1);
        if (hits.load() > before)
            fetchTimes.push_back(engine::Time::time);
    }
    ASSERT_EQ(fetchTimes.size(), 5u);
    // A request's own time on the network (frames stepped meanwhile) comes on top.
    const float expected[] = {4.0f, 6.0f, 10.0f, 18.0f};
    // Five fetch times give four gaps. The lower slack of 0.05 s allows for frame rounding, the
    // upper second for the request itself.
    for (size_t i = 0; i + 1 < fetchTimes.size(); ++i) {
        EXPECT_GE(fetchTimes[i + 1] - fetchTimes[i], expected[i] - 0.05f) << i;
        EXPECT_LE(fetchTimes[i + 1] - fetchTimes[i], expected[i] + 1.0f) << i;
    }
    const auto failures = FailureLines();
    // The fifth request has only just reached the server and its result is not read yet, so four
    // failures are logged.
    ASSERT_EQ(failures.size(), 4u);
    // The announced waits double: 2 << i gives 2, 4, 8 and 16 for i from 0 to 3.
    for (int i = 0; i < 4; ++i)
        EXPECT_THAT(failures[size_t(i)],
                    testing::EndsWith("(next try in " + std::to_string(2 << i) + " s)"));
}

TEST_F(CrossPromotionManagerTest, SwitchedOffByTheEditorNothingIsFetched) {
    std::atomic<int> hits{0};
    Serve([&](LoopbackHttp& s) {
        s.https().Get("/games.json", [&](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("[]", "application/json");
        });
    });
    // With the analytics façade present its configuration never becomes ready, so the
    // editor's value stands.
    Build(server->Url("/games.json"), true, 0);
    Seconds(5.0f);
    EXPECT_EQ(hits.load(), 0);
    EXPECT_EQ(manager->Show, 0);
    // The same scene with the value at 1 does fetch, once, which shows that the zero above came
    // from the switch and not from the set-up.
    Build(server->Url("/games.json"), true, 1);
    ASSERT_TRUE(StepUntilIconPass());
    EXPECT_EQ(hits.load(), 1);
}

// Builds a small PNG whose header claims 100000 by 100000 pixels. At four bytes each that would be
// 40 GB, so the size has to be refused from the header, before memory is set aside for the pixels.
std::string HugeClaimPng() {
    std::string png = SolidPng(1, 2, 3);
    // IHDR data sits at bytes 16..28 and its CRC right after.
    using testing_support::Be32;
    // The five bytes from 24 on are bit depth, colour type, compression, filter and interlace,
    // kept as they were.
    std::string ihdr = "IHDR" + Be32(100000) + Be32(100000) + png.substr(24, 5);
    // The first 12 bytes are the signature and the chunk length, and the old CRC ends at byte 33.
    // The checksum is computed anew over type and data, so the size is the only thing to object
    // to.
    return png.substr(0, 12) + ihdr + Be32(testing_support::Crc32(ihdr)) + png.substr(33);
}

// The data stays intact; only the checksum after it is wrong.
std::string BadCrcPng() {
    std::string png = SolidPng(1, 2, 3);
    const size_t idat = png.find("IDAT");
    // A chunk is length, type, data, CRC. The length stands four bytes before the type, and the
    // CRC starts four bytes plus the length after the type begins.
    const uint32_t length = testing_support::ReadBe32(png, idat - 4);
    // XOR with a non-zero value is certain to change the byte.
    png[idat + 4 + length] = char(png[idat + 4 + length] ^ 0x55);
    return png;
}

// A JPEG's opening bytes: start of image, a JFIF segment, then the start of a table.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01", 16) +
                          std::string("\x00\x01\x00\x00\xFF\xDB\x00\x43\x00", 9) +
                          std::string(64, '\x10') + std::string("\xFF\xD9", 2);

// Each case seeds one cached game, points the manager at one bad answer and expects a single short
// log line, an unchanged cache and the old icon still showing. The answers fail at different
// stages: transport, size, JSON, entry checks, redirect and picture decoding.
TEST_F(CrossPromotionManagerTest, HostileServersCostOneLineAndKeepTheOldCache) {
    const std::string oldGame = "com.example.old";
    // Makes a valid document for the old game, so that these cases get past the document checks
    // and fail at the icon.
    auto docWithIcon = [&](const std::string& iconPath) {
        return PromoDocument({{oldGame, iconPath}});
    };
    Serve([&](LoopbackHttp& s) {
        httplib::Server& h = s.https();
        h.Get("/404.json",
              [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        h.Get("/500.json",
              [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        // The answer is held back, so this case ends through the half-second request timeout set
        // in Build().
        h.Get("/slow.json", s.Held());
        h.Get("/huge.json", [](const httplib::Request&, httplib::Response& res) {
            // Declares 50 MiB (50 << 20 = 52428800 bytes) and would send it in 800 pieces of 64
            // KiB.
            res.set_content_provider(
                50u << 20, "application/json", [](size_t, size_t length, httplib::DataSink& sink) {
                    static const std::string chunk(64 * 1024, ' ');
                    return sink.write(chunk.data(), std::min(length, chunk.size()));
                });
        });
        h.Get("/huge-chunked.json", [](const httplib::Request&, httplib::Response& res) {
            // Chunked transfer declares no length and this provider never signals an end, so the
            // limit must be applied to the bytes as they arrive.
            res.set_chunked_content_provider("application/json",
                                             [](size_t, httplib::DataSink& sink) {
                                                 static const std::string chunk(64 * 1024, '[');
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        ServeBytes(h, "/malformed.json", "[{\"AND\": \"com.example.a\"");
        ServeBytes(h, "/object.json", "{\"data\": []}");
        // Not valid JSON by itself, though it would parse if pasted after a key inside an object;
        // the parse error shows that the text is read as it came.
        ServeBytes(h, "/spliced.json", "5, \"data\": []");
        ServeBytes(h, "/numbers.json", "[1, 2]");
        ServeBytes(h, "/wrong-type.json", "[{\"AND\": 7}]");
        ServeBytes(h, "/slash.json", PromoDocument({{"com.evil/../../etc", "a.png"}}));
        ServeBytes(h, "/shell.json", PromoDocument({{"com.evil;rm -rf ~", "a.png"}}));
        // The line break would split the log entry in two and make the second half look like an
        // entry of its own. The expected line has a question mark in its place.
        ServeBytes(h, "/newline.json", PromoDocument({{"com.evil\n[00:00:00.000] info Try", "a"}}));
        // The target is a valid document, so the refusal is due to the change from https to http
        // alone.
        h.Get("/to-http.json", [&s](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(s.HttpUrl("/good.json"));
        });
        ServeBytes(s.http(), "/good.json", docWithIcon("https://127.0.0.1:1/x.png"));
        ServeBytes(h, "/truncated.json", docWithIcon("truncated.png"));
        // Sixty bytes hold the complete signature and header, 33 bytes, but not the rest of the
        // picture.
        ServeBytes(h, "/truncated.png", SolidPng(1, 2, 3, 64).substr(0, 60));
        ServeBytes(h, "/bad-crc.json", docWithIcon("bad-crc.png"));
        ServeBytes(h, "/bad-crc.png", BadCrcPng());
        ServeBytes(h, "/huge-claim.json", docWithIcon("huge-claim.png"));
        ServeBytes(h, "/huge-claim.png", HugeClaimPng());
        ServeBytes(h, "/jpeg.json", docWithIcon("jpeg.png"));
        // Sent as image/png, so the refusal has to come from the bytes and not from the declared
        // type.
        ServeBytes(h, "/jpeg.png", kJpeg, "image/png");
        ServeBytes(h, "/file-icon.json", docWithIcon("file:///etc/passwd"));
    });
    struct Case {
        std::string url;
        std::string line;  // a part of the one line it costs
    };
    // The table is filled after Serve(), because the addresses come from the server created there.
    const Case cases[] = {
        {server->Url("/404.json"), "HTTP status 404"},
        {server->Url("/500.json"), "HTTP status 500"},
        {server->Url("/slow.json"), "timed out"},
        {server->Url("/huge.json"), "larger than"},
        {server->Url("/huge-chunked.json"), "larger than"},
        {server->Url("/malformed.json"), "parse error"},
        {server->Url("/object.json"), "not an array"},
        {server->Url("/spliced.json"), "parse error"},
        {server->Url("/numbers.json"), "not an object"},
        {server->Url("/wrong-type.json"), "type must be string"},
        {server->Url("/slash.json"), "is not a package identifier"},
        {server->Url("/shell.json"), "is not a package identifier"},
        {server->Url("/newline.json"), "\"com.evil?[00:00:00.000] info Try\" is not"},
        {server->Url("/to-http.json"), "Protocol \"http\" not supported"},
        {server->HttpUrl("/good.json"), "only https"},
        {server->Url("/truncated.json"), "promo: icon 0: " + server->Url("/truncated.png")},
        {server->Url("/bad-crc.json"), "invalid chunk checksum"},
        {server->Url("/huge-claim.json"), "width exceeds"},
        {server->Url("/jpeg.json"), "invalid signature"},
        {server->Url("/file-icon.json"), "promo: icon 0: http: refusing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        FreshState();
        SeedCache({oldGame}, {true});
        // Read before the build, so the comparison at the end is with the file as it was seeded.
        const std::string cachedPicture = ReadBytes(CacheFile(0));
        Build(c.url);
        // The cached game shows at once, before the bad answer has come in.
        ASSERT_TRUE(Showing());
        ASSERT_TRUE(testing_support::StepFramesUntil([&] { return !FailureLines().empty(); }));
        Seconds(1.0f);  // less than the first retry
        const auto failures = FailureLines();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_THAT(failures[0], testing::HasSubstr(c.line));
        // Server-supplied text can end up in the message, so its length is bounded, and the next
        // check keeps it to one line.
        EXPECT_LT(failures[0].size(), 400u);
        EXPECT_EQ(failures[0].find('\n'), std::string::npos);
        // The game runs on, showing the cached game, with the cache as it was.
        Frames(30);
        EXPECT_TRUE(Showing());
        EXPECT_EQ(icon->shownLink(), std::string(testing_support::kStorePage) + oldGame);
        EXPECT_EQ(SaveSystem::Load("PromoIconCount", -1), 1);
        EXPECT_EQ(SaveSystem::Load("AND0", ""), oldGame);
        // Comparing bytes also catches a file that was rewritten with a different but valid
        // picture.
        EXPECT_EQ(ReadBytes(CacheFile(0)), cachedPicture);
    }
}

}  // namespace
