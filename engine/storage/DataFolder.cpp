#include "engine/storage/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& Override() {
    static std::optional<fs::path> folder;
    return folder;
}

std::optional<fs::path>& Cached() {
    static std::optional<fs::path> folder;
    return folder;
}

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return fs::temp_directory_path();
}

}  // namespace

fs::path DataFolder::FromEnvironment() {
    // A relative XDG_DATA_HOME is invalid by its own rules and is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "curlshot";
    return HomeFolder() / ".local" / "share" / "curlshot";
}

const fs::path& DataFolder::Path() {
    auto& cached = Cached();
    if (!cached) {
        fs::path folder = Override() ? *Override() : FromEnvironment();
        std::error_code ec;
        if (!fs::exists(folder, ec)) {
            fs::create_directories(folder, ec);
            if (ec) {
                Log::Error("Cannot create the data folder " + folder.string() + ": " + ec.message());
            } else {
                fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
            }
        }
        cached = folder;
    }
    return *cached;
}

void DataFolder::Set(const fs::path& folder) {
    Override() = folder;
    Cached().reset();
}

void DataFolder::Reset() {
    Override().reset();
    Cached().reset();
}

std::string DataFolder::StampForFileName() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

}  // namespace engine
