#include "engine/services/Attribution.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {

// Links that came before any service started, and the service that started last: the running
// engine's, as the links are its program's.
struct Inbox {
    std::vector<std::string> waiting;
    // Weak, so the inbox does not keep a service alive; once that service is gone, new links wait
    // again.
    std::weak_ptr<DesktopAttributionService> started;
};
Inbox& TheInbox() {
    return Engine::Current().ProvidedOr<Inbox, Inbox>();
}

void PostTo(const std::shared_ptr<DesktopAttributionService>& service, std::string url) {
    // If the service is released before the queue runs, the task finds nothing to lock and the
    // link is dropped.
    std::weak_ptr<DesktopAttributionService> weak = service;
    MainThread::Post([weak, url = std::move(url)] {
        if (auto s = weak.lock()) s->Receive(url);
    });
}

}  // namespace

void AttributionService::InitSDK(const std::string& devKey, const std::string& appId, Component* receiver) {
    (void)receiver;
    initialised_ = true;
    if (debug_)
        Log::Debug("Attribution: set up for app " + Log::Quote(appId) +
                   (devKey.empty() ? " without a developer key" : " with its developer key"));
}

void AttributionService::LogMessage(const std::string& name, const std::string& text) {
    Log::Info("Attribution: " + name + ": " + text);
}

std::shared_ptr<AttributionService> AttributionService::Create() {
    if (const Engine* engine = Engine::CurrentOrNull())
        if (std::shared_ptr<AttributionService> provided = engine->MakeProvided<AttributionService>()) return provided;
    return std::make_shared<DesktopAttributionService>();
}

void AttributionService::Raise(const DeepLinkResult& result) {
    // A handler may subscribe another; the list is walked by index.
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        // Copied before the call, because a handler that subscribes another may make the vector
        // reallocate and destroy the function being run. The size is read again each round, so the
        // newcomer hears this same result.
        DeepLinkHandler handler = handlers_[i];
        handler(*this, result);
    }
}

// --- the desktop -------------------------------------------------------------------------

void DesktopAttributionService::StartSDK() {
    AttributionService::StartSDK();
    Inbox& inbox = TheInbox();
    // Needs a service owned by a shared_ptr, as Create makes it; otherwise shared_from_this
    // throws.
    inbox.started = shared_from_this();
    std::vector<std::string> waiting;
    // Taken out of the inbox first, so a service started later does not raise the same links
    // again.
    waiting.swap(inbox.waiting);
    for (std::string& url : waiting) PostTo(shared_from_this(), std::move(url));
}

void DesktopAttributionService::Deliver(const std::string& url) {
    Inbox& inbox = TheInbox();
    if (auto service = inbox.started.lock()) {
        PostTo(service, url);
        return;
    }
    // A cold start: the link is read once the game's manager has started the service. Only the
    // latest few are kept; a burst of launches must not grow this without end.
    if (inbox.waiting.size() >= 8) inbox.waiting.erase(inbox.waiting.begin());
    // With eight waiting, a ninth drops the first, leaving links 2 to 9 in order of arrival.
    inbox.waiting.push_back(url);
}

std::size_t DesktopAttributionService::Waiting() {
    return TheInbox().waiting.size();
}

void DesktopAttributionService::ClearWaiting() {
    TheInbox().waiting.clear();
}

// --- the scripted service ----------------------------------------------------------------

void ScriptedAttributionService::InitSDK(const std::string& key, const std::string& id, Component* receiver) {
    AttributionService::InitSDK(key, id, receiver);
    devKey = key;
    appId = id;
}

void ScriptedAttributionService::LogMessage(const std::string& name, const std::string& text) {
    logged.push_back(name + ": " + text);
    AttributionService::LogMessage(name, text);
}

void ScriptedAttributionService::DeliverUrl(const std::string& url, bool deferred) {
    DeepLinkResult result = ParseDeepLinkUrl(url);
    // Set after parsing, so the caller's choice replaces whatever the parser put there.
    result.isDeferred = deferred;
    Raise(result);
}

void ScriptedAttributionService::DeliverValue(const std::string& value, bool deferred) {
    DeepLinkResult result;
    result.status = DeepLinkStatus::Found;
    result.hasValue = true;
    result.deepLinkValue = value;
    result.isDeferred = deferred;
    Raise(result);
}

// --- its component -----------------------------------------------------------------------

AttributionService& AttributionComponent::Service() {
    // Made on first use and then kept: a factory installed afterwards does not change this
    // component's service.
    if (!service_) service_ = AttributionService::Create();
    return *service_;
}

}  // namespace engine
