#include "engine/platform/HttpClient.h"

#include "engine/core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

namespace engine {

struct HttpClient::Transfer {
    CURL* easy = nullptr;
    std::string url;
    std::string body;
    std::string error;
    long status = 0;
    bool https = false;
    bool done = false;
    bool tooLarge = false;
    size_t maxBytes = 0;
    char curlError[CURL_ERROR_SIZE] = {};
};

namespace {

// Owns a parsed URL.
struct Url {
    CURLU* h = curl_url();
    ~Url() { curl_url_cleanup(h); }
    Url() = default;
    Url(const Url&) = delete;
    Url& operator=(const Url&) = delete;
    bool Set(const std::string& url) {
        return h && curl_url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    }
    std::optional<std::string> Part(CURLUPart part, unsigned flags = 0) const {
        char* text = nullptr;
        if (curl_url_get(h, part, &text, flags) != CURLUE_OK || !text)
            return std::nullopt;
        std::string out(text);
        curl_free(text);
        return out;
    }
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

bool Inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return true;
}

const std::string& Empty() {
    static const std::string empty;
    return empty;
}

}  // namespace

HttpClient& HttpClient::Get() {
    static HttpClient* client = [] {
        auto* c = new HttpClient();
        Engine::Get().AddSystem(c);
        return c;
    }();
    return *client;
}

HttpClient::HttpClient() : System(SystemOrder::Input) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    Reset();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::SetFileRoot(const std::filesystem::path& folder) {
    std::error_code ec;
    fileRoot_ = folder.empty() ? folder : std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        fileRoot_.clear();
}

void HttpClient::SetTrustedCertificates(const std::string& pemFile) {
    trustedCertificates_ = pemFile;
}

std::optional<std::string> HttpClient::Resolve(const std::string& base,
                                               const std::string& reference) {
    Url u;
    if (!u.Set(base) || curl_url_set(u.h, CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return u.Part(CURLUPART_URL);
}

std::string HttpClient::FileUrl(const std::filesystem::path& path) {
    Url u;
    curl_url_set(u.h, CURLUPART_SCHEME, "file", 0);
    curl_url_set(u.h, CURLUPART_PATH, path.string().c_str(), CURLU_URLENCODE);
    return u.Part(CURLUPART_URL).value_or("");
}

std::string HttpClient::Refusal(const std::string& url) const {
    Url u;
    if (!u.Set(url))
        return "not a URL";
    const std::string scheme = u.Part(CURLUPART_SCHEME).value_or("");
    if (scheme == "https")
        return {};
    if (scheme != "file")
        return "only https is fetched";
    if (fileRoot_.empty())
        return "no local files are read";
    const std::string host = u.Part(CURLUPART_HOST).value_or("");
    const std::optional<std::string> path = u.Part(CURLUPART_PATH, CURLU_URLDECODE);
    if ((!host.empty() && host != "localhost") || !path || path->find('\0') != std::string::npos)
        return "not a local file";
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(*path, ec);
    if (ec || !Inside(real, fileRoot_))
        return "files are read only under " + fileRoot_.string();
    return {};
}

HttpRequest HttpClient::Send(const std::string& url, const HttpLimits& limits) {
    const uint64_t id = ++nextId_;
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->maxBytes = limits.maxBytes;
    if (const std::string why = Refusal(url); !why.empty()) {
        t->done = true;
        t->error = "http: refusing " + log::Printable(url) + ": " + why;
        transfers_.emplace(id, std::move(t));
        return HttpRequest(id);
    }
    {
        Url u;
        t->https = u.Set(url) && u.Part(CURLUPART_SCHEME) == "https";
    }
    CURL* e = curl_easy_init();
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // The scheme rule again, for curl itself and for every redirect: never off https.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, t->https ? "https" : "file");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, limits.maxRedirects)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(0.001f, limits.timeoutSeconds) * 1000.0f));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedCertificates_.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, trustedCertificates_.c_str());
    // Loopback never goes through a proxy from the environment.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Ringbrawl");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->curlError);
    curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
    transfers_.emplace(id, std::move(t));
    return HttpRequest(id);
}

void HttpClient::Poll() {
    if (transfers_.empty())
        return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        Transfer* t = nullptr;
        for (auto& [id, candidate] : transfers_)
            if (candidate->easy == msg->easy_handle)
                t = candidate.get();
        if (!t)
            continue;
        const CURLcode code = msg->data.result;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->status);
        if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            t->error = "larger than " + std::to_string(t->maxBytes) + " bytes";
        else if (code != CURLE_OK)
            t->error = t->curlError[0] ? t->curlError : curl_easy_strerror(code);
        else if (t->https && (t->status < 200 || t->status > 299))
            t->error = "HTTP status " + std::to_string(t->status);
        if (!t->error.empty()) {
            t->error = "http: GET " + log::Printable(t->url) + ": " + t->error;
            t->body.clear();
        }
        t->done = true;
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
    }
}

void HttpClient::WaitForNetwork(int maxMilliseconds) {
    if (activeCount() > 0)
        curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, maxMilliseconds, nullptr);
}

size_t HttpClient::activeCount() const {
    return static_cast<size_t>(std::count_if(transfers_.begin(), transfers_.end(),
                                             [](const auto& kv) { return !kv.second->done; }));
}

void HttpClient::Cancel(uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end())
        return;
    if (CURL* e = it->second->easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), e);
        curl_easy_cleanup(e);
    }
    transfers_.erase(it);
}

void HttpClient::Reset() {
    while (!transfers_.empty())
        Cancel(transfers_.begin()->first);
}

const HttpClient::Transfer* HttpClient::Find(uint64_t id) const {
    auto it = transfers_.find(id);
    return it == transfers_.end() ? nullptr : it->second.get();
}

HttpRequest::HttpRequest(HttpRequest&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
        if (id_)
            HttpClient::Get().Cancel(id_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

HttpRequest::~HttpRequest() {
    if (id_)
        HttpClient::Get().Cancel(id_);
}

bool HttpRequest::isDone() const {
    const auto* t = HttpClient::Get().Find(id_);
    return !t || t->done;
}

bool HttpRequest::succeeded() const {
    const auto* t = HttpClient::Get().Find(id_);
    return t && t->done && t->error.empty();
}

long HttpRequest::status() const {
    const auto* t = HttpClient::Get().Find(id_);
    return t ? t->status : 0;
}

const std::string& HttpRequest::body() const {
    const auto* t = HttpClient::Get().Find(id_);
    return t ? t->body : Empty();
}

const std::string& HttpRequest::error() const {
    static const std::string gone = "http: request cancelled";
    const auto* t = HttpClient::Get().Find(id_);
    if (!t)
        return id_ ? gone : Empty();
    return t->error;
}

}  // namespace engine
