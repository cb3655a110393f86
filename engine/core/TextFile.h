#pragma once
// Reading a whole text file the user named (a script, a recording, a settings file), with
// bounds: only a regular file, since a FIFO or a device could block or never end; at most
// maxBytes; no NUL byte, which no text format of ours holds and which would cut a C string short.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// On failure `out` is left empty and `error` says why, naming the file.
bool ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out, std::string& error);

// Where a byte lies in text, for error messages: "line 3, column 7 (byte 42)". `byte` counts
// from 1, as a JSON parser's error position does; past the end it names the end.
std::string TextPosition(std::string_view text, std::size_t byte);

}  // namespace engine
