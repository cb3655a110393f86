/*
 * Opens web addresses through SDL or records them for tests, with both openers applying the same
 * IsWebAddress check.
 */
#include "engine/services/UrlOpener.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

UrlOpener& UrlOpener::Current() {
    return Engine::Current().ProvidedOr<UrlOpener, SdlUrlOpener>();
}

bool UrlOpener::IsWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

bool SdlUrlOpener::Open(const std::string& url) {
    FAIL_IF_V(!IsWebAddress(url), false, Warning, "UrlOpener: not a web address, not opened: \"" + url + "\"");
    FAIL_IF_V(SDL_OpenURL(url.c_str()) != 0, false, Warning,
              "UrlOpener: could not open " + url + ": " + SDL_GetError());
    return true;
}

bool RecordingUrlOpener::Open(const std::string& url) {
    // Recorded before the check, so refused addresses appear in the list too.
    opened.push_back(url);
    FAIL_IF_V(!IsWebAddress(url), false, Warning, "UrlOpener: not a web address, not opened: \"" + url + "\"");
    return true;
}

}  // namespace engine
