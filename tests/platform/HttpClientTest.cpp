/*
 * Runs an HTTP client against a local server and a temporary directory, covering https fetches,
 * file URLs limited to one root, certificate checks, cancelling and URL resolution. Requests are
 * sent first and finish only as frames or polls go by, so the tests step until a request is done
 * before they read its result. The client is a shared instance: the fixture gives it the server's
 * certificate and the file root, and takes both away afterwards.
 */
#include "common/LoopbackHttp.h"
#include "engine/platform/HttpClient.h"

#include <gmock/gmock.h>

#if !RB_CURL_LINKED
#include <dlfcn.h>
#endif

#include <fstream>

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using testing_support::LoopbackHttp;

class HttpClientTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        server.https().Get("/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server.https().Get("/hop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/doc");
        });
        server.https().Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        server.https().Get("/held", server.Held());
        server.http().Get("/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server.Start();
        // Without this the https fetches fail on the certificate, as a test below shows by
        // clearing it.
        HttpClient::Get().SetTrustedCertificates(server.certificatePath());
        std::filesystem::create_directories(root());
        std::ofstream(root() / "ok.txt") << "local";
        // One byte more than the limit of 1024 that Fetch sets.
        std::ofstream(root() / "big.txt") << std::string(1025, 'x');
        std::filesystem::create_directories(root() / "sub");
        // Lies beside the root, not under it. The cases try to reach it by a plain parent step, an
        // encoded one and the link made on the next line.
        std::ofstream(dir.path() / "secret.txt") << "secret";
        std::filesystem::create_symlink(dir.path() / "secret.txt", root() / "link.txt");
        HttpClient::Get().SetFileRoot(root());
    }
    void TearDown() override {
        // These settings would otherwise outlive the temporary directory they point into.
        HttpClient::Get().SetTrustedCertificates("");
        HttpClient::Get().SetFileRoot({});
        SceneFixture::TearDown();
    }
    std::filesystem::path root() const { return dir.path() / "assets"; }
    HttpRequest Fetch(const std::string& url) {
        HttpRequest r = HttpClient::Get().Send(url, {5.0f, 1024, 3});
        EXPECT_TRUE(testing_support::StepFramesUntil([&] { return r.isDone(); }));
        return r;
    }

    testing_support::TempDir dir;
    LoopbackHttp server;
};

