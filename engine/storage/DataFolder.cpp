#include "engine/storage/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"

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

// The open lock file while this process holds the folder, else -1.
int& LockFd() {
    static int fd = -1;
    return fd;
}

// Whether this folder's lock failed and said so: it is tried again, but said once.
LogOnce& ClaimFailureLogged() {
    static LogOnce logged;
    return logged;
}

void ReleaseClaim() {
    if (LockFd() >= 0) ::close(LockFd());
    LockFd() = -1;
    ClaimFailureLogged().Reset();
}

void ClaimFailed(const std::string& text) {
    ClaimFailureLogged().Error(text);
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
    ReleaseClaim();
    Override() = folder;
    Cached().reset();
}

void DataFolder::Reset() {
    ReleaseClaim();
    Override().reset();
    Cached().reset();
}

FolderClaim DataFolder::Claim(std::string* holder) {
    if (LockFd() >= 0) return FolderClaim::Held;
    const fs::path& folder = Path();
    const fs::path file = folder / kLockFileName;
    // O_NONBLOCK: a FIFO in its place must not hang the start. O_CLOEXEC: a browser the game
    // starts must not keep the folder locked after the game has quit.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        ClaimFailed("Cannot lock the data folder " + folder.string() + ": " + std::strerror(errno));
        return FolderClaim::Unavailable;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ClaimFailed("Cannot lock the data folder " + folder.string() + ": " + file.string() + " is not a regular file");
        ::close(fd);
        return FolderClaim::Unavailable;
    }
    // flock, not fcntl: its lock belongs to this open file, so closing another descriptor of
    // the same file elsewhere in the process does not drop it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            if (holder) {
                char text[24] = {};
                const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
                holder->clear();
                for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) holder->push_back(text[i]);
            }
            ::close(fd);
            return FolderClaim::InUse;
        }
        ClaimFailed("Cannot lock the data folder " + folder.string() + ": " + std::strerror(error));
        ::close(fd);
        return FolderClaim::Unavailable;
    }
    // Only for the message the next copy gives; the lock is what counts. Written over the last
    // one, then cut to its length: emptying the file first would cost the file system a
    // journalled truncation at every start.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()) ||
        ::ftruncate(fd, static_cast<off_t>(pid.size())) != 0)
        Log::Debug("Cannot note the process id in " + file.string() + ": " + std::strerror(errno));
    LockFd() = fd;
    return FolderClaim::Held;
}

std::string DataFolder::StampForFileName() {
    using namespace std::chrono;
    constexpr std::int64_t kUnixEpochDays = 719162;  // 0001-01-01 to 1970-01-01
    const std::int64_t seconds = WallClock::NowTicks() / WallClock::kTicksPerSecond;
    std::int64_t days = seconds / 86400, inDay = seconds % 86400;
    if (inDay < 0) {
        inDay += 86400;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days - kUnixEpochDays}}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return text;
}

fs::path DataFolder::AsideName(const std::string& prefix, std::string_view extension,
                               std::initializer_list<std::string_view> companions) {
    const std::string stamp = StampForFileName();
    const auto taken = [](const std::string& name) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(name, ec);
        // A status that cannot be read counts as taken: better a later number than a lost copy.
        return (ec && ec != std::errc::no_such_file_or_directory) || fs::exists(status);
    };
    for (unsigned n = 1;; ++n) {
        std::string name = prefix + stamp + (n > 1 ? "-" + std::to_string(n) : std::string()) + std::string(extension);
        bool free = !taken(name);
        for (std::string_view companion : companions) free = free && !taken(name + std::string(companion));
        if (free || n == 100000) return name;
    }
}

}  // namespace engine
