#pragma once
// The attribution and deep-link service: it is set up with a developer key and an app id,
// started, and then raises its deep-link event on the main loop for every link that reaches
// the game. On the desktop the links come from the command line (`curlshot --deep-link URL` at
// a cold start) and from a second launch that hands its link to the running game
// (DeepLinkHandoff); tests use the scripted service, which also delivers deferred links.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/services/DeepLinkUrl.h"

namespace engine {

class AttributionService {
public:
    using DeepLinkHandler = std::function<void(AttributionService& sender, const DeepLinkResult& result)>;

    virtual ~AttributionService() = default;
    virtual void SetIsDebug(bool debug) { debug_ = debug; }
    bool IsDebug() const { return debug_; }
    // The key is handed over, never logged.
    virtual void InitSDK(const std::string& devKey, const std::string& appId, Component* receiver);
    virtual void StartSDK() { started_ = true; }
    bool IsStarted() const { return started_; }
    // The service's own log, one line per call.
    virtual void LogMessage(const std::string& name, const std::string& text);

    void OnDeepLinkReceived(DeepLinkHandler handler) { handlers_.push_back(std::move(handler)); }

    // A new service: made by the factory the running engine was given
    // (Engine::ProvideFactory<AttributionService>), else the desktop one.
    static std::shared_ptr<AttributionService> Create();

protected:
    void Raise(const DeepLinkResult& result);
    bool initialised_ = false;

private:
    bool debug_ = false;
    bool started_ = false;
    std::vector<DeepLinkHandler> handlers_;
};

// The desktop: links handed to Deliver (the command line's, the second launches') are read
// with ParseDeepLinkUrl and raised on the main loop once a service has started; until then
// they wait.
class DesktopAttributionService : public AttributionService, public std::enable_shared_from_this<DesktopAttributionService> {
public:
    void StartSDK() override;
    // Reads the link and raises the event now.
    void Receive(const std::string& url) { Raise(ParseDeepLinkUrl(url)); }
    // From the main loop: raised at the next queue pass by the running engine's started
    // service, or kept for the service that starts next on it.
    static void Deliver(const std::string& url);
    static std::size_t Waiting();
    static void ClearWaiting();
};

// Delivers what the test gives it, at once.
class ScriptedAttributionService : public AttributionService {
public:
    std::string devKey;
    std::string appId;
    std::vector<std::string> logged;  // "name: text"

    void InitSDK(const std::string& devKey, const std::string& appId, Component* receiver) override;
    void LogMessage(const std::string& name, const std::string& text) override;
    void Deliver(const DeepLinkResult& result) { Raise(result); }
    void DeliverUrl(const std::string& url, bool deferred = false);
    void DeliverValue(const std::string& value, bool deferred = false);
};

// The service's own component, on the object that receives its callbacks.
class AttributionComponent : public Component {
public:
    AttributionService& Service();

private:
    std::shared_ptr<AttributionService> service_;
};

}  // namespace engine
