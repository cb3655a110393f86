/*
 * Runs an HTTPS server on a background thread and answers a fixed set of GET and POST paths from
 * settings the owner can change while it runs. The constructor registers the handlers, binds a
 * free loopback port, then starts the thread and waits until it accepts. Handlers run on the
 * server's threads, so the request log, the bodies and the release count they share with the
 * owner's calls sit behind one mutex.
 */
#include "app/sandbox/DuvTestServer.h"

#include <httplib.h>

#include <chrono>

namespace sandbox {

struct DuvTestServer::Impl {
    Impl(const std::filesystem::path& cert, const std::filesystem::path& key) : server(cert.c_str(), key.c_str()) {}
    httplib::SSLServer server;
    mutable std::mutex mutex;
    std::vector<SeenRequest> seen;
    std::string versionBody = "1.0";
    // Empty: the stand-in's own answer, which follows the status (an acceptance or a refusal).
    std::string validationBody;
    std::condition_variable slowReleased;
    // Each release lets the requests waiting then go; later ones wait for the next.
    int releases = 0;
    bool stopping = false;
};

DuvTestServer::DuvTestServer(const std::filesystem::path& cert, const std::filesystem::path& key)
    : impl_(std::make_unique<Impl>(cert, key)) {
    Impl& s = *impl_;
    // With an unusable certificate or key, port_ stays 0 and no thread starts, so Running() is
    // false and the destructor has nothing to join.
    if (!s.server.is_valid()) return;
    auto record = [this](const httplib::Request& req) {
        SeenRequest r{req.method, req.target, req.body, req.get_header_value("Content-Type"),
                      req.get_header_value("Accept")};
        {
            std::lock_guard lock(impl_->mutex);
            impl_->seen.push_back(r);
        }
        return r;
    };
    s.server.Get(".*", [this, record](const httplib::Request& req, httplib::Response& res) {
        Impl& i = *impl_;
        // /slow adds its own entry further down; recording it here too would count it twice.
        if (req.path != "/slow") record(req);
        if (req.path == "/version.txt") {
            std::lock_guard lock(i.mutex);
            res.status = versionStatus;
            res.set_content(i.versionBody, "text/plain");
        } else if (req.path == "/redirect") {
            res.status = 302;
            res.set_header("Location", Address("/version.txt"));
        } else if (req.path == "/slow") {
            // Seen and waiting under one lock: a release after it is seen always lets it go.
            std::unique_lock lock(i.mutex);
            i.seen.push_back({req.method, req.target, req.body, req.get_header_value("Content-Type"),
                              req.get_header_value("Accept")});
            // With releases at 3, this request waits for 4; one arriving after that release notes
            // 4 and waits for 5.
            const int mine = i.releases;
            // The wait gives up the mutex, so other handlers and ReleaseSlow can go on meanwhile.
            i.slowReleased.wait_for(lock, std::chrono::seconds(5), [&] { return i.releases != mine || i.stopping; });
            res.set_content("1.0", "text/plain");
        } else if (req.path == "/big") {
            res.set_content(std::string(bigBytes, 'x'), "text/plain");
        } else {
            res.status = 404;
            res.set_content("not here", "text/plain");
        }
    });
    s.server.Post(".*", [this, record](const httplib::Request& req, httplib::Response& res) {
        const SeenRequest r = record(req);
        Impl& i = *impl_;
        // A redirect to the validation endpoint of a participation, for the client to not follow.
        if (req.path == "/redirect") {
            res.status = 302;
            res.set_header("Location", Address("/api/v1/Participations/redirected/Validations"));
            return;
        }
        // "/Validations" is 12 characters; the size check keeps the unsigned subtraction below
        // from wrapping. The ending is tested on the raw target, so a query string after it gives
        // 404.
        if (req.path.rfind("/api/v1/Participations/", 0) != 0 || req.target.size() < 12 ||
            req.target.substr(req.target.size() - 12) != "/Validations") {
            res.status = 404;
            return;
        }
        // Called on a server thread before the mutex is taken, so the callback can itself call
        // Requests() or Hits() without deadlock.
        if (onValidation) onValidation(r);
        std::lock_guard lock(i.mutex);
        res.status = validationStatus;
        const bool accepted = validationStatus >= 200 && validationStatus < 300;
        std::string body = i.validationBody;
        if (body.empty())
            body = accepted ? "{\"ok\":true}"
                            : "{\"ok\":false,\"error\":\"validation refused (status " + std::to_string(validationStatus) +
                                  ")\"}";
        res.set_content(body, "application/json");
    });
    // Binding comes before the thread starts, so port_ is final before a handler builds a redirect
    // with Address().
    port_ = s.server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        port_ = 0;
        return;
    }
    thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
    // A stop that comes before the thread has begun its accept loop is not heard, and the
    // loop then never ends; a short-lived server on a loaded machine would hang its owner.
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

DuvTestServer::~DuvTestServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    // Waiting /slow handlers must wake first, or the join below could last until their 5 s run
    // out.
    impl_->slowReleased.notify_all();
    if (thread_.joinable()) {
        impl_->server.stop();
        thread_.join();
    }
}

std::string DuvTestServer::Address(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<SeenRequest> DuvTestServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

void DuvTestServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->seen.clear();
}

// Matches raw targets of either method, so "/version.txt" also counts "/version.txt?x=1".
int DuvTestServer::Hits(const std::string& pathPrefix) const {
    std::lock_guard lock(impl_->mutex);
    int n = 0;
    for (const SeenRequest& r : impl_->seen)
        if (r.target.rfind(pathPrefix, 0) == 0) ++n;
    return n;
}

void DuvTestServer::ReleaseSlow() {
    {
        std::lock_guard lock(impl_->mutex);
        // A release with nobody waiting is not saved up for a later request.
        ++impl_->releases;
    }
    impl_->slowReleased.notify_all();
}

void DuvTestServer::SetVersionBody(std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->versionBody = std::move(body);
}

void DuvTestServer::SetValidationBody(std::string body) {
    // The status is set separately, so this body goes out unchanged with a refusal too.
    std::lock_guard lock(impl_->mutex);
    impl_->validationBody = std::move(body);
}

}  // namespace sandbox
