#include "engine/services/ShareSheet.h"

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/services/Spawn.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::shared_ptr<ShareSheet>& SheetSlot() {
    static std::shared_ptr<ShareSheet> sheet;
    return sheet;
}

DesktopShareSheet::Presenter& CurrentPresenter() {
    static DesktopShareSheet::Presenter presenter;
    return presenter;
}

std::shared_ptr<PictureOpener>& OpenerSlot() {
    static std::shared_ptr<PictureOpener> opener;
    return opener;
}

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return fs::temp_directory_path();
}

// Whether `inner` lies under `outer` (both absolute and canonical), component by component.
bool Under(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return i != inner.end();
}

}  // namespace

ShareSheet& ShareSheet::Current() {
    std::shared_ptr<ShareSheet>& slot = SheetSlot();
    if (!slot) slot = std::make_shared<DesktopShareSheet>();
    return *slot;
}

void ShareSheet::SetCurrent(std::shared_ptr<ShareSheet> sheet) {
    SheetSlot() = std::move(sheet);
}

void DesktopShareSheet::SetPresenter(Presenter presenter) {
    CurrentPresenter() = std::move(presenter);
}

void DesktopShareSheet::Show(const ShareRequest& request) {
    if (CurrentPresenter()) {
        CurrentPresenter()(request);
        return;
    }
    Log::Info("Share: no share sheet to show; the text was: " + Log::Quote(request.text) +
              (request.filePath.empty() ? std::string() : ", the picture " + Log::Quote(request.filePath)));
}

fs::path CacheFolder::Path() {
    // A relative XDG_CACHE_HOME is invalid by its own rules and is ignored.
    fs::path folder;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        folder = fs::path(xdg) / "curlshot";
    else
        folder = HomeFolder() / ".cache" / "curlshot";
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            Log::Error("Cannot create the cache folder " + Log::Quote(folder.string()) + ": " + ec.message());
        else
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return folder;
}

bool CacheFolder::Holds(const fs::path& file) {
    std::error_code ec;
    const fs::path folder = fs::canonical(Path(), ec);
    if (ec) return false;
    const fs::path target = fs::canonical(file, ec);
    if (ec) return false;
    return Under(target, folder) && fs::is_regular_file(target, ec);
}

#if defined(__EMSCRIPTEN__)
namespace {
// SDL keeps a page's clipboard to itself; the browser's is the player's. Its answer comes later:
// a refusal (no permission, the page not in front) is said on the console.
EM_JS(int, CopyToBrowserClipboard, (const char* text), {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    navigator.clipboard.writeText(UTF8ToString(text)).catch(function(err) {
        console.warn("Clipboard: the browser refused the text (" + err + ")");
    });
    return 1;
});
}  // namespace
#endif

bool SetClipboardText(const std::string& text) {
#if defined(__EMSCRIPTEN__)
    if (!CopyToBrowserClipboard(text.c_str())) {
        Log::Warning("Clipboard: this browser gives the page no clipboard");
        return false;
    }
#endif
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        Log::Warning("Clipboard: there is no display, so no clipboard");
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning(std::string("Clipboard: the text could not be copied: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::string GetClipboardText() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

bool IsSharedPicture(const fs::path& picture) {
    if (picture.extension() != ".png" || !CacheFolder::Holds(picture)) {
        Log::Warning("Share: " + Log::Quote(picture.string()) + " is not a picture of ours; not opened");
        return false;
    }
    return true;
}

PictureOpener& PictureOpener::Current() {
    std::shared_ptr<PictureOpener>& slot = OpenerSlot();
    if (!slot) slot = std::make_shared<DesktopPictureOpener>();
    return *slot;
}

void PictureOpener::SetCurrent(std::shared_ptr<PictureOpener> opener) {
    OpenerSlot() = std::move(opener);
}

bool DesktopPictureOpener::Open(const fs::path& picture) {
    if (!IsSharedPicture(picture)) return false;
    std::error_code ec;
    const std::string path = fs::canonical(picture, ec).string();
    if (ec) return false;
    // The path is one argument of its own: no shell reads it, so no character in it can start
    // another command.
    if (std::string error; !SpawnDetached({"xdg-open", path}, error)) {
        Log::Warning("Share: the image viewer (xdg-open) could not be started: " + error);
        return false;
    }
    return true;
}

bool RecordingPictureOpener::Open(const fs::path& picture) {
    if (!IsSharedPicture(picture)) return false;
    opened.push_back(picture);
    return true;
}

}  // namespace engine
