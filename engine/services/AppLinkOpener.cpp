#include "engine/services/AppLinkOpener.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Spawn.h"

namespace engine {

namespace {

bool Refused(std::string_view url, std::string_view scheme) {
    if (AppLinkOpener::IsAllowed(url, scheme)) return false;
    Log::Warning("AppLinkOpener: an address that is not a well-formed " + std::string(scheme) +
                 ":// address was not opened (" + std::to_string(url.size()) + " bytes)");
    return true;
}

}  // namespace

AppLinkOpener& AppLinkOpener::Current() {
    return Engine::Current().ProvidedOr<AppLinkOpener, XdgAppLinkOpener>();
}

bool AppLinkOpener::IsAllowed(std::string_view url, std::string_view scheme) {
    if (scheme.empty() || url.size() > 4096) return false;
    if (url.size() <= scheme.size() + 3 || url.substr(0, scheme.size()) != scheme ||
        url.substr(scheme.size(), 3) != "://")
        return false;
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) return false;
    }
    return true;
}

bool XdgAppLinkOpener::Open(const std::string& url) {
    if (Refused(url, scheme_)) return false;
    // Without an app for the scheme, xdg-open would try web browsers with the address (and its
    // keys) on their command lines and print it: only an installed handler is ever handed it.
    std::string handler, error;
    const bool asked = RunForOutput({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme_}, handler, error);
    handler.erase(std::remove_if(handler.begin(), handler.end(), [](char c) { return c == '\n' || c == '\r'; }),
                  handler.end());
    if (!asked || handler.empty()) {
        Log::Warning("AppLinkOpener: no tournament app is installed (no handler for " + scheme_ + "://" +
                     (asked ? std::string() : "; xdg-mime: " + error) + "); the result is not handed back");
        return false;
    }
    // An argument list: the address is one argument, whatever it holds; it begins with the
    // scheme, so it cannot pass for an option either. What the opener prints may repeat the
    // address, so it goes nowhere.
    if (!SpawnDetached({"xdg-open", url}, error, false, true)) {
        Log::Warning("AppLinkOpener: could not start xdg-open for the " + scheme_ + ":// address: " + error);
        return false;
    }
    Log::Info("AppLinkOpener: handed a " + scheme_ + ":// address to " + Log::Quote(handler));
    return true;
}

bool RecordingAppLinkOpener::Open(const std::string& url) {
    if (Refused(url, scheme_)) return false;
    opened.push_back(url);
    return true;
}

}  // namespace engine
