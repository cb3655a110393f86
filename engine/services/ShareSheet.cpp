/*
 * Passes a share request to a presenter held by the running engine, keeps shared pictures in one
 * cache folder, and wraps the clipboard and the image viewer. The folder functions that touch
 * files first get a descriptor from Open and then work relative to it, so the folder that was
 * checked is the one used even if its path is swapped meanwhile. Both picture openers go through
 * IsSharedPicture, which relies on CacheFolder::Holds, before they act on a path.
 */
#include "engine/services/ShareSheet.h"

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/FileWriter.h"
#include "engine/core/Log.h"
#include "engine/services/Spawn.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The game's drawing of the sheet, installed with the scenes of one engine.
struct SharePresenter {
    DesktopShareSheet::Presenter show;
};
// Returned by reference because SetPresenter assigns through it and Show reads the same slot.
DesktopShareSheet::Presenter& CurrentPresenter() {
    return Engine::Current().ProvidedOr<SharePresenter, SharePresenter>().show;
}

// An empty HOME counts as unset; the password database comes next, and the temporary folder is the
// last resort.
fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return fs::temp_directory_path();
}

}  // namespace

ShareSheet& ShareSheet::Current() {
    return Engine::Current().ProvidedOr<ShareSheet, DesktopShareSheet>();
}

void DesktopShareSheet::SetPresenter(Presenter presenter) {
    CurrentPresenter() = std::move(presenter);
}

void DesktopShareSheet::Show(const ShareRequest& request) {
    // An empty std::function throws when called, so it is tested first.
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
    // The error_code overloads keep a file system failure from throwing. The path is returned even
    // when the folder could not be made, and Open then reports the failure to its callers.
    std::error_code ec;
    // Only a folder created here gets its permissions set; one that already exists keeps its mode.
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            Log::Error("Cannot create the cache folder " + Log::Quote(folder.string()) + ": " + ec.message());
        else
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return folder;
}

int CacheFolder::Open() {
    const fs::path folder = Path();
    // O_NOFOLLOW: a link in the folder's place could point anywhere, and each share deletes
    // pictures of earlier ones in it.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building and logging the message may change errno. A link can
        // give either ELOOP or ENOTDIR under these flags, so both share one message.
        const int error = errno;
        Log::Warning("Share: the cache folder " + Log::Quote(folder.string()) +
                     (error == ELOOP || error == ENOTDIR ? " is a link or not a folder"
                                                         : std::string(" cannot be opened: ") + std::strerror(error)) +
                     "; nothing is written there");
        return -1;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the owner checked is that of the folder about to
    // be used.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        Log::Warning("Share: the cache folder " + Log::Quote(folder.string()) +
                     " belongs to another user; nothing is written there");
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// The name of `file` when it lies right inside the cache folder, else empty.
std::string NameInFolder(const fs::path& file) {
    if (file.empty()) return {};
    // The comparison is on text alone, after "." and ".." are folded. With the folder
    // /h/.cache/curlshot, /h/.cache/curlshot/x/../a.png gives "a.png", while
    // /h/.cache/curlshot/../b.png becomes /h/.cache/b.png, whose parent differs, and gives an
    // empty name.
    const fs::path normal = file.lexically_normal();
    if (normal.parent_path() != CacheFolder::Path().lexically_normal()) return {};
    const std::string name = normal.filename().string();
    return name == "." || name == ".." ? std::string() : name;
}

