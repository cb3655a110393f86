/*
 * Reads a bounded text file into memory and words the errors for it. ReadTextFile opens the file,
 * checks its type and size on the descriptor, reads to the end and looks for NUL bytes; the
 * caller's string is filled only once all of that has passed. TextPosition turns a byte number
 * into a line and column, for this reader and for other callers.
 */
#include "engine/core/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "of another kind";
}

// Only whole multiples are shortened: 2097152 gives "2 MiB", 1500000 stays "1500000 bytes".
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = 1024 * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

bool ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out, std::string& error) {
    out.clear();
    // Non-blocking, so that opening a FIFO cannot wait for a writer; the type is checked on
    // the open descriptor, so nothing can be swapped in between the check and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = Quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = Quoted(path) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = Quoted(path) + " is " + KindOf(info.st_mode) + ", not a regular file";
        ::close(fd);
        return false;
    }
    const std::string tooLarge = Quoted(path) + " is larger than " + SizeText(maxBytes);
    // Refuses by the reported size first, before a buffer of that size is allocated.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = tooLarge;
        ::close(fd);
        return false;
    }
    // The file may grow while it is read: one byte past the cap tells.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        // The buffer doubles up to one byte past the cap. With a cap of 10 and a reported size of
        // 4 it goes 5, 10, 11; once 11 bytes are filled the file is known to be too large.
        if (got == text.size()) {
            if (text.size() > maxBytes) break;
            text.resize(std::min(text.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        // A signal interrupted the read before it got anything, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Quoted(path) + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        error = tooLarge;
        return false;
    }
    // Cut to what was read before the NUL search, or the buffer's own zero filling would be found.
    text.resize(got);
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        error = Quoted(path) + " holds a NUL byte at " + TextPosition(text, nul + 1) + ": not a text file";
        return false;
    }
    out = std::move(text);
    return true;
}

std::string TextPosition(std::string_view text, std::size_t byte) {
    if (byte == 0) byte = 1;
    const std::size_t index = std::min(byte - 1, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < index; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(index - lineStart + 1) + " (byte " +
           std::to_string(index + 1) + ")";
}

}  // namespace engine
