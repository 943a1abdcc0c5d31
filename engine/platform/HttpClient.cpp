/*
 * Fetches https URLs and reads local files under one root, both behind the same HttpRequest
 * handle. Send checks the URL through Refusal and stores a Transfer under a new id; Poll later
 * reads the files, drives curl and marks transfers done. An HttpRequest holds only the id and
 * looks its Transfer up on each question, and destroying it cancels the transfer. Refusals and
 * failures also arrive as finished requests with an error text, so callers have one path to
 * handle. The transfer table is used without a lock, so calls belong on one thread.
 */
#include "engine/platform/HttpClient.h"

#include "engine/core/Log.h"
#include "engine/core/RuntimeLibrary.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace engine {

// libcurl is opened on the first https request, not linked: its TLS, DNS and compression
// libraries would cost every start (headless runs and tests included) while the game's own
// documents are local files, read here without it.
struct CurlApi {
    // The linked build fills this struct by position, so the order here must match the list in
    // Curl. decltype takes each signature from curl's header.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

struct HttpClient::Transfer {
    // Set only while curl owns work for this transfer; null for local files and once finished,
    // which tells Cancel whether there is a handle to release.
    CURL* easy = nullptr;
    std::string url;
    std::string body;
    // Empty on a done transfer means success.
    std::string error;
    std::filesystem::path file;  // a local file to read at the next Poll
    // Stays 0 for local files and until curl reports the transfer finished.
    long status = 0;
    bool https = false;
    bool done = false;
    // Lets Poll tell Collect's own stop from a real write error, since curl reports both alike.
    bool tooLarge = false;
    size_t maxBytes = 0;
    // curl writes here during the transfer, so this memory must outlive the easy handle.
    char curlError[CURL_ERROR_SIZE] = {};
};

namespace {

// Null when libcurl or one of its functions is missing; `why` then says what.
const CurlApi* Curl(std::string& why) {
    // Kept static so that later calls can report the reason again; the load is tried once and its
    // outcome, good or bad, stands for the whole process.
    static std::string problem;
#if RB_CURL_LINKED
    // Linked in (the browser's and cross builds): the functions are at hand.
    static const CurlApi linked{
        &::curl_global_init,   &::curl_easy_init,        &::curl_easy_setopt,
        &::curl_easy_getinfo,  &::curl_easy_strerror,    &::curl_easy_cleanup,
        &::curl_multi_init,    &::curl_multi_add_handle, &::curl_multi_remove_handle,
        &::curl_multi_perform, &::curl_multi_info_read,  &::curl_multi_poll,
        &::curl_multi_cleanup};
    static const CurlApi* const loaded = &linked;
#else
    // The library and its table are statics inside the lambda, so the returned pointer stays valid
    // after it returns.
    static const CurlApi* const loaded = []() -> const CurlApi* {
        static RuntimeLibrary lib("libcurl.so.4");
        static CurlApi api;
        lib.Load(api.global_init, "curl_global_init");
        lib.Load(api.easy_init, "curl_easy_init");
        lib.Load(api.easy_setopt, "curl_easy_setopt");
        lib.Load(api.easy_getinfo, "curl_easy_getinfo");
        lib.Load(api.easy_strerror, "curl_easy_strerror");
        lib.Load(api.easy_cleanup, "curl_easy_cleanup");
        lib.Load(api.multi_init, "curl_multi_init");
        lib.Load(api.multi_add_handle, "curl_multi_add_handle");
        lib.Load(api.multi_remove_handle, "curl_multi_remove_handle");
        lib.Load(api.multi_perform, "curl_multi_perform");
        lib.Load(api.multi_info_read, "curl_multi_info_read");
        lib.Load(api.multi_poll, "curl_multi_poll");
        lib.Load(api.multi_cleanup, "curl_multi_cleanup");
        if (!lib.usable()) {
            problem = lib.error();
            RB_LOG_WARN("http: {}; https requests fail", problem);
            return nullptr;
        }
        return &api;
    }();
#endif
    if (!loaded)
        why = problem;
    return loaded;
}

// A URL's parts (RFC 3986). Parsing and resolving are done here, not by libcurl, so that
// reading the game's own files never loads it.
struct Url {
    std::string scheme;  // lower case
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // Puts each mark back only for a part that is present, so "a:b?" keeps its bare question mark.
    std::string Text() const {
        std::string out = scheme + ":";
        if (authority)
            out += "//" + *authority;
        out += path;
        if (query)
            out += "?" + *query;
        if (fragment)
            out += "#" + *fragment;
        return out;
    }
    std::string Host() const {
        if (!authority)
            return {};
        std::string host = *authority;
        // User information ends at the last '@' and is dropped: "me@host:80" becomes "host:80",
        // then "host" below.
        if (const size_t at = host.rfind('@'); at != std::string::npos)
            host.erase(0, at + 1);
        // A bracketed IPv6 host has colons of its own, so it is cut after the bracket: "[::1]:80"
        // gives "[::1]".
        if (!host.empty() && host.front() == '[')
            return host.substr(0, host.find(']') + 1);
        return host.substr(0, host.find(':'));
    }
};

std::string PercentByte(unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    // The high four bits come first: 0xE9 gives 14 and 9, so "%E9".
    return {'%', hex[c >> 4], hex[c & 15]};
}

// Takes unsigned char because isalnum is undefined for negative values, which a plain char above
// 127 may be.
bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Splits without a scheme check: the parts of a reference.
Url Split(std::string_view text) {
    Url u;
    // The fragment is cut off first because a '?' after '#' belongs to it: "a#b?c" has the
    // fragment "b?c" and no query.
    if (const size_t hash = text.find('#'); hash != std::string_view::npos) {
        u.fragment = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    if (const size_t q = text.find('?'); q != std::string_view::npos) {
        u.query = std::string(text.substr(q + 1));
        text = text.substr(0, q);
    }
    // A colon ends a scheme only when a letter starts the text and no slash comes before it, so
    // "a/b:c" stays a plain path.
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos && colon > 0 &&
        std::isalpha(static_cast<unsigned char>(text[0])) &&
        text.substr(0, colon).find('/') == std::string_view::npos) {
        bool ok = true;
        for (const char c : text.substr(0, colon))
            ok = ok &&
                 (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
        if (ok) {
            for (const char c : text.substr(0, colon))
                u.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            text = text.substr(colon + 1);
        }
    }
    if (text.starts_with("//")) {
        // When no slash follows, the count wraps to a huge number and substr takes the rest of the
        // text, which leaves the path empty.
        const size_t slash = text.find('/', 2);
        u.authority = std::string(text.substr(2, slash - 2));
        text = slash == std::string_view::npos ? std::string_view{} : text.substr(slash);
    }
    u.path = std::string(text);
    return u;
}

// "." and ".." segments removed (RFC 3986 5.2.4).
std::string RemoveDots(std::string_view in) {
    std::string out;
    while (!in.empty()) {
        if (in.starts_with("../"))
            in.remove_prefix(3);
        else if (in.starts_with("./"))
            in.remove_prefix(2);
        else if (in.starts_with("/./"))
            in.remove_prefix(2);
        else if (in == "/.")
            in = "/";
        else if (in.starts_with("/../") || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            // ".." also takes back the last segment already written: "/a/b/../c" has "/a/b" in
            // `out`, drops "/b" and ends as "/a/c". At the root there is nothing to drop, so ".."
            // cannot climb above it.
            const size_t last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // Moves one segment with its leading slash. The search starts at 1 to skip that slash,
            // so each round shortens the input.
            const size_t next = in.find('/', 1);
            out += in.substr(0, next);
            in = next == std::string_view::npos ? std::string_view{} : in.substr(next);
        }
    }
    return out;
}

// An absolute URL with a host part: spaces and control bytes make it no URL.
std::optional<Url> Parse(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return std::nullopt;
    Url u = Split(text);
    if (u.scheme.empty() || !u.authority)
        return std::nullopt;
    // An absolute URL thus always has a path starting with '/', which Resolve relies on when it
    // looks for the last slash.
    u.path = u.path.empty() ? "/" : RemoveDots(u.path);
    return u;
}

// `text` with %XX sequences decoded; nullopt when one decodes to a control byte.
std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept as an ordinary character: "5%" stays "5%",
        // while "%41" becomes "A".
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            const char hex[3] = {text[i + 1], text[i + 2], 0};
            const auto c = static_cast<char>(std::strtol(hex, nullptr, 16));
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return std::nullopt;
            out += c;
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    const size_t n = size * count;
    // Checked on the bytes received, because a server may not announce a length. With a limit of
    // 100 and 80 held, a block of 30 is refused whole.
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

bool Inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    // Compares whole path parts, not text, so "/data/assets2" is not inside "/data/assets". The
    // root itself counts as inside. Both paths must already be canonical, or ".." and links would
    // mislead it.
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return true;
}

std::string TooLarge(size_t maxBytes) {
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

// The whole file into `body`, or why not.
std::string ReadFile(const std::filesystem::path& file, size_t maxBytes, std::string& body) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot read the file: ") + std::strerror(errno);
    std::string why;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot read the file: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        // The size is only meaningful for a regular file, so this check comes before the buffer is
        // sized from it.
        why = "not a file";
    } else if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        why = TooLarge(maxBytes);
    } else {
        body.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < body.size()) {
            // read may return less than asked, so it continues at `got`. A result of 0 before the
            // buffer is full means the file became shorter after fstat.
            const ssize_t n = ::read(fd, body.data() + got, body.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                why = n < 0 ? std::string("cannot read the file: ") + std::strerror(errno)
                            : "the file shrank while read";
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    // A failed read may have filled part of the buffer; callers get either the whole file or
    // nothing.
    if (!why.empty())
        body.clear();
    return why;
}

const std::string& Empty() {
    static const std::string empty;
    return empty;
}

}  // namespace

HttpClient& HttpClient::Get() {
    static HttpClient* client = [] {
        // Created on the first call and handed to the engine as a system at the same moment.
        auto* c = new HttpClient();
        Engine::Get().AddSystem(c);
        return c;
    }();
    return *client;
}

HttpClient::HttpClient() : System(SystemOrder::Input) {}

HttpClient::~HttpClient() {
    // curl wants the easy handles removed before their multi handle is cleaned up, so the
    // transfers go first.
    Reset();
    std::string why;
    if (multi_)
        if (const CurlApi* curl = Curl(why))
            curl->multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::SetFileRoot(const std::filesystem::path& folder) {
    std::error_code ec;
    // Made canonical because Refusal compares canonical paths with it. An empty folder or a failed
    // lookup leaves the root empty, and then no file URL is accepted.
    fileRoot_ = folder.empty() ? folder : std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        fileRoot_.clear();
}

void HttpClient::SetTrustedCertificates(const std::string& pemFile) {
    trustedCertificates_ = pemFile;
}

std::optional<std::string> HttpClient::Resolve(const std::string& base,
                                               const std::string& reference) {
    // Parse has already removed the base's dot segments. Its scheme is not judged here; Send does
    // that for the result.
    const std::optional<Url> b = Parse(base);
    if (!b)
        return std::nullopt;
    // A reference read from a document may carry spaces or non-ASCII bytes: they are sent
    // encoded, as a browser would; other control bytes make it no URL.
    std::string encoded;
    for (const char c : reference) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return std::nullopt;
        // Existing percent signs pass through, so "%20" is not encoded twice, while a plain space
        // becomes "%20".
        if (u == ' ' || u >= 0x80)
            encoded += PercentByte(u);
        else
            encoded += c;
    }
    Url r = Split(encoded);
    // A reference with its own scheme ignores the base, but must then be a complete URL with an
    // authority.
    if (!r.scheme.empty()) {
        const std::optional<Url> absolute = Parse(encoded);
        return absolute ? std::optional(absolute->Text()) : std::nullopt;
    }
    Url out;
    out.scheme = b->scheme;
    out.fragment = r.fragment;
    // A reference such as "//host/x" keeps only the base's scheme.
    if (r.authority) {
        out.authority = r.authority;
        out.path = r.path.empty() ? "/" : RemoveDots(r.path);
        out.query = r.query;
        return out.Text();
    }
    out.authority = b->authority;
    // An empty path means the base document itself. "?q" replaces its query, "#f" keeps it, and
    // the base's fragment is never carried over.
    if (r.path.empty()) {
        out.path = b->path;
        out.query = r.query ? r.query : b->query;
    } else {
        out.query = r.query;
        // Otherwise the base's last segment is replaced: base "/a/b.json" with "../c.png" joins to
        // "/a/../c.png" and becomes "/c.png".
        if (r.path.front() == '/')
            out.path = RemoveDots(r.path);
        else
            out.path = RemoveDots(b->path.substr(0, b->path.rfind('/') + 1) + r.path);
    }
    return out.Text();
}

std::string HttpClient::FileUrl(const std::filesystem::path& path) {
    std::string out = "file://";
    for (const char c : path.string()) {
        const auto u = static_cast<unsigned char>(c);
        if (Unreserved(u) || c == '/')
            out += c;
        else
            out += PercentByte(u);
    }
    return out;
}

// Returns why the URL may not be fetched, or an empty string when it may. `file` is set only for
// an accepted local file, and Send uses that to tell the two kinds apart.
std::string HttpClient::Refusal(const std::string& url, std::filesystem::path* file) const {
    const std::optional<Url> u = Parse(url);
    if (!u)
        return "not a URL";
    if (u->scheme == "https")
        return u->Host().empty() ? "not a URL" : "";
    if (u->scheme != "file")
        return "only https is fetched";
    if (fileRoot_.empty())
        return "no local files are read";
    const std::string host = u->Host();
    // Decoded before it is resolved, so a ".." written as "%2e%2e" is seen by the root check. A
    // query or fragment plays no part in finding the file.
    const std::optional<std::string> path = Decode(u->path);
    if ((!host.empty() && host != "localhost") || !path ||
        u->authority->find('@') != std::string::npos)
        return "not a local file";
    std::error_code ec;
    // Links and ".." are resolved first, so a link under the root that points elsewhere is judged
    // by its target.
    const std::filesystem::path real = std::filesystem::weakly_canonical(*path, ec);
    if (ec || !Inside(real, fileRoot_))
        return "files are read only under " + fileRoot_.string();
    *file = real;
    return {};
}

HttpRequest HttpClient::Send(const std::string& url, const HttpLimits& limits) {
    // Counts from 1, which leaves 0 to mean a handle without a request.
    const uint64_t id = ++nextId_;
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->maxBytes = limits.maxBytes;
    // Stores the transfer as already done. It moves `t` away, so each use must return at once.
    auto finished = [&](std::string error) {
        t->done = true;
        t->error = std::move(error);
        transfers_.emplace(id, std::move(t));
        return HttpRequest(id);
    };
    if (const std::string why = Refusal(url, &t->file); !why.empty())
        return finished("http: refusing " + log::Printable(url) + ": " + why);
    if (!t->file.empty()) {
        // Read at the next Poll, as a transfer would be finished: callers see no difference.
        transfers_.emplace(id, std::move(t));
        return HttpRequest(id);
    }
    t->https = true;
    std::string why;
    const CurlApi* curl = Curl(why);
    // curl is started by the first https request, and the multi handle is then kept for later
    // ones.
    if (curl && !multi_) {
        curl->global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl->multi_init();
    }
    CURL* e = curl && multi_ ? curl->easy_init() : nullptr;
    if (!e)
        return finished("http: GET " + log::Printable(url) + ": " +
                        (why.empty() ? "libcurl cannot start a transfer" : why));
    t->easy = e;
    // Through a pointer easy_setopt is a plain variadic call that converts nothing, so numbers
    // must already be long or curl_off_t. Negative redirect counts become 0 because curl reads -1
    // as unlimited, and the timeout is at least 1 ms because 0 would mean none: 2.5 seconds gives
    // 2500.
    auto set = curl->easy_setopt;
    set(e, CURLOPT_URL, url.c_str());
    // The scheme rule again, for curl itself and for every redirect: never off https.
    set(e, CURLOPT_PROTOCOLS_STR, "https");
    set(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(e, CURLOPT_FOLLOWLOCATION, 1L);
    set(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, limits.maxRedirects)));
    set(e, CURLOPT_TIMEOUT_MS,
        static_cast<long>(std::max(0.001f, limits.timeoutSeconds) * 1000.0f));
    set(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    set(e, CURLOPT_SSL_VERIFYPEER, 1L);
    set(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedCertificates_.empty())
        set(e, CURLOPT_CAINFO, trustedCertificates_.c_str());
    // Loopback never goes through a proxy from the environment.
    set(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    set(e, CURLOPT_NOSIGNAL, 1L);
    set(e, CURLOPT_USERAGENT, "Ringbrawl");
    set(e, CURLOPT_WRITEFUNCTION, &Collect);
    set(e, CURLOPT_WRITEDATA, t.get());
    set(e, CURLOPT_ERRORBUFFER, t->curlError);
    // This only queues the transfer; it advances when Poll calls multi_perform.
    curl->multi_add_handle(static_cast<CURLM*>(multi_), e);
    // Moving the unique_ptr leaves the Transfer at its address, so the pointers just given to curl
    // for Collect and the error buffer stay valid.
    transfers_.emplace(id, std::move(t));
    return HttpRequest(id);
}

void HttpClient::Poll() {
    if (transfers_.empty())
        return;
    for (auto& [id, t] : transfers_) {
        // Files are read whole within this call, so a large one holds up the caller until it is in
        // memory.
        if (t->done || t->file.empty())
            continue;
        if (std::string why = ReadFile(t->file, t->maxBytes, t->body); !why.empty())
            t->error = "http: GET " + log::Printable(t->url) + ": " + why;
        t->done = true;
    }
    std::string why;
    const CurlApi* curl = multi_ ? Curl(why) : nullptr;
    if (!curl)
        return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl->multi_perform(multi, &running);
    int left = 0;
    // A single perform may finish several transfers, so the queue is drained until it returns
    // null.
    while (CURLMsg* msg = curl->multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        Transfer* t = nullptr;
        // Finished transfers have a null handle and cannot match, so at most one entry fits.
        for (auto& [id, candidate] : transfers_)
            if (candidate->easy == msg->easy_handle)
                t = candidate.get();
        if (!t)
            continue;
        // Copied now because the message is no longer valid once its handle is removed from the
        // multi handle.
        const CURLcode code = msg->data.result;
        curl->easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->status);
        // The size limit is tested first; otherwise Collect's stop would be reported as curl's
        // write error. An answer outside 200 to 299 is a failure even when the transfer itself
        // went well.
        if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            t->error = TooLarge(t->maxBytes);
        else if (code != CURLE_OK)
            t->error = t->curlError[0] ? t->curlError : curl->easy_strerror(code);
        else if (t->status < 200 || t->status > 299)
            t->error = "HTTP status " + std::to_string(t->status);
        if (!t->error.empty()) {
            t->error = "http: GET " + log::Printable(t->url) + ": " + t->error;
            // An error page or a partial download is not left for the caller to mistake for the
            // document.
            t->body.clear();
        }
        t->done = true;
        curl->multi_remove_handle(multi, t->easy);
        curl->easy_cleanup(t->easy);
        t->easy = nullptr;
    }
}

void HttpClient::WaitForNetwork(int maxMilliseconds) {
    // A local file waiting for its read needs no wait.
    for (const auto& [id, t] : transfers_)
        if (!t->done && !t->file.empty())
            return;
    std::string why;
    const CurlApi* curl = multi_ ? Curl(why) : nullptr;
    // Waits for network activity or the time limit and moves nothing forward itself; Poll must
    // follow. With no active transfer curl would sleep for the full time, hence the count.
    if (curl && activeCount() > 0)
        curl->multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, maxMilliseconds, nullptr);
}