// Without AT_SYMLINK_NOFOLLOW a link to a regular file would count as one.
bool RegularIn(int folderFd, const std::string& name) {
    struct stat st {};
    return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool CacheFolder::Holds(const fs::path& file) {
    const std::string name = NameInFolder(file);
    if (name.empty()) return false;
    const int fd = Open();
    if (fd < 0) return false;
    // The answer holds for this moment only, which is why ReadFile checks again on the file it has
    // opened.
    const bool regular = RegularIn(fd, name);
    ::close(fd);
    return regular;
}

fs::path CacheFolder::WriteFile(const std::string& name, std::string_view bytes,
                                const std::function<bool(const std::string&)>& earlier) {
    const int fd = Open();
    if (fd < 0) return {};
    // Through the open folder: a file name swapped for a link meanwhile is neither followed
    // for deleting nor for writing.
    if (const int listing = ::dup(fd); listing >= 0) {
        // On success fdopendir owns the duplicate and closedir closes it, leaving fd open for the
        // deletions and the write. On failure the duplicate is still ours to close.
        if (DIR* dir = ::fdopendir(listing)) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string other = entry->d_name;
                // The name about to be written is spared, and an empty `earlier` deletes nothing.
                // The "." and ".." entries are folders, so RegularIn rejects them even if
                // `earlier` picks them.
                if (other == name || !earlier || !earlier(other) || !RegularIn(fd, other)) continue;
                // A file that cannot be removed is only logged; the new one is still written.
                if (::unlinkat(fd, other.c_str(), 0) != 0)
                    Log::Warning("Share: cannot remove " + Log::Quote((Path() / other).string()) + ": " +
                                 std::strerror(errno));
            }
            ::closedir(dir);
        } else {
            ::close(listing);
        }
    }
    const fs::path path = Path() / name;
    std::string error;
    const bool written = WriteWholeFileAt(fd, name, bytes, error, 0600, path.string());
    ::close(fd);
    FAIL_IF_V(!written, {}, Warning, "Share: " + error);
    return path;
}

bool CacheFolder::ReadFile(const fs::path& file, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    const std::string name = NameInFolder(file);
    if (name.empty()) return false;
    const int folderFd = Open();
    if (folderFd < 0) return false;
    // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO; the fstat below
    // then rejects it.
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(folderFd);
    if (fd < 0) return false;
    struct stat st {};
    // The size is checked before the buffer is allocated, and a file of exactly maxBytes is
    // accepted. An empty file skips the loop and succeeds with empty bytes.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= maxBytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t at = 0;
        while (ok && at < bytes.size()) {
            // A read may return less than asked: a 10-byte file read as 6 then 4 moves `at` from 0
            // to 6 to 10.
            const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
            if (n < 0 && errno == EINTR) continue;
            // Zero here means the file shrank after fstat, which counts as a failure like a read
            // error.
            ok = n > 0;
            if (ok) at += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    // A failed read never leaves partial content with the caller.
    if (!ok) bytes.clear();
    return ok;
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
    // Success means only that the browser was asked, since its refusal arrives later. SDL's own
    // clipboard is set below as well, so GetClipboardText can read the text back.
    FAIL_IF_V(!CopyToBrowserClipboard(text.c_str()), false, Warning,
              "Clipboard: this browser gives the page no clipboard");
#endif
    FAIL_IF_V(!SDL_WasInit(SDL_INIT_VIDEO), false, Warning, "Clipboard: there is no display, so no clipboard");
    FAIL_IF_V(SDL_SetClipboardText(text.c_str()) != 0, false, Warning,
              std::string("Clipboard: the text could not be copied: ") + SDL_GetError());
    return true;
}

std::string GetClipboardText() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return {};
    char* text = SDL_GetClipboardText();
    // SDL hands over an allocated string, so it is copied before SDL_free; a null one becomes an
    // empty result.
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

bool IsSharedPicture(const fs::path& picture) {
    // The extension is compared case-sensitively, so "a.PNG" is refused, and it is tested first so
    // a wrong one never opens the folder.
    FAIL_IF_V(picture.extension() != ".png" || !CacheFolder::Holds(picture), false, Warning,
              "Share: " + Log::Quote(picture.string()) + " is not a picture of ours; not opened");
    return true;
}

PictureOpener& PictureOpener::Current() {
    return Engine::Current().ProvidedOr<PictureOpener, DesktopPictureOpener>();
}

bool DesktopPictureOpener::Open(const fs::path& picture) {
    if (!IsSharedPicture(picture)) return false;
    std::error_code ec;
    // The canonical path is absolute and starts with "/", so xdg-open cannot take it for an
    // option.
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
    // The same check as on the desktop, so a refused picture is not recorded and a test sees the
    // same false.
    if (!IsSharedPicture(picture)) return false;
    opened.push_back(picture);
    return true;
}

}  // namespace engine
