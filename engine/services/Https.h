#pragma once
// HTTPS requests that never block the frame: a request is sent at once and finishes later, as
// an AsyncOperation a routine waits on. The desktop client drives libcurl's multi interface
// once a frame from the engine's input stage, so answers land on the main loop. Only https://
// addresses are fetched, certificates and host names are checked, redirects are not followed,
// and every request has a connect and a total time-out and a cap on the answer's size. Tests
// put a scripted client in the engine's place, or trust a test CA through trustedCaFile.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

namespace engine {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;  // sent as is; never logged
    // Sent in this order.
    std::vector<std::pair<std::string, std::string>> headers;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    std::size_t maxResponseBytes = 64 * 1024;
};

class HttpOperation : public AsyncOperation {
public:
    // Empty when the request completed and an answer came back, whatever its status.
    std::string error;
    long status = 0;
    std::string body;
    // The request line and headers as they went out, for checks of their order.
    std::string sentHeaders;

    bool Completed() const { return IsDone() && error.empty(); }
    // An answer in the 2xx range: 1xx and 3xx are not a success either.
    bool Succeeded() const { return Completed() && status >= 200 && status < 300; }
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::shared_ptr<HttpOperation> Send(HttpRequest request) = 0;
    // Requests still running.
    virtual std::size_t Pending() const = 0;

    // The current engine's client: one it was given (Engine::Provide<HttpClient>), else a
    // desktop client the engine makes and owns.
    static HttpClient& Current();
    static bool IsHttps(const std::string& url);
};

class CurlHttpClient : public HttpClient, public EngineSystem {
public:
    explicit CurlHttpClient(Engine& engine);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpOperation> Send(HttpRequest request) override;
    std::size_t Pending() const override;

    // The certificate authorities trusted instead of the system's, for a test server. Set in
    // code only: no setting or variable of the environment can change whom the game trusts.
    std::filesystem::path trustedCaFile;

    SystemOrder Order() const override { return SystemOrder::Input; }
    void PollInput() override;

private:
    struct Transfer;
    void Finish(Transfer& t, int curlCode);

    Engine& engine_;
    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

// The page's client (BrowserServices.cpp). The page sends no HTTPS request: the only ones the
// game makes belong to tournament-platform matches, which a page does not play (their keys
// cannot ship in it). A request fails at once, on the next frame, and the log says so once.
class BrowserHttpClient : public HttpClient, public EngineSystem {
public:
    explicit BrowserHttpClient(Engine& engine);
    std::shared_ptr<HttpOperation> Send(HttpRequest request) override;
    std::size_t Pending() const override { return 0; }

private:
    Engine& engine_;
    bool told_ = false;
};

// Answers as told, and remembers every request.
class ScriptedHttpClient : public HttpClient {
public:
    struct Answer {
        std::string error;
        long status = 200;
        std::string body;
        bool hold = false;  // stays running until Release
    };
    // Picks the answer for a request; the default answers 200 with an empty body.
    std::function<Answer(const HttpRequest&)> answer;
    std::vector<HttpRequest> requests;

    std::shared_ptr<HttpOperation> Send(HttpRequest request) override;
    std::size_t Pending() const override;
    // Completes the held requests with their answers.
    void Release();

private:
    std::vector<std::pair<std::shared_ptr<HttpOperation>, Answer>> held_;
};

}  // namespace engine
