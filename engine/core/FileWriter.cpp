#include "engine/core/FileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string Reason(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that took nothing without an error is a full disk in all but name.
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A target that is there but not a regular file is fed, not replaced.
bool WriteInPlace(int folderFd, const std::string& name, std::string_view bytes, std::string& error,
                  const std::string& shownAs) {
    // Not waiting for a FIFO's reader to come: one that is not there is an error now.
    const int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot write " + Log::Quote(shownAs) + " (" + Reason("open", errno) + ")";
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int code = 0;
    const bool ok = WriteAll(fd, bytes, code);
    if (::close(fd) != 0 && ok) code = errno;
    if (!ok || code != 0) {
        error = "cannot write " + Log::Quote(shownAs) + " (" + Reason("write", code) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool WriteWholeFileAt(int folderFd, const std::string& name, std::string_view bytes, std::string& error, unsigned mode,
                      const std::string& shownAs) {
    error.clear();
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        error = Log::Quote(shownAs) + " is not a file name";
        return false;
    }
    struct stat st {};
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISLNK(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            error = "cannot write " + Log::Quote(shownAs) + ": it is a folder";
            return false;
        }
        return WriteInPlace(folderFd, name, bytes, error, shownAs);
    }
    // A name of this process and this write alone, so two writers never share a temporary file.
    static std::atomic<unsigned> counter{0};
    const std::string temp =
        "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const int fd = ::openat(folderFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(mode));
    if (fd < 0) {
        error = "cannot write " + Log::Quote(shownAs) + " (" + Reason("create a temporary file", errno) + ")";
        return false;
    }
    int code = 0;
    const char* step = "write";
    if (!WriteAll(fd, bytes, code)) {
        step = "write";
    } else if (::fsync(fd) != 0) {
        // A delayed allocation failing (ENOSPC on a nearly full disk) shows here.
        code = errno;
        step = "flush to the disk";
    }
    if (::close(fd) != 0 && code == 0) {
        code = errno;
        step = "close";
    }
    if (code == 0 && ::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) != 0) {
        code = errno;
        step = "replace the old file";
    }
    if (code != 0) {
        ::unlinkat(folderFd, temp.c_str(), 0);
        error = "cannot write " + Log::Quote(shownAs) + " (" + Reason(step, code) + "); the old file is kept";
        return false;
    }
    // The rename itself reaches the disk with the folder; a failure here loses nothing written.
    (void)::fsync(folderFd);
    return true;
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string& error, unsigned mode) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string name = path.filename().string();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        error = "cannot write " + Log::Quote(path.string()) + " (" + Reason("open its folder", errno) + ")";
        return false;
    }
    const bool ok = WriteWholeFileAt(folderFd, name, bytes, error, mode, path.string());
    ::close(folderFd);
    return ok;
}

}  // namespace engine
