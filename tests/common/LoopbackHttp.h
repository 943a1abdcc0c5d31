#pragma once
// Real servers on the loopback interface, in threads of the test process: https with a
// certificate made on the spot (trust it through certificatePath()), and plain http beside it
// for what the client must refuse. Add routes, then Start(). Held requests are let go when the
// servers stop, so a slow route never outlives its test.
#include "common/SceneFixture.h"
#include "engine/platform/HttpClient.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

/// A self-signed certificate for 127.0.0.1 and its key (P-256), valid for an hour.
class TestCertificate {
public:
    TestCertificate() {
        key_ = EVP_EC_gen("P-256");
        cert_ = X509_new();
        X509_set_version(cert_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert_, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(cert_, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(cert_, key_, EVP_sha256());
        path_ = (dir_.path() / "loopback.pem").string();
        if (FILE* f = std::fopen(path_.c_str(), "w")) {
            PEM_write_X509(f, cert_);
            std::fclose(f);
        }
    }
    ~TestCertificate() {
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    X509* cert() const { return cert_; }
    EVP_PKEY* key() const { return key_; }
    const std::string& certificatePath() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
    X509* cert_ = nullptr;
    EVP_PKEY* key_ = nullptr;
};

class LoopbackHttp {
public:
    LoopbackHttp() : https_(certificate_.cert(), certificate_.key()) {
        // One request per connection: a kept-alive one would hold a worker past stop().
        https_.set_keep_alive_max_count(1);
        http_.set_keep_alive_max_count(1);
    }
    ~LoopbackHttp() { Stop(); }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    httplib::Server& https() { return https_; }
    httplib::Server& http() { return http_; }

    /// Binds both servers to free ports and serves them; requests may come at once (the
    /// sockets already listen when this returns).
    void Start() {
        httpsPort_ = https_.bind_to_any_port("127.0.0.1");
        httpPort_ = http_.bind_to_any_port("127.0.0.1");
        httpsThread_ = std::thread([this] { https_.listen_after_bind(); });
        httpThread_ = std::thread([this] { http_.listen_after_bind(); });
        // stop() only reaches a server whose accept loop runs; one not yet started would
        // start after it and never end.
        while (!https_.is_running() || !http_.is_running())
            std::this_thread::yield();
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
        https_.stop();
        http_.stop();
        if (httpsThread_.joinable())
            httpsThread_.join();
        if (httpThread_.joinable())
            httpThread_.join();
    }

    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(httpsPort_) + path;
    }
    std::string HttpUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(httpPort_) + path;
    }
    const std::string& certificatePath() const { return certificate_.certificatePath(); }

    /// A handler that answers only when the servers stop: a server that never finishes.
    httplib::Server::Handler Held() {
        return [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            released_cv_.wait(lock, [this] { return released_; });
            res.set_content("[]", "application/json");
        };
    }

private:
    TestCertificate certificate_;
    httplib::SSLServer https_;
    httplib::Server http_;
    int httpsPort_ = 0;
    int httpPort_ = 0;
    std::thread httpsThread_;
    std::thread httpThread_;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
};

/// Steps frames until `done` holds or `maxFrames` have run. While transfers are open each frame
/// first waits up to a millisecond for the network, as a frame paced by the display would.
template <class Pred>
bool StepFramesUntil(Pred done, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        engine::HttpClient::Get().WaitForNetwork(1);
        engine::Engine::Get().Step(1.0f / 60.0f);
    }
    return done();
}

}  // namespace testing_support
