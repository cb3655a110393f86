#pragma once
// A local HTTPS stand-in for the tournament platform, on cpp-httplib with OpenSSL, for the
// tests and scripts/duv-sandbox. It listens on 127.0.0.1 at a free port and answers:
//   GET  /version.txt                                 the published version (versionStatus, versionBody)
//   POST /api/v1/Participations/<id>/Validations      a validation (validationStatus; validationBody, or by
//                                                     default {"ok":true} or, for a refusal, {"ok":false,...})
//   GET  /redirect                                    302 to /version.txt
//   POST /redirect                                    302 to a participation's validation endpoint
//   GET  /slow                                        answers only when released (or after 5 s)
//   GET  /big                                         bigBytes bytes
// and records every request it gets, with its raw target (the path as it was encoded).
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

struct SeenRequest {
    std::string method;
    std::string target;  // as sent, percent-encoding included
    std::string body;
    std::string contentType;
    std::string accept;
};

class DuvTestServer {
public:
    // Serves with `cert` and `key` (PEM files).
    DuvTestServer(const std::filesystem::path& cert, const std::filesystem::path& key);
    ~DuvTestServer();
    DuvTestServer(const DuvTestServer&) = delete;
    DuvTestServer& operator=(const DuvTestServer&) = delete;

    bool Running() const { return port_ > 0; }
    int Port() const { return port_; }
    // https://127.0.0.1:<port> followed by `path`.
    std::string Address(const std::string& path) const;

    std::vector<SeenRequest> Requests() const;
    void ClearRequests();
    int Hits(const std::string& pathPrefix) const;
    void ReleaseSlow();

    // Set before the requests they answer.
    std::atomic<int> versionStatus{200};
    std::atomic<int> validationStatus{200};
    std::atomic<std::size_t> bigBytes{256 * 1024};
    void SetVersionBody(std::string body);
    void SetValidationBody(std::string body);
    // Called with each validation as it arrives (the sandbox prints it).
    std::function<void(const SeenRequest&)> onValidation;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace sandbox
