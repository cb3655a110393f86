#include "engine/services/Https.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Version.h"

namespace engine {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool HttpClient::IsHttps(const std::string& url) {
    if (url.size() <= 8) return false;
    for (std::size_t i = 0; i < 8; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != "https://"[i]) return false;
    }
    return true;
}

HttpClient& HttpClient::Current() {
    Engine& engine = Engine::Current();
    if (HttpClient* given = engine.Get<HttpClient>()) return *given;
    CurlHttpClient& made = engine.Make<CurlHttpClient>(engine);
    return made;
}

// --- the desktop client ------------------------------------------------------------------

struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    std::shared_ptr<HttpOperation> operation;
    std::string received;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

CurlHttpClient::CurlHttpClient(Engine& engine) : engine_(engine) {
    GlobalInit();
    multi_ = curl_multi_init();
    if (!engine.Get<HttpClient>()) engine.Provide<HttpClient>(this);
    engine.AddSystem(this);
}

CurlHttpClient::~CurlHttpClient() {
    for (auto& t : transfers_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
    }
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    if (!Engine::IsAlive(&engine_)) return;
    engine_.RemoveSystem(this);
    if (engine_.Get<HttpClient>() == this) engine_.Provide<HttpClient>(nullptr);
}

std::size_t CurlHttpClient::Pending() const {
    return transfers_.size();
}

std::shared_ptr<HttpOperation> CurlHttpClient::Send(HttpRequest request) {
    auto operation = std::make_shared<HttpOperation>();
    auto fail = [&](std::string why) {
        operation->error = std::move(why);
        operation->Complete();
        return operation;
    };
    if (!IsHttps(request.url)) return fail("only https:// addresses are fetched");
    if (!multi_) return fail("the HTTPS client could not start");
    CURL* easy = curl_easy_init();
    if (!easy) return fail("the HTTPS client could not make a request");

    auto t = std::make_unique<Transfer>();
    t->easy = easy;
    t->request = std::move(request);
    t->operation = operation;
    const HttpRequest& r = t->request;

    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedCaFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, trustedCaFile.c_str());
    // A server's logs tell which game and version asked.
    curl_easy_setopt(easy, CURLOPT_USERAGENT, UserAgent().c_str());  // libcurl copies it
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxResponseBytes));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    if (r.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
    }
    for (const auto& [name, value] : r.headers) t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    // Without this curl sends "Expect: 100-continue" for larger bodies and waits for it.
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

    Transfer* raw = t.get();
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, raw);
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* user) -> std::size_t {
            auto* tr = static_cast<Transfer*>(user);
            const std::size_t n = size * count;
            if (tr->received.size() + n > tr->request.maxResponseBytes) {
                tr->tooLarge = true;
                return 0;  // stops the transfer
            }
            tr->received.append(data, n);
            return n;
        });
    // The request line and headers as sent (never the body).
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, raw);
    curl_easy_setopt(
        easy, CURLOPT_DEBUGFUNCTION, +[](CURL*, curl_infotype type, char* data, std::size_t size, void* user) -> int {
            if (type == CURLINFO_HEADER_OUT) static_cast<Transfer*>(user)->operation->sentHeaders.append(data, size);
            return 0;
        });
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        curl_slist_free_all(t->headers);
        return fail("the HTTPS client could not queue the request");
    }
    transfers_.push_back(std::move(t));
    return operation;
}

void CurlHttpClient::PollInput() {
    if (transfers_.empty()) return;
    CURLM* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (std::size_t i = 0; i < transfers_.size(); ++i) {
            if (transfers_[i]->easy != msg->easy_handle) continue;
            std::unique_ptr<Transfer> t = std::move(transfers_[i]);
            transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
            Finish(*t, msg->data.result);
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            curl_slist_free_all(t->headers);
            break;
        }
    }
}

void CurlHttpClient::Finish(Transfer& t, int curlCode) {
    HttpOperation& op = *t.operation;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    op.status = status;
    const auto code = static_cast<CURLcode>(curlCode);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        op.error = "the answer is larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
    } else if (code != CURLE_OK) {
        op.error = t.errorText[0] ? std::string(t.errorText) : std::string(curl_easy_strerror(code));
    } else {
        op.body = std::move(t.received);
    }
    op.Complete();
}

// --- the scripted client -----------------------------------------------------------------

std::shared_ptr<HttpOperation> ScriptedHttpClient::Send(HttpRequest request) {
    requests.push_back(request);
    Answer a = answer ? answer(request) : Answer{};
    auto operation = std::make_shared<HttpOperation>();
    if (a.hold) {
        held_.emplace_back(operation, std::move(a));
        return operation;
    }
    operation->error = a.error;
    operation->status = a.error.empty() ? a.status : 0;
    operation->body = a.body;
    operation->Complete();
    return operation;
}

std::size_t ScriptedHttpClient::Pending() const {
    return held_.size();
}

void ScriptedHttpClient::Release() {
    auto held = std::move(held_);
    held_.clear();
    for (auto& [operation, a] : held) {
        operation->error = a.error;
        operation->status = a.error.empty() ? a.status : 0;
        operation->body = a.body;
        operation->Complete();
    }
}

}  // namespace engine