TEST_F(HttpClientTest, FetchesHttpsAndFilesUnderTheRootOnly) {
    struct Case {
        std::string url;
        bool ok;
        std::string expect;  // the body, or a part of the error
    };
    const std::string file = HttpClient::FileUrl(root());
    const Case cases[] = {
        {server.Url("/doc"), true, "hello"},
        {server.Url("/hop"), true, "hello"},
        {server.Url("/loop"), false, "redirects"},
        {server.Url("/missing"), false, "HTTP status 404"},
        {server.HttpUrl("/doc"), false, "only https"},
        {"ftp://127.0.0.1/doc", false, "only https"},
        {"no scheme at all", false, "not a URL"},
        {file + "/ok.txt", true, "local"},
        {"file://localhost" + file.substr(7) + "/sub/../ok.txt", true, "local"},
        {file + "/missing.txt", false, "No such file"},
        {file + "/big.txt", false, "larger than 1024 bytes"},
        {file + "/sub", false, "not a file"},
        {file + "/ok.txt%00", false, "not a local file"},
        {file + "/../secret.txt", false, "only under"},
        {file + "/%2e%2e/secret.txt", false, "only under"},
        {file + "/link.txt", false, "only under"},
        {"file://example.com" + root().string() + "/ok.txt", false, "refusing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpRequest r = Fetch(c.url);
        EXPECT_EQ(r.succeeded(), c.ok) << r.error();
        if (c.ok)
            EXPECT_EQ(r.body(), c.expect);
        else
            EXPECT_THAT(r.error(), testing::HasSubstr(c.expect));
    }
}

#if !RB_CURL_LINKED
// RTLD_NOLOAD yields a handle only if the library is already in the process, so asking does not
// load it. A handle that is returned counts as a reference, hence the dlclose.
bool CurlLoaded() {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (lib)
        dlclose(lib);
    return lib != nullptr;
}
#endif

TEST_F(HttpClientTest, AFileIsReadAtTheNextPollWithoutLibcurl) {
#if !RB_CURL_LINKED
    // libcurl is opened by the first https request only (an earlier test may have sent one).
    const bool curlBefore = CurlLoaded();
#endif
    HttpRequest r = HttpClient::Get().Send(HttpClient::FileUrl(root()) + "/ok.txt");
    // Even a local file is not read inside Send; the single Poll below completes it.
    EXPECT_FALSE(r.isDone());
    EXPECT_EQ(HttpClient::Get().activeCount(), 1u);
    HttpClient::Get().Poll();
    ASSERT_TRUE(r.succeeded()) << r.error();
    EXPECT_EQ(r.body(), "local");
#if !RB_CURL_LINKED
    EXPECT_EQ(CurlLoaded(), curlBefore);
#endif
}

TEST_F(HttpClientTest, AServerOutsideTheTrustedCertificatesIsRefused) {
    // Undoes what SetUp configured, leaving the server's certificate unknown to the client.
    HttpClient::Get().SetTrustedCertificates("");
    HttpRequest r = Fetch(server.Url("/doc"));
    EXPECT_FALSE(r.succeeded());
    EXPECT_THAT(r.error(), testing::HasSubstr("certificate"));
    EXPECT_TRUE(r.body().empty());
}

// The handle going out of scope is what cancels: the active count falls to 0 at once, with no poll
// or frame in between.
TEST_F(HttpClientTest, DroppingARequestCancelsItsTransfer) {
    {
        HttpRequest r = HttpClient::Get().Send(server.Url("/held"));
        Frames(3);
        EXPECT_FALSE(r.isDone());
        EXPECT_EQ(HttpClient::Get().activeCount(), 1u);
    }
    EXPECT_EQ(HttpClient::Get().activeCount(), 0u);
}

// The reference replaces what follows the last slash of the base, so "games.json" drops out while
// a base ending in a slash keeps its whole path. A leading slash keeps only scheme and host, and
// two slashes keep only the scheme. A space is encoded as %20, but a line break gives no result.
TEST(HttpClientResolve, RelativeReferencesReadAgainstTheBase) {
    EXPECT_EQ(HttpClient::Resolve("https://a.example/promo/games.json", "icons/x.png"),
              "https://a.example/promo/icons/x.png");
    EXPECT_EQ(HttpClient::Resolve("https://a.example/promo/games.json", "https://b.example/y.png"),
              "https://b.example/y.png");
    EXPECT_EQ(HttpClient::Resolve("file:///opt/assets/", "promo/games.json"),
              "file:///opt/assets/promo/games.json");
    EXPECT_EQ(HttpClient::Resolve("https://a.example/promo/games.json", "../x.png?v=2#top"),
              "https://a.example/x.png?v=2#top");
    EXPECT_EQ(HttpClient::Resolve("https://a.example/promo/games.json", "/icons/my x.png"),
              "https://a.example/icons/my%20x.png");
    EXPECT_EQ(HttpClient::Resolve("https://a.example/promo/games.json", "//c.example/z.png"),
              "https://c.example/z.png");
    EXPECT_EQ(HttpClient::Resolve("https://a.example", "x.png"), "https://a.example/x.png");
    EXPECT_EQ(HttpClient::FileUrl("/opt/my assets"), "file:///opt/my%20assets");
    EXPECT_FALSE(HttpClient::Resolve("not a url", "x.png").has_value());
    EXPECT_FALSE(HttpClient::Resolve("https://a.example/", "x\n.png\n").has_value());
}

}  // namespace
