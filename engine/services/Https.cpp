/*
 * Runs HTTPS requests through a libcurl opened at run time, and has a scripted client that answers
 * without a network. Send checks the address, fills a Transfer and adds its easy handle to the
 * shared multi handle. PollInput drives that handle, takes finished transfers out of transfers_
 * and passes them to Finish, which fills the HttpOperation the caller holds and completes it. A
 * request that cannot start comes back as an operation already completed with an error, not as
 * null.
 */
#include "engine/services/Https.h"

#if !defined(__EMSCRIPTEN__)
#include <curl/curl.h>
#include <dlfcn.h>
#endif

#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Version.h"

namespace engine {

#if !defined(__EMSCRIPTEN__)
namespace {

// libcurl and the thirty libraries it brings (TLS, HTTP/2, IDN, LDAP, Kerberos...) take
// megabytes and milliseconds to map, which every run would pay though most make no request:
// the library is opened with the first request instead.
struct CurlLibrary {
// One list yields both the pointer members here and the dlsym lookups in Curl(), so a function
// added to it is declared and resolved together.
#define CURLSHOT_CURL_FUNCTIONS(X) X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_cleanup) X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_multi_init) X(curl_multi_add_handle) X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read) X(curl_multi_cleanup) X(curl_slist_append) X(curl_slist_free_all)
#define CURLSHOT_CURL_POINTER(name) decltype(&::name) name = nullptr;
    CURLSHOT_CURL_FUNCTIONS(CURLSHOT_CURL_POINTER)
#undef CURLSHOT_CURL_POINTER
    bool ok = false;
};

// Opens the library on the first call; call_once makes simultaneous callers wait for that one
// attempt, and a failed one is not repeated. ok turns true only after the symbols were found and
// curl_global_init succeeded, so Send tests it before using pointers that may be null.
const CurlLibrary& Curl() {
    static CurlLibrary lib;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            Log::Error(std::string("HTTPS: the libcurl library could not be opened (") + (why ? why : "not found") +
                       "); requests fail");
            return;
        }
        bool all = true;
#define CURLSHOT_CURL_RESOLVE(name)                                              \
    lib.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));     \
    if (!lib.name) {                                                              \
        Log::Error("HTTPS: the libcurl library has no " #name "; requests fail"); \
        all = false;                                                              \
    }
        CURLSHOT_CURL_FUNCTIONS(CURLSHOT_CURL_RESOLVE)
#undef CURLSHOT_CURL_RESOLVE
        // Kept open for the process: its global state lives until exit.
        if (all) lib.ok = lib.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (all && !lib.ok) Log::Error("HTTPS: libcurl could not start; requests fail");
    });
    return lib;
}

}  // namespace
#endif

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
#if defined(__EMSCRIPTEN__)
    BrowserHttpClient& made = engine.Make<BrowserHttpClient>(engine);
#else
    // The constructor provides the new client to the engine, so the next call finds it through Get
    // and makes no second one.
    CurlHttpClient& made = engine.Make<CurlHttpClient>(engine);
#endif
    return made;
}

#if !defined(__EMSCRIPTEN__)

// --- the desktop client ------------------------------------------------------------------

