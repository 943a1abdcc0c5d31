#pragma once
// HTTP GET on libcurl's multi interface, stepped once per frame on the main thread: no worker
// threads, and nothing blocks the frame. Only https is fetched from the network (libcurl is
// opened on the first such request); a file:// URL is read here, without libcurl, and only
// when it lies under the folder set with SetFileRoot (the documents the game ships).
// Redirects stay on https, TLS peers are always verified, and every transfer has a time limit
// and a size cap.
#include "engine/core/Engine.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace engine {

struct HttpLimits {
    float timeoutSeconds = 10.0f;   // the whole transfer, connect included (real time)
    size_t maxBytes = 1024 * 1024;  // a longer body fails the request
    int maxRedirects = 3;
};

class HttpClient;

/// One GET. Move-only; dropping it cancels a transfer still running.
class HttpRequest {
public:
    HttpRequest() = default;
    HttpRequest(HttpRequest&& other) noexcept;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    /// No request (default-made), or finished, successfully or not.
    bool isDone() const;
    /// Finished with the whole body: a 2xx status over https, or the file read.
    bool succeeded() const;
    /// The HTTP status (0 for a file, or when no response came).
    long status() const;
    const std::string& body() const;
    /// Why it failed, one line naming the URL; empty while running or after success.
    const std::string& error() const;

private:
    friend class HttpClient;
    explicit HttpRequest(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

class HttpClient final : public System {
public:
    static HttpClient& Get();

    /// Starts a GET. A URL the rules refuse gives a request that is already done, with the
    /// reason as its error.
    HttpRequest Send(const std::string& url, const HttpLimits& limits = {});

    /// file:// URLs are read only inside `folder` (after resolving links and ".."); empty
    /// allows none.
    void SetFileRoot(const std::filesystem::path& folder);
    /// Certificates to trust instead of the system's (a PEM file); empty = the system's.
    /// Verification stays on either way. Tests serve https with a certificate made on the spot.
    void SetTrustedCertificates(const std::string& pemFile);

    /// `reference` resolved against `base` (an absolute reference is returned as it is);
    /// nullopt when either cannot be read as a URL.
    static std::optional<std::string> Resolve(const std::string& base,
                                              const std::string& reference);
    /// file:// URL of an absolute path.
    static std::string FileUrl(const std::filesystem::path& path);

    /// Moves the transfers on; the frame loop calls it at its input moment.
    void Poll();
    /// Blocks until a transfer can move on, at most `maxMilliseconds`. For loops with no frame
    /// pacing of their own (tests stepping frames); the game's frame loop never calls it.
    void WaitForNetwork(int maxMilliseconds);
    size_t activeCount() const;

    void Input() override { Poll(); }
    void Reset() override;

    ~HttpClient() override;

    struct Transfer;  // one easy handle (or local file) and what it has received

private:
    friend class HttpRequest;
    HttpClient();
    /// Why `url` is not fetched, or empty; `file` is then the local file a file:// URL names.
    std::string Refusal(const std::string& url, std::filesystem::path* file) const;
    void Cancel(uint64_t id);
    const Transfer* Find(uint64_t id) const;

    void* multi_ = nullptr;
    uint64_t nextId_ = 0;
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> transfers_;
    std::filesystem::path fileRoot_;
    std::string trustedCertificates_;
};

}  // namespace engine