size_t HttpClient::activeCount() const {
    return static_cast<size_t>(std::count_if(transfers_.begin(), transfers_.end(),
                                             [](const auto& kv) { return !kv.second->done; }));
}

void HttpClient::Cancel(uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end())
        return;
    std::string why;
    // A handle exists only if curl was loaded, so the result of Curl needs no null check. The
    // handle leaves the multi handle before it is freed.
    if (CURL* e = it->second->easy) {
        const CurlApi* curl = Curl(why);
        curl->multi_remove_handle(static_cast<CURLM*>(multi_), e);
        curl->easy_cleanup(e);
    }
    transfers_.erase(it);
}

void HttpClient::Reset() {
    // Cancel erases the entry, so the first element is a new one each round.
    while (!transfers_.empty())
        Cancel(transfers_.begin()->first);
}

// The pointer is good only until the request is cancelled. Id 0 is never stored, so it finds
// nothing.
const HttpClient::Transfer* HttpClient::Find(uint64_t id) const {
    auto it = transfers_.find(id);
    return it == transfers_.end() ? nullptr : it->second.get();
}

// The source is left with id 0, so its destructor does not cancel the request that moved here.
HttpRequest::HttpRequest(HttpRequest&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
        // The request held until now is dropped before the new one is taken over.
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
    // An empty or cancelled handle counts as done, so a loop waiting on it ends; succeeded then
    // returns false.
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
    // The reference points into the Transfer and dies with the request. Until isDone is true the
    // body may be partial.
    return t ? t->body : Empty();
}

const std::string& HttpRequest::error() const {
    static const std::string gone = "http: request cancelled";
    const auto* t = HttpClient::Get().Find(id_);
    // A handle that never had a request reports no error; one whose transfer was removed, for
    // example by Reset, reports the cancellation.
    if (!t)
        return id_ ? gone : Empty();
    return t->error;
}

}  // namespace engine