struct CurlHttpClient::Transfer {
    // curl keeps raw pointers into this object: the request body, errorText and the object itself
    // as callback data. It therefore stays at one heap address until easy is cleaned up.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    std::shared_ptr<HttpOperation> operation;
    std::string received;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

CurlHttpClient::CurlHttpClient(Engine& engine) : engine_(engine) {
    if (!engine.Get<HttpClient>()) engine.Provide<HttpClient>(this);
    engine.AddSystem(this);
}

CurlHttpClient::~CurlHttpClient() {
    // Easy handles leave the multi handle before they are cleaned up, and the multi handle goes
    // last. A client that sent nothing has no transfers and a null multi_, so the library is not
    // opened just to close it.
    for (auto& t : transfers_) {
        Curl().curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        Curl().curl_easy_cleanup(t->easy);
        Curl().curl_slist_free_all(t->headers);
    }
    transfers_.clear();
    if (multi_) Curl().curl_multi_cleanup(static_cast<CURLM*>(multi_));
    // The engine may already be gone; engine_ is then not touched.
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
    if (!multi_ && Curl().ok) multi_ = Curl().curl_multi_init();
    if (!multi_) return fail("the HTTPS client could not start");
    CURL* easy = Curl().curl_easy_init();
    if (!easy) return fail("the HTTPS client could not make a request");

    auto t = std::make_unique<Transfer>();
    t->easy = easy;
    t->request = std::move(request);
    t->operation = operation;
    const HttpRequest& r = t->request;

    Curl().curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    Curl().curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    Curl().curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    Curl().curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedCaFile.empty()) Curl().curl_easy_setopt(easy, CURLOPT_CAINFO, trustedCaFile.c_str());
    // A server's logs tell which game and version asked.
    Curl().curl_easy_setopt(easy, CURLOPT_USERAGENT, UserAgent().c_str());  // libcurl copies it
    Curl().curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    Curl().curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);
    // Refuses an answer whose announced length is over the cap; the write callback counts the
    // bytes of one that announces none.
    Curl().curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxResponseBytes));
    Curl().curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    Curl().curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    if (r.method == "GET") {
        Curl().curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        // The explicit size lets the body hold zero bytes. curl does not copy POSTFIELDS but reads
        // it from t->request, which outlives the handle. POSTFIELDS implies POST;
        // CURLOPT_CUSTOMREQUEST above puts the real method, such as PUT, on the request line.
        Curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        Curl().curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
    }
    for (const auto& [name, value] : r.headers) t->headers = Curl().curl_slist_append(t->headers, (name + ": " + value).c_str());
    // Without this curl sends "Expect: 100-continue" for larger bodies and waits for it.
    t->headers = Curl().curl_slist_append(t->headers, "Expect:");
    Curl().curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

    Transfer* raw = t.get();
    Curl().curl_easy_setopt(easy, CURLOPT_WRITEDATA, raw);
    Curl().curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* user) -> std::size_t {
            auto* tr = static_cast<Transfer*>(user);
            const std::size_t n = size * count;
            // With the default cap of 65536, 65000 bytes held plus 536 pass and plus 537 stop.
            // Returning fewer bytes than were given makes curl end with a write error, so tooLarge
            // tells Finish the real reason.
            if (tr->received.size() + n > tr->request.maxResponseBytes) {
                tr->tooLarge = true;
                return 0;  // stops the transfer
            }
            tr->received.append(data, n);
            return n;
        });
    // The request line and headers as sent (never the body).
    Curl().curl_easy_setopt(easy, CURLOPT_DEBUGDATA, raw);
    Curl().curl_easy_setopt(
        easy, CURLOPT_DEBUGFUNCTION, +[](CURL*, curl_infotype type, char* data, std::size_t size, void* user) -> int {
            if (type == CURLINFO_HEADER_OUT) static_cast<Transfer*>(user)->operation->sentHeaders.append(data, size);
            return 0;
        });
    // The debug callback runs only in verbose mode.
    Curl().curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);

    if (Curl().curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        Curl().curl_easy_cleanup(easy);
        Curl().curl_slist_free_all(t->headers);
        return fail("the HTTPS client could not queue the request");
    }
    transfers_.push_back(std::move(t));
    return operation;
}

void CurlHttpClient::PollInput() {
    if (transfers_.empty()) return;
    CURLM* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    Curl().curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = Curl().curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (std::size_t i = 0; i < transfers_.size(); ++i) {
            if (transfers_[i]->easy != msg->easy_handle) continue;
            // Taken out of the list before Finish completes the operation, so Pending no longer
            // counts it and t stays valid if transfers_ changes meanwhile. Finish still reads from
            // the easy handle, so removal and cleanup follow it; removal also invalidates msg,
            // which is not read afterwards.
            std::unique_ptr<Transfer> t = std::move(transfers_[i]);
            transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
            Finish(*t, msg->data.result);
            Curl().curl_multi_remove_handle(multi, t->easy);
            Curl().curl_easy_cleanup(t->easy);
            Curl().curl_slist_free_all(t->headers);
            break;
        }
    }
}

void CurlHttpClient::Finish(Transfer& t, int curlCode) {
    HttpOperation& op = *t.operation;
    long status = 0;
    Curl().curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    op.status = status;
    const auto code = static_cast<CURLcode>(curlCode);
    // Checked first, since a transfer stopped by the write callback ends with curl's general write
    // error.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        op.error = "the answer is larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
    } else if (code != CURLE_OK) {
        op.error = t.errorText[0] ? std::string(t.errorText) : std::string(Curl().curl_easy_strerror(code));
    } else {
        // An HTTP error status is still CURLE_OK: a 404 leaves error empty and keeps its body, so
        // Completed() is true and Succeeded() false.
        op.body = std::move(t.received);
    }
    op.Complete();
}

#endif

// --- the scripted client -----------------------------------------------------------------

std::shared_ptr<HttpOperation> ScriptedHttpClient::Send(HttpRequest request) {
    requests.push_back(request);
    Answer a = answer ? answer(request) : Answer{};
    auto operation = std::make_shared<HttpOperation>();
    if (a.hold) {
        // The answer is chosen now, not at Release, and the caller gets an operation that is still
        // running.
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
    // Moved out first, so Pending is 0 while the operations complete, and a request held during
    // that time waits for the next Release.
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
