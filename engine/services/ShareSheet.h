#pragma once
// The share sheet: hands a picture file, a subject and a text to whatever the player picks.
// The desktop has no such sheet, so the game draws one (a presenter it installs) that copies
// the text to the clipboard or opens the picture in the image viewer; tests record instead.
//
// The cache folder is where shared pictures are written: $XDG_CACHE_HOME/curlshot, else
// ~/.cache/curlshot. Only files inside it are ever handed to the image viewer.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ShareRequest {
    std::string filePath;  // empty: a text alone
    std::string subject;
    std::string text;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void Show(const ShareRequest& request) = 0;

    // The sheet the running engine was given (Engine::Provide<ShareSheet>), else the desktop's.
    static ShareSheet& Current();
};

class DesktopShareSheet : public ShareSheet {
public:
    using Presenter = std::function<void(const ShareRequest& request)>;
    // For the running engine, whose scenes draw it.
    static void SetPresenter(Presenter presenter);
    // Without a presenter (a headless run) the share is a log line.
    void Show(const ShareRequest& request) override;
};

class RecordingShareSheet : public ShareSheet {
public:
    std::vector<ShareRequest> shown;
    // Runs as each request arrives (a test looks at the file there and then).
    std::function<void(const ShareRequest&)> onShow;
    void Show(const ShareRequest& request) override {
        shown.push_back(request);
        if (onShow) onShow(request);
    }
};

namespace CacheFolder {
// The folder from the environment, created owner-only if missing.
std::filesystem::path Path();
// Opens the folder as a real folder of this user: made 0700 when missing; a link, or a folder
// of another owner, is refused (-1, logged once per cause), so the game never deletes or writes
// files somewhere a link points. The caller closes the descriptor.
int Open();
// Whether `file` is a regular file, not a link, right inside that folder (which must pass Open).
bool Holds(const std::filesystem::path& file);
// Writes `bytes` as `name` inside the folder (through the open folder, never following a link),
// first deleting the regular files of the folder that `earlier` picks. The path written, or
// empty (logged) when the folder or the file could not be had.
std::filesystem::path WriteFile(const std::string& name, std::string_view bytes,
                                const std::function<bool(const std::string&)>& earlier);
// Reads a file that Holds, through the folder; false when it cannot.
bool ReadFile(const std::filesystem::path& file, std::string& bytes, std::size_t maxBytes);
}  // namespace CacheFolder

// The system clipboard (SDL's). False, with a log line, where there is none.
bool SetClipboardText(const std::string& text);
std::string GetClipboardText();

// Opens a picture in the user's image viewer.
class PictureOpener {
public:
    virtual ~PictureOpener() = default;
    // False, with a log line, for anything that is not a PNG file inside the cache folder.
    virtual bool Open(const std::filesystem::path& picture) = 0;

    // The opener the running engine was given, else the desktop's.
    static PictureOpener& Current();
};

// Starts xdg-open with the path as its one argument (no shell between), and does not wait.
class DesktopPictureOpener : public PictureOpener {
public:
    bool Open(const std::filesystem::path& picture) override;
};

class RecordingPictureOpener : public PictureOpener {
public:
    std::vector<std::filesystem::path> opened;
    bool Open(const std::filesystem::path& picture) override;
};

// The check both openers make: a .png regular file inside the cache folder.
bool IsSharedPicture(const std::filesystem::path& picture);

}  // namespace engine
